#include "numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace run {

QString shownNumber(double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");

    // Round to 15 significant digits, then lay the digits out without an exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string mantissa;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa.push_back(*p);
    const int exponent = std::atoi(p + 1);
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

} // namespace run
