// The number rule: what a box's text reads as, and how numbers are written back.
#include "core/numbers.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Rows of both reading tests. An empty value means the text must be refused; the rows of
// leadingNumber must hold a number, since that test dereferences it.
struct Parsed {
    const char* why;
    const char* text;
    std::optional<double> value;
};

// A box's whole text must be one number; a comma is a decimal separator like a point.
TEST(Numbers, parseNumber) {
    // Refusal is an empty optional and not 0, so a box holding "0" can be told from one that holds
    // no number.
    const std::optional<double> none;
    // The no-break spaces are given as UTF-8 bytes, U+00A0 before the 5 and U+202F after it. That
    // literal is split because a hexadecimal escape takes in the hex digits that follow: "\xa05"
    // would be read as one escape too large for a char.
    const Parsed cases[] = {
        {"plain", "25", 25.0},
        {"point", "33.7", 33.7},
        {"comma", "33,7", 33.7},
        {"blanks around", " \t25,5 \n", 25.5},
        {"no-break spaces around (pasted from a document)",
         "\xc2\xa0"
         "5\xe2\x80\xaf",
         5.0},
        {"leading separator", ",5", 0.5},
        {"trailing separator", "5.", 5.0},
        {"signs", "-3,5", -3.5},
        {"plus", "+4", 4.0},
        {"exponent", "1,5e2", 150.0},
        {"signed exponent", "15E-1", 1.5},
        {"empty", "", none},
        {"blank", " ", none},
        {"two points", "1.2.3", none},
        {"point and comma", "1.2,3", none},
        {"several commas", "3,4,5", none},
        {"trailing sign", "25-", none},
        {"two signs", "+-3", none},
        {"bare exponent letter", "1e", none},
        {"blank inside", "7 8", none},
        {"lone separator", ",", none},
        {"lone sign", "-", none},
        {"unit after the number", "12 GPM", none},
        {"a letter outside ASCII after it", "12\xc2\xba", none},
        {"overflow", "1e999", none},
        {"hexadecimal", "0x10", none},
        {"not a number word", "nan", none},
        {"infinity word", "inf", none},
    };
    // The optionals are compared whole: an empty one equals only another empty one, and a number
    // must be exactly the double the compiler makes of the literal.
    for (const Parsed& c : cases)
        EXPECT_EQ(core::parseNumber(c.text), c.value) << c.why;
}

// What the level box follows while it is typed: the number its text starts with.
TEST(Numbers, leadingNumber) {
    // Unlike parseNumber, this reading refuses nothing: text that starts with no number gives 0,
    // and so does one that overflows. Blanks go before the number is read, so "10 73" is 1073
    // here, while parseNumber refuses "7 8".
    const Parsed cases[] = {
        {"empty", "", 0.0},
        {"decimal comma", "50,7", 50.7},
        {"blanks removed", "10 73", 1073.0},
        {"second separator ends", "1.2,3", 1.2},
        {"bare exponent letter", "7e", 7.0},
        {"lone sign", "-", 0.0},
        {"reading with unit", "12 GPM", 12.0},
        {"letters", "Caudal", 0.0},
        {"overflow", "1e999", 0.0},
    };
    for (const Parsed& c : cases)
        EXPECT_EQ(core::leadingNumber(c.text), *c.value) << c.why;
}

// A value and the exact text it must be written as, for the two writers that choose their own
// number of decimals.
struct Written {
    const char* why;
    double value;
    const char* text;
};

TEST(Numbers, shownNumber) {
    // At most fifteen significant digits are written, which hides the binary remainder of a sum
    // such as 45.67 + 273.15. No exponent is used at either end of the scale: 1.5e17 is written
    // out in full.
    const Written cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"whole", 122.0, "122"},
        {"trailing zeros dropped", 45.10, "45.1"},
        {"kelvin sum", 45.67 + 273.15, "318.82"},
        {"small flow", 0.0012345, "0.0012345"},
        {"tiny", 1.5e-7, "0.00000015"},
        {"large", 1.5e17, "150000000000000000"},
        {"negative", -12.5, "-12.5"},
        {"fifteen digits", 1.0 / 3.0, "0.333333333333333"},
        {"fifteen nines round up into a new digit", 9.9999999999999995, "10"},
        {"not finite", INFINITY, ""},
    };
    for (const Written& c : cases)
        EXPECT_EQ(core::shownNumber(c.value), c.text) << c.why;
    // The second argument takes the place of the decimal point; without it a point is written.
    EXPECT_EQ(core::shownNumber(673.25, ","), "673,25");
}

