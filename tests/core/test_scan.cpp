// The range scan: the values it tries, pass by pass, against a model given as a rule on the
// value, and the sentence of what it found.
#include "called.h"
#include "core/scan.h"
#include "corefiles.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using core::ScanResult;
using core::ScanSearch;
using core::StudyVariable;
using core::TemperatureUnit;
using core::Told;
using core::ValueRange;

// Runs a scan to its end, each pass told by `answers`; `cutAt` (when given) is a value whose
// run never tells.
ScanResult scanned(const core::ScanPlan& plan, const std::function<bool(double)>& answers,
                   std::optional<double> cutAt = std::nullopt, int* passes = nullptr) {
    ScanSearch scan(plan);
    int count = 0;
    while (!scan.ended) {
        std::vector<Told> told;
        for (const core::RunInput& input : scan.passInputs()) {
            const double v = core::variedValue(input, plan.variable);
            told.push_back(cutAt && v == *cutAt ? Told::Unknown
                           : answers(v)         ? Told::Answered
                                                : Told::Refused);
        }
        scan.passEnded(told);
        ++count;
    }
    if (passes)
        *passes = count;
    return scan.result();
}

std::vector<double> stretchEnds(const ScanResult& result) {
    std::vector<double> ends;
    for (const ValueRange& r : result.answeringStretches())
        ends.insert(ends.end(), {r.from, r.to});
    return ends;
}

core::ScanPlan rotameterPlan(int points) {
    core::ScanPlan plan;
    plan.base.pamb = 695.3856;
    plan.variable = StudyVariable::Rotameter;
    plan.points = points;
    return plan;
}

TEST(Scan, wholeInputRanges) {
    struct Case {
        const char* why;
        StudyVariable variable;
        TemperatureUnit unit;
        double from, to;
    } const cases[] = {
        {"T1 in ºC: 97.84 rounded inwards", StudyVariable::Inlet, TemperatureUnit::Celsius, 20,
         97.8},
        {"T1 in K: both ends rounded inwards to a tenth", StudyVariable::Inlet,
         TemperatureUnit::Kelvin, 293.2, 370.9},
        {"T1 in ºF", StudyVariable::Inlet, TemperatureUnit::Fahrenheit, 68, 208.1},
        {"pressure: 0 psig is refused, 1 psig is the least tried", StudyVariable::Pressure,
         TemperatureUnit::Celsius, 1, 211},
        {"level: 0 cm is refused", StudyVariable::Level, TemperatureUnit::Celsius, 1, 147},
        {"rotameter: its marks", StudyVariable::Rotameter, TemperatureUnit::Kelvin, 3, 30},
    };
    for (const Case& c : cases) {
        const ValueRange r = core::inputRange(c.variable, c.unit);
        EXPECT_EQ(r.from, c.from) << c.why;
        EXPECT_EQ(r.to, c.to) << c.why;
    }
}

TEST(Scan, scaleHoldsTheGrainsMultiplesInsideTheRange) {
    EXPECT_EQ(core::scanScale({3.5, 9.5}, 1), (std::vector<double>{4, 5, 6, 7, 8, 9}));
    // Counted as integers: 0.1 steps land on the values PASS.txt sends, none drifting.
    const std::vector<double> t1 = core::scanScale({20, 97.8}, core::grainOf(StudyVariable::Inlet));
    ASSERT_EQ(t1.size(), 779u);
    EXPECT_EQ(t1[3], 20.3);
    EXPECT_EQ(t1.back(), 97.8);
    EXPECT_EQ(core::scanScale({1, 2}, core::grainOf(StudyVariable::Pressure)),
              (std::vector<double>{1, 1.5, 2}));
    EXPECT_TRUE(core::scanScale({9.2, 9.8}, 1).empty());
}

