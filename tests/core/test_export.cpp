// A table as it is exported: CSV in both dialects, and tab-separated text for the clipboard.
#include "core/export.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using core::CsvDialect;

// Checks the exported text of a table byte for byte: single numbers in both dialects, whole
// documents, the quoting of cells and the tab-separated form. Numbers become text in csvNumber
// before they enter a row, so the decimal mark is settled there and the separator in csvDocument,
// and both calls take the same dialect. Each row of this type holds one number and its text in
// each dialect.
struct NumberCase {
    const char* why;
    double value;
    const char* comma;
    const char* point;
};

// At most 15 significant digits are written: 0.1 + 0.2, held as 0.30000000000000004, comes out as
// 0.3.
TEST(Export, numbers) {
    const NumberCase cases[] = {
        {"whole", 25.0, "25", "25"},
        {"fraction", 33.7, "33,7", "33.7"},
        {"negative", -0.25, "-0,25", "-0.25"},
        {"small flow, no exponent", 0.0012345, "0,0012345", "0.0012345"},
        {"large, no exponent", 1.5e16, "15000000000000000", "15000000000000000"},
        {"15 significant digits", 0.1 + 0.2, "0,3", "0.3"},
        {"not a number: empty cell", std::nan(""), "", ""},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(core::csvNumber(c.value, CsvDialect::Comma), c.comma) << c.why;
        EXPECT_EQ(core::csvNumber(c.value, CsvDialect::Point), c.point) << c.why;
    }
}

TEST(Export, documentInBothDialects) {
    const core::Cells header = {"T2 (ºC)", "Estado"};
    // The expected literal breaks off after \xBA because a hex escape takes in every hex digit
    // that follows, and the C of the unit is one.
    EXPECT_EQ(core::csvDocument(
                  header,
                  {{core::csvNumber(40.5, CsvDialect::Comma), "ok"}, {"", "sin solución física"}},
                  CsvDialect::Comma),
              "\xEF\xBB\xBF"
              "T2 (\xC2\xBA"
              "C);Estado\r\n"
              "40,5;ok\r\n"
              ";sin soluci\xC3\xB3n f\xC3\xADsica\r\n");
    EXPECT_EQ(core::csvDocument(header, {{core::csvNumber(40.5, CsvDialect::Point), "ok"}},
                                CsvDialect::Point),
              "\xEF\xBB\xBF"
              "T2 (\xC2\xBA"
              "C),Estado\r\n"
              "40.5,ok\r\n");
    // Without columns or rows there is still the byte-order mark and the line end of the empty
    // header.
    EXPECT_EQ(core::csvDocument({}, {}, CsvDialect::Point), "\xEF\xBB\xBF\r\n");
}

struct CellCase {
    const char* why;
    CsvDialect dialect;
    const char* cell;
    const char* written;
};

// Only the dialect's own separator, a quote, a line feed or a carriage return brings quotes, and
// quotes inside are doubled.
TEST(Export, cellsThatNeedQuotes) {
    const CellCase cases[] = {
        {"own separator", CsvDialect::Comma, "a;b", "\"a;b\""},
        {"other dialect's separator", CsvDialect::Comma, "a,b", "a,b"},
        {"comma in point dialect", CsvDialect::Point, "a,b", "\"a,b\""},
        {"semicolon in point dialect", CsvDialect::Point, "a;b", "a;b"},
        {"quote", CsvDialect::Comma, "dijo \"no\"", "\"dijo \"\"no\"\"\""},
        {"line end", CsvDialect::Point, "uno\r\ndos", "\"uno\r\ndos\""},
        {"line feed", CsvDialect::Point, "uno\ndos", "\"uno\ndos\""},
        {"carriage return", CsvDialect::Comma, "uno\rdos", "\"uno\rdos\""},
        {"nothing to quote", CsvDialect::Comma, "a b", "a b"},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(core::csvDocument({"nota"}, {{c.cell}}, c.dialect),
                  std::string("\xEF\xBB\xBFnota\r\n") + c.written + "\r\n")
            << c.why;
    EXPECT_EQ(core::csvDocument({"a", "b"}, {{"1", "2"}}, CsvDialect::Comma), "\xEF\xBB\xBF"
                                                                              "a;b\r\n1;2\r\n");
}

TEST(Export, tabSeparated) {
    // Each tab or line-end character inside a cell becomes one space, so it cannot split the row.
    // The empty row keeps its own line.
    EXPECT_EQ(core::tabSeparatedText({"a", "b"}, {{"1,5", "x\ty\nz\rw"}, {}}),
              "a\tb\n1,5\tx y z w\n\n");
}

} // namespace
