#include "groupname.h"

namespace run {

QString groupKey(const QString& name) {
    QString slug;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD).toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug += c;
        else if (c.category() != QChar::Mark_NonSpacing && !slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    // A name of signs only, or of letters outside the Latin alphabet, still gets a key of its
    // own.
    if (slug.isEmpty())
        slug = QString::fromLatin1(name.toUtf8().toHex());
    return slug;
}

} // namespace run
