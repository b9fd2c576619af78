// The study's plan (its values, the rounding guard, the note on values that differ from what the
// boxes ask) and its table as it is exported.
#include "core/study.h"

#include "core/checks.h"
#include "core/flow.h"
#include "corefiles.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::StudyPlan;
using core::StudyVariable;

// The base case of the tests: the main window's start values, the design point's conditions.
core::RunInput designPoint() {
    // The other inputs keep RunInput's own defaults. The table test relies on some of them: 25 ºC
    // ambient, 10 psig and 73 cm.
    core::RunInput input;
    input.pamb = 695.3856;
    return input;
}

// A plan is spaced either by its step or by its number of points: with std::nullopt as step the
// points decide, and with a step the points stay at 0.
StudyPlan planOf(StudyVariable variable, double from, double to, std::optional<double> step,
                 int points = 0, core::TemperatureUnit unit = core::TemperatureUnit::Celsius) {
    StudyPlan plan;
    plan.base = designPoint();
    // The unit belongs to the base case, and from, to and step of an inlet study are read in it:
    // 293.15 to 303.15 by 5 is a plan in kelvin.
    plan.base.unit = unit;
    plan.variable = variable;
    plan.from = from;
    plan.to = to;
    plan.step = step;
    plan.points = points;
    return plan;
}

// For inlet studies in ºC, the unit planOf falls back on.
StudyPlan inlet(double from, double to, std::optional<double> step, int points = 0) {
    return planOf(StudyVariable::Inlet, from, to, step, points);
}

// Works on its own copy and returns it, so it can wrap a plan inside the initialisers of the case
// table.
StudyPlan withMethods(StudyPlan plan, core::StudyMethods methods) {
    plan.methods = methods;
    return plan;
}

// A case with a problem expects a refusal, and its values and methods are not looked at. Without a
// problem, an empty list of values means that they are not compared, as in the case of 250 points
// per method.
struct PlanCase {
    const char* why;
    StudyPlan plan;
    std::vector<double> values; // the varied value of every run, in order
    // 1 is the new correlation and 0 the literature. With both methods each value is run twice in
    // a row, so two codes are enough to show the order.
    std::vector<int> methods;   // the method code of the first two runs
    std::string problem;        // a part of the "AVISO", or empty
};

std::vector<double> tenths(int from, int count) {
    std::vector<double> v;
    // Each value is a whole number divided by ten, which gives the same double as the literal 20.1
    // or 20.3. Adding 0.1 again and again would gather rounding errors and fail the exact
    // comparison.
    for (int i = 0; i < count; ++i)
        v.push_back((from + i) / 10.0);
    return v;
}

