#include "inputfile.h"

#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace core {

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one; *code its character.
int utf8Sequence(const char* at, const char* end, char32_t* code = nullptr) {
    const auto byte = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(at[k]); };
    // `at` must lie before `end`: the lead byte is read without a test.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        if (code)
            *code = lead;
        return 1;
    }
    int length = 0;
    char32_t least = 0;
    // Leads 0x80 to 0xC1 and from 0xF5 on start no valid sequence. `least` is the smallest
    // character that needs this length, so a form longer than necessary is refused below.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, least = 0x10000;
    else
        return 0;
    if (end - at < length)
        return 0;
    // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. "ó" is C3 B3:
    // 0xC3 & 0x1F = 3, then (3 << 6) | 0x33 = 0xF3.
    char32_t c = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    if (code)
        *code = c;
    return length;
}

int utf8Sequence(const std::string& bytes, size_t i) {
    return utf8Sequence(bytes.data() + i, bytes.data() + bytes.size());
}

// The parser: JSON as the desktop has always read it, its refusals and where it stops.
class Parser {
public:
    // Keeps pointers into `text`, which must outlive the parser.
    explicit Parser(const std::string& text)
        : head_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // *out is written only on success. `error` may be null; its offset counts from the first byte,
    // byte-order mark included, because head_ stays where it was.
    bool parse(Json* out, JsonError* error) {
        if (end_ - p_ > 3 && (unsigned char)p_[0] == 0xEF && (unsigned char)p_[1] == 0xBB &&
            (unsigned char)p_[2] == 0xBF)
            p_ += 3;
        const char token = nextToken();
        Json value;
        bool ok = false;
        // The outermost value must be a list or an object. So a closing character is still due
        // after each inner value, on which word(), parseNumber() and parseString() rely.
        if (token == '[')
            ok = parseArray(value);
        else if (token == '{')
            ok = parseObject(value);
        else
            fault_ = JsonFault::IllegalValue;
        if (ok) {
            eatSpace();
            if (p_ < end_) {
                fault_ = JsonFault::GarbageAtEnd;
                ok = false;
            }
        }
        if (error)
            *error = ok ? JsonError{} : JsonError{fault_, size_t(p_ - head_)};
        if (ok)
            *out = std::move(value);
        return ok;
    }

private:
    // Bounds the recursion of parseValue() through parseArray() and parseObject(); level 1025 is
    // refused.
    static constexpr int kNestingLimit = 1024;

