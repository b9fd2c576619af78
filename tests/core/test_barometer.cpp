// The barometer correction: its tables read from their files' texts (what a wrong file gives),
// and the corrected reading against the table of cases both faces read.
#include "core/barometer.h"
#include "core/numbers.h"
#include "corefiles.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using core::Json;
using coretest::called;
using coretest::fileText;

// A file that cannot be opened reads as an empty text, so a missing fixture shows up as a failed
// check further on, not as an error here.
std::string fixture(const char* name) {
    return fileText(std::string(TERVAL_SOURCE_DIR "/tests/desktop/fixtures/") + name);
}

// Works on its own copy and changes only the first occurrence. `from` must be in the text:
// otherwise find gives npos and replace throws std::out_of_range, so a fixture edited without its
// cases stops the test instead of passing unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// Indices count from 1, and the keys sit inside the arrays. In T the first row holds the pressures
// from column 2 (680) and the first column the temperatures, 34 in row 16. In L row 1 holds the
// pressures and row 2 the corrections.
TEST(Barometer, fixtureTablesRead) {
    core::CorrectionTables t;
    ASSERT_EQ(core::readCorrectionTables(fixture("temperatura.txt"), fixture("latitud.txt"), &t),
              "");
    EXPECT_EQ(t.T[1][2], 680.0);
    EXPECT_EQ(t.T[16][1], 34.0);
    EXPECT_EQ(t.T[16][5], 4.10);
    EXPECT_EQ(t.L[1][4], 750.0);
    EXPECT_EQ(t.L[2][1], 1.66);
    // By name, the page keeps the tables as it is given them.
    const Json page = called("loadTables", {fixture("temperatura.txt"), fixture("latitud.txt")});
    // The page's arrays take the same indices as the struct, so JSON, which counts from 0, also
    // carries an entry 0.
    EXPECT_EQ(page["T"][16][5], 4.10);
    EXPECT_EQ(page["L"][2][1], 1.66);
}

// Each case spoils one of two good texts, except the third, which spoils both to fix which table
// is reported first.
TEST(Barometer, badTables) {
    const std::string t = fixture("temperatura.txt");
    const std::string l = fixture("latitud.txt");
    // An empty optional stands for a file that could not be opened, which has its own message,
    // unlike a file with wrong contents.
    const std::optional<std::string> none;
    struct Case {
        const char* why;
        std::optional<std::string> temperature, latitude;
        const char* error;
    };
    // The counts come from how the text splits: 4 + 3 numbers make 7, and "1,66" reads as 1 and
    // 66, so 4 + 5 make 9. Order and coverage share one message: a second key 25 breaks the order,
    // and a last pressure of 730 stops short of 740.
    const Case cases[] = {
        {"no temperature table", none, l,
         "No se pudo abrir la tabla de corrección temperatura.txt."},
        {"no latitude table", t, none, "No se pudo abrir la tabla de corrección latitud.txt."},
        {"the temperature table first", replaced(t, "2.85", "x2.85"), none,
         "La tabla de corrección temperatura.txt tiene un valor que no es un número: "
         "\"x2.85\"."},
        {"short", t, std::string("680 700 720 750\n1.66 1.73 1.81\n"),
         "La tabla de corrección latitud.txt tiene 7 números y debe tener 8."},
        {"not a number", replaced(t, "2.85", "x2.85"), l,
         "La tabla de corrección temperatura.txt tiene un valor que no es un número: "
         "\"x2.85\"."},
        {"not a finite number", t, replaced(l, "1.89", "inf"),
         "La tabla de corrección latitud.txt tiene un valor que no es un número: \"inf\"."},
        {"decimal comma splits a number", t, std::string("680 700 720 750\n1,66 1.73 1.81 1.89\n"),
         "La tabla de corrección latitud.txt tiene 9 números y debe tener 8."},
        {"temperatures out of order", replaced(t, "\n27,", "\n25,"), l,
         "La tabla de corrección temperatura.txt no tiene sus claves en orden creciente o no "
         "cubre el rango de 20 a 34 ºC y de 680 a 740 mmHg."},
        {"readings stop short of 740", t, std::string("680 700 720 730\n1.66 1.73 1.81 1.89\n"),
         "La tabla de corrección latitud.txt no tiene sus claves en orden creciente o no cubre "
         "el rango de 20 a 34 ºC y de 680 a 740 mmHg."},
    };
    for (const Case& c : cases) {
        core::CorrectionTables tables;
        // A mark to recognise afterwards: a refused reading must leave the caller's tables alone,
        // even when the temperature text is good and only the latitude one fails. Filling T before
        // both texts are accepted would break this.
        tables.T[2][2] = -1;
        EXPECT_EQ(core::readCorrectionTables(c.temperature, c.latitude, &tables), c.error) << c.why;
        EXPECT_EQ(tables.T[2][2], -1.0) << c.why << ": left as it was";
        // A text that is absent goes to the call as null.
        const Json page = called("loadTables", {c.temperature ? Json(*c.temperature) : Json(),
                                                c.latitude ? Json(*c.latitude) : Json()});
        EXPECT_EQ(page["message"], c.error) << c.why;
    }
}