TEST(Study, valuesOfAPlan) {
    using core::StudyMethods;
    const auto K = core::TemperatureUnit::Kelvin;
    // Both ends count as points: 20 to 69.9 by 0.1 makes 499 steps and so 500 points, the limit,
    // while 20 to 95 makes 751. Four points from 20 to 21 are 0.3333... apart, so a thousandth of
    // the spacing leaves four decimals, 20.3333. The limit is on runs, so both methods together
    // halve it to 250 values.
    const PlanCase cases[] = {
        {"step reaching the end", inlet(20, 30, 2.5), {20, 22.5, 25, 27.5, 30}, {1, 1}, ""},
        // A step that does not divide the range still ends at "Hasta": the last interval
        // shorter.
        {"step not dividing the range, ending at the end",
         inlet(20, 29, 4),
         {20, 24, 28, 29},
         {1, 1},
         ""},
        {"step not dividing, downwards", inlet(30, 21, 4), {30, 26, 22, 21}, {1, 1}, ""},
        {"tenths sent as written", inlet(20, 20.3, 0.1), {20, 20.1, 20.2, 20.3}, {1, 1}, ""},
        // (20.7 - 20) / 0.1 is 6.999999999999993 in double: the last point is there all the same.
        {"tenths up to an end that division falls short of",
         inlet(20, 20.7, 0.1),
         tenths(200, 8),
         {1, 1},
         ""},
        {"downwards, the step's sign aside", inlet(30, 20, -5), {30, 25, 20}, {1, 1}, ""},
        {"points evenly spaced, to a thousandth of the spacing",
         inlet(20, 21, std::nullopt, 4),
         {20, 20.3333, 20.6667, 21},
         {1, 1},
         ""},
        {"both methods, new correlation first",
         withMethods(inlet(20, 25, 5), StudyMethods::Both),
         {20, 20, 25, 25},
         {1, 0},
         ""},
        {"literature only",
         withMethods(inlet(20, 25, 5), StudyMethods::Literature),
         {20, 25},
         {0, 0},
         ""},
        {"as many points as a study may have",
         inlet(20, 69.9, 0.1),
         tenths(200, core::kMaxStudyPoints),
         {1, 1},
         ""},
        {"too many points",
         inlet(20, 95, 0.1),
         {},
         {},
         "Un estudio puede tener como mucho 500 puntos; con estos valores serían 751."},
        {"too many with both methods",
         withMethods(inlet(20, 95, std::nullopt, 251), StudyMethods::Both),
         {},
         {},
         "Un estudio puede tener como mucho 500 puntos (250 por cada método); con estos valores "
         "serían 251 por método."},
        {"as many with both methods as each may have",
         withMethods(inlet(20, 95, std::nullopt, 250), StudyMethods::Both),
         {},
         {1, 0},
         ""},
        {"zero step",
         inlet(20, 30, 0.0),
         {},
         {},
         "El paso del estudio debe ser un número mayor que 0."},
        {"one point",
         inlet(20, 30, std::nullopt, 1),
         {},
         {},
         "Un estudio necesita al menos 2 puntos."},
        {"two points", inlet(20, 30, std::nullopt, 2), {20, 30}, {1, 1}, ""},
        {"no range",
         inlet(25, 25, 1.0),
         {},
         {},
         "Los valores inicial y final del estudio deben ser distintos."},
        {"inlet beyond the main window's range", inlet(20, 98, 39), {}, {}, core::inletProblem(98)},
        {"pressure from 0",
         planOf(StudyVariable::Pressure, 0, 20, 10.0),
         {},
         {},
         core::pressureProblem(0)},
        {"level beyond the tubes",
         planOf(StudyVariable::Level, 100, 150, 25.0),
         {},
         {},
         core::levelProblem(150)},
        {"inlet in kelvin",
         planOf(StudyVariable::Inlet, 293.15, 303.15, 5.0, 0, K),
         {293.15, 298.15, 303.15},
         {1, 1},
         ""},
        // The range of a refused inlet is said in the unit the study's values are in.
        {"inlet beyond the range, in kelvin",
         planOf(StudyVariable::Inlet, 300, 380, 40.0, 0, K),
         {},
         {},
         "entre 293.15 K y 370.99 K"},
    };
    for (const PlanCase& c : cases) {
        std::vector<core::RunInput> inputs;
        // The answer is the message of a refusal, or empty when the plan was accepted and the runs
        // were written to the vector.
        const std::string said = core::studyInputs(c.plan, &inputs);
        if (!c.problem.empty()) {
            // Only a part is searched for, as the sentence may say more around it; the full text
            // is printed when the search fails.
            EXPECT_NE(said.find(c.problem), std::string::npos) << c.why << ": " << said;
            // A refusal is for the whole plan. From 20 to 98 by 39 the points 20 and 59 are within
            // range, but 98 is not and no run is handed over.
            EXPECT_TRUE(inputs.empty()) << c.why;
            continue;
        }
        EXPECT_EQ(said, "") << c.why;
        if (!c.values.empty()) {
            // Read back from the runs themselves, in the unit of the plan, and compared exactly:
            // 20.1 must not arrive as 20.100000000000001.
            std::vector<double> sent;
            for (const core::RunInput& input : inputs)
                sent.push_back(core::variedValue(input, c.plan.variable));
            EXPECT_EQ(sent, c.values) << c.why;
        }
        // Bounded by both lists, so a plan that gave fewer runs than expected is not read past its
        // end.
        for (size_t i = 0; i < c.methods.size() && i < inputs.size(); ++i)
            EXPECT_EQ(core::methodCode(inputs[i].method), c.methods[i]) << c.why;
        // Only the varied value and the method differ from the base case.
        for (const core::RunInput& input : inputs) {
            // Rebuilds each run from the base case with the two things a study may change. A
            // difference in anything else that passFileContents writes shows up as different text.
            core::RunInput expected = c.plan.base;
            core::setVariedValue(expected, c.plan.variable,
                                 core::variedValue(input, c.plan.variable));
            expected.method = input.method;
            EXPECT_EQ(core::passFileContents(input), core::passFileContents(expected)) << c.why;
        }
    }
}