// Every reading of the scale is tried: the ends of what answers, its holes and its islands are
// found to the reading, though the first pass (3, 10, 16, 23, 30) missed them all; the sentence
// names each stretch.
TEST(Scan, stretchesFoundToTheReading) {
    struct Case {
        const char* why;
        std::function<bool(double)> answers;
        std::vector<double> stretches; // from, to of each
        std::optional<double> nearestTo25;
        const char* sentence;
    } const cases[] = {
        {"inner band",
         [](double r) { return r >= 8 && r <= 17; },
         {8, 17},
         17,
         "El modelo responde con este caso base de 8 a 17."},
        {"from the bottom",
         [](double r) { return r <= 11; },
         {3, 11},
         11,
         "El modelo responde con este caso base de 3 a 11."},
        {"one reading, between two of the first pass",
         [](double r) { return r == 26; },
         {26, 26},
         26,
         "El modelo responde con este caso base en 26."},
        {"a hole of two readings inside the band",
         [](double r) { return r >= 5 && r <= 28 && r != 24 && r != 25; },
         {5, 23, 26, 28},
         26,
         "El modelo responde con este caso base en 2 tramos separados: de 5 a 23 y de 26 a 28; "
         "entre ellos no responde."},
        {"islands the first pass steps over",
         [](double r) { return r == 4 || (r >= 10 && r <= 11) || r == 19; },
         {4, 4, 10, 11, 19, 19},
         19,
         "El modelo responde con este caso base en 3 tramos separados: en 4, de 10 a 11 y en 19; "
         "entre ellos no responde."},
        {"nothing answers: said only once every reading was tried",
         [](double) { return false; },
         {},
         std::nullopt,
         "Con este caso base el modelo no responde en ningún valor de la variable (se probaron "
         "los 28 de su escala)."},
    };
    std::vector<double> readings;
    for (int r = 3; r <= 30; ++r)
        readings.push_back(r);
    for (const Case& c : cases) {
        const ScanResult result = scanned(rotameterPlan(5), c.answers);
        EXPECT_TRUE(result.complete) << c.why;
        EXPECT_EQ(stretchEnds(result), c.stretches) << c.why;
        EXPECT_EQ(result.nearestAnswering(25), c.nearestTo25) << c.why;
        EXPECT_EQ(core::scanText(result), c.sentence) << c.why;
        // Every whole reading once, ascending.
        EXPECT_EQ(result.values, readings) << c.why;
        EXPECT_EQ(result.scaleSize, 28) << c.why;
        EXPECT_EQ(result.answered.size(), result.values.size()) << c.why;
    }
}

// The first pass spreads its points evenly with both ends; ends are found by halving before any
// other interval is looked into.
TEST(Scan, firstPassAndHalving) {
    ScanSearch scan(rotameterPlan(5));
    EXPECT_EQ(scan.pass, (std::vector<int>{0, 7, 14, 20, 27})); // 3, 10, 17, 23, 30
    // Fewer than 3 points are taken as 3.
    EXPECT_EQ(ScanSearch(rotameterPlan(1)).pass, (std::vector<int>{0, 14, 27}));
    // Answers from 10 up: only the interval 3 to 10 is halved until the end is found.
    scan.passEnded({Told::Refused, Told::Answered, Told::Answered, Told::Answered, Told::Answered});
    EXPECT_EQ(scan.pass, (std::vector<int>{3}));
    // A range without a value of the scale ends at once, with nothing tried.
    core::ScanPlan empty = rotameterPlan(5);
    empty.range = ValueRange{9.2, 9.8};
    const ScanSearch none(empty);
    EXPECT_TRUE(none.ended);
    EXPECT_TRUE(none.passInputs().empty());
    EXPECT_EQ(core::scanText(none.result()), "");
    // The time bound is at least a millisecond.
    core::ScanPlan instant = rotameterPlan(5);
    instant.timeLimitMs = 0;
    EXPECT_EQ(ScanSearch(instant).timeLimitMs(), 1);
    EXPECT_EQ(ScanSearch(rotameterPlan(5)).timeLimitMs(), 5000);
}

// A run that told nothing ends the scan, incomplete, with what the others of its pass told;
// its value is never taken for a refusal.
TEST(Scan, aRunThatToldNothingEndsTheScanIncomplete) {
    int passes = 0;
    const ScanResult result = scanned(
        rotameterPlan(5), [](double) { return true; }, 10.0, &passes);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.values, (std::vector<double>{3, 17, 23, 30}));
    EXPECT_EQ(core::scanText(result),
              "Entre los valores probados, el modelo responde con este caso base de 3 a 30; la "
              "búsqueda se cortó por falta de tiempo (se probaron 4 de los 28 valores de su "
              "escala): puede haber huecos o tramos sin ver.");
    // An ended scan takes no more.
    ScanSearch scan(rotameterPlan(5));
    scan.passEnded({Told::Unknown});
    scan.passEnded({Told::Answered, Told::Answered});
    EXPECT_TRUE(scan.ended);
    EXPECT_TRUE(scan.result().values.empty());
}