    bool eatSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
        return p_ < end_;
    }

    // The next structural character (taken), or 0 for anything else (taken too).
    char nextToken() {
        // At the end of the text nothing is taken, and 0 comes back as well.
        if (!eatSpace())
            return 0;
        const char token = *p_++;
        switch (token) {
        case '[':
        case '{':
        case ':':
        case ',':
        case ']':
        case '}':
        case '"':
            return token;
        default:
            return 0;
        }
    }

    bool fail(JsonFault fault) {
        fault_ = fault;
        return false;
    }

    bool parseObject(Json& out) {
        // nesting_ is not lowered on the failing returns: a failure ends the whole parse.
        if (++nesting_ > kNestingLimit)
            return fail(JsonFault::DeepNesting);
        out = Json::object();
        char token = nextToken();
        while (token == '"') {
            std::string key;
            if (!parseString(key))
                return false;
            if (nextToken() != ':')
                return fail(JsonFault::MissingNameSeparator);
            // parseValue() reads *p_ without a test, so a character must be left.
            if (!eatSpace())
                return fail(JsonFault::UnterminatedObject);
            Json value;
            if (!parseValue(value))
                return false;
            // A repeated key replaces the earlier value without a fault; duplicatedJsonKey() is
            // what finds it.
            out[key] = std::move(value);
            token = nextToken();
            if (token != ',')
                break;
            // A comma must lead to another key: {"a":1,} fails here as MissingObject, and anything
            // else but a quote leaves the loop and fails as UnterminatedObject.
            token = nextToken();
            if (token == '}')
                return fail(JsonFault::MissingObject);
        }
        if (token != '}')
            return fail(JsonFault::UnterminatedObject);
        --nesting_;
        return true;
    }

    bool parseArray(Json& out) {
        if (++nesting_ > kNestingLimit)
            return fail(JsonFault::DeepNesting);
        out = Json::array();
        if (!eatSpace())
            return fail(JsonFault::UnterminatedArray);
        // Only an empty list closes here; in [1,] the "]" reaches parseValue() and fails as
        // MissingObject.
        if (*p_ == ']') {
            nextToken();
        } else {
            while (true) {
                if (!eatSpace())
                    return fail(JsonFault::UnterminatedArray);
                Json value;
                if (!parseValue(value))
                    return false;
                out.push_back(std::move(value));
                const char token = nextToken();
                if (token == ']')
                    break;
                // nextToken() has taken the wrong character, so eatSpace() asks whether text
                // remains after it: [1 2] lacks a comma, while "[1 " ends with the list open.
                if (token != ',')
                    return fail(eatSpace() ? JsonFault::MissingValueSeparator
                                           : JsonFault::UnterminatedArray);
            }
        }
        --nesting_;
        return true;
    }

    // The rest of a word after its first letter, taken letter by letter up to the first that
    // differs; at least `room` bytes must follow the first letter.
    bool word(const char* rest, std::ptrdiff_t room) {
        // The count includes a byte that must follow the word: `room` is 4 for "ull", so a text
        // cut off right after [null is refused.
        if (end_ - p_ < room)
            return fail(JsonFault::IllegalValue);
        for (; *rest; ++rest)
            if (*p_++ != *rest)
                return fail(JsonFault::IllegalValue);
        return true;
    }

    bool parseValue(Json& out) {
        switch (*p_++) {
        case 'n':
            out = nullptr;
            return word("ull", 4);
        case 't':
            out = true;
            return word("rue", 4);
        case 'f':
            out = false;
            return word("alse", 5);
        case '"': {
            std::string s;
            if (!parseString(s))
                return false;
            out = std::move(s);
            return true;
        }
        case '[':
            return parseArray(out);
        case '{':
            return parseObject(out);
        case ',':
            return fail(JsonFault::IllegalValue);
        case ']':
        case '}':
            return fail(JsonFault::MissingObject);
        default:
            // Gives the character back, as it may be the number's sign or first digit.
            --p_;
            return parseNumber(out);
        }
    }

    bool digit() const { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; }

    // Takes the characters of a number first, then judges them. An integer that fits 64 bits is
    // read exactly; anything else goes through a double, and a whole double within the 64-bit
    // range becomes an integer too: 2.0 gives 2 and 1e3 gives 1000.
    bool parseNumber(Json& out) {
        const char* start = p_;
        bool isInt = true;
        if (p_ < end_ && *p_ == '-')
            ++p_;
        // After a leading 0 no more digits are taken: in [01] the 1 is left over and fails as a
        // missing comma.
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else
            while (digit())
                ++p_;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            for (; digit(); ++p_)
                isInt = isInt && *p_ == '0';
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            isInt = false;
            ++p_;
            if (p_ < end_ && (*p_ == '-' || *p_ == '+'))
                ++p_;
            while (digit())
                ++p_;
        }
        // A number cannot be the end of the text, as its list or object is still open.
        if (p_ >= end_)
            return fail(JsonFault::TerminationByNumber);
        const std::string number(start, p_);
        if (number.empty())
            return fail(JsonFault::IllegalNumber);
        if (isInt) {
            std::int64_t n = 0;
            const char* last = number.data() + number.size();
            // from_chars must use every character: it stops at the point of 2.0 and reports an
            // error beyond 64 bits, and both cases then go through a double.
            const auto [end, error] = std::from_chars(number.data(), last, n);
            if (error == std::errc() && end == last) {
                out = n;
                return true;
            }
        }
        // A mantissa with a digit, an exponent with one if any; not out of a double's range.
        bool mantissa = false, nonZero = false;
        size_t i = number[0] == '-' ? 1 : 0;
        for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i)
            if (number[i] != '.') {
                mantissa = true;
                nonZero = nonZero || number[i] != '0';
            }
        // No exponent letter at all is fine; with one, a digit must follow, so 1e and 1e+ are
        // refused.
        bool exponent = i == number.size();
        for (size_t k = i + 1; k < number.size(); ++k)
            exponent = exponent || (number[k] >= '0' && number[k] <= '9');
        if (!mantissa || !exponent)
            return fail(JsonFault::IllegalNumber);
        // An infinity means overflow, and 0 from a nonzero mantissa, as in 1e-400, means
        // underflow; both are refused below.
        const double d = readDouble(number);
        if (!std::isfinite(d) || (d == 0 && nonZero))
            return fail(JsonFault::IllegalNumber);
        // A whole number is an integer, however it is written.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
            out = std::int64_t(d);
        else
            out = d;
        return true;
    }

    // Shifts *into by one hex digit and adds the next, so the caller starts it at 0: the digits 0,
    // 0, f, 3 give 0xF3.
    static bool hexDigit(char c, char32_t* into) {
        *into <<= 4;
        if (c >= '0' && c <= '9')
            *into |= char32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            *into |= char32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            *into |= char32_t(c - 'A' + 10);
        else
            return false;
        return true;
    }

    // After "\": one escape; unknown ones stand for their letter.
    bool escape(char32_t* c) {
        ++p_;
        if (p_ >= end_)
            return false;
        const char e = *p_++;
        switch (e) {
        case 'b':
            *c = 0x8;
            return true;
        case 'f':
            *c = 0xC;
            return true;
        case 'n':
            *c = 0xA;
            return true;
        case 'r':
            *c = 0xD;
            return true;
        case 't':
            *c = 0x9;
            return true;
        case 'u':
            *c = 0;
            if (p_ > end_ - 4)
                return false;
            for (int k = 0; k < 4; ++k, ++p_)
                if (!hexDigit(*p_, c))
                    return false;
            return true;
        default:
            *c = static_cast<unsigned char>(e);
            return true;
        }
    }

    bool utf8Char(char32_t* c) {
        const int n = utf8Sequence(p_, end_, c);
        if (n == 0)
            return false;
        p_ += n;
        return true;
    }

    // After the opening quote, to past the closing one.
    bool parseString(std::string& out) {
        // The first pass copies nothing: it validates the UTF-8 and stops at the closing quote or
        // the first backslash. Without escapes the bytes are then copied in one piece; otherwise
        // reading starts again from `start`, character by character.
        const char* start = p_;
        bool escapes = false;
        while (p_ < end_) {
            if (*p_ == '"')
                break;
            if (*p_ == '\\') {
                escapes = true;
                break;
            }
            char32_t c;
            if (!utf8Char(&c))
                return fail(JsonFault::IllegalUtf8String);
        }
        // Steps over the quote or the backslash. A closing quote that is the last byte fails too,
        // since a list or object must still close after it.
        ++p_;
        if (p_ >= end_)
            return fail(JsonFault::UnterminatedString);
        if (!escapes) {
            out.assign(start, p_ - 1);
            return true;
        }
        p_ = start;
        std::vector<char16_t> units;
        while (p_ < end_) {
            char32_t c = 0;
            if (*p_ == '"')
                break;
            if (*p_ == '\\') {
                if (!escape(&c))
                    return fail(JsonFault::IllegalEscapeSequence);
            } else if (!utf8Char(&c)) {
                return fail(JsonFault::IllegalUtf8String);
            }
            // U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200 and gives D83D and
            // DE00; the last loop joins them again.
            if (c >= 0x10000) {
                units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                units.push_back(char16_t(c));
            }
        }
        ++p_;
        if (p_ >= end_)
            return fail(JsonFault::UnterminatedString);
        // Pairs of surrogates are one character; a lone one stays as its code.
        for (size_t k = 0; k < units.size(); ++k) {
            const char32_t u = units[k];
            if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[k + 1] - 0xDC00));
                ++k;
            } else {
                appendUtf8(out, u);
            }
        }
        return true;
    }

    const char* head_;
    const char* p_;
    const char* end_;
    int nesting_ = 0;
    JsonFault fault_ = JsonFault::None;
};