// The sentence of a refused point writes its numbers with the separator asked for.
TEST(Study, refusedPointWithTheDecimalComma) {
    // The points are 20, 59 and 98, and the last one is over the limit of 97.84 ºC.
    std::vector<core::RunInput> inputs;
    EXPECT_EQ(core::studyInputs(inlet(20, 98, 39), &inputs, ","), core::inletProblem(98, {}, ","));
    // A fixed text beside the comparison above, which would also hold if both sides wrote the
    // limit with a point.
    EXPECT_NE(core::inletProblem(98, {}, ",").find("97,84"), std::string::npos);
}

// Unlike PlanCase, each plan here must be accepted and its values are always compared; an empty
// note means that there is nothing to tell the user.
struct NoteCase {
    const char* why;
    StudyPlan plan;
    std::vector<double> values;
    std::string note; // "" for none
};

// Takes its ends and step as typed, fractions included; the rounding to whole readings is left to
// studyInputs.
StudyPlan rotameter(double from, double to, std::optional<double> step, int points = 0) {
    return planOf(StudyVariable::Rotameter, from, to, step, points);
}

// The readings of a rotameter study are whole, as its scale shows them; where the values differ
// from what the boxes ask, the note says how (and names the readings).
TEST(Study, readingsAndNotes) {
    // 3, 5, ... 29 are 14 readings, and 30 is added as the end that a step of 2 from 3 does not
    // reach.
    std::vector<double> odd;
    for (int r = 3; r <= 29; r += 2)
        odd.push_back(r);
    odd.push_back(30);
    // Eight points from 3 to 30 are 27/7 = 3.857 apart: 6.857 becomes 7, 10.71 becomes 11 and
    // 18.43 becomes 18. Seven points from 3 to 6 are 0.5 apart, so 3.5 and 4 both give 4, which is
    // run once. With a step of 2.5, 5.5 goes up to 6.
    const NoteCase cases[] = {
        {"the window's default step: 30 is the last reading", rotameter(3, 30, 2), odd,
         "El paso 2 no divide el rango: el estudio acaba en 30 y su último intervalo, de 29 a "
         "30, es más corto."},
        {"8 points: whole readings, named",
         rotameter(3, 30, std::nullopt, 8),
         {3, 7, 11, 15, 18, 22, 26, 30},
         "El rotámetro solo marca lecturas enteras: el estudio usa las lecturas 3, 7, 11, 15, 18, "
         "22, 26 y 30."},
        {"more points than readings: each reading once",
         rotameter(3, 6, std::nullopt, 7),
         {3, 4, 5, 6},
         "El rotámetro solo marca lecturas enteras: el estudio usa las lecturas 3, 4, 5 y 6."},
        {"a half step rounds half away from zero",
         rotameter(3, 8, 2.5),
         {3, 6, 8},
         "El rotámetro solo marca lecturas enteras: el estudio usa las lecturas 3, 6 y 8."},
        {"whole steps that divide: nothing to say",
         rotameter(3, 30, 3),
         {3, 6, 9, 12, 15, 18, 21, 24, 27, 30},
         ""},
        {"inlet tenths are not rounded", inlet(20, 20.3, 0.1), {20, 20.1, 20.2, 20.3}, ""},
        // (20.7 - 20) / 0.1 is 6.999999999999993: the step divides the range all the same.
        {"a step that divides but for rounding: nothing to say", inlet(20, 20.7, 0.1),
         tenths(200, 8), ""},
        {"a step not dividing, with both notes",
         rotameter(3.5, 10, 2),
         {4, 6, 8, 10},
         "El paso 2 no divide el rango: el estudio acaba en 10 y su último intervalo, de 8 a "
         "10, es más corto. El rotámetro solo marca lecturas enteras: el estudio usa las "
         "lecturas 4, 6, 8 y 10."},
    };
    for (const NoteCase& c : cases) {
        std::vector<core::RunInput> inputs;
        // Read first because the note concerns the values of an accepted plan; the vector is new
        // for each case, so no runs carry over.
        EXPECT_EQ(core::studyInputs(c.plan, &inputs), "") << c.why;
        std::vector<double> sent;
        for (const core::RunInput& input : inputs)
            sent.push_back(core::variedValue(input, c.plan.variable));
        EXPECT_EQ(sent, c.values) << c.why;
        // studyValuesNote gets the plan and not the runs, so its sentence has to agree with the
        // values studyInputs chose just above.
        EXPECT_EQ(core::studyValuesNote(c.plan), c.note) << c.why;
    }
    // 20, 24.5, 29 ends exactly on the last value, so there is no note. Half a degree more leaves
    // 29 to 29.5 as a short last interval, and the step and the ends are written with the comma
    // asked for.
    EXPECT_EQ(core::studyValuesNote(inlet(20, 29, 4.5), ","), "");
    EXPECT_EQ(core::studyValuesNote(inlet(20, 29.5, 4.5), ","),
              "El paso 4,5 no divide el rango: el estudio acaba en 29,5 y su último intervalo, "
              "de 29 a 29,5, es más corto.");
    // By its step this range would have 751 points. A plan that studyInputs refuses gets no note
    // on top of the refusal.
    EXPECT_EQ(core::studyValuesNote(inlet(20, 95, 0.1)), ""); // too many points
}

