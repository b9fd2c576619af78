#include "../scan.h"
#include "../calls.h"
#include "../nearest.h"

#include <algorithm>
#include <map>

// The range scan and the search around a refused run, as the page holds them: a condition by
// its name ("t1", "presion", "nivel", "rotametro"), a range as {from, to}, what was tried as
// {values, answered, scaleSize, complete}, a point of a study run as the page's workers give it
// ({finished, outcome: {outcome}}). A scan under way travels whole between calls (the page keeps
// what the last call gave and hands it to the next); a search under way stays here, by number.
namespace core {
namespace {

StudyVariable variable(const Json& name) {
    return variableNamed(text(name)).value_or(StudyVariable::Inlet);
}

TemperatureUnit unit(const Json& code) {
    return unitOfCode(code.is_number_integer() ? code.get<int>() : 0)
        .value_or(TemperatureUnit::Celsius);
}

std::string point(const Json& a, size_t at) {
    return a.size() > at && a[at].is_string() ? text(a[at]) : ".";
}

Json numbers(const std::vector<double>& values) {
    Json all = Json::array();
    for (double v : values)
        all.push_back(numberOrNull(v));
    return all;
}

std::vector<double> numbersOf(const Json& values) {
    std::vector<double> all;
    for (const Json& v : values)
        all.push_back(number(v));
    return all;
}

Json toJson(const ValueRange& range) {
    return Json{{"from", numberOrNull(range.from)}, {"to", numberOrNull(range.to)}};
}

Json toJson(const std::optional<ValueRange>& range) {
    return range ? toJson(*range) : Json(nullptr);
}

ValueRange range(const Json& value) {
    return {number(value.at("from")), number(value.at("to"))};
}

Json toJson(const ScanResult& result) {
    Json answered = Json::array();
    for (bool a : result.answered)
        answered.push_back(a);
    return Json{{"values", numbers(result.values)},
                {"answered", answered},
                {"scaleSize", result.scaleSize},
                {"complete", result.complete}};
}

ScanResult scanResult(const Json& value) {
    ScanResult result;
    result.values = numbersOf(value.at("values"));
    for (const Json& a : value.at("answered"))
        result.answered.push_back(a.is_boolean() && a.get<bool>());
    result.scaleSize = value.value("scaleSize", 0);
    result.complete = value.value("complete", false);
    return result;
}

// What a point of a study run tells of its value.
Told told(const Json& point) {
    if (!point.is_object() || !point.value("finished", true))
        return Told::Unknown;
    const Json outcome = point.value("outcome", Json());
    const std::string how = outcome.is_object() ? text(outcome.value("outcome", Json())) : "";
    return how == "ok" ? Told::Answered : how == "failed" ? Told::Refused : Told::Unknown;
}

// ---- A scan under way ---------------------------------------------------------------------

// The plan as the page gives it: {base, variable, range (optional), points (16),
// timeLimitMs (5000)}.
ScanPlan scanPlan(const Json& value) {
    ScanPlan plan;
    plan.base = runInput(value.at("base"));
    plan.variable = variable(value.at("variable"));
    if (value.contains("range") && value["range"].is_object())
        plan.range = range(value["range"]);
    if (value.contains("points") && value["points"].is_number())
        plan.points = value["points"].get<int>();
    if (value.contains("timeLimitMs") && value["timeLimitMs"].is_number())
        plan.timeLimitMs = value["timeLimitMs"].get<int>();
    return plan;
}

Json toJson(const ScanPlan& plan) {
    return Json{{"base", toJson(plan.base)},
                {"variable", variableName(plan.variable)},
                {"range", toJson(plan.range)},
                {"points", plan.points},
                {"timeLimitMs", plan.timeLimitMs}};
}

// {plan, states, pass, ended, complete}, and for the page: timeLimitMs (the whole scan's
// bound), inputs (of the pass to run), result (what the values tried show).
Json toJson(const ScanSearch& scan) {
    Json inputs = Json::array();
    for (const RunInput& input : scan.passInputs())
        inputs.push_back(core::toJson(input));
    return Json{{"plan", toJson(scan.plan)}, {"states", scan.states},
                {"pass", scan.pass},         {"ended", scan.ended},
                {"complete", scan.complete}, {"timeLimitMs", scan.timeLimitMs()},
                {"inputs", inputs},          {"result", toJson(scan.result())}};
}

ScanSearch scanSearch(const Json& value) {
    ScanSearch scan(scanPlan(value.at("plan")));
    const std::vector<signed char> states = value.at("states").get<std::vector<signed char>>();
    if (states.size() == scan.states.size())
        scan.states = states;
    scan.pass = value.at("pass").get<std::vector<int>>();
    scan.pass.erase(std::remove_if(scan.pass.begin(), scan.pass.end(),
                                   [&](int i) { return i < 0 || size_t(i) >= scan.scale.size(); }),
                    scan.pass.end());
    scan.ended = value.at("ended").get<bool>();
    scan.complete = value.at("complete").get<bool>();
    return scan;
}

// ---- A search under way -------------------------------------------------------------------

const char* sideName(Side side) {
    return side == Side::Below ? "below" : "above";
}

const char* kindName(SideFinding::Kind kind) {
    switch (kind) {
    case SideFinding::Kind::Answers:
        return "answers";
    case SideFinding::Kind::NoneAnswers:
        return "noneAnswers";
    case SideFinding::Kind::CutShort:
        return "cutShort";
    case SideFinding::Kind::NoValues:
        break;
    }
    return "noValues";
}

Json toJson(const Nearby& nearby) {
    Json scan = toJson(nearby.scan);
    scan.erase("scaleSize");
    return Json{{"variable", variableName(nearby.variable)}, {"scan", scan}};
}

Nearby nearby(const Json& value) {
    return {variable(value.at("variable")), scanResult(value.at("scan"))};
}

Json toJson(const std::vector<Nearby>& found) {
    Json all = Json::array();
    for (const Nearby& n : found)
        all.push_back(toJson(n));
    return all;
}

std::vector<Nearby> found(const Json& value) {
    std::vector<Nearby> all;
    for (const Json& n : value)
        all.push_back(nearby(n));
    return all;
}

// The searches under way, by number: each is fed one run at a time, too often to carry it whole
// from one call to the next.
std::map<int, NearbySearch>& searches() {
    static std::map<int, NearbySearch> all;
    return all;
}

Json inputsOf(const std::vector<RunInput>& given) {
    Json inputs = Json::array();
    for (const RunInput& input : given)
        inputs.push_back(core::toJson(input));
    return inputs;
}

} // namespace

std::vector<Call> scanCalls() {
    return {
        {"grainOf", [](const Json& a) { return Json(grainOf(variable(a.at(0)))); }},
        {"inputRange",
         [](const Json& a) { return toJson(inputRange(variable(a.at(0)), unit(a.at(1)))); }},
        {"scanScale",
         [](const Json& a) { return numbers(scanScale(range(a.at(0)), number(a.at(1)))); }},
        {"offeredStep",
         [](const Json& a) { return Json(offeredStep(number(a.at(0)), variable(a.at(1)))); }},
        {"answeringRange",
         [](const Json& a) { return toJson(scanResult(a.at(0)).answeringRange()); }},
        {"answeringStretches",
         [](const Json& a) {
             Json all = Json::array();
             for (const ValueRange& r : scanResult(a.at(0)).answeringStretches())
                 all.push_back(toJson(r));
             return all;
         }},
        {"nearestAnswering",
         [](const Json& a) {
             const auto v = scanResult(a.at(0)).nearestAnswering(number(a.at(1)));
             return v ? Json(*v) : Json(nullptr);
         }},
        {"scanText",
         [](const Json& a) { return Json(scanText(scanResult(a.at(0)), point(a, 1))); }},
        // A scan from its plan: the first pass to run.
        {"scanStart", [](const Json& a) { return toJson(ScanSearch(scanPlan(a.at(0)))); }},
        // A scan (as the last call gave it) and the points of its pass as they ended: the next
        // pass, or the end.
        {"scanPassEnded",
         [](const Json& a) {
             ScanSearch scan = scanSearch(a.at(0));
             std::vector<Told> each;
             for (const Json& p : a.at(1))
                 each.push_back(told(p));
             scan.passEnded(each);
             return toJson(scan);
         }},
        {"conditionsNearby",
         [](const Json&) {
             Json all = Json::array();
             for (StudyVariable v : kConditionsNearby)
                 all.push_back(variableName(v));
             return all;
         }},
        {"scaleValues",
         [](const Json& a) { return numbers(scaleValues(variable(a.at(0)), unit(a.at(1)))); }},
        {"sideFinding",
         [](const Json& a) {
             const SideFinding f =
                 sideFinding(runInput(a.at(0)), nearby(a.at(1)),
                             text(a.at(2)) == sideName(Side::Above) ? Side::Above : Side::Below);
             return Json{{"kind", kindName(f.kind)},
                         {"value", f.value ? Json(*f.value) : Json(nullptr)}};
         }},
        {"nearbyText",
         [](const Json& a) {
             return Json(nearbyText(runInput(a.at(0)), found(a.at(1)), point(a, 2)));
         }},
        // The search around a refused run (its inputs, its time bound or null for the usual
        // one) with the first `count` runs to start: {search (its number), timeLimitMs, inputs}.
        {"nearbyStart",
         [](const Json& a) {
             static int last = 0;
             const int id = ++last;
             NearbySearch& search =
                 searches()
                     .emplace(id, NearbySearch(runInput(a.at(0)), a.at(1).is_number()
                                                                      ? a.at(1).get<int>()
                                                                      : kNearbyTimeLimitMs))
                     .first->second;
             return Json{{"search", id},
                         {"timeLimitMs", search.timeLimitMs()},
                         {"inputs", inputsOf(search.next(a.at(2).get<int>()))}};
         }},
        // A search's number, the index and the point of a run that ended, and how many engines
        // run at once: {inputs}, the runs to add.
        {"nearbyPointEnded",
         [](const Json& a) {
             std::vector<RunInput> more;
             const auto found = searches().find(a.at(0).get<int>());
             if (found != searches().end()) {
                 NearbySearch& search = found->second;
                 if (search.pointEnded(a.at(1).get<size_t>(), told(a.at(2))))
                     more = search.next(a.at(3).get<int>() - search.inFlight);
             }
             return Json{{"inputs", inputsOf(more)}};
         }},
        // What a search found, once it has ended; the search is forgotten.
        {"nearbyFinish",
         [](const Json& a) {
             const auto found = searches().find(a.at(0).get<int>());
             if (found == searches().end())
                 return Json::array();
             found->second.finish();
             const Json all = toJson(found->second.found);
             searches().erase(found);
             return all;
         }},
    };
}

} // namespace core