TEST(Scan, inputsHoldTheBaseCaseAndTheValue) {
    core::ScanPlan plan = rotameterPlan(3);
    plan.variable = StudyVariable::Inlet;
    plan.base.unit = TemperatureUnit::Kelvin;
    plan.base.rotameter = 17;
    const std::vector<core::RunInput> inputs = ScanSearch(plan).passInputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].t1, 293.2);
    EXPECT_EQ(inputs[2].t1, 370.9);
    EXPECT_EQ(inputs[1].rotameter, 17);
    EXPECT_EQ(inputs[1].unit, TemperatureUnit::Kelvin);
}

// A scan cut short says what it tried and that it may have missed holes; it never says that
// nothing answers. Many stretches: their span and the widest.
TEST(Scan, sentences) {
    ScanResult result;
    result.scaleSize = 779;
    result.values = {20, 39.4, 58.9, 78.3, 97.8};
    result.answered = {false, true, true, false, false};
    EXPECT_EQ(core::scanText(result, ","),
              "Entre los valores probados, el modelo responde con este caso base de 39,4 a 58,9; "
              "la búsqueda se cortó por falta de tiempo (se probaron 5 de los 779 valores de su "
              "escala): puede haber huecos o tramos sin ver.");
    result.answered = {false, false, false, false, false};
    EXPECT_EQ(core::scanText(result),
              "La búsqueda se cortó por falta de tiempo (se probaron 5 de los 779 valores de su "
              "escala) y en ninguno respondió el modelo.");
    EXPECT_EQ(core::scanText(ScanResult()), "");
    result.complete = true;
    result.scaleSize = 10;
    result.values = {20, 21, 22, 23, 24, 25, 26};
    result.answered = {true, false, true, false, true, false, true};
    EXPECT_EQ(core::scanText(result),
              "El modelo responde con este caso base en 4 tramos separados: en 20, en 22, en 24 y "
              "en 26; entre ellos no responde.");
    result.values.insert(result.values.end(), {27, 28, 29});
    result.answered.insert(result.answered.end(), {false, true, true});
    EXPECT_EQ(core::scanText(result),
              "El modelo responde con este caso base en 5 tramos separados: entre 20 y 29, el "
              "mayor de 28 a 29; entre ellos no responde.");
}

// Of two answering values equally close to the one asked for, the lower is named; the range
// spans holes.
TEST(Scan, nearestAndRange) {
    ScanResult result;
    result.values = {20, 24, 25, 26, 30};
    result.answered = {true, true, false, true, false};
    EXPECT_EQ(result.nearestAnswering(25), 24.0);
    EXPECT_EQ(result.nearestAnswering(22), 20.0);
    EXPECT_EQ(result.nearestAnswering(29), 26.0);
    EXPECT_EQ(result.answeringRange()->from, 20);
    EXPECT_EQ(result.answeringRange()->to, 26);
    EXPECT_EQ(result.answeredCount(), 3);
    result.answered = {false, false, false, false, false};
    EXPECT_FALSE(result.answeringRange());
    EXPECT_FALSE(result.nearestAnswering(25));
}

