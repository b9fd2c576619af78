// The checks of one run's inputs and their sentences, and the main window's whole check of
// "CALCULAR!!!!" against the table of cases both faces read (tests/shared/casos.json).
#include "core/checks.h"
#include "core/numbers.h"
#include "corefiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

using core::Json;
using coretest::called;
using coretest::fileText;

// The ranges of the operating conditions, each end on its side.
TEST(Checks, ranges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* quantity;
        double value;
        bool valid;
    };
    // The ends differ: T1 and the rotameter accept both of theirs, while pressure and level
    // exclude 0 but accept 211 and 147. NaN must be refused too. Every comparison with it is
    // false, so a check that only asks whether a value is below the minimum or above the maximum
    // would let it through.
    const Case cases[] = {
        {"T1", 20, true},           {"T1", 97.84, true},      {"T1", 19.99, false},
        {"T1", 97.85, false},       {"T1", nan, false},       {"pressure", 0, false},
        {"pressure", 1e-9, true},   {"pressure", 211, true},  {"pressure", 211.01, false},
        {"pressure", -5, false},    {"pressure", nan, false}, {"level", 0, false},
        {"level", 0.5, true},       {"level", 147, true},     {"level", 148, false},
        {"level", 99999, false},    {"rotameter", 3, true},   {"rotameter", 30, true},
        {"rotameter", 2.99, false}, {"rotameter", 31, false}, {"rotameter", nan, false}};
    for (const Case& c : cases) {
        const std::string q = c.quantity;
        // A name other than the first three falls to the rotameter's check, so a misspelt quantity
        // in the table would be tested against 3 to 30.
        const std::string problem = q == "T1"         ? core::inletProblem(c.value)
                                    : q == "pressure" ? core::pressureProblem(c.value)
                                    : q == "level"    ? core::levelProblem(c.value)
                                                      : core::rotameterProblem(c.value);
        EXPECT_EQ(problem.empty(), c.valid) << q << " " << c.value;
    }
}

