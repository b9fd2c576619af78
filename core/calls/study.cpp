/*
 * Turns the study's functions into calls that take and return JSON. studyCalls() pairs a call's
 * name with a small function; the arguments arrive as one JSON array, read by position, and the
 * helpers before it turn them into the core's own types. An argument read with at() is required,
 * since at() throws when it is missing, while a decimal separator read with point() may be left
 * out. The functions capture nothing: a call depends on its arguments and, for the tables of a
 * study, on pageDensity().
 */
#include "core/study.h"
#include "core/calls.h"
#include "core/calls/results.h"
#include "core/flow.h"

namespace core {
namespace {

// The decimal separator in argument `at`, or "." when the call has fewer arguments or that one is
// not a text.
std::string point(const Json& a, size_t at) {
    return a.size() > at && a[at].is_string() ? text(a[at]) : ".";
}

// Anything but an integer is looked up as code 0, and a code that unitOfCode() does not know gives
// Celsius, so a wrong code is not refused here.
TemperatureUnit unit(const Json& code) {
    return unitOfCode(code.is_number_integer() ? code.get<int>() : 0)
        .value_or(TemperatureUnit::Celsius);
}

// "coma" or "punto", as the page names the CSV dialects.
CsvDialect dialect(const Json& name) {
    // Any text other than "coma", not only "punto", gives the Point dialect.
    return text(name) == "coma" ? CsvDialect::Comma : CsvDialect::Point;
}

// A name that variableNamed() does not know falls back to Inlet instead of failing.
StudyVariable variable(const Json& name) {
    return variableNamed(text(name)).value_or(StudyVariable::Inlet);
}

// {"base" (one run's inputs), "variable" ("t1", "presion", "nivel" or "rotametro"), "from",
// "to", "step" (null or left out: "points" evenly spaced), "points", "methods" ("nueva",
// "bibliografica" or "ambos")}.
StudyPlan plan(const Json& value) {
    // The base, variable, from and to keys are read with at() and must be present; step, points
    // and methods are read with value(), which gives null here for a missing key.
    StudyPlan p;
    p.base = runInput(value.at("base"));
    p.variable = variable(value.at("variable"));
    p.from = number(value.at("from"));
    p.to = number(value.at("to"));
    // A null step leaves p.step as StudyPlan sets it, which tells an evenly spaced plan from one
    // with a step.
    const Json step = value.value("step", Json());
    if (!step.is_null())
        p.step = number(step);
    // Without a number here the count is 0; a fraction is cut, so 7.9 gives 7.
    const Json points = value.value("points", Json());
    p.points = points.is_number() ? points.get<int>() : 0;
    const std::string methods = text(value.value("methods", Json()));
    p.methods = methods == "ambos"           ? StudyMethods::Both
                : methods == "bibliografica" ? StudyMethods::Literature
                                             : StudyMethods::New;
    return p;
}

// {"input", "finished", "outcome" (null while it has not run)}.
StudyPoint studyPoint(const Json& value) {
    return {runInput(value.at("input")), value.value("finished", false) == true,
            runOutcome(value.value("outcome", Json()))};
}

std::vector<StudyPoint> studyPoints(const Json& value) {
    std::vector<StudyPoint> points;
    // A null value has no elements to go through, so it gives an empty list.
    for (const Json& p : value)
        points.push_back(studyPoint(p));
    return points;
}

Cells cells(const Json& value) {
    Cells all;
    for (const Json& c : value)
        all.push_back(text(c));
    return all;
}

std::vector<Cells> table(const Json& value) {
    std::vector<Cells> rows;
    for (const Json& row : value)
        rows.push_back(cells(row));
    return rows;
}

} // namespace

std::vector<Call> studyCalls() {
    return {
        {"maxStudyPoints", [](const Json&) { return Json(kMaxStudyPoints); }},
        // The varied condition of an input, by the condition's name ("t1", "presion", ...).
        {"variedValue",
         [](const Json& a) {
             return numberOrNull(variedValue(runInput(a.at(0)), variable(a.at(1))));
         }},
        {"setVariedValue",
         [](const Json& a) {
             // `input` is a copy read from the JSON, so the changed condition reaches the caller
             // only through the returned object.
             RunInput input = runInput(a.at(0));
             setVariedValue(input, variable(a.at(1)), number(a.at(2)));
             return toJson(input);
         }},
        {"asSent", [](const Json& a) { return numberOrNull(asSent(number(a.at(0)))); }},
        // {"inputs"} for every run of the plan, or {"problem"}, the "AVISO".
        {"studyInputs",
         [](const Json& a) {
             std::vector<RunInput> inputs;
             // `inputs` counts only when the returned text is empty; with a problem the list is
             // dropped and the sentence alone goes back.
             const std::string problem = studyInputs(plan(a.at(0)), &inputs, point(a, 1));
             if (!problem.empty())
                 return Json{{"problem", problem}};
             Json all = Json::array();
             for (const RunInput& input : inputs)
                 all.push_back(toJson(input));
             return Json{{"inputs", all}};
         }},
        {"studyValuesNote",
         [](const Json& a) { return Json(studyValuesNote(plan(a.at(0)), point(a, 1))); }},
        {"variableTitle",
         [](const Json& a) { return Json(variableTitle(variable(a.at(0)), unit(a.at(1)))); }},
        {"pointState", [](const Json& a) { return Json(pointState(studyPoint(a.at(0)))); }},
        // The seven outputs of a point with results, its temperatures in the unit of that code;
        // null for a point without.
        {"pointOutputs",
         [](const Json& a) {
             const StudyPoint p = studyPoint(a.at(0));
             if (!p.outcome.ok() || !p.outcome.results)
                 return Json();
             const Results& r = *p.outcome.results;
             // The order is part of the result: t2 to t6 at positions 0 to 4, then flowEvap at 5
             // and flowCond at 6.
             Json all = Json::array();
             for (double t : {r.t2, r.t3, r.t4, r.t5, r.t6})
                 all.push_back(numberOrNull(shownTemperature(t, unit(a.at(1)))));
             all.push_back(numberOrNull(r.flowEvap));
             all.push_back(numberOrNull(r.flowCond));
             return all;
         }},
        {"resultHeader", [](const Json& a) { return Json(resultHeader(unit(a.at(0)))); }},
        {"studyHeader",
         [](const Json& a) { return Json(studyHeader(unit(a.at(0)), unit(a.at(1)))); }},
        {"studyRows",
         [](const Json& a) {
             return Json(
                 studyRows(studyPoints(a.at(0)), unit(a.at(1)), pageDensity(), point(a, 2)));
         }},
        {"studyCsv",
         [](const Json& a) {
             // The dialect takes the place of the separator that studyRows and studyText get as
             // their third argument.
             return Json(
                 studyCsv(studyPoints(a.at(0)), unit(a.at(1)), dialect(a.at(2)), pageDensity()));
         }},
        {"studyText",
         [](const Json& a) {
             return Json(
                 studyText(studyPoints(a.at(0)), unit(a.at(1)), pageDensity(), point(a, 2)));
         }},
        {"csvPoint", [](const Json& a) { return Json(csvPoint(dialect(a.at(0)))); }},
        {"csvNumber",
         [](const Json& a) { return Json(csvNumber(number(a.at(0)), dialect(a.at(1)))); }},
        {"csvDocument",
         [](const Json& a) {
             return Json(csvDocument(cells(a.at(0)), table(a.at(1)), dialect(a.at(2))));
         }},
        {"tabSeparatedText",
         [](const Json& a) { return Json(tabSeparatedText(cells(a.at(0)), table(a.at(1)))); }},
    };
}

} // namespace core
