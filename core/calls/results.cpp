/*
 * Carries a run's results and outcome between the page's JSON and the core's structs, and lists
 * the named calls the page makes on them. Each call takes its arguments as a JSON array, turns
 * them into structs with the readers here, runs one core function and turns the answer back into
 * JSON. The seven numbers of a result and the six of an echo must be present, while an outcome may
 * lack any field.
 */
#include "results.h"

namespace core {
namespace {

// Read in both directions: runOutcome looks up a name, toJson an Outcome. An Outcome without a row
// here would go out as an empty name.
const std::pair<Outcome, const char*> kOutcomes[] = {{Outcome::Ok, "ok"},
                                                     {Outcome::NotStarted, "notStarted"},
                                                     {Outcome::TimedOut, "timedOut"},
                                                     {Outcome::Cancelled, "cancelled"},
                                                     {Outcome::Crashed, "crashed"},
                                                     {Outcome::Failed, "failed"},
                                                     {Outcome::BadResults, "badResults"},
                                                     {Outcome::Foreign, "foreign"}};

// Gives null for a missing key and also when the value is no object, where value() itself would
// throw. That is what lets runOutcome accept null.
Json field(const Json& value, const char* name) {
    return value.is_object() ? value.value(name, Json()) : Json();
}

// The values fill Echo by position, so their order must follow its members. A missing key throws.
Echo echo(const Json& value) {
    return {number(value.at("pressure")),  number(value.at("level")), number(value.at("t1Celsius")),
            number(value.at("rotameter")), number(value.at("tamb")),  number(value.at("pamb"))};
}

Json toJson(const Echo& echo) {
    return Json{
        {"pressure", numberOrNull(echo.pressure)},   {"level", numberOrNull(echo.level)},
        {"t1Celsius", numberOrNull(echo.t1Celsius)}, {"rotameter", numberOrNull(echo.rotameter)},
        {"tamb", numberOrNull(echo.tamb)},           {"pamb", numberOrNull(echo.pamb)}};
}

// Keeps an empty text apart from no text: "" stays a string, null becomes nullopt.
std::optional<std::string> textOrNothing(const Json& value) {
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

} // namespace

// Throws when one of the seven numbers is missing, so callers with optional results check for an
// object first.
Results results(const Json& value) {
    Results r{number(value.at("t2")),       number(value.at("t3")), number(value.at("t4")),
              number(value.at("t5")),       number(value.at("t6")), number(value.at("flowEvap")),
              number(value.at("flowCond")), Solution::Iterative};
    r.solution = solutionNamed(text(field(value, "solution"))).value_or(Solution::Iterative);
    return r;
}

Json toJson(const Results& r) {
    return Json{{"t2", numberOrNull(r.t2)},
                {"t3", numberOrNull(r.t3)},
                {"t4", numberOrNull(r.t4)},
                {"t5", numberOrNull(r.t5)},
                {"t6", numberOrNull(r.t6)},
                {"flowEvap", numberOrNull(r.flowEvap)},
                {"flowCond", numberOrNull(r.flowCond)},
                {"solution", solutionName(r.solution)}};
}

// A name not in kOutcomes leaves the outcome as RunOutcome starts it.
RunOutcome runOutcome(const Json& value) {
    RunOutcome o;
    const std::string name = text(field(value, "outcome"));
    for (const auto& [outcome, n] : kOutcomes)
        if (name == n)
            o.outcome = outcome;
    const Json code = field(value, "exitCode");
    // -1 means no exit code. toJson writes a negative code as null, which is read back here as -1.
    o.exitCode = code.is_number() ? code.get<int>() : -1;
    o.engineMessage = text(field(value, "engineMessage"));
    const Json limit = field(value, "timeLimitMs");
    o.timeLimitMs = limit.is_number() ? limit.get<int>() : 0;
    if (const Json r = field(value, "results"); r.is_object()) {
        o.results = results(r);
        // The solution inside the results wins, and the one beside them counts only when that key
        // is absent. With "directa" inside and "iterativa" beside, the results keep "directa".
        if (const auto s = solutionNamed(text(field(value, "solution")));
            s && !r.contains("solution"))
            o.results->solution = *s;
    }
    return o;
}

Json toJson(const RunOutcome& o) {
    std::string name;
    for (const auto& [outcome, n] : kOutcomes)
        if (o.outcome == outcome)
            name = n;
    Json value{{"outcome", name},
               {"exitCode", o.exitCode >= 0 ? Json(o.exitCode) : Json()},
               {"engineMessage", o.engineMessage},
               {"timeLimitMs", o.timeLimitMs},
               {"results", o.results ? toJson(*o.results) : Json()}};
    // The solution goes out twice, inside the results and beside them, with the same value, so
    // runOutcome reads back the same one whichever it uses.
    if (o.results)
        value["solution"] = solutionName(o.results->solution);
    return value;
}

std::vector<Call> resultsCalls() {
    return {
        // The bytes of resultados.txt as text (null: no file): the numbers with their echo,
        // {"t2", ..., "flowCond", "echo"}, or {"message"} saying why they cannot be read.
        {"readResults",
         [](const Json& a) {
             Results r{};
             Echo e{};
             const std::string problem = readResults(textOrNothing(a.at(0)), &r, &e);
             if (!problem.empty())
                 return Json{{"message", problem}};
             // toJson writes a solution for any Results, but this reply holds only the numbers and
             // their echo, so the key is taken out.
             Json value = toJson(r);
             value.erase("solution");
             value["echo"] = toJson(e);
             return value;
         }},
        {"echoes", [](const Json& a) { return Json(echoes(echo(a.at(0)), runInput(a.at(1)))); }},
        // How an engine's process ended, {"crashed", "timedOut", "cancelled", "exitCode",
        // "engineMessage", "timeLimitMs", "results" (the file's text or null), "direct"}, and the
        // inputs it was sent (or null): its outcome.
        {"outcomeOf",
         [](const Json& a) {
             const Json& m = a.at(0);
             EngineEnd end;
             // Comparing with true keeps a missing flag from throwing: null == true is false. So
             // is 1 == true, since only a JSON boolean counts.
             end.crashed = field(m, "crashed") == true;
             end.timedOut = field(m, "timedOut") == true;
             end.cancelled = field(m, "cancelled") == true;
             const Json code = field(m, "exitCode");
             // A missing code counts as 0 here, unlike the -1 of runOutcome.
             end.exitCode = code.is_number() ? code.get<int>() : 0;
             end.engineMessage = text(field(m, "engineMessage"));
             const Json limit = field(m, "timeLimitMs");
             end.timeLimitMs = limit.is_number() ? limit.get<int>() : 0;
             end.results = textOrNothing(field(m, "results"));
             end.direct = field(m, "direct") == true;
             // The size is checked first because a[1] on a const array must not go past its end.
             // Inputs left out or null mean there is nothing to compare with.
             const std::optional<RunInput> expected = a.size() > 1 && a[1].is_object()
                                                          ? std::optional<RunInput>(runInput(a[1]))
                                                          : std::nullopt;
             return toJson(outcomeOf(end, expected));
         }},
        {"outcomeReason", [](const Json& a) { return Json(outcomeReason(runOutcome(a.at(0)))); }},
        {"outcomeMessage", [](const Json& a) { return Json(outcomeMessage(runOutcome(a.at(0)))); }},
        {"solutionLine", [](const Json&) { return Json(solutionLine()); }},
        {"solvedDirectly", [](const Json& a) { return Json(solvedDirectly(text(a.at(0)))); }},
        {"t4WithoutSuperheating",
         [](const Json& a) { return Json(results(a.at(0)).t4WithoutSuperheating()); }},
        {"t4WithoutSuperheatingNote",
         [](const Json&) { return Json(t4WithoutSuperheatingNote()); }},
        // The status bar's words on results (their "solution" saying how they were found).
        {"solutionText",
         [](const Json& a) {
             const SolutionText said = solutionText(results(a.at(0)));
             return Json{{"text", said.text}, {"tooltip", said.tooltip}};
         }},
    };
}

} // namespace core
