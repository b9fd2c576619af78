#include "main/fittext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The text of a number with fewer decimals, rounded; decimals that end up as trailing zeros
// are dropped. separator is the text's decimal separator.
QString rounded(double value, int decimals, QChar separator) {
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), separator);
}

} // namespace

int textRoom(const QLabel* box) {
    return box->contentsRect().width() - 2 * box->margin() - qMax(0, box->indent());
}

int textRoom(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    // QLineEdit keeps a horizontal margin of 2 pixels on each side of its text.
    return contents.width() - margins.left() - margins.right() - 4;
}

QString fittedText(const QLabel* box, const QString& fullText, int width) {
    const QFontMetrics metrics(box->font());
    if (metrics.horizontalAdvance(fullText) <= width)
        return fullText;
    // A plain decimal number, with a point or a comma: round it to what fits.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)([.,](\\d+))?\\s*$"));
    const QRegularExpressionMatch m = number.match(fullText);
    if (m.hasMatch() && m.capturedLength(3) > 0) {
        const QChar separator = m.captured(2).at(0);
        QString plain = fullText.trimmed();
        plain.replace(separator, QLatin1Char('.'));
        const double value = plain.toDouble();
        for (int decimals = m.capturedLength(3) - 1; decimals >= 0; --decimals) {
            const QString text = rounded(value, decimals, separator);
            if (metrics.horizontalAdvance(text) <= width)
                return text;
        }
    }
    return metrics.elidedText(fullText, Qt::ElideRight, width);
}

void showFitted(QLabel* box, const QString& fullText) {
    box->ensurePolished();
    const QString shown = fittedText(box, fullText, textRoom(box));
    box->setText(shown);
    box->setToolTip(shown == fullText ? QString() : fullText);
}
