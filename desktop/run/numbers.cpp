/*
 * Converts between Qt's text and locale types and the core's number functions, which take and
 * return std::string and receive the decimal separator as text.
 */
#include "run/numbers.h"

// The number rule is the core's; here it meets QString and QLocale.

namespace run {
namespace {

std::string pointOf(const QLocale& locale) {
    return locale.decimalPoint().toStdString();
}

QString fromCore(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::optional<double> parseNumber(const QString& text) {
    return core::parseNumber(text.toStdString());
}

double leadingNumber(const QString& text) {
    return core::leadingNumber(text.toStdString());
}

QString shownNumber(double value, const QLocale& locale) {
    return fromCore(core::shownNumber(value, pointOf(locale)));
}

QString quotedNumber(double value) {
    return fromCore(core::quotedNumber(value));
}

QString shownResult(double value, int decimals, const QLocale& locale) {
    return fromCore(core::shownResult(value, decimals, pointOf(locale)));
}

int shownDecimals(Shown quantity) {
    return core::shownDecimals(quantity);
}

QString shownQuantity(double value, Shown quantity, const QLocale& locale) {
    return fromCore(core::shownQuantity(value, quantity, pointOf(locale)));
}

QString shownQuantity(double value, Shown quantity, const std::function<QString(double)>& number) {
    // The separator `number` writes between the digits of "0.5".
    const QString half = number(0.5);
    QString text = run::shownQuantity(value, quantity);
    // "12.5" becomes "12,5" here. When `number` writes "0.5" in two characters or fewer there is
    // no middle to take, and the point stays.
    return half.size() > 2 ? text.replace(QLatin1Char('.'), half.mid(1, half.size() - 2)) : text;
}

} // namespace run
