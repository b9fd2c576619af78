/*
 * Splits a table's text into fields and turns a field into a double or a float. tableNumber checks
 * the notation itself, character by character, before cNumber converts the text, so what passes as
 * a number does not depend on what the conversion would take. tableFloat builds on tableNumber and
 * adds the narrower limits of a float.
 */
#include "tablefile.h"

#include "text.h"

#include <cmath>
#include <limits>

namespace core {
namespace {

bool isTableSpace(char c, bool commas) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
           (commas && c == ',');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` must be in lower case, since only the text is folded. The last test refuses a longer
// text: "infinity" is not "inf".
bool sameWord(const std::string& s, size_t from, const char* word) {
    size_t i = from;
    for (const char* w = word; *w; ++w, ++i)
        if (i >= s.size() || lower(s[i]) != *w)
            return false;
    return i == s.size();
}

} // namespace

std::vector<std::string> tableFields(const std::string& text, bool commas) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : text) {
        if (isTableSpace(c, commas)) {
            // A run of separators leaves no empty field: with commas, "1,,2" gives "1" and "2".
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

std::optional<double> tableNumber(const std::string& field) {
    const std::string s = trimmed(field);
    size_t i = 0;
    const bool signed_ = !s.empty() && (s[0] == '+' || s[0] == '-');
    if (signed_)
        i = 1;
    if (sameWord(s, i, "inf"))
        return s[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    if (!signed_ && sameWord(s, 0, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    bool digits = false, nonzero = false;
    for (; i < s.size() && isDigit(s[i]); ++i)
        digits = true, nonzero = nonzero || s[i] != '0';
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            digits = true, nonzero = nonzero || s[i] != '0';
    // A digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == s.size() || !isDigit(s[i]))
            return std::nullopt;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    if (i != s.size())
        return std::nullopt;
    // Read whatever the process's C locale; out of range beyond the largest double, or when
    // a number that is not zero is lost to zero.
    const std::optional<double> value = cNumber(s);
    // Where cNumber uses strtod, a range fault comes back as infinity or zero instead of nothing.
    // `nonzero` tells "0.000", a true zero, from "1e-400", which is refused.
    if (!value || std::isinf(*value) || (*value == 0 && nonzero))
        return std::nullopt;
    return value;
}

std::optional<float> tableFloat(const std::string& field) {
    const std::optional<double> value = tableNumber(field);
    // Infinity and NaN exist in a float too, so they pass before the range test, which would
    // refuse infinity.
    if (!value || std::isinf(*value) || std::isnan(*value))
        return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
    if (std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    const float f = static_cast<float>(*value);
    // 1e-50 fits a double but becomes 0 as a float.
    if (*value != 0 && f == 0)
        return std::nullopt;
    return f;
}

} // namespace core
