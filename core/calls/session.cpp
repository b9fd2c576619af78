#include "core/session.h"
#include "core/calls.h"
#include "core/sessiontable.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {
namespace {

// The page's names of the outputs in a run's results, in the order of kOutputs.
const char* const kResultFields[kOutputCount] = {"t2", "t3",       "t4",      "t5",
                                                 "t6", "flowEvap", "flowCond"};

// A value that came through the page's JSON as the file's own parser would have read it: a
// whole number an integer, a larger one a double.
Json asRead(const Json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? Json(std::int64_t(v.get<std::uint64_t>()))
                   : Json(v.get<double>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d)
                   ? Json(std::int64_t(d))
                   : v;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v)
            out.push_back(asRead(e));
        return out;
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (const auto& [key, e] : v.items())
            out[key] = asRead(e);
        return out;
    }
    return v;
}

std::vector<std::string> texts(const Json& list) {
    std::vector<std::string> out;
    if (list.is_array())
        for (const Json& t : list)
            out.push_back(text(t));
    return out;
}

// A run as the page holds it: {time, input, results: {t2, ..., flowCond}, solution,
// measured: {T2: ...} (only what was measured), note, kept}.
Json rowJson(const SessionRow& row) {
    Json results = Json::object(), measured = Json::object();
    for (int q = 0; q < kOutputCount; ++q) {
        results[kResultFields[q]] = numberOrNull(row.simulated[size_t(q)]);
        if (row.measured[size_t(q)])
            measured[kOutputs[q].name] = *row.measured[size_t(q)];
    }
    return {{"time", row.time},         {"input", toJson(row.input)}, {"results", results},
            {"solution", row.solution}, {"measured", measured},       {"note", row.note},
            {"kept", row.kept}};
}

SessionRow rowOf(const Json& o) {
    SessionRow row;
    row.time = text(o.value("time", Json()));
    if (o.contains("input"))
        row.input = runInput(o["input"]);
    const Json results = o.value("results", Json::object());
    const Json measured = o.value("measured", Json::object());
    for (int q = 0; q < kOutputCount; ++q) {
        row.simulated[size_t(q)] = number(results.value(kResultFields[q], Json()));
        const Json m = measured.value(kOutputs[q].name, Json());
        if (m.is_number())
            row.measured[size_t(q)] = m.get<double>();
    }
    if (o.contains("solution") && o["solution"].is_string())
        row.solution = o["solution"].get<std::string>();
    row.note = text(o.value("note", Json()));
    row.kept = asRead(o.value("kept", Json::object()));
    return row;
}

// A group as the page holds it: {name, students, history: [{time, students}]}, the time of a
// change empty when the file had none.
Json groupJson(const SessionGroup& g) {
    Json history = Json::array();
    for (const StudentsChange& c : g.history)
        history.push_back({{"time", c.time}, {"students", c.students}});
    return {{"name", g.name}, {"students", g.students}, {"history", history}};
}

SessionGroup groupOf(const Json& o) {
    SessionGroup g;
    if (!o.is_object())
        return g;
    g.name = text(o.value("name", Json()));
    g.students = texts(o.value("students", Json()));
    for (const Json& c : o.value("history", Json::array()))
        g.history.push_back({text(c.value("time", Json())), texts(c.value("students", Json()))});
    return g;
}

// A session as the page holds it: {rows, kept, group}.
Json sessionJson(const Session& s) {
    Json rows = Json::array();
    for (const SessionRow& row : s.rows)
        rows.push_back(rowJson(row));
    return {{"rows", rows}, {"kept", s.kept}, {"group", groupJson(s.group)}};
}

Session sessionOf(const Json& o) {
    Session s;
    for (const Json& row : o.value("rows", Json::array()))
        s.rows.push_back(rowOf(row));
    s.kept = asRead(o.value("kept", Json::object()));
    s.group = groupOf(o.value("group", Json()));
    return s;
}

std::vector<int> indexes(const Json& list) {
    std::vector<int> out;
    for (const Json& i : list)
        out.push_back(i.get<int>());
    return out;
}

// "coma" or "punto", as the page names the CSV dialects.
CsvDialect dialectNamed(const Json& name) {
    return text(name) == "coma" ? CsvDialect::Comma : CsvDialect::Point;
}

std::vector<SessionRow> rowsOf(const Json& list) {
    std::vector<SessionRow> rows;
    for (const Json& row : list)
        rows.push_back(rowOf(row));
    return rows;
}

} // namespace

