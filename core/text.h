#pragma once

#include <string>

namespace core {

// The text without the white space at its ends (Unicode's: blanks, tabs, line ends, no-break
// and other spaces), as a box's or a file's field is read.
std::string trimmed(const std::string& text);

} // namespace core
