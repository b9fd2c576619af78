#include "numbers.h"

#include <QByteArray>
#include <cmath>
#include <string>

namespace run {
namespace {

// The longest number at the start of `s`, with a point as its decimal separator: optional
// sign, digits with at most one point, optional exponent. Its length, 0 when there is none.
size_t numberLength(const std::string& s) {
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0;
    const size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() > 0)
            return i;
    }
    return end;
}

// The text as plain ASCII with a point for a decimal comma; a character outside ASCII cannot
// belong to a number and becomes one that ends it.
std::string asciiWithPoint(const QString& text, bool dropBlanks) {
    std::string s;
    for (QChar c : text) {
        if (dropBlanks && (c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
                           c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            continue;
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }
    return s;
}

// The value of a number laid out as numberLength() reads it, whatever the process's C locale.
std::optional<double> finite(const std::string& number) {
    bool ok = false;
    const double v = QByteArray::fromStdString(number).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> parseNumber(const QString& text) {
    const std::string s = asciiWithPoint(text.trimmed(), false);
    if (s.empty() || numberLength(s) != s.size())
        return std::nullopt;
    return finite(s);
}

double leadingNumber(const QString& text) {
    const std::string s = asciiWithPoint(text, true);
    const size_t n = numberLength(s);
    return n == 0 ? 0.0 : finite(s.substr(0, n)).value_or(0.0);
}

QString shownNumber(double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");

    // Round to 15 significant digits, then lay the digits out without an exponent.
    // (QByteArray::number writes a point whatever the process's C locale.)
    const QByteArray digits = QByteArray::number(std::fabs(value), 'e', 14);
    const qsizetype e = digits.indexOf('e');
    std::string mantissa;
    for (const char c : digits.left(e))
        if (c != '.')
            mantissa.push_back(c);
    const int exponent = digits.mid(e + 1).toInt();
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string intPart, fracPart;
    if (exponent >= 0) {
        const size_t n = static_cast<size_t>(exponent) + 1;
        if (mantissa.size() <= n) {
            intPart = mantissa + std::string(n - mantissa.size(), '0');
        } else {
            intPart = mantissa.substr(0, n);
            fracPart = mantissa.substr(n);
        }
    } else {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    }

    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += QString::fromLatin1(intPart.c_str());
    if (!fracPart.empty())
        out += locale.decimalPoint() + QString::fromLatin1(fracPart.c_str());
    return out;
}

QString quotedNumber(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return shownNumber(value);
    // The same 15 significant digits as shownNumber() (QString::number writes a point too).
    const QString digits = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = digits.indexOf(QLatin1Char('e'));
    const int exponent = digits.mid(e + 1).toInt();
    if (exponent >= -6 && exponent < 15)
        return shownNumber(value);
    QString mantissa = digits.left(e);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    return (value < 0 ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('e') +
           QString::number(exponent);
}

QString shownResult(double value, int decimals, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', decimals);
}

int shownDecimals(Shown quantity) {
    for (const ShownDecimals& d : kShownDecimals)
        if (d.quantity == quantity)
            return d.decimals;
    return 0;
}

QString shownQuantity(double value, Shown quantity, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    const int decimals = shownDecimals(quantity);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // (A rounded -0 is written without its sign.)
    QString text = QString::number(rounded, 'f', decimals);
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

QString shownQuantity(double value, Shown quantity, const std::function<QString(double)>& number) {
    // The separator `number` writes between the digits of "0.5".
    const QString half = number(0.5);
    QString text = shownQuantity(value, quantity);
    return half.size() > 2 ? text.replace(QLatin1Char('.'), half.mid(1, half.size() - 2)) : text;
}

} // namespace run
