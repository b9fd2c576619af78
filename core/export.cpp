/*
 * Builds a table as one text, line by line: csvDocument() goes through csvLine() and csvCell(),
 * tabSeparatedText() through tabLine(). The dialect fixes both the field separator and the decimal
 * mark, so the numbers in the cells should come from csvNumber() with the dialect the document
 * then gets.
 */
#include "export.h"

#include "numbers.h"

namespace core {
namespace {

char separator(CsvDialect dialect) {
    // The Comma dialect needs "," for its decimals, so ";" parts its fields and 1,5 goes without
    // quotes.
    return dialect == CsvDialect::Comma ? ';' : ',';
}

// A cell as it stands in the document: quoted, with its quotes doubled, when it holds the
// separator, a quote or a line end.
std::string csvCell(const std::string& cell, char sep) {
    if (cell.find_first_of(std::string{sep, '"', '\n', '\r'}) == std::string::npos)
        return cell;
    // Example: a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvLine(const Cells& cells, char sep) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += sep;
        line += csvCell(cells[i], sep);
    }
    return line + "\r\n";
}

std::string tabLine(const Cells& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += '\t';
        // Nothing is quoted in this form, so a CR LF inside a cell becomes two blanks to keep the
        // row on one line.
        for (const char c : cells[i])
            line += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    }
    return line + '\n';
}

} // namespace

std::string csvPoint(CsvDialect dialect) {
    return dialect == CsvDialect::Comma ? "," : ".";
}

std::string csvNumber(double value, CsvDialect dialect) {
    return shownNumber(value, csvPoint(dialect));
}

std::string csvDocument(const Cells& header, const std::vector<Cells>& rows, CsvDialect dialect) {
    const char sep = separator(dialect);
    // The UTF-8 byte-order mark lets a spreadsheet tell the encoding, so accented letters read
    // right.
    std::string document = "\xEF\xBB\xBF" + csvLine(header, sep);
    for (const Cells& row : rows)
        document += csvLine(row, sep);
    return document;
}

std::string tabSeparatedText(const Cells& header, const std::vector<Cells>& rows) {
    std::string text = tabLine(header);
    for (const Cells& row : rows)
        text += tabLine(row);
    return text;
}

} // namespace core