char hex(unsigned u) {
    return char(u < 10 ? '0' + u : 'a' + u - 10);
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte >= 0x80) {
            // A surrogate kept from a "\ud800" is written as it was read.
            if (byte == 0xED && i + 2 < s.size() &&
                (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0) {
                const unsigned code = 0xD000 |
                                      ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                                      (static_cast<unsigned char>(s[i + 2]) & 0x3F);
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hex((code >> shift) & 0xF);
                i += 3;
                continue;
            }
            out += s[i++];
            continue;
        }
        ++i;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case 0x8:
            out += "\\b";
            break;
        case 0xC:
            out += "\\f";
            break;
        case 0xA:
            out += "\\n";
            break;
        case 0xD:
            out += "\\r";
            break;
        case 0x9:
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex(byte >> 4);
                out += hex(byte & 0xF);
            } else {
                out += char(byte);
            }
        }
    }
    out += '"';
}

// The fewest digits that read back as `d`, as "d.ddde±x".
std::string shortestScientific(double d) {
    char buffer[64];
#if defined(__cpp_lib_to_chars)
    // to_chars() writes no terminating zero, so the end of the text comes from done.ptr.
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    return std::string(buffer, done.ptr);
#else
    // (This C library has no other locale than C's.)
    for (int precision = 0;; ++precision) {
        // Tries one more digit until the text reads back as `d`; precision 16, which is 17
        // significant digits, is enough for any finite double, so the loop ends.
        const int n = std::snprintf(buffer, sizeof buffer, "%.*e", precision, d);
        if (precision >= 16 || std::strtod(buffer, nullptr) == d)
            return std::string(buffer, size_t(n));
    }
#endif
}

