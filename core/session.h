#pragma once

#include "inputfile.h"
#include "quantities.h"
#include "runinput.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The laboratory session: every run that gave results, with the values the group measured on
// the real unit beside the simulated ones, and its file (JSON, UTF-8, described in
// docs/session.md), the same for every face.
namespace core {

inline constexpr char kSessionFormat[] = "TERVAL SIMULATOR, sesión de laboratorio";
inline constexpr int kSessionVersion = 1;

// A deviation is large beyond these: 2 K for a temperature, 10 % of the measured value for a
// flow.
inline constexpr double kLargeTemperatureDeviation = 2.0;
inline constexpr double kLargeFlowDeviation = 10.0;

// One run of the session: its time as the file keeps it (ISO 8601, whole seconds, with the
// offset from UTC), the inputs as they were sent to the engine, the seven outputs it gave in
// the order of kOutputs, how the condenser was solved ("iterativa" or "directa"), and what the
// group measured and noted.
struct SessionRow {
    std::string time;
    RunInput input;
    std::array<double, kOutputCount> simulated{};
    std::string solution = "iterativa";
    std::array<std::optional<double>, kOutputCount> measured{};
    std::string note;
    // The run as the file held it: what a later or another version wrote there and this one
    // does not read is written back with the rest.
    Json kept = Json::object();
};

// One list of a group's students as it was set, and when (empty: the list a file held before
// its changes were kept).
struct StudentsChange {
    std::string time;
    std::vector<std::string> students;
    bool operator==(const StudentsChange& other) const {
        return time == other.time && students == other.students;
    }
};

// The group whose session it is; without a name, no group (files written before groups).
struct SessionGroup {
    std::string name;
    std::vector<std::string> students;
    std::vector<StudentsChange> history; // oldest first
};

// A session: its runs, the file's own entries besides them (the practice, the group's entries
// this version does not know, anything a later version wrote), and its group.
struct Session {
    std::vector<SessionRow> rows;
    Json kept = Json::object();
    SessionGroup group;
};

// The inputs of a run as the session keeps them: as PASS.txt gave them to the engine (15
// significant digits).
RunInput sentInput(const RunInput& input);

bool isFlow(int quantity);
// Simulated − measured: in K for a temperature, in % of the measured value for a flow. Nothing
// without a measured value (or for a flow measured as 0).
std::optional<double> deviation(const SessionRow& row, int quantity);
bool isLarge(int quantity, double deviation);

// A run repeats the last one of the session when it sends the same PASS.txt at most
// kRepeatSeconds after it (Enter pressed twice on the same boxes); the times as the file writes
// them (whole seconds), so that a time it cannot read repeats nothing.
inline constexpr int kRepeatSeconds = 5;
bool repeatsRun(const std::string& lastTime, const RunInput& lastInput, const std::string& time,
                const RunInput& input);

// Runs named by their numbers in the table (indexes from 0), as a phrase: "la ejecución 3",
// "las ejecuciones 1, 2 y 4".
std::string runsPhrase(const std::vector<int>& indexes);

// The group as one line: "Grupo 3 (Ana Pérez, Luis Gil)"; empty without a group.
std::string groupLine(const SessionGroup& group);

// A time as the file writes it, from a text as the file may hold it: ISO 8601 with the date,
// the time (minutes, optionally seconds and a fraction) and the offset from UTC ("Z", "+02:00",
// "+0200", "+02"); written with whole seconds, "T" between them, the offset as "+02:00" or "Z"
// ("24:00" the next day at 00:00). Nothing when the text is not such a time.
std::optional<std::string> fileTime(const std::string& text);

// A time as the file writes it, from its fields (the offset from UTC in minutes; 0 is UTC):
// "2026-05-04T10:15:30+02:00", "2026-05-04T08:15:30Z".
std::string timeText(int year, int month, int day, int hour, int minute, int second, int offset);

// The session file's text.
std::string sessionToJson(const Session& session);
// Reads a session file: an empty text when `bytes` is a session file of this version (then
// *session holds its runs, its entries but the runs, and its group), else why it is not, as the
// end of a Spanish sentence that begins with the file's name ("no es un archivo JSON válido
// (...)."); *session is then left unchanged.
std::string sessionFromJson(const std::string& bytes, Session* session);

// The group a session has once `wanted` is set (its history is not read from it): a change of
// the students of the same group joins the current group's history at `time`; another group
// starts a history of its own. Nothing when it changes nothing.
std::optional<SessionGroup> nextGroup(const SessionGroup& current, const SessionGroup& wanted,
                                      const std::string& time);

// A group as a person types it: its name and one student a line, every run of blanks as one
// blank and none at the ends; the lines left empty are no student.
SessionGroup typedGroup(const std::string& name, const std::string& students);

// The longest name a new group may have, in characters.
inline constexpr int kLongestGroupName = 60;
// A group's name as people read it, and as its session file is named: lower case, without
// accents, every run of blanks and signs as one "-" (a name of signs only, or of letters
// outside the Latin alphabet, as the hexadecimal digits of its UTF-8). Names with the same key
// name one group ("Grupo A", "grupo a", "GRUPO  A"); "G1" and "grupo1" are two.
std::string groupKey(const std::string& name);
// Whether two names name one group, as people read them.
bool sameGroupName(const std::string& a, const std::string& b);
// The name of the session file of the group named `name`: "sesion-grupo-<key>.json".
std::string groupFileName(const std::string& name);
// Why `name` cannot name a new group: longer than kLongestGroupName, or its session file's
// name too long for the file system (a name of letters outside the Latin alphabet takes far
// more characters in it); empty when it can.
std::string groupNameProblem(const std::string& name);

} // namespace core