// The unit passed shows in the title of T1; pressure, level and reading keep psig, cm and GPM
// although Celsius is passed with them.
TEST(Study, variableTitles) {
    EXPECT_EQ(core::variableTitle(StudyVariable::Inlet, core::TemperatureUnit::Fahrenheit),
              "T1 (ºF)");
    EXPECT_EQ(core::variableTitle(StudyVariable::Pressure, core::TemperatureUnit::Celsius),
              "Presión de operación (psig)");
    EXPECT_EQ(core::variableTitle(StudyVariable::Level, core::TemperatureUnit::Celsius),
              "Nivel (cm)");
    EXPECT_EQ(core::variableTitle(StudyVariable::Rotameter, core::TemperatureUnit::Celsius),
              "Rotámetro (GPM)");
}

// Builds a point whose run is over. The results stay unset, so a caller that wants an Ok point
// with numbers in the table has to add them.
core::StudyPoint ended(core::RunInput input, core::Outcome outcome, int exitCode = 0) {
    // The true is what separates it from a waiting point: with false and an untouched outcome the
    // state is "pendiente".
    core::StudyPoint point{input, true, {}};
    point.outcome.outcome = outcome;
    point.outcome.exitCode = exitCode;
    return point;
}

// The state of a point in words: ok, pending, or the reason of its outcome.
TEST(Study, pointState) {
    const core::RunInput in = designPoint();
    core::StudyPoint pending{in, false, {}};
    EXPECT_EQ(core::pointState(pending), "pendiente");
    core::StudyPoint cancelled{in, false, {}};
    // The flag is still false here, yet the state is not "pendiente": a cancelled outcome has to
    // be looked at before the flag.
    cancelled.outcome.outcome = core::Outcome::Cancelled;
    EXPECT_EQ(core::pointState(cancelled), "cancelado");
    EXPECT_EQ(core::pointState(ended(in, core::Outcome::Ok)), "ok");
    // The words come from the exit code as well as the outcome: 7 is the code for a run without a
    // physical solution.
    EXPECT_EQ(core::pointState(ended(in, core::Outcome::Failed, 7)), "sin solución física");
    EXPECT_EQ(core::pointState(ended(in, core::Outcome::TimedOut)), "tiempo agotado");
}