// The step offered over a stretch found: about 20 points, a round step, never finer than the
// boxes take.
TEST(Scan, offeredStep) {
    struct Case {
        const char* why;
        double span;
        StudyVariable variable;
        double step;
    } const cases[] = {
        {"75 degrees: 3.75 rounds up to 5", 75, StudyVariable::Inlet, 5},
        {"exactly 20 steps of 1", 20, StudyVariable::Pressure, 1},
        {"just over: 2", 20.2, StudyVariable::Pressure, 2},
        {"2.5 between 2 and 5", 45, StudyVariable::Level, 2.5},
        {"a short stretch: a tenth at the least", 0.5, StudyVariable::Inlet, 0.1},
        {"the rotameter: a whole reading at the least", 9, StudyVariable::Rotameter, 1},
        {"the rotameter over its whole scale", 27, StudyVariable::Rotameter, 2},
        {"a falling span counts by its size", -75, StudyVariable::Inlet, 5},
        {"no span: the least", 0, StudyVariable::Pressure, 0.1},
        {"9.5 a step: the next power of ten", 190, StudyVariable::Pressure, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::offeredStep(c.span, c.variable), c.step) << c.why;
}

// The page runs the same scan by name, carrying it from one call to the next: the same passes,
// the same result and sentence; a point that did not end by itself tells nothing.
TEST(ScanCalls, theSamePassesAsTheDesktop) {
    const auto answers = [](double r) { return r == 4 || (r >= 10 && r <= 11) || r == 19; };
    const core::ScanPlan plan = rotameterPlan(5);
    const core::Json base = core::toJson(plan.base);
    core::Json scan =
        called("scanStart", {{{"base", base}, {"variable", "rotametro"}, {"points", 5}}});
    EXPECT_EQ(scan["timeLimitMs"], 5000);
    EXPECT_EQ(scan["plan"]["range"], (core::Json{{"from", 3}, {"to", 30}}));
    ScanSearch direct(plan);
    while (!scan["ended"].get<bool>()) {
        ASSERT_FALSE(direct.ended);
        std::vector<Told> told;
        core::Json points = core::Json::array();
        for (const core::Json& input : scan["inputs"]) {
            const bool yes = answers(input["rotameter"].get<double>());
            told.push_back(yes ? Told::Answered : Told::Refused);
            points.push_back({{"input", input},
                              {"finished", true},
                              {"outcome", {{"outcome", yes ? "ok" : "failed"}}}});
        }
        direct.passEnded(told);
        scan = called("scanPassEnded", {scan, points});
        EXPECT_EQ(scan["pass"], direct.pass);
    }
    EXPECT_TRUE(direct.ended);
    const core::Json result = scan["result"];
    EXPECT_EQ(result["values"], direct.result().values);
    EXPECT_EQ(result["complete"], true);
    EXPECT_EQ(called("scanText", {result, ","}), core::scanText(direct.result()));
    EXPECT_EQ(called("answeringRange", core::Json::array({result})),
              (core::Json{{"from", 4}, {"to", 19}}));
    EXPECT_EQ(called("answeringStretches", core::Json::array({result})).size(), 3u);
    EXPECT_EQ(called("nearestAnswering", {result, 15}), 11);
    // Cut by the time bound: incomplete.
    core::Json cut = called("scanStart", {{{"base", base}, {"variable", "rotametro"}}});
    cut =
        called("scanPassEnded", {cut,
                                 {{{"finished", true}, {"outcome", {{"outcome", "ok"}}}},
                                  {{"finished", false}, {"outcome", {{"outcome", "cancelled"}}}}}});
    EXPECT_EQ(cut["ended"], true);
    EXPECT_EQ(cut["result"]["complete"], false);
    EXPECT_EQ(cut["result"]["values"], (core::Json{3}));
    EXPECT_EQ(called("inputRange", {"t1", 1}), (core::Json{{"from", 293.2}, {"to", 370.9}}));
    EXPECT_EQ(called("grainOf", {"presion"}), 0.5);
    EXPECT_EQ(called("offeredStep", {27, "rotametro"}), 2);
}

// The table both faces run (tests/shared/casos.json): the step offered over a stretch, the
// nearest answering value of a scan, and the first runs of the search around a refused run,
// through the calls the page makes.
TEST(ScanCalls, sharedCases) {
    const core::Json cases =
        core::Json::parse(coretest::fileText(TERVAL_SOURCE_DIR "/tests/shared/casos.json"));
    for (const core::Json& row : cases.at("pasos_ofrecidos"))
        EXPECT_EQ(called("offeredStep", {row.at("tramo"), row.at("variable")}), row.at("paso"))
            << row.at("por_que");
    for (const core::Json& row : cases.at("mas_cercanos")) {
        const core::Json result = {
            {"values", row.at("valores")}, {"answered", row.at("responde")}, {"complete", true}};
        EXPECT_EQ(called("nearestAnswering", {result, row.at("valor")}), row.at("cercano"))
            << row.at("por_que");
    }
    for (const core::Json& row : cases.at("primeras_busquedas")) {
        const core::Json start =
            called("nearbyStart", {row.at("entrada"), nullptr, row.at("cuantas")});
        called("nearbyFinish", core::Json::array({start.at("search")}));
        core::Json changes = core::Json::array();
        for (const core::Json& input : start.at("inputs"))
            for (const auto& [key, value] : row.at("entrada").items())
                if (input.at(key) != value) {
                    changes.push_back({key, input.at(key)});
                    break;
                }
        EXPECT_EQ(changes, row.at("cambios")) << row.at("por_que");
    }
}

} // namespace