// The shortest digits that read back as `d`, written as a fixed or a scientific number,
// whichever is shorter (the fixed one when they are as long): "100", "1e+06", "0.0001234",
// "1e-05"; zero as "0".
std::string shortestNumber(double d) {
    // `d` must be finite, and writeValue() sends no other. Minus zero is written "0" as well.
    if (d == 0)
        return "0";
    const std::string sci = shortestScientific(d);
    const bool negative = sci[0] == '-';
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // 0.0001234 arrives as 1.234e-04: digits 1234, exponent -4. The fixed form is "0." + "000" +
    // "1234", 9 characters, as long as "1.234e-04", and the tie goes to the fixed one.
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int n = int(digits.size());
    std::string scientific = digits.substr(0, 1);
    if (n > 1)
        scientific += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    scientific += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10)
        scientific += '0';
    scientific += std::to_string(magnitude);
    std::string fixed;
    if (exponent < 0)
        fixed = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    else if (exponent + 1 >= n)
        fixed = digits + std::string(size_t(exponent + 1 - n), '0');
    else {
        // For 12.5 the exponent is 1, so two of the digits 125 stand before the point.
        const size_t units = size_t(exponent) + 1; // the digits before the point
        fixed = digits.substr(0, units) + "." + digits.substr(units);
    }
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

