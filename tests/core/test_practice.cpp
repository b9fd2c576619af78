// A practice's ranges: whether a run or a study keeps to them and what is said when not, in the
// unit the group typed T1 in; the conditions a practice may set; the step of its study.
#include "core/practice.h"
#include "core/variable.h"
#include "corefiles.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using core::Json;
using core::PracticeInput;
using core::TemperatureUnit;
using coretest::called;

// The cases both faces run (tests/shared/practica.json), through the call the page makes and
// straight into the core.
const Json& shared() {
    // Read and parsed on the first call and kept for the tests that follow. TERVAL_SOURCE_DIR has
    // to be a string literal, as it is joined to the path by the compiler.
    static const Json cases =
        Json::parse(coretest::fileText(TERVAL_SOURCE_DIR "/tests/shared/practica.json"));
    return cases;
}

// The practice of the shared file written by hand in C++, so the core can be asked without going
// through JSON. A change to the ranges in practica.json has to be made here too.
core::PracticeBounds fixed() {
    core::PracticeBounds p;
    p.title = "Fija";
    p.inletUnit = TemperatureUnit::Kelvin;
    // The T1 range is in inletUnit, so 293.15 to 313.15 K is 20 to 40 ºC. Equal ends, as for the
    // pressure, leave a single value.
    p.ranges = {{PracticeInput::Inlet, {293.15, 313.15}},
                {PracticeInput::Pressure, {10, 10}},
                {PracticeInput::Rotameter, {3, 12}},
                {PracticeInput::Barometer, {690, 700}}};
    return p;
}

TEST(Practice, runsOutsideItsRanges) {
    // Only the number of ranges is compared here; a limit that differs between the two copies
    // shows up only through a case below that depends on it.
    ASSERT_EQ(shared().at("practice").at("ranges").size(), fixed().ranges.size());
    for (const Json& c : shared().at("runs")) {
        const std::string why = c.at("why");
        EXPECT_EQ(called("practiceRangeProblem",
                         {shared().at("practice"), c.at("input"), c.at("barometer")}),
                  c.at("said"))
            << why;
        // The text is taken out as a string, which throws on null, so each case in the file must
        // have a string in "said".
        EXPECT_EQ(core::practiceRangeProblem(fixed(), core::runInput(c.at("input")),
                                             c.at("barometer").get<double>()),
                  c.at("said").get<std::string>())
            << why;
    }
}

TEST(Practice, studiesOutsideItsRanges) {
    for (const Json& c : shared().at("studies")) {
        const std::string why = c.at("why");
        // The barometer is given as 695, inside the practice's 690 to 700, so it gives no reason
        // of its own for a complaint.
        EXPECT_EQ(called("practiceStudyProblem", {shared().at("practice"), c.at("plan"), 695}),
                  c.at("said"))
            << why;
        // Only the base, the variable and the two ends are copied from the case; the rest of the
        // plan keeps its defaults.
        core::StudyPlan plan;
        plan.base = core::runInput(c.at("plan").at("base"));
        // The name must be one that variableNamed knows, as its result is dereferenced at once.
        plan.variable = *core::variableNamed(c.at("plan").at("variable").get<std::string>());
        plan.from = c.at("plan").at("from");
        plan.to = c.at("plan").at("to");
        EXPECT_EQ(core::practiceStudyProblem(fixed(), plan, 695), c.at("said").get<std::string>())
            << why;
    }
    const Json practice = shared().at("practice");
    EXPECT_EQ(called("practiceStudyRange", {practice, "t1", 2}), Json::array({20, 40}))
        << "the T1 range in the unit asked for";
    // The practice sets no range for the level, and the answer is then null, not an empty range.
    EXPECT_EQ(called("practiceStudyRange", {practice, "nivel", 2}), nullptr);
}

TEST(Practice, stepOfItsStudyInTheUnitOfT1) {
    core::PracticeBounds p = fixed();
    p.vary = core::StudyVariable::Inlet;
    p.studyStep = 9;
    EXPECT_EQ(core::practiceStudyStep(p, TemperatureUnit::Celsius), 9.0);
    // A step is a difference between temperatures, so it is scaled by 1.8 without adding 32: 9 ºC
    // become 16.2 ºF.
    EXPECT_EQ(core::practiceStudyStep(p, TemperatureUnit::Fahrenheit), 16.2);
    p.vary = core::StudyVariable::Rotameter;
    EXPECT_EQ(core::practiceStudyStep(p, TemperatureUnit::Fahrenheit), 9.0)
        << "a rotameter's step is not a temperature's";
    // A practice may leave the step out; the answer is then empty, which differs from a step of 0.
    p.studyStep.reset();
    EXPECT_EQ(core::practiceStudyStep(p, TemperatureUnit::Celsius), std::nullopt);
}

TEST(Practice, conditionsItMaySet) {
    const struct {
        const char* why;
        PracticeInput input;
        double value;
        // Whether the value is accepted, that is, whether conditionProblem returns an empty text.
        bool taken;
    } cases[] = {
        {"a whole rotameter reading", PracticeInput::Rotameter, 12, true},
        {"a rotameter reading with decimals", PracticeInput::Rotameter, 12.5, false},
        {"a rotameter reading past 30", PracticeInput::Rotameter, 31, false},
        {"an ambient temperature the correction takes", PracticeInput::AmbientTemperature, 34,
         true},
        {"one it does not", PracticeInput::AmbientTemperature, 35, false},
        {"a barometer reading at the bottom", PracticeInput::Barometer, 680, true},
        {"one below it", PracticeInput::Barometer, 679, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::conditionProblem(c.input, c.value, TemperatureUnit::Celsius).empty(),
                  c.taken)
            << c.why;
    EXPECT_EQ(core::conditionProblem(PracticeInput::Rotameter, 12.5, TemperatureUnit::Celsius),
              "La lectura del rotámetro debe ser un número entero de 3 a 30.");
    // The search for a line feed must find nothing, whatever the wording, so this holds the
    // message to one line without fixing its text.
    EXPECT_EQ(
        core::conditionProblem(PracticeInput::Barometer, 679, TemperatureUnit::Celsius).find('\n'),
        std::string::npos)
        << "said on one line";
    EXPECT_EQ(called("conditionProblem", {"rotametro", 12.5, 2}),
              "La lectura del rotámetro debe ser un número entero de 3 a 30.");
    // The order is checked along with the names, as arrays are equal only when their elements
    // match one by one. The empty array means a call without arguments.
    EXPECT_EQ(called("practiceKeys", Json::array()),
              Json::array({"t1", "presion", "nivel", "rotametro", "tamb", "barometro"}));
}

} // namespace
