#pragma once

#include <string>
#include <vector>

// How a table is exported: CSV in its two dialects, and tab-separated text for the clipboard.
// Cells and documents are UTF-8 text.
namespace core {

// The two CSV forms a table is saved in.
enum class CsvDialect {
    Comma, // what a Spanish-locale spreadsheet opens: ";" between fields, decimal comma
    Point  // "," between fields, decimal point
};

using Cells = std::vector<std::string>;

// The decimal separator of the dialect's numbers: "," or ".".
std::string csvPoint(CsvDialect dialect);

// A number in a CSV cell of the dialect: the shown number (at most 15 significant digits, no
// exponent) with the dialect's decimal separator.
std::string csvNumber(double value, CsvDialect dialect);

// A whole CSV document: a byte-order mark, the header row, then the rows, CR LF line ends; a
// cell holding the separator, a quote or a line end is quoted, its quotes doubled.
std::string csvDocument(const Cells& header, const std::vector<Cells>& rows, CsvDialect dialect);

// The same table as tab-separated text for the clipboard (numbers as given in the cells); a tab
// or a line end inside a cell becomes a blank.
std::string tabSeparatedText(const Cells& header, const std::vector<Cells>& rows);

} // namespace core
