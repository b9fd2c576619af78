#pragma once

#include <optional>
#include <string>

namespace core {

// The text without the white space at its ends (Unicode's: blanks, tabs, line ends, no-break
// and other spaces), as a box's or a file's field is read.
std::string trimmed(const std::string& text);

// A number's whole text ("+" allowed in front) read as a double with a point for its decimal
// separator, whatever the process's C locale; nothing when the text is not one number as the C
// library reads it, or (where the C++ library can tell) when it lies beyond a double's range.
// Each caller lays its numbers out, and decides what a range fault means, itself.
std::optional<double> cNumber(const std::string& text);

} // namespace core
