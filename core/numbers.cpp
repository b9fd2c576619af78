#include "numbers.h"

#include "text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace core {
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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text with a point for a decimal comma; a character outside ASCII (any byte of a UTF-8
// sequence) cannot belong to a number and becomes one that ends it.
std::string asciiWithPoint(const std::string& text, bool dropBlanks) {
    std::string s;
    for (const char c : text) {
        if (dropBlanks && isBlank(c))
            continue;
        if (c == ',')
            s.push_back('.');
        else
            s.push_back(static_cast<unsigned char>(c) < 128 ? c : '\x01');
    }
    return s;
}

// The value of a number laid out as numberLength() reads it, whatever the process's C locale;
// nothing when it overflows.
std::optional<double> finite(const std::string& number) {
    const std::optional<double> v = cNumber(number);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// printf's conversion of one value, "%.*f" or "%.*e", with a point whatever the process's C
// locale (a window program runs under the user's).
std::string printed(const char* format, int precision, double value) {
    std::vector<char> text(64 + static_cast<size_t>(precision) + 330);
#if defined(__cpp_lib_to_chars)
    const auto kind = format[3] == 'e' ? std::chars_format::scientific : std::chars_format::fixed;
    const auto done = std::to_chars(text.data(), text.data() + text.size(), value, kind, precision);
    return std::string(text.data(), done.ptr);
#else
    // (This C library has no other locale than C's.)
    const int n = std::snprintf(text.data(), text.size(), format, precision, value);
    return std::string(text.data(), static_cast<size_t>(n));
#endif
}

// The digits of `value`, fixed ('f') or with an exponent ('e') as printf lays them out with
// `precision` digits after the point, rounded halves away from zero: the windows have always
// rounded so (printf itself halves to even).
std::string roundedAway(char conversion, int precision, double value) {
    const char* format = conversion == 'e' ? "%.*e" : "%.*f";
    // printf's digits are exact but for its own rounding of the last one. With 25 more of them
    // than are kept, that rounding can change the first digit dropped only by a carry, which
    // leaves 25 zeros behind it: a 5 before them may be a 4, and then every digit of the double
    // is asked for (1100 hold any double's).
    constexpr int kMore = 25;
    std::string text = printed(format, precision + 1 + kMore, value);
    size_t end = text.find('e');
    if (end == std::string::npos)
        end = text.size();
    const size_t point = text.find('.');
    const size_t first = point + 1 + static_cast<size_t>(precision); // the first digit dropped
    if (text[first] == '5' && text.find_first_not_of('0', first + 1) >= end) {
        text = printed(format, precision + 1100, value);
        end = text.find('e');
        if (end == std::string::npos)
            end = text.size();
    }
    std::string exponent = text.substr(end);
    const bool up = text[first] >= '5';
    std::string kept = text.substr(0, precision == 0 ? point : first);
    if (up) {
        size_t i = kept.size();
        for (;;) {
            if (i == 0 || kept[i - 1] == '-') {
                kept.insert(i, 1, '1');
                break;
            }
            --i;
            if (kept[i] == '.')
                continue;
            if (kept[i] != '9') {
                ++kept[i];
                break;
            }
            kept[i] = '0';
        }
        // 9.99…e+01 rounds to 10.00…e+01, written 1.00…e+02.
        if (conversion == 'e' && kept.compare(0, 2, "10") == 0) {
            kept = "1." + std::string(static_cast<size_t>(precision), '0');
            const int e = std::atoi(exponent.c_str() + 1) + 1;
            exponent = std::string(e < 0 ? "e-" : "e+") + (std::abs(e) < 10 ? "0" : "") +
                       std::to_string(std::abs(e));
        }
    }
    return kept + exponent;
}

std::string withPoint(std::string text, const std::string& point) {
    const size_t at = text.find('.');
    if (at != std::string::npos && point != ".")
        text.replace(at, 1, point);
    return text;
}

} // namespace

std::optional<double> parseNumber(const std::string& text) {
    const std::string s = asciiWithPoint(trimmed(text), false);
    if (s.empty() || numberLength(s) != s.size())
        return std::nullopt;
    return finite(s);
}

double leadingNumber(const std::string& text) {
    const std::string s = asciiWithPoint(text, true);
    const size_t n = numberLength(s);
    return n == 0 ? 0.0 : finite(s.substr(0, n)).value_or(0.0);
}

std::string shownNumber(double value, const std::string& point) {
    if (!std::isfinite(value))
        return std::string();
    if (value == 0.0)
        return "0";

    // Round to 15 significant digits, then lay the digits out without an exponent.
    const std::string digits = roundedAway('e', 14, std::fabs(value));
    const size_t e = digits.find('e');
    std::string mantissa;
    for (const char c : digits.substr(0, e))
        if (c != '.')
            mantissa.push_back(c);
    const int exponent = std::atoi(digits.c_str() + e + 1);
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
    std::string out = value < 0 ? "-" : "";
    out += intPart;
    if (!fracPart.empty())
        out += point + fracPart;
    return out;
}

std::string quotedNumber(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return shownNumber(value);
    // The same 15 significant digits as shownNumber().
    const std::string digits = roundedAway('e', 14, std::fabs(value));
    const size_t e = digits.find('e');
    const int exponent = std::atoi(digits.c_str() + e + 1);
    if (exponent >= -6 && exponent < 15)
        return shownNumber(value);
    std::string mantissa = digits.substr(0, e);
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa.pop_back();
    return (value < 0 ? "-" : "") + mantissa + "e" + std::to_string(exponent);
}

std::string shownResult(double value, int decimals, const std::string& point) {
    if (!std::isfinite(value))
        return std::string();
    // (A zero is written without a sign, a negative value that rounds to zero with one.)
    return withPoint(roundedAway('f', decimals, value + 0.0), point);
}

int shownDecimals(Shown quantity) {
    for (const ShownDecimals& d : kShownDecimals)
        if (d.quantity == quantity)
            return d.decimals;
    return 0;
}

std::string shownQuantity(double value, Shown quantity, const std::string& point) {
    if (!std::isfinite(value))
        return std::string();
    const int decimals = shownDecimals(quantity);
    const double scale = std::pow(10.0, decimals);
    // (+ 0.0 makes a rounded -0 a 0, written without its sign.)
    const double rounded = std::round(value * scale) / scale + 0.0;
    if (!std::isfinite(rounded)) // (beyond 1e300: no quantity of the unit)
        return rounded < 0 ? "-inf" : "inf";
    return withPoint(roundedAway('f', decimals, rounded), point);
}

} // namespace core
