#pragma once

#include <optional>
#include <string>
#include <vector>

// The numbers of a data table as its file holds them: fields between ASCII white space (and
// commas, where the table separates its numbers by them), each one number in C notation.
namespace core {

// The fields of a table's text: what lies between runs of blanks, tabs, line ends, vertical
// tabs and form feeds, and also commas when `commas`.
std::vector<std::string> tableFields(const std::string& text, bool commas);

// A field as a number: white space at its ends aside (Unicode's), an optional sign, digits with
// at most one decimal point and at least one digit, an optional exponent; or "inf" or "nan" in
// any case (with a sign for inf). Nothing for any other text, or when the number does not fit
// a double (beyond its largest, or so small that it is lost to zero).
std::optional<double> tableNumber(const std::string& field);

// The same in single precision: nothing also when the number lies beyond the largest float or
// is lost to zero in one.
std::optional<float> tableFloat(const std::string& field);

} // namespace core
