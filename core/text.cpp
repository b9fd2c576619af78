/*
 * Trims white space from UTF-8 text and converts a number's text to a double. trimmed peels one
 * space at a time off each end, and spaceLength tells it how many bytes to drop, since these
 * spaces take one to three bytes. cNumber's conversion is chosen when compiling, std::from_chars
 * where the library has it and strtod elsewhere; either must consume the text to its end.
 */
#include "text.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace core {
namespace {

// The length of the white space (Unicode's, as a box's text is trimmed) that ends at `end` or
// starts at `begin` of `s`; 0 when there is none.
size_t spaceLength(const std::string& s, size_t at, bool before) {
    // The UTF-8 bytes of each space. No entry begins or ends another, so their order does not
    // matter.
    static const char* const kSpaces[] = {" ",
                                          "\t",
                                          "\n",
                                          "\v",
                                          "\f",
                                          "\r",
                                          "\xc2\x85",
                                          "\xc2\xa0",
                                          "\xe1\x9a\x80",
                                          "\xe2\x80\x80",
                                          "\xe2\x80\x81",
                                          "\xe2\x80\x82",
                                          "\xe2\x80\x83",
                                          "\xe2\x80\x84",
                                          "\xe2\x80\x85",
                                          "\xe2\x80\x86",
                                          "\xe2\x80\x87",
                                          "\xe2\x80\x88",
                                          "\xe2\x80\x89",
                                          "\xe2\x80\x8a",
                                          "\xe2\x80\xa8",
                                          "\xe2\x80\xa9",
                                          "\xe2\x80\xaf",
                                          "\xe2\x81\x9f",
                                          "\xe3\x80\x80"};
    for (const char* space : kSpaces) {
        const std::string_view sp(space);
        // With `before`, `at` is the offset just past the space. The size is tested first because
        // at - sp.size() is unsigned and would wrap around near the start of the text.
        if (before ? at >= sp.size() && s.compare(at - sp.size(), sp.size(), sp) == 0
                   : s.compare(at, sp.size(), sp) == 0)
            return sp.size();
    }
    return 0;
}

} // namespace

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end) {
        const size_t n = spaceLength(text, begin, false);
        if (n == 0)
            break;
        begin += n;
    }
    // For a text of white space only, `begin` has already reached `end`, so this loop does not run
    // and the result is empty.
    while (end > begin) {
        const size_t n = spaceLength(text, end, true);
        if (n == 0)
            break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::optional<double> cNumber(const std::string& text) {
    double value = 0;
#if defined(__cpp_lib_to_chars)
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // "1e400" is an error here; strtod below returns infinity for it.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
#else
    // (This C library reads a point whatever its locale.)
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
#endif
    return value;
}

} // namespace core