// The corrected readings of the shared cases, by the function and by name.
TEST(Barometer, theSharedCases) {
    const std::string top = TERVAL_SOURCE_DIR;
    const Json cases = Json::parse(fileText(top + "/tests/shared/casos.json"));
    const std::string temperature = fileText(top + "/data/temperatura.txt");
    const std::string latitude = fileText(top + "/data/latitud.txt");
    core::CorrectionTables tables;
    ASSERT_EQ(core::readCorrectionTables(temperature, latitude, &tables), "");
    // The tables travel as an argument of each correctedPressure call below, so the answer depends
    // only on what is passed in.
    const Json page = called("loadTables", {temperature, latitude});
    for (const Json& row : cases["barometro"]) {
        const double tamb = row["Tamb"], pamb = row["Pamb"];
        const std::optional<double> v = core::correctedPressure(tables, tamb, pamb);
        const std::string what = std::to_string(tamb) + " ºC, " + std::to_string(pamb) + " mmHg";
        // A refused correction has no value and is compared as null with the row's "corregida". An
        // accepted one is compared as its shown text here, and as the full number, without
        // rounding, in the call by name.
        EXPECT_EQ(v ? Json(core::shownNumber(*v)) : Json(), row["corregida"]) << what;
        EXPECT_EQ(called("correctedPressure", {page, tamb, pamb}), v ? Json(*v) : Json()) << what;
    }
}

TEST(Barometer, whyACorrectionIsRefused) {
    struct Case {
        const char* why;
        double tamb, pamb;
        const char* problem;
    };
    // The ends belong to the range, so 20 ºC with 740 mmHg is accepted and gives an empty message,
    // while 679.9 is just outside. The "," passed to the function is what turns 34.5 into "34,5"
    // in the sentence.
    const Case cases[] = {
        {"inside both tables", 20, 740, ""},
        {"the temperature", 34.5, 700,
         "No se puede corregir la presión del barómetro: la temperatura ambiente (34,5 ºC) está "
         "fuera de su tabla, que va de 20 a 34 ºC."},
        {"the pressure", 25, 679.9,
         "No se puede corregir la presión del barómetro: la presión ambiente (679,9 mmHg) está "
         "fuera de su tabla, que va de 680 a 740 mmHg."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::correctionProblem(c.tamb, c.pamb, ","), c.problem) << c.why;
        EXPECT_EQ(called("correctionProblem", {c.tamb, c.pamb, ","}), c.problem) << c.why;
    }
    EXPECT_EQ(core::correctionRangeMessage(),
              "El rango en temperatura es de 20 a 34 ºC\ny el de presión es de 680 a 740 mmHg");
}

} // namespace