// `indent` is the depth, at 4 blanks a level. The caller has already written what stands before
// the value on its line, so only inner lines and the closing bracket are indented here. An empty
// list or object still takes two lines.
void writeValue(std::string& out, const Json& v, int indent) {
    switch (v.type()) {
    case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(v.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(v.get<std::uint64_t>());
        break;
    case Json::value_t::number_float: {
        // A whole number up to 2^53 is an integer: written with every digit.
        const double d = v.get<double>();
        // Up to 2^53 a double holds every whole number exactly; beyond it, 1e20 goes to
        // shortestNumber() and becomes 1e+20. NaN and the infinities, which JSON cannot hold,
        // become null.
        if (std::fabs(d) <= 9007199254740992.0 && d == std::trunc(d))
            out += std::to_string(std::int64_t(d));
        else
            out += std::isfinite(d) ? shortestNumber(d) : "null";
        break;
    }
    case Json::value_t::string:
        writeString(out, v.get_ref<const std::string&>());
        break;
    case Json::value_t::array: {
        out += "[\n";
        const std::string inner(size_t(4 * (indent + 1)), ' ');
        for (size_t i = 0; i < v.size(); ++i) {
            out += inner;
            writeValue(out, v[i], indent + 1);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(size_t(4 * indent), ' ') + "]";
        break;
    }
    case Json::value_t::object: {
        out += "{\n";
        const std::string inner(size_t(4 * (indent + 1)), ' ');
        size_t i = 0;
        for (const auto& [key, value] : v.items()) {
            out += inner;
            writeString(out, key);
            out += ": ";
            writeValue(out, value, indent + 1);
            out += ++i < v.size() ? ",\n" : "\n";
        }
        out += std::string(size_t(4 * indent), ' ') + "}";
        break;
    }
    default:
        out += "null";
    }
}

std::string parserFault(JsonFault fault) {
    switch (fault) {
    case JsonFault::None:
        break;
    case JsonFault::UnterminatedObject:
        return "un objeto sin cerrar: falta una «}» o una coma";
    case JsonFault::MissingNameSeparator:
        return "falta «:» tras el nombre de una clave";
    case JsonFault::UnterminatedArray:
        return "una lista sin cerrar: falta una «]» o una coma";
    case JsonFault::MissingValueSeparator:
        return "falta una coma entre dos valores";
    case JsonFault::IllegalValue:
        return "un valor que no es de JSON (los textos van entre comillas dobles)";
    case JsonFault::TerminationByNumber:
        return "el texto acaba en un número, sin cerrar lo que estaba abierto";
    case JsonFault::IllegalNumber:
        return "un número mal escrito (en JSON, con punto decimal)";
    case JsonFault::IllegalEscapeSequence:
        return "una secuencia de escape no válida (tras «\\»)";
    case JsonFault::IllegalUtf8String:
        return "un texto que no es UTF-8 válido";
    case JsonFault::UnterminatedString:
        return "un texto sin cerrar: falta la comilla del final";
    case JsonFault::MissingObject:
        return "se esperaba un objeto («{»)";
    case JsonFault::DeepNesting:
        return "demasiados niveles de objetos y listas";
    case JsonFault::DocumentTooLarge:
        return "el documento es demasiado grande";
    case JsonFault::GarbageAtEnd:
        return "hay algo más tras el final del documento";
    }
    return "error desconocido";
}

// The characters of a text read as UTF-8, a byte that is not of it counting as one.
size_t characters(const std::string& bytes, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++n) {
        // `to` ends the view, so a sequence cut off by it counts byte by byte.
        const int length = utf8Sequence(bytes.data() + i, bytes.data() + to);
        i += size_t(length > 0 ? length : 1);
    }
    return n;
}

// The line and column (from 1; the column in characters) of a byte offset.
std::string place(const std::string& bytes, std::ptrdiff_t at) {
    // jsonSyntaxProblem() passes -1 for an error at offset 0, as an empty text gives, so the
    // offset is clamped first.
    const size_t offset = size_t(std::clamp<std::ptrdiff_t>(at, 0, std::ptrdiff_t(bytes.size())));
    // The search starts before the offset, so a line end at the offset itself belongs to the line
    // it closes.
    const size_t lastLineEnd = offset == 0 ? std::string::npos : bytes.rfind('\n', offset - 1);
    const size_t lineStart = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    const auto lines = std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(offset), '\n');
    // A byte-order mark at the start of the line is no character.
    const bool mark = bytes.compare(lineStart, 3, "\xEF\xBB\xBF") == 0;
    return "en la línea " + std::to_string(lines + 1) + ", columna " +
           std::to_string(characters(bytes, lineStart, offset) + 1 -
                          (mark && offset >= lineStart + 3 ? 1 : 0));
}