// The table of three points, as terval-estudio and the page export it: results in the unit
// asked for with the decimals of resultados.txt, the state, the flow of the reading, how the
// condenser was solved and the T4 mark; a point without results leaves those cells empty. (30 GPM
// are 132.08 L/min by the engine's calibration, 2.180 kg/s with water at 45 ºC.)
TEST(Study, tableInBothDialects) {
    core::WaterDensity density;
    // A table of its own, filled straight from the file, so this test does not depend on one
    // loaded elsewhere. It stops on a failed read, since the kg/s cells below need the densities.
    ASSERT_EQ(density.read(coretest::fileText(TERVAL_SOURCE_DIR "/data/bd.txt"), "bd.txt"), "");
    core::RunInput a = designPoint();
    a.t1 = 45;
    a.rotameter = 30;
    core::StudyPoint direct = ended(a, core::Outcome::Ok);
    // T4 equals T3, so the mark must be "sí". T6 is 44.995 to try the rounding to two decimals:
    // 45.00 in ºC and 318,15 in kelvin.
    direct.outcome.results =
        core::Results{56.8, 97.57, 97.57, 97.57, 44.995, 0.0287, 0.02, core::Solution::Direct};
    core::RunInput b = a;
    // Hotter water is lighter: the reading of 30 still gives 132.1 L/min, but 2.152 kg/s in place
    // of 2.180 at 45 ºC.
    b.t1 = 70.5;
    b.method = core::Method::Literature;
    core::StudyPoint loops = ended(b, core::Outcome::Ok);
    // The last member is left out, and the row is expected to say "iterativa"; T4 at 110 is above
    // T3, so its mark is "no".
    loops.outcome.results = core::Results{75.1, 97.57, 110, 97.57, 70.5, 0.01, 0.0123456};
    // At 20 ºC the same reading gives 2.197 kg/s. The flow depends on the inputs alone, so it is
    // there even though the run fails.
    core::RunInput c = a;
    c.t1 = 20;
    const std::vector<core::StudyPoint> points = {direct, loops,
                                                  ended(c, core::Outcome::Failed, 7)};

    // The first unit is that of T1 and the second that of the results, which is why T1 stays in ºC
    // beside T2 to T6 in kelvin.
    const core::Cells header =
        core::studyHeader(core::TemperatureUnit::Celsius, core::TemperatureUnit::Kelvin);
    // The order fixes the indices used below: 0 to 7 the inputs, 8 to 14 the results, 15 the
    // state, 16 and 17 the flow, 18 the solution and 19 the T4 mark.
    EXPECT_EQ(header, (core::Cells{"T1 (ºC)",
                                   "Tamb (ºC)",
                                   "Pamb corregida (mmHg)",
                                   "Presión de operación (psig)",
                                   "Nivel (cm)",
                                   "Rotámetro (GPM)",
                                   "Método (1 nueva correlación / 0 ecuaciones bibliográficas)",
                                   "Unidad de T1 (1 K / 2 ºC / 3 ºF)",
                                   "T2 (K)",
                                   "T3 (K)",
                                   "T4 (K)",
                                   "T5 (K)",
                                   "T6 (K)",
                                   "Mevap (kg/s)",
                                   "Mcond (kg/s)",
                                   "Estado",
                                   "Caudal de agua (L/min)",
                                   "Caudal de agua (kg/s)",
                                   "Solución del condensador (iterativa / directa)",
                                   "T4 sin sobrecalentamiento (sí: T4 = T3)"}));
    const std::vector<core::Cells> rows =
        core::studyRows(points, core::TemperatureUnit::Kelvin, density, ",");
    // Stops the test here if a point was dropped, before the rows are indexed.
    ASSERT_EQ(rows.size(), 3u);
    // T1 is written as it was entered, 45, while the results are converted: 56.8 + 273.15 =
    // 329,95. The 2 in the eighth cell is the code for ºC and goes with T1, not with the results.
    EXPECT_EQ(rows[0], (core::Cells{"45",     "25",     "695,3856", "10",        "73",
                                    "30",     "1",      "2",        "329,95",    "370,72",
                                    "370,72", "370,72", "318,15",   "0,0287000", "0,0200000",
                                    "ok",     "132,1",  "2,180",    "directa",   "sí"}));
    // Starts at the method, since the first six cells follow the same rules as in the row above.
    EXPECT_EQ(core::Cells(rows[1].begin() + 6, rows[1].end()),
              (core::Cells{"0", "2", "348,25", "370,72", "383,15", "370,72", "343,65", "0,0100000",
                           "0,0123456", "ok", "132,1", "2,152", "iterativa", "no"}));
    // From T2 on: seven empty results, the state, the two flows, and then empty cells for the
    // solution and the mark, which have no meaning without results.
    EXPECT_EQ(
        core::Cells(rows[2].begin() + 8, rows[2].end()),
        (core::Cells{"", "", "", "", "", "", "", "sin solución física", "132,1", "2,197", "", ""}));

    const std::string csv =
        core::studyCsv(points, core::TemperatureUnit::Celsius, core::CsvDialect::Point, density);
    // The three bytes of the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    // The line break on each side shows that these cells are a complete line and that no field was
    // added before or after them.
    EXPECT_NE(csv.find("\r\n45,25,695.3856,10,73,30,1,2,56.80,97.57,97.57,97.57,45.00,0.0287000,"
                       "0.0200000,ok,132.1,2.180,directa,sí\r\n"),
              std::string::npos);
    // Both dialects must place the first row at the same offset, because separators and decimal
    // marks are swapped one byte for one byte.
    EXPECT_EQ(
        core::studyCsv(points, core::TemperatureUnit::Celsius, core::CsvDialect::Comma, density)
            .find("45;25;695,3856;10;73;30;1;2;56,80;"),
        csv.find("45,25,"));
    // Without the density table the mass flow of the reading is left empty.
    EXPECT_EQ(core::studyRows(points, core::TemperatureUnit::Celsius, core::WaterDensity())[0][17],
              "");
    // Without points only the header remains. There is no run to take the unit of T1 from, and ºC
    // is expected for it.
    EXPECT_EQ(
        core::studyText({}, core::TemperatureUnit::Celsius, density),
        core::tabSeparatedText(
            core::studyHeader(core::TemperatureUnit::Celsius, core::TemperatureUnit::Celsius), {}));
}

} // namespace