TEST(Numbers, quotedNumber) {
    // Here the extremes do take an exponent, written without a plus or padding zeros: "2.5e-9",
    // not "2.5e-09". The last two rows stay on the plain side of the two bounds.
    const Written cases[] = {
        {"ordinary", 25.5, "25.5"},
        {"large with an exponent", -1e308, "-1e308"},
        {"small with an exponent", 2.5e-9, "2.5e-9"},
        {"just below the exponent's bound", 999999999999999.0, "999999999999999"},
        {"one millionth without one", 1e-6, "0.000001"},
    };
    for (const Written& c : cases)
        EXPECT_EQ(core::quotedNumber(c.value), c.text) << c.why;
}

// Fixed decimals, halves away from zero: where a value lies exactly halfway the windows have
// always rounded up in size, where printf rounds to even.
TEST(Numbers, shownResultRoundsHalvesAwayFromZero) {
    // 0.125, 2.5 and 0.5 are exact in binary, so they are true halves. 9.995 is stored a little
    // below and 99.995 a little above what is written, so they go to 9.99 and 100.00 by their
    // stored value. A negative value that rounds to zero keeps its sign here; only a zero itself
    // loses it.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {45.678, 2, "45.68"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {9.995, 2, "9.99"}, // 9.99499999…
        {99.995, 2, "100.00"},
        {-0.001, 2, "-0.00"},
        {-0.0, 2, "0.00"},
        {0.0012345, 7, "0.0012345"},
        {1e21, 1, "1000000000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::shownResult(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(core::shownResult(45.678, 2, ","), "45,68");
    // A value that is not a number leaves the cell blank whatever the decimals asked for.
    EXPECT_EQ(core::shownResult(NAN, 2), "");
}

TEST(Numbers, shownQuantity) {
    using core::Shown;
    // The caller names the quantity and its kind settles the decimals: one for litres, two for a
    // temperature, three for kilograms, seven for the mass flow.
    EXPECT_EQ(core::shownQuantity(12.2508, Shown::FlowLitres), "12.3");
    // The sign is dropped here, whereas shownResult writes -0.001 with two decimals as "-0.00".
    EXPECT_EQ(core::shownQuantity(-0.004, Shown::Temperature), "0.00"); // a rounded -0
    EXPECT_EQ(core::shownQuantity(0.0015, Shown::FlowKilograms), "0.002");
    EXPECT_EQ(core::shownQuantity(0.00123456789, Shown::MassFlow, ","), "0,0012346");
    EXPECT_EQ(core::shownQuantity(NAN, Shown::FlowDeviation), "");
}

// A window program runs under the user's C locale, whose decimal separator may be a comma;
// neither reading nor writing a number depends on it.
TEST(Numbers, independentOfTheCLocale) {
    // A null name only asks for the present locale. The answer is copied into a string because a
    // later setlocale may overwrite the text it points to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // A setlocale that fails changes nothing, so the skip has no locale to put back.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "es_ES.UTF-8"))
        GTEST_SKIP() << "no C locale with a decimal comma installed";
    // The results are only gathered while the comma is in force. The locale belongs to the whole
    // process, so it is put back before they are checked and later tests do not run under it.
    const std::optional<double> parsed = core::parseNumber("25.5");
    const std::string shown = core::shownNumber(25.5), result = core::shownResult(25.5, 2);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(parsed, 25.5);
    EXPECT_EQ(shown, "25.5");
    EXPECT_EQ(result, "25.50");
}

} // namespace