// The sentences are compared whole, line breaks included, so a change of wording in the core has
// to be made here as well.
TEST(Checks, messagesNameTheQuantityAndItsRange) {
    struct Case {
        const char* why;
        std::string got;
        const char* wanted;
    };
    // The number given to inletProblem is in ºC whatever the unit: 100 is refused with Fahrenheit
    // although 100 ºF would be in range. The unit only converts the limits in the text: 20 and
    // 97.84 ºC become 293.15 and 370.99 K, or 68 and 208.112 ºF. The flags of missingDataProblem
    // stand for pressure, level and rotameter, true meaning missing. "2,5e1" is accepted because
    // it reads as 25.
    const Case cases[] = {
        {"T1 in ºC", core::inletProblem(10),
         "La temperatura de entrada de lintara\n debe estar entre 20ºC y 97.84ºC"},
        {"T1 in the unit it is typed in, with the window's decimal separator",
         core::inletProblem(10, core::TemperatureUnit::Kelvin, ","),
         "La temperatura de entrada de lintara\n debe estar entre 293,15 K y 370,99 K"},
        {"T1 in ºF", core::inletProblem(100, core::TemperatureUnit::Fahrenheit),
         "La temperatura de entrada de lintara\n debe estar entre 68ºF y 208.112ºF"},
        {"pressure", core::pressureProblem(-1),
         "La presión de entrada debe ser mayor que 0 psig y no pasar de 211 psig."},
        {"level", core::levelProblem(200),
         "El nivel de los tubos debe ser mayor que 0 cm y no pasar de 147 cm (la longitud de los "
         "tubos)."},
        {"rotameter", core::rotameterProblem(0),
         "La lectura del rotámetro debe estar entre 3 y 30 GPM."},
        {"a box that is not one number, quoted without its blanks",
         core::numberProblem("Presión de entrada", " 1.2.3 "),
         "La casilla «Presión de entrada» no tiene un número: \"1.2.3\".\n"
         "Escriba un solo número, con punto o coma decimal."},
        {"a blank box", core::numberProblem("Temperatura ambiente (ºC)", " "),
         "La casilla «Temperatura ambiente (ºC)» está vacía.\nEscriba un número."},
        {"the rotameter dialog's text off the scale", core::rotameterTextProblem("31"),
         "La lectura del rotámetro debe estar entre 3 y 30 GPM."},
        {"the rotameter dialog's text not a number", core::rotameterTextProblem("1-2"),
         "La casilla «Lectura del rotámetro» no tiene un número: \"1-2\".\n"
         "Escriba un solo número, con punto o coma decimal."},
        {"the rotameter dialog's reading of the scale", core::rotameterTextProblem("2,5e1"), ""},
        {"one datum missing", core::missingDataProblem(false, true, false),
         "Faltan datos para la simulación: «Nivel de los Tubos»."},
        {"two data missing", core::missingDataProblem(true, false, true),
         "Faltan datos para la simulación: «Presión de entrada» y la lectura del rotámetro."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.wanted) << c.why;
}

// A whole input: the first problem in the order T1, pressure, level, rotameter; the inlet
// temperature is checked in ºC whatever its unit.
TEST(Checks, wholeInput) {
    // The default input has to pass every check, since the other inputs are copies of it with some
    // fields changed.
    const core::RunInput good;
    core::RunInput kelvin = good;
    // The lowest inlet temperature, 20 ºC, written in K here and as 68 in ºF below: conversion to
    // ºC must not push the limit itself out of range.
    kelvin.t1 = 273.15 + 20;
    kelvin.unit = core::TemperatureUnit::Kelvin;
    core::RunInput fahrenheit = good;
    fahrenheit.t1 = 68;
    fahrenheit.unit = core::TemperatureUnit::Fahrenheit;
    core::RunInput t1First = good;
    t1First.t1 = 298.15; // 298.15 ºC
    // With everything wrong at once, the message shows which check comes first. Each input after
    // this one mends a single field, so the next problem in the order comes to light.
    t1First.pressure = t1First.level = t1First.rotameter = 0;
    core::RunInput pressureNext = t1First;
    // The same 298.15 read as kelvin is 25 ºC, so T1 now passes and the pressure of 0 is reported.
    pressureNext.unit = core::TemperatureUnit::Kelvin;
    core::RunInput levelNext = pressureNext;
    levelNext.pressure = 10;
    core::RunInput rotameterLast = levelNext;
    rotameterLast.level = 73;
    struct Case {
        const char* why;
        core::RunInput input;
        std::string problem;
    };
    const Case cases[] = {
        {"good", good, ""},
        {"293.15 K", kelvin, ""},
        {"68 ºF", fahrenheit, ""},
        {"T1 first", t1First,
         "La temperatura de entrada de lintara\n debe estar entre 20ºC y 97.84ºC"},
        {"then the pressure", pressureNext, core::pressureProblem(0)},
        {"then the level", levelNext, core::levelProblem(0)},
        {"then the rotameter", rotameterLast, core::rotameterProblem(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::inputProblem(c.input), c.problem) << c.why;
        // Json::array makes the one-element argument list explicit, because braces around a single
        // Json may be taken as a copy of it instead of a list.
        EXPECT_EQ(called("inputProblem", Json::array({core::toJson(c.input)})), c.problem) << c.why;
    }
}

// The main window's boxes of a row of the shared cases: the base case with the row's boxes.
core::FormBoxes boxesOf(const Json& base, const Json& row) {
    // The row's boxes replace the base's key by key, and a row without "cajas" runs the base case
    // as it is. The base has to hold every text box: a key found in neither becomes null, and
    // turning that into a string throws.
    Json b = base;
    b.update(row.value("cajas", Json::object()));
    core::FormBoxes boxes;
    boxes.t1 = b["TextT1"];
    boxes.pressure = b["TextPress"];
    boxes.level = b["TextNivel"];
    boxes.tamb = b["TextTamb"];
    boxes.pamb = b["TextPamb"];
    boxes.unit = core::unitNamed(b["ListT1"]);
    // Anything but a number, null for instance, leaves the reading unset, which is how a run
    // without a rotameter reading is written in the cases.
    if (b["rotametro"].is_number())
        boxes.rotameter = b["rotametro"].get<double>();
    // Only "OpCOCO" selects the new correlation; any other text gives the literature method, a
    // misspelt one included.
    boxes.method =
        b["metodo"] == "OpCOCO" ? core::Method::NewCorrelation : core::Method::Literature;
    return boxes;
}

// The same boxes as the page sends them: texts as typed, unit and method as their codes, and null
// for a unit or a reading not given.
Json pageBoxes(const core::FormBoxes& b) {
    return Json{{"TextT1", b.t1},
                {"TextPress", b.pressure},
                {"TextNivel", b.level},
                {"TextTamb", b.tamb},
                {"TextPamb", b.pamb},
                {"unit", b.unit ? Json(core::unitCode(*b.unit)) : Json()},
                {"rotameter", b.rotameter ? Json(*b.rotameter) : Json()},
                {"method", core::methodCode(b.method)}};
}

// "CALCULAR!!!!" on every row of the shared cases: its "AVISO" and whether the corrected box
// is emptied, or its PASS.txt and the corrected box; by the function and by name.
TEST(Checks, theSharedCasesOfARun) {
    const std::string top = TERVAL_SOURCE_DIR;
    const Json cases = Json::parse(fileText(top + "/tests/shared/casos.json"));
    core::CorrectionTables tables;
    ASSERT_EQ(core::readCorrectionTables(fileText(top + "/data/temperatura.txt"),
                                         fileText(top + "/data/latitud.txt"), &tables),
              "");
    const Json pageTables = called("loadTables", {fileText(top + "/data/temperatura.txt"),
                                                  fileText(top + "/data/latitud.txt")});
    for (const Json& row : cases["entradas"]) {
        const std::string why = row["por_que"];
        const core::FormBoxes boxes = boxesOf(cases["base"], row);
        const core::FormCheck checked = core::checkForm(boxes, tables);
        const Json page = called("checkRun", {pageBoxes(boxes), pageTables});
        // A row with "aviso" expects a refusal and its exact message; a row without it expects the
        // run to go ahead and must carry "pass" and "TextPambc".
        if (row.contains("aviso")) {
            EXPECT_EQ(checked.problem, row["aviso"]) << why;
            EXPECT_EQ(page["message"], row["aviso"]) << why;
            // In a refused row "TextPambc" is optional. When present, an empty text means the
            // correction itself was refused and the corrected box is emptied; any other text means
            // the box is left alone.
            if (row.contains("TextPambc")) {
                EXPECT_EQ(checked.correctionRefused, row["TextPambc"] == "") << why;
                EXPECT_EQ(page["correctionRefused"], row["TextPambc"] == "") << why;
            }
        } else {
            EXPECT_EQ(checked.problem, "") << why;
            EXPECT_EQ(core::passFileContents(checked.input), row["pass"]) << why;
            // After a check that passes, the input's pamb is the corrected pressure, no longer the
            // number typed in the box.
            EXPECT_EQ(core::shownNumber(checked.input.pamb), row["TextPambc"]) << why;
            // The page's input is turned back into a RunInput and must give the same PASS.txt, so
            // no field may be lost or altered on its way through JSON.
            EXPECT_EQ(core::passFileContents(core::runInput(page["input"])), row["pass"]) << why;
            EXPECT_EQ(page["corrected"], checked.input.pamb) << why;
        }
    }
}

// "Corregir!!!" alone: the ambient boxes each one number, then the correction's ranges.
TEST(Checks, correctionOfTheAmbientBoxes) {
    const std::string top = TERVAL_SOURCE_DIR;
    core::CorrectionTables tables;
    ASSERT_EQ(core::readCorrectionTables(fileText(top + "/data/temperatura.txt"),
                                         fileText(top + "/data/latitud.txt"), &tables),
              "");
    struct Case {
        const char* why;
        const char* tamb;
        const char* pamb;
        const char* problem;
        double corrected;
    };
    // The temperature box is reported before the pressure box when neither is a number, but two
    // numbers outside their tables are named together in one sentence. The `corrected` of a
    // refused row is a filler that the loop does not read.
    const Case cases[] = {
        {"the design point", "25", "700", "", 695.39},
        {"a decimal comma", "25,0", "700,0", "", 695.39},
        {"the temperature box first", "x", "y",
         "La casilla «Temperatura ambiente (ºC)» no tiene un número: \"x\".\n"
         "Escriba un solo número, con punto o coma decimal.",
         0},
        {"then the pressure box", "25", "",
         "La casilla «Presión ambiente (mmHg)» está vacía.\nEscriba un número.", 0},
        {"both out of their tables, with the separator given", "19,5", "741",
         "No se puede corregir la presión del barómetro: la temperatura ambiente (19,5 ºC) está "
         "fuera de su tabla, que va de 20 a 34 ºC, y la presión ambiente (741 mmHg) está fuera "
         "de su tabla, que va de 680 a 740 mmHg.",
         0},
    };
    for (const Case& c : cases) {
        const core::Correction got = core::correction(c.tamb, c.pamb, tables, ",");
        EXPECT_EQ(got.problem, c.problem) << c.why;
        if (!*c.problem) {
            EXPECT_EQ(got.corrected, c.corrected) << c.why;
            // The temperature is fixed at 25 here, so an accepted row with another one would need
            // its own expected value.
            EXPECT_EQ(got.tamb, 25) << c.why;
        }
    }
}

// The checks before the ranges: a unit for T1, then the data missing (a box without a number
// other than 0 to start with, no reading), then T1's range on the number its text starts with.
TEST(Checks, whatComesBeforeTheRanges) {
    // Left unfilled on purpose: every case below is refused before the correction is reached,
    // which is also why correctionRefused stays false.
    core::CorrectionTables none;
    core::FormBoxes good;
    good.t1 = "25";
    good.pressure = "10";
    good.level = "73";
    good.tamb = "25";
    good.pamb = "700";
    good.unit = core::TemperatureUnit::Celsius;
    good.rotameter = 12;
    core::FormBoxes noUnit = good;
    noUnit.unit.reset();
    // The pressure is emptied as well, to show that a missing unit is reported ahead of missing
    // data.
    noUnit.pressure = "";
    core::FormBoxes zeros = good;
    // Missing is judged by the number a text starts with: "0,0abc" starts with 0 and "-0" is 0, so
    // both count as not filled in, like a reading that was not taken.
    zeros.pressure = "0,0abc";
    zeros.level = "-0";
    zeros.rotameter.reset();
    core::FormBoxes t1Start = good;
    // The range is checked before the box as a whole: "150x" starts with 150, above 97.84, and
    // gets the range message, whereas "25x" below passes with 25 and is then refused for not being
    // one number.
    t1Start.t1 = "150x";
    core::FormBoxes t1Text = good;
    t1Text.t1 = "25x";
    struct Case {
        const char* why;
        core::FormBoxes boxes;
        const char* problem;
    };
    const Case cases[] = {
        {"no unit, whatever else", noUnit,
         "Indique la unidad de la temperatura\nde entrada de lintara"},
        {"all three missing", zeros,
         "Faltan datos para la simulación: «Presión de entrada», «Nivel de los Tubos» y la "
         "lectura del rotámetro."},
        {"T1's range on its leading number", t1Start,
         "La temperatura de entrada de lintara\n debe estar entre 20ºC y 97.84ºC"},
        {"then T1's box one number", t1Text,
         "La casilla «Temp. de entrada de lintara» no tiene un número: \"25x\".\n"
         "Escriba un solo número, con punto o coma decimal."},
    };
    for (const Case& c : cases) {
        const core::FormCheck checked = core::checkForm(c.boxes, none);
        EXPECT_EQ(checked.problem, c.problem) << c.why;
        EXPECT_FALSE(checked.correctionRefused) << c.why;
    }
}

// Arguments given by name are plain JSON: a unit is its code, so the 1 in inletProblem is K, and
// the unit and separator may be left out. A null where a number belongs is answered with the
// pressure's range message, as 0 is. Calls without arguments pass Json::array(), since bare braces
// would give null instead of an empty list.
TEST(Checks, byName) {
    EXPECT_EQ(called("ranges", Json::array())["levelMax"], 147);
    EXPECT_EQ(called("unitNames", Json::array()), (Json{{"1", "K"}, {"2", "ºC"}, {"3", "ºF"}}));
    EXPECT_EQ(called("inletProblem", {10, 1, ","}),
              "La temperatura de entrada de lintara\n debe estar entre 293,15 K y 370,99 K");
    EXPECT_EQ(called("inletProblem", {25}), "");
    EXPECT_EQ(called("pressureProblem", {nullptr}), core::pressureProblem(0));
    EXPECT_EQ(called("missingDataProblem", {true, true, false}),
              core::missingDataProblem(true, true, false));
    // A box holding only blanks gets the same sentence as an empty one.
    EXPECT_EQ(called("numberProblem", {"Nivel de los Tubos", " "}),
              core::numberProblem("Nivel de los Tubos", ""));
    // The dialog's text "2" is a number below the scale, so it gets the range message of the
    // numeric check, not the one for a text that is no number.
    EXPECT_EQ(called("rotameterTextProblem", {"2"}), core::rotameterProblem(2));
    EXPECT_EQ(called("levelProblem", {148}), core::levelProblem(148));
    EXPECT_EQ(called("rotameterProblem", {3}), "");
}

} // namespace