// A text as a message shows it: a surrogate kept from a "\ud800" as U+FFFD.
std::string readable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xED && i + 2 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0) {
            out += "?";
            // With the loop's own step this passes all three bytes of the surrogate.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

bool readJson(const std::string& bytes, Json* value, JsonError* error) {
    return Parser(bytes).parse(value, error);
}

std::string writeJson(const Json& value) {
    std::string out;
    writeValue(out, value, 0);
    return out + "\n";
}

std::string jsonSyntaxProblem(const std::string& bytes, const JsonError& error) {
    // The parser's offset is one past the first character it could not take.
    return parserFault(error.fault) + ", " + place(bytes, std::ptrdiff_t(error.offset) - 1);
}

std::string utf8Problem(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        // Only the first bad byte is reported. "ó" saved as Latin-1 is F3, the lead of a four-byte
        // sequence; an ordinary letter after it is no continuation byte, so F3 is the one named.
        const int length = utf8Sequence(bytes, i);
        if (length > 0) {
            i += size_t(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Latin-1 prints from 0xA0 on: "ó" is 0xF3 there.
        std::string seen;
        if (byte >= 0xA0) {
            seen = " (en Latin-1, «";
            appendUtf8(seen, byte);
            seen += "»)";
        }
        const char digits[] = "0123456789ABCDEF";
        return std::string("no está guardado como texto UTF-8: el byte 0x") + digits[byte >> 4] +
               digits[byte & 0xF] + seen + ", " + place(bytes, std::ptrdiff_t(i)) +
               ", no es de UTF-8. Ábralo con un editor de textos y guárdelo con la codificación "
               "UTF-8.";
    }
    return "";
}

std::string duplicatedJsonKey(const std::string& bytes) {
    // A scan of the text the parser accepted: each open object keeps its keys; a text is a key
    // where an object waits for one.
    struct Level {
        bool object;
        bool expectsKey;
        std::string name; // the key it is the value of, for the message
        std::set<std::string> keys;
    };
    // One entry for each list or object still open, the innermost last. Empty names, as of the
    // outermost object and of values in a list, are skipped in the message's path: a key repeated
    // in the innermost object of {"a":[{"b":{...}}]} is reported in «a.b».
    std::vector<Level> open;
    std::string lastKey;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            const size_t start = i;
            // Passes over the character after a backslash, so an escaped quote does not end the
            // text; i stops on the closing quote.
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
                if (bytes[i] == '\\')
                    ++i;
            if (open.empty() || !open.back().object || !open.back().expectsKey)
                continue;
            // The key as the parser reads it, escapes and all.
            Json read;
            std::string key;
            if (readJson("[" + bytes.substr(start, i - start + 1) + "]", &read, nullptr) &&
                read.size() == 1 && read[0].is_string())
                key = read[0].get<std::string>();
            Level& level = open.back();
            // Until the next comma of this object, a text is a value.
            level.expectsKey = false;
            if (level.keys.count(key)) {
                key = readable(key);
                std::string where;
                for (const Level& l : open)
                    if (!l.name.empty())
                        where += (where.empty() ? "" : ".") + readable(l.name);
                return where.empty()
                           ? "la clave «" + key + "» está escrita dos veces; cada clave va una vez."
                           : "la clave «" + key + "» está escrita dos veces en «" + where +
                                 "»; cada clave va una vez.";
            }
            level.keys.insert(key);
            // A value follows its key directly, so at an opening bracket lastKey is the name of
            // the value that opens.
            lastKey = key;
        } else if (c == '{' || c == '[') {
            // A value's name: the key before it in an object, none inside a list.
            const std::string name = !open.empty() && open.back().object ? lastKey : "";
            open.push_back({c == '{', c == '{', name, {}});
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (c == ',' && !open.empty() && open.back().object) {
            open.back().expectsKey = true;
        }
    }
    return "";
}

void appendUtf8(std::string& out, char32_t c) {
    // Nothing is checked about c: a surrogate is written as three bytes, 0xD800 as ED A0 80, the
    // form that writeString() and readable() look for.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

size_t characterAt(const std::string& text, size_t at, char32_t* c) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    *c = byte(at);
    // Less strict than utf8Sequence(): only the lead byte and the room left are tested, so a kept
    // surrogate reads as its code. A continuation byte as lead, or `at` at the end of the text,
    // gives 0.
    const size_t length = *c < 0x80 ? 1 : *c >= 0xF0 ? 4 : *c >= 0xE0 ? 3 : *c >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    if (length > 1)
        *c &= 0x3Fu >> (length - 1);
    for (size_t k = 1; k < length; ++k)
        *c = (*c << 6) | (byte(at + k) & 0x3Fu);
    return length;
}

double readDouble(const std::string& number) {
    // A text that cNumber() refuses gives 0; parseNumber() tells that from a written zero by its
    // nonZero flag.
    return cNumber(number).value_or(0.0);
}

size_t characterCount(const std::string& text) {
    return characters(text, 0, text.size());
}

} // namespace core
