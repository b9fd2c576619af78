#include "core/practice.h"
#include "core/calls.h"
#include "core/inputfile.h"
#include "core/variable.h"

namespace core {
namespace {

std::optional<PracticeInput> inputNamed(const std::string& key) {
    for (PracticeInput input : kPracticeInputs)
        if (practiceKey(input) == key)
            return input;
    return std::nullopt;
}

PracticeInput input(const Json& key) {
    return inputNamed(text(key)).value_or(PracticeInput::Inlet);
}

TemperatureUnit unit(const Json& code) {
    return code.is_number() ? unitOfCode(code.get<int>()).value_or(TemperatureUnit::Celsius)
                            : TemperatureUnit::Celsius;
}

// A practice as its ranges' rules read it: {"title", "unit" (PASS.txt's code of its T1's unit),
// "ranges": {"t1": [from, to], "presion": ..., as the file names them}, "vary" (null or left
// out: none), "studyStep" (likewise)}.
PracticeBounds bounds(const Json& o) {
    PracticeBounds b;
    b.title = text(o.value("title", Json("")));
    b.inletUnit = unit(o.value("unit", Json()));
    const Json ranges = o.value("ranges", Json::object());
    if (ranges.is_object())
        for (auto it = ranges.begin(); it != ranges.end(); ++it)
            if (const auto in = inputNamed(it.key()))
                b.ranges[*in] = {number(it.value().at(0)), number(it.value().at(1))};
    const Json vary = o.value("vary", Json());
    if (vary.is_string())
        b.vary = variableNamed(vary.get<std::string>());
    const Json step = o.value("studyStep", Json());
    if (step.is_number())
        b.studyStep = step.get<double>();
    return b;
}

Json rangeJson(const std::optional<PracticeRange>& range) {
    return range ? Json::array({numberOrNull(range->from), numberOrNull(range->to)})
                 : Json(nullptr);
}

} // namespace

std::vector<Call> practiceCalls() {
    return {
        // The checks of a JSON file a person edits (a practice, a session) that a reader can act
        // on: a whole sentence, or empty when there is nothing to say.
        {"utf8Problem", [](const Json& a) { return Json(utf8Problem(text(a.at(0)))); }},
        {"duplicatedJsonKey", [](const Json& a) { return Json(duplicatedJsonKey(text(a.at(0)))); }},
        // The inputs a practice bounds, as its file names them.
        {"practiceKeys",
         [](const Json&) {
             Json keys = Json::array();
             for (PracticeInput in : kPracticeInputs)
                 keys.push_back(practiceKey(in));
             return keys;
         }},
        // (key, value, unit code of T1).
        {"conditionProblem",
         [](const Json& a) {
             return Json(conditionProblem(input(a.at(0)), number(a.at(1)), unit(a.at(2))));
         }},
        // (practice, run's input, barometer reading before the correction).
        {"practiceRangeProblem",
         [](const Json& a) {
             return Json(practiceRangeProblem(bounds(a.at(0)), runInput(a.at(1)), number(a.at(2))));
         }},
        // (practice, {"base", "variable", "from", "to"}, the base case's barometer reading).
        {"practiceStudyProblem",
         [](const Json& a) {
             StudyPlan plan;
             const Json& p = a.at(1);
             plan.base = runInput(p.at("base"));
             plan.variable = variableNamed(text(p.at("variable"))).value_or(StudyVariable::Inlet);
             plan.from = number(p.at("from"));
             plan.to = number(p.at("to"));
             return Json(practiceStudyProblem(bounds(a.at(0)), plan, number(a.at(2))));
         }},
        // (practice, variable, unit code): [from, to], or null when it bounds it not.
        {"practiceStudyRange",
         [](const Json& a) {
             return rangeJson(practiceStudyRange(
                 bounds(a.at(0)), variableNamed(text(a.at(1))).value_or(StudyVariable::Inlet),
                 unit(a.at(2))));
         }},
        // (practice, unit code): the step, or null when it sets none.
        {"practiceStudyStep",
         [](const Json& a) {
             const auto step = practiceStudyStep(bounds(a.at(0)), unit(a.at(1)));
             return step ? numberOrNull(*step) : Json(nullptr);
         }},
    };
}

} // namespace core
