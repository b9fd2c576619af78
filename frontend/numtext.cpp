/*
 * Turns text into a number by marking out the valid number at its start and giving only that part
 * to strtod, so that forms strtod also knows, such as "inf" or hexadecimal, are not read as such.
 * Formatting is left to run::shownNumber().
 */
#include "numtext.h"

#include "numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

double numericValue(const QString& text) {
    std::string s;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            continue;
        // Anything outside ASCII cannot belong to the number; it ends the scan below.
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }

    size_t i = 0;
    auto digits = [&](size_t& n) {
        n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++n;
        }
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t whole = 0, fraction = 0;
    digits(whole);
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits(fraction);
    }
    if (whole + fraction == 0)
        return 0.0;
    // The exponent counts only if it has digits: "12e+" keeps the end at 2 and gives 12, while
    // "12e+1" gives 120.
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exponent = 0;
        digits(exponent);
        if (exponent > 0)
            end = i;
    }
    const double v = std::strtod(s.substr(0, end).c_str(), nullptr);
    // A number too large for a double, such as "1e999", comes back as infinity and gives 0.
    return std::isfinite(v) ? v : 0.0;
}

QString shownNumber(double value, const QLocale& locale) {
    return run::shownNumber(value, locale);
}