std::vector<Call> sessionCalls() {
    return {
        {"sessionFormat",
         [](const Json&) {
             return Json{{"format", kSessionFormat},
                         {"version", kSessionVersion},
                         {"largeTemperatureDeviation", kLargeTemperatureDeviation},
                         {"largeFlowDeviation", kLargeFlowDeviation},
                         {"longestGroupName", kLongestGroupName}};
         }},
        // The file's text of a session.
        {"sessionToJson", [](const Json& a) { return Json(sessionToJson(sessionOf(a.at(0)))); }},
        // A file's text read: {session} or {problem}, the end of a sentence that begins with
        // the file's name.
        {"sessionFromJson",
         [](const Json& a) {
             Session s;
             const std::string problem = sessionFromJson(text(a.at(0)), &s);
             return problem.empty() ? Json{{"session", sessionJson(s)}}
                                    : Json{{"problem", problem}};
         }},
        {"sessionRow",
         // A new run of the session: (input, results, time, solution).
         [](const Json& a) {
             SessionRow row;
             row.input = sentInput(runInput(a.at(0)));
             for (int q = 0; q < kOutputCount; ++q)
                 row.simulated[size_t(q)] = number(a.at(1).value(kResultFields[q], Json()));
             row.time = text(a.at(2));
             if (a.size() > 3 && a[3].is_string())
                 row.solution = a[3].get<std::string>();
             return rowJson(row);
         }},
        {"fileTime",
         [](const Json& a) {
             const auto t = fileTime(text(a.at(0)));
             return t ? Json(*t) : Json(nullptr);
         }},
        // A clock's reading as the file writes it: (year, month, day, hour, minute, second,
        // minutes east of UTC).
        {"timeText",
         [](const Json& a) {
             return Json(timeText(a.at(0).get<int>(), a.at(1).get<int>(), a.at(2).get<int>(),
                                  a.at(3).get<int>(), a.at(4).get<int>(), a.at(5).get<int>(),
                                  a.at(6).get<int>()));
         }},
        {"deviation",
         [](const Json& a) {
             const auto d = deviation(rowOf(a.at(0)), a.at(1).get<int>());
             return d ? numberOrNull(*d) : Json(nullptr);
         }},
        {"isLarge",
         [](const Json& a) { return Json(isLarge(a.at(0).get<int>(), number(a.at(1)))); }},
        {"isFlow", [](const Json& a) { return Json(isFlow(a.at(0).get<int>())); }},
        {"roundedDeviation",
         [](const Json& a) {
             return numberOrNull(roundedDeviation(a.at(0).get<int>(), number(a.at(1))));
         }},
        // Whether a run repeats the last one: (last time, last input, time, input).
        {"repeatsRun",
         [](const Json& a) {
             return Json(
                 repeatsRun(text(a.at(0)), runInput(a.at(1)), text(a.at(2)), runInput(a.at(3))));
         }},
        // The table's columns in order: [{key, title, quantity}], the key of an output's column
        // "simulated", "measured" or "deviation" (its quantity from 0), of the others their
        // name (quantity -1).
        {"sessionColumns",
         [](const Json&) {
             static const char* const cells[] = {"simulated", "measured", "deviation"};
             static const char* const others[] = {"time",       "t1",       "unit",  "tamb",
                                                  "pamb",       "pressure", "level", "rotameter",
                                                  "flowLitres", "flowKg",   "method"};
             Json columns = Json::array();
             for (int c = 0; c < ColumnCount; ++c) {
                 const int q = columnQuantity(c);
                 const char* key = q >= 0                    ? cells[int(columnCell(c))]
                                   : c < FirstQuantityColumn ? others[c]
                                   : c == NoteColumn         ? "note"
                                   : c == SolutionColumn     ? "solution"
                                                             : "t4Mark";
                 columns.push_back({{"key", key}, {"title", columnTitle(c)}, {"quantity", q}});
             }
             return columns;
         }},
        {"largeDeviationHint",
         [](const Json& a) { return Json(largeDeviationHint(a.at(0).get<int>())); }},
        // (quantity, run's index from 0, the text typed).
        {"measuredProblem",
         [](const Json& a) {
             return Json(measuredProblem(a.at(0).get<int>(), a.at(1).get<int>(), text(a.at(2))));
         }},
        // The text of a cell as the window shows it: (row, column, decimal separator); the
        // numbers typed are shown with the separator too.
        {"sessionCell",
         [](const Json& a) {
             const std::string point = text(a.at(2));
             return Json(cellText(
                 rowOf(a.at(0)), a.at(1).get<int>(),
                 [&point](double v) { return shownNumber(v, point); }, point, pageDensity(), true));
         }},
        // The session's CSV document in a dialect ("coma" or "punto").
        {"sessionCsv",
         [](const Json& a) {
             return Json(sessionCsv(sessionOf(a.at(0)), dialectNamed(a.at(1)), pageDensity()));
         }},
        // The report's paragraph on the model, as the page's report gives it.
        {"modelParagraph",
         [](const Json& a) { return Json(modelParagraph(rowsOf(a.at(0)), ReportFace::Page)); }},
        {"runsPhrase", [](const Json& a) { return Json(runsPhrase(indexes(a.at(0)))); }},
        {"groupLine", [](const Json& a) { return Json(groupLine(groupOf(a.at(0)))); }},
        {"typedGroup",
         [](const Json& a) { return groupJson(typedGroup(text(a.at(0)), text(a.at(1)))); }},
        {"groupKey", [](const Json& a) { return Json(groupKey(text(a.at(0)))); }},
        {"sameGroupName",
         [](const Json& a) { return Json(sameGroupName(text(a.at(0)), text(a.at(1)))); }},
        {"groupNameProblem", [](const Json& a) { return Json(groupNameProblem(text(a.at(0)))); }},
        // The group a session has once another is set, or null when nothing changes:
        // (current, wanted, time).
        {"nextGroup",
         [](const Json& a) {
             const auto g = nextGroup(groupOf(a.at(0)), groupOf(a.at(1)), text(a.at(2)));
             return g ? groupJson(*g) : Json(nullptr);
         }},
    };
}

} // namespace core
