/*
 * Writes a laboratory session to JSON text and reads it back, and holds the rules that go with it:
 * how times are read, how far a measurement is from the simulation, when a run repeats the last
 * one, when two group names mean one group. Reading checks group and runs into local copies, stops
 * at the first problem and returns it as a Spanish phrase; the caller's session is filled only
 * once everything was accepted. What was read stays in the `kept` objects, and writing starts from
 * them. Group names are compared, and their files named, through one key.
 */
#include "session.h"

#include "checks.h"

#include "numbers.h"
#include "rangos.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace core {

namespace {

// The inputs' keys in the file, in PASS.txt's order (the two codes are written as words).
const char* const kInputKeys[6] = {"T1", "Tamb", "Pamb", "presion", "nivel", "rotametro"};

// The order has to match kInputKeys, because rowObject and readRow use one index for both. The
// pointer leads into `input` itself, so it is good only while that object lives; `i` is not
// checked and must be 0 to 5.
double* inputField(RunInput& input, int i) {
    double* fields[6] = {&input.t1,       &input.tamb,  &input.pamb,
                         &input.pressure, &input.level, &input.rotameter};
    return fields[i];
}

// An entry of an object, or null when it has none (or is no object).
const Json& entry(const Json& object, const char* key) {
    // Static, so that the reference returned for a missing entry outlives the call. A reference to
    // an entry that was found lives only as long as `object`.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

// Tells an entry that is there but null from one that is absent, which entry() alone cannot: it
// gives a null for both.
bool has(const Json& object, const char* key) {
    return object.is_object() && object.contains(key);
}

// A value of another type reads as an empty text, so a caller that compares it with known words
// refuses it just as it would an absent one.
std::string textOf(const Json& value) {
    return value.is_string() ? value.get<std::string>() : "";
}

// Guarantees a value whose entries can be set by key: a list, a text or a null is replaced by an
// empty object.
Json objectOf(const Json& value) {
    return value.is_object() ? value : Json::object();
}

// A run as the file holds it: written over what was read for it, so that entries this version
// does not know stay.
Json rowObject(const SessionRow& row) {
    // The nested sections are taken from the kept object in the same way, so unknown entries
    // inside them survive as well.
    Json o = objectOf(row.kept);
    Json input = objectOf(entry(o, "entrada"));
    // A copy, because inputField hands out pointers that can write and the row is const.
    RunInput in = row.input;
    for (int i = 0; i < 6; ++i)
        input[kInputKeys[i]] = *inputField(in, i);
    input["unidadT1"] = unitName(row.input.unit);
    input["metodo"] = methodWord(row.input.method);

    Json simulated = objectOf(entry(o, "simulado"));
    for (int q = 0; q < kOutputCount; ++q)
        simulated[kOutputs[q].name] = row.simulated[size_t(q)];

    Json measured = objectOf(entry(o, "medido"));
    for (int q = 0; q < kOutputCount; ++q) {
        // Erased first, so that a measurement deleted since the file was read does not come back
        // from the kept object. An absent key is how "not measured" is stored, and readRow turns
        // it into an empty optional again.
        measured.erase(kOutputs[q].name);
        if (row.measured[size_t(q)])
            measured[kOutputs[q].name] = *row.measured[size_t(q)];
    }

    o["hora"] = row.time;
    o["entrada"] = input;
    o["simulado"] = simulated;
    o["solucion"] = row.solution;
    o["medido"] = measured;
    o["nota"] = row.note;
    return o;
}

// Reading a file: each step names what it found wrong, or leaves `problem` empty.
struct Reader {
    std::string problem;
    int run = 0; // 1-based number of the run being read

    // Only the first problem is kept. readRow goes on with stand-by values after a failure, so
    // later ones may be mere consequences: a missing number is read as 0, which may then fall
    // outside its range.
    void fail(const std::string& what) {
        if (problem.empty())
            problem = "la ejecución " + std::to_string(run) + " " + what;
    }
    // After a failure it still returns an object, an empty one, so the caller needs no branch of
    // its own; the numbers then missing from it fail without replacing the first message.
    Json object(const Json& parent, const char* key) {
        const Json& v = entry(parent, key);
        if (!v.is_object())
            fail(std::string("no tiene el apartado «") + key + "»");
        return objectOf(v);
    }
    // With `required` false only an absent entry passes as nothing; one that is present but null,
    // a text or not finite is a failure in either case.
    std::optional<double> number(const Json& parent, const char* key, bool required) {
        if (!has(parent, key) && !required)
            return std::nullopt;
        const Json& v = entry(parent, key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            fail(std::string("no tiene un número en «") + key + "»");
            return std::nullopt;
        }
        return v.get<double>();
    }
};

// The inputs of a run as only the window sends them: each one inside the range the window's
// checks hold it to (Tamb and Pamb, which the window corrects rather than checks, inside the
// engine's), said with T1 in the run's unit.
void checkRanges(Reader& reader, const RunInput& in) {
    const std::string unit = unitName(in.unit);
    const auto between = [](double from, double to, const std::string& unit) {
        return "de " + shownNumber(from) + " a " + shownNumber(to) + " " + unit;
    };
    const auto aboveZero = [](double to, const std::string& unit) {
        return "mayor que 0 y de hasta " + shownNumber(to) + " " + unit;
    };
    // The check on T1 works in degrees Celsius, whatever unit the run uses, while the limits in
    // the message are converted to the run's unit. The unit must therefore be set in `in` before
    // this is called.
    const double t1 = inletCelsius(in);
    const struct {
        const char* key;
        double value;
        bool inside;
        std::string range;
    } inputs[] = {
        {"T1", in.t1, inletProblem(t1).empty(),
         between(shownTemperature(RANGO_T1_MIN, in.unit), shownTemperature(RANGO_T1_MAX, in.unit),
                 unit)},
        {"Tamb", in.tamb, in.tamb >= RANGO_TAMB_MIN && in.tamb <= RANGO_TAMB_MAX,
         between(RANGO_TAMB_MIN, RANGO_TAMB_MAX, "ºC")},
        {"Pamb", in.pamb, in.pamb >= RANGO_PAMB_MIN && in.pamb <= RANGO_PAMB_MAX,
         between(RANGO_PAMB_MIN, RANGO_PAMB_MAX, "mmHg")},
        {"presion", in.pressure, pressureProblem(in.pressure).empty(),
         aboveZero(RANGO_PRESION_MAX, "psig")},
        {"nivel", in.level, levelProblem(in.level).empty(), aboveZero(RANGO_NIVEL_MAX, "cm")},
        {"rotametro", in.rotameter, rotameterProblem(in.rotameter).empty(),
         between(RANGO_ROTAMETRO_MIN, RANGO_ROTAMETRO_MAX, "GPM")},
    };
    // When several inputs are outside, the message names the first in the table's order, since the
    // reader keeps one problem.
    for (const auto& input : inputs)
        if (!input.inside)
            reader.fail(std::string("tiene «") + input.key + "» = " + quotedNumber(input.value) +
                        ", fuera de lo que admite la ventana (" + input.range + ")");
}

// Reads a whole run even after a failure and returns it filled with defaults where something was
// wrong, so the row means something only if `reader.problem` is still empty afterwards.
SessionRow readRow(Reader& reader, const Json& o) {
    SessionRow row;
    row.kept = objectOf(o);
    // The row takes the rewritten form of the time, not the file's own characters: "2026-05-04
    // 10:15+02" becomes "2026-05-04T10:15:00+02:00".
    const std::optional<std::string> time = fileTime(textOf(entry(o, "hora")));
    row.time = time.value_or("");
    if (!time)
        reader.fail("no tiene una hora válida (ISO 8601 con la fecha, la hora y la diferencia con "
                    "UTC, como 2026-05-04T10:15:30+02:00)");

    const Json input = reader.object(o, "entrada");
    // The 0 only fills the place of a number that failed; the problem is already noted by then and
    // the row will be dropped.
    for (int i = 0; i < 6; ++i)
        *inputField(row.input, i) = reader.number(input, kInputKeys[i], true).value_or(0);
    if (const auto unit = unitNamed(textOf(entry(input, "unidadT1"))))
        row.input.unit = *unit;
    else
        reader.fail("no tiene una unidad de T1 válida (K, ºC o ºF)");
    // Only the words the file is written with.
    const std::string word = textOf(entry(input, "metodo"));
    const std::optional<Method> method = methodOfWord(word);
    if (method && methodWord(*method) == word)
        row.input.method = *method;
    else
        reader.fail("no tiene un método válido (nueva o bibliografica)");
    // Comes after the unit is read, since the meaning of T1 and the limits in its message depend
    // on it.
    checkRanges(reader, row.input);

    const Json simulated = reader.object(o, "simulado");
    for (int q = 0; q < kOutputCount; ++q)
        row.simulated[size_t(q)] = reader.number(simulated, kOutputs[q].name, true).value_or(0);
    // Runs saved before the engine had a direct solution were all solved by its loops.
    if (has(o, "solucion")) {
        const std::string solution = textOf(entry(o, "solucion"));
        if (solution == "iterativa" || solution == "directa")
            row.solution = solution;
        else
            reader.fail("no tiene una solución válida (iterativa o directa)");
    }

    const Json measured = reader.object(o, "medido");
    for (int q = 0; q < kOutputCount; ++q)
        row.measured[size_t(q)] = reader.number(measured, kOutputs[q].name, false);

    // An absent note reads as an empty text; one that is present with another type, null included,
    // is a failure.
    const Json& note = entry(o, "nota");
    if (!note.is_string() && has(o, "nota"))
        reader.fail("tiene una nota que no es un texto");
    row.note = textOf(note);
    return row;
}

// A list of texts into *texts; false when it holds anything else.
bool textList(const Json& list, std::vector<std::string>* texts) {
    // A value that is not a list succeeds and adds nothing, which lets a group go without
    // "alumnos". Callers that need a list test for it themselves. On false, *texts already holds
    // the texts read before the wrong one.
    if (!list.is_array())
        return true;
    for (const Json& v : list) {
        if (!v.is_string())
            return false;
        texts->push_back(v.get<std::string>());
    }
    return true;
}

Json textArray(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const std::string& t : texts)
        list.push_back(t);
    return list;
}

// A number as a version this program does not know is named: up to 6 significant digits.
std::string versionText(double v) {
    char buffer[64];
#if defined(__cpp_lib_to_chars)
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    // to_chars writes no closing null character, so the length has to come from the pointer it
    // returns.
    return std::string(buffer, done.ptr);
#else
    // (This C library has no other locale than C's.)
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
#endif
}

// Days of a month of the Gregorian calendar.
int daysIn(int year, int month) {
    // The month must be 1 to 12, as it indexes the table unchecked; fileTime tests it first. By
    // the leap rule 2000 has a February of 29 days and 1900 one of 28, being divisible by 100 but
    // not by 400.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads exactly `n` decimal digits from `at`, without sign or blanks, and leaves *value alone when
// it fails. A text that ends too soon is a failure, so callers may ask for positions past its end.
// The calls here ask for 2 or 4 digits, far from overflowing an int.
bool digits(const std::string& t, size_t at, size_t n, int* value) {
    if (at + n > t.size())
        return false;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    *value = v;
    return true;
}

// Good for 0 to 99 only: from 100 on, the first character would no longer be a digit.
std::string twoDigits(int v) {
    return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}

// The characters of a group's key: {first, last, what each gives}.
struct KeyRange {
    char32_t first, last;
    const char* gives;
};
// The ranges must be in ascending order of `first` and must not overlap, because groupKey finds a
// character's range by binary search.
const KeyRange kKeyRanges[] = {
#include "groupkeytable.inc"
};

} // namespace

// Passes each of the six numbers through asSent on a copy; the unit and the method stay as they
// were.
RunInput sentInput(const RunInput& input) {
    RunInput sent = input;
    for (int i = 0; i < 6; ++i)
        *inputField(sent, i) = asSent(*inputField(sent, i));
    return sent;
}

bool isFlow(int quantity) {
    return kOutputs[quantity].kind == OutputKind::MassFlow;
}

// Simulated less measured, so a positive deviation means the simulation is higher. Flows give a
// percentage of the measured value, the other quantities the plain difference: 105 against a
// measured 100 gives 5 % for a flow, and 42 against 40 gives 2 for a temperature.
std::optional<double> deviation(const SessionRow& row, int quantity) {
    const std::optional<double> measured = row.measured[size_t(quantity)];
    if (!measured)
        return std::nullopt;
    const double difference = row.simulated[size_t(quantity)] - *measured;
    if (!isFlow(quantity))
        return difference;
    // A percentage of a measured flow of 0 does not exist, so such a row has no deviation even
    // though it was measured.
    if (*measured == 0)
        return std::nullopt;
    return difference / *measured * 100.0;
}

// Expects the deviation as deviation() gives it, in per cent for flows, and ignores its sign. One
// exactly at the limit is not large.
bool isLarge(int quantity, double deviation) {
    return std::fabs(deviation) >
           (isFlow(quantity) ? kLargeFlowDeviation : kLargeTemperatureDeviation);
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromEpoch(int year, int month, int day) {
    // Years are counted from 1 March, which puts the leap day at the end, so January and February
    // belong to the year before. For 1970-01-01 the year becomes 1969: era 4, year 369 of it, day
    // 306 of that year, hence day 135080 of the era; 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // The fraction gives the days before a month counted from March as 0: April is (153 + 2) / 5 =
    // 31, and May (306 + 2) / 5 = 61.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The seconds from 1970-01-01T00:00:00Z to a time as the file may hold it.
std::optional<long long> epochSeconds(const std::string& text) {
    const std::optional<std::string> t = fileTime(text);
    if (!t)
        return std::nullopt;
    // "yyyy-MM-ddTHH:mm:ss", then "Z" or "±HH:mm".
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hours = 0, minutes = 0;
    digits(*t, 0, 4, &year);
    digits(*t, 5, 2, &month);
    digits(*t, 8, 2, &day);
    digits(*t, 11, 2, &hour);
    digits(*t, 14, 2, &minute);
    digits(*t, 17, 2, &second);
    if ((*t)[19] != 'Z') {
        digits(*t, 20, 2, &hours);
        digits(*t, 23, 2, &minutes);
    }
    // The offset is how far the local clock is ahead of UTC, so it is subtracted: 10:15:30+02:00
    // is 08:15:30 UTC. With "Z" hours and minutes are still 0.
    const long long offset = ((*t)[19] == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
    return daysFromEpoch(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second -
           offset;
}

} // namespace

// The times are compared as instants, so different UTC offsets do not matter. A run exactly
// kRepeatSeconds later still counts as a repeat; one dated before the last, or with a time that
// cannot be read, does not.
bool repeatsRun(const std::string& lastTime, const RunInput& lastInput, const std::string& time,
                const RunInput& input) {
    const std::optional<long long> last = epochSeconds(lastTime), now = epochSeconds(time);
    if (!last || !now)
        return false;
    const long long after = *now - *last;
    return after >= 0 && after <= kRepeatSeconds && passFields(lastInput) == passFields(input);
}

// Indexes count from 0 and are shown from 1: {0, 2, 4} gives "las ejecuciones 1, 3 y 5". The last
// is left out of the loop because "y" goes before it.
std::string runsPhrase(const std::vector<int>& indexes) {
    if (indexes.empty())
        return "";
    if (indexes.size() == 1)
        return "la ejecución " + std::to_string(indexes[0] + 1);
    std::string list;
    for (size_t i = 0; i + 1 < indexes.size(); ++i)
        list += (i ? ", " : "") + std::to_string(indexes[i] + 1);
    return "las ejecuciones " + list + " y " + std::to_string(indexes.back() + 1);
}

std::string groupLine(const SessionGroup& group) {
    if (group.name.empty())
        return "";
    if (group.students.empty())
        return group.name;
    std::string students;
    for (const std::string& s : group.students)
        students += (students.empty() ? "" : ", ") + s;
    return group.name + " (" + students + ")";
}

// Checks a time and rewrites it in one form: seconds are added when absent, a fraction is dropped,
// and the offset is kept rather than converted to UTC.
std::optional<std::string> fileTime(const std::string& t) {
    // yyyy-MM-dd, "T" or " ", HH:mm, optionally :ss and a fraction, then Z or ±HH[[:]mm].
    int year, month, day, hour, minute, second = 0;
    // The order of the tests matters: the length is checked before the separators are indexed, and
    // 16 characters reach just to the end of the minutes.
    if (!digits(t, 0, 4, &year) || t.size() < 16 || t[4] != '-' || !digits(t, 5, 2, &month) ||
        t[7] != '-' || !digits(t, 8, 2, &day) || (t[10] != 'T' && t[10] != ' ') ||
        !digits(t, 11, 2, &hour) || t[13] != ':' || !digits(t, 14, 2, &minute))
        return std::nullopt;
    size_t at = 16;
    bool fraction = false; // a fraction of a second that is not 0 to the millisecond
    if (at < t.size() && t[at] == ':') {
        if (!digits(t, at + 1, 2, &second))
            return std::nullopt;
        at += 3;
        if (at < t.size() && (t[at] == '.' || t[at] == ',')) {
            const size_t start = ++at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                ++at;
            // The fraction matters only for hour 24, which allows nothing after it. Rounded to
            // milliseconds, .0004 counts as 0 and .0005 does not.
            fraction = std::lround(readDouble("0." + t.substr(start, at - start)) * 1000) != 0;
            if (at == start)
                return std::nullopt;
        }
    }
    int offset = 0; // minutes east of UTC
    bool utc = false;
    if (at < t.size() && t[at] == 'Z' && at + 1 == t.size()) {
        utc = true;
    } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        int hours, minutes = 0;
        if (!digits(t, at + 1, 2, &hours))
            return std::nullopt;
        size_t end = at + 3;
        if (end < t.size() && t[end] == ':')
            ++end;
        if (end < t.size()) {
            // The minutes of the offset must end the text, so nothing may trail them; "+02",
            // "+0200" and "+02:00" are all taken, and the branch below refuses a colon with
            // nothing after it.
            if (!digits(t, end, 2, &minutes) || end + 2 != t.size())
                return std::nullopt;
        } else if (t[end - 1] == ':') {
            return std::nullopt;
        }
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (t[at] == '-' ? -1 : 1) * (hours * 60 + minutes);
        // An offset of zero, written with either sign, becomes "Z", so equal times in UTC get
        // equal texts.
        utc = offset == 0;
    } else {
        return std::nullopt;
    }
    // The month is tested before daysIn, which indexes its table with it. Hour 24 passes only as
    // exactly 24:00:00.
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month) ||
        minute > 59 || second > 59 || hour > 24 || (hour == 24 && (minute || second || fraction)))
        return std::nullopt;
    // Hour 24 is midnight at the end of the day, so it moves to the next date, over months and
    // years if need be: 2026-12-31T24:00Z gives 2027-01-01T00:00:00Z.
    if (hour == 24) {
        hour = 0;
        if (++day > daysIn(year, month)) {
            day = 1;
            if (++month > 12)
                month = 1, ++year;
        }
    }
    return timeText(year, month, day, hour, minute, second, utc ? 0 : offset);
}

std::string timeText(int year, int month, int day, int hour, int minute, int second, int offset) {
    // A year past 9999 has no text of this form: the time is written empty.
    if (year > 9999)
        return std::string();
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    std::string text = std::string(date) + "T" + twoDigits(hour) + ":" + twoDigits(minute) + ":" +
                       twoDigits(second);
    if (offset == 0)
        return text + "Z";
    // The sign is written apart because dividing a negative offset would give negative digits: -90
    // minutes becomes 90, then "-01:30".
    const int magnitude = std::abs(offset);
    return text + (offset < 0 ? "-" : "+") + twoDigits(magnitude / 60) + ":" +
           twoDigits(magnitude % 60);
}

std::string sessionToJson(const Session& session) {
    Json runs = Json::array();
    for (const SessionRow& row : session.rows)
        runs.push_back(rowObject(row));
    Json file = objectOf(session.kept);
    file["formato"] = kSessionFormat;
    file["version"] = kSessionVersion;
    // The group's entries this version does not know stay with it.
    Json g = objectOf(entry(file, "grupo"));
    // Taken out and put back only if the group has a name: a session without a group must have no
    // "grupo", since sessionFromJson refuses one without a name.
    file.erase("grupo");
    const SessionGroup& group = session.group;
    if (!group.name.empty()) {
        g["nombre"] = group.name;
        g["alumnos"] = textArray(group.students);
        Json history = Json::array();
        for (const StudentsChange& change : group.history) {
            Json e = Json::object();
            // A change without a time is written without "hora": the reader accepts the entry's
            // absence but not an empty text in it.
            if (!change.time.empty())
                e["hora"] = change.time;
            e["alumnos"] = textArray(change.students);
            history.push_back(e);
        }
        // The kept history goes first, so that it does not stay in the file when the group now has
        // none.
        g.erase("historial");
        if (!history.empty())
            g["historial"] = history;
        file["grupo"] = g;
    }
    file["ejecuciones"] = runs;
    return writeJson(file);
}

std::string sessionFromJson(const std::string& bytes, Session* session) {
    Json doc;
    JsonError error;
    if (!readJson(bytes, &doc, &error))
        return "no es un archivo JSON válido (" + jsonSyntaxProblem(bytes, error) + ").";
    // A document that is not an object becomes an empty one here and is then refused for lacking
    // the format's name.
    const Json file = objectOf(doc);
    if (textOf(entry(file, "formato")) != kSessionFormat)
        return "no es un archivo de sesión de laboratorio del simulador.";
    const Json& version = entry(file, "version");
    if (!version.is_number() || version.get<double>() != kSessionVersion)
        return "es de una versión del formato que este programa no conoce (" +
               (version.is_number() ? versionText(version.get<double>()) : "sin número") + ").";
    const Json& runs = entry(file, "ejecuciones");
    if (!runs.is_array())
        return "no tiene la lista de ejecuciones.";

    SessionGroup readGroup;
    // A session may have no group, but one that is present needs a name that is more than white
    // space. The name is stored as written, not trimmed.
    if (has(file, "grupo")) {
        const Json& g = entry(file, "grupo");
        const Json& name = entry(g, "nombre");
        if (!g.is_object() || !name.is_string() || trimmed(name.get<std::string>()).empty())
            return "no tiene el nombre del grupo (\"grupo\": {\"nombre\": ...}).";
        if (has(g, "alumnos") && !entry(g, "alumnos").is_array())
            return "no tiene la lista de alumnos del grupo como lista de textos.";
        readGroup.name = name.get<std::string>();
        if (!textList(entry(g, "alumnos"), &readGroup.students))
            return "tiene en la lista de alumnos algo que no es un texto.";
        if (has(g, "historial") && !entry(g, "historial").is_array())
            return "no tiene el historial de los alumnos del grupo como lista.";
        const Json& history = entry(g, "historial");
        for (const Json& v : history.is_array() ? history : Json::array()) {
            StudentsChange change;
            const std::optional<std::string> time = fileTime(textOf(entry(v, "hora")));
            change.time = time.value_or("");
            // The time of a change may be absent, as for a list older than the history, but one
            // that is present must be readable.
            if (!v.is_object() || !entry(v, "alumnos").is_array() ||
                !textList(entry(v, "alumnos"), &change.students) || (has(v, "hora") && !time))
                return "tiene en el historial de los alumnos del grupo un cambio sin su lista de "
                       "alumnos o sin una hora válida.";
            readGroup.history.push_back(change);
        }
    }

    Reader reader;
    std::vector<SessionRow> read;
    for (const Json& v : runs) {
        // Counted before the run is read, so that messages number the runs from 1.
        ++reader.run;
        if (!v.is_object())
            reader.fail("no es un apartado de la lista");
        read.push_back(readRow(reader, v));
        if (!reader.problem.empty())
            return reader.problem + ".";
    }
    session->rows = std::move(read);
    session->kept = file;
    // The runs now live in the rows, each with its own kept object. "grupo" stays here on purpose:
    // sessionToJson takes the group's unknown entries from it.
    session->kept.erase("ejecuciones");
    session->group = std::move(readGroup);
    return "";
}

std::optional<SessionGroup> nextGroup(const SessionGroup& current, const SessionGroup& wanted,
                                      const std::string& time) {
    // Names are compared by key, so another spelling of the same name keeps the history. An
    // unnamed current group is never the same: two empty names have equal keys and would otherwise
    // pass for one group.
    const bool same = !current.name.empty() && sameGroupName(current.name, wanted.name);
    if (same && current.name == wanted.name && current.students == wanted.students)
        return std::nullopt;
    SessionGroup next = wanted;
    // Any history in `wanted` is replaced: it continues the current group's or, for another group,
    // starts empty.
    next.history = same ? current.history : std::vector<StudentsChange>();
    if (!next.name.empty()) {
        // The list a file held before its changes were kept goes first, without a time.
        if (same && next.history.empty() && current.students != wanted.students)
            next.history.push_back({"", current.students});
        // A list equal to the last one recorded adds nothing, so a mere respelling of the name
        // does not lengthen the history. For a group with list A and no history that changes to B,
        // the history becomes A without a time, then B with `time`.
        if (next.history.empty() || next.history.back().students != wanted.students)
            next.history.push_back({time, wanted.students});
    }
    return next;
}

namespace {

// Every run of white space as one blank, none at the ends.
std::string simplified(const std::string& text) {
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        // characterAt gives 0 for a byte that is not valid UTF-8; taking at least 1 keeps the loop
        // moving and copies that byte as it is.
        const size_t length = std::max<size_t>(characterAt(text, i, &c), 1);
        const std::string one = text.substr(i, length);
        i += length;
        if (trimmed(one).empty()) {
            // The blank is only remembered, and written when another character follows, so none
            // ends the text; with nothing written yet it is dropped, so none begins it.
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += one;
    }
    return out;
}

} // namespace

// Each line of `students` is one student, and lines with only white space are skipped. The history
// is left empty for nextGroup to fill.
SessionGroup typedGroup(const std::string& name, const std::string& students) {
    SessionGroup group;
    group.name = simplified(name);
    size_t from = 0;
    while (from <= students.size()) {
        // find gives npos for the last line, and the minimum turns that into the end of the text;
        // `from` then passes the size and ends the loop.
        const size_t end = std::min(students.find('\n', from), students.size());
        const std::string line = simplified(students.substr(from, end - from));
        if (!line.empty())
            group.students.push_back(line);
        from = end + 1;
    }
    return group;
}

std::string groupKey(const std::string& name) {
    std::string slug;
    // Several signs in a row give a single hyphen, so names that differ only in how many signs
    // separate their parts share a key.
    const auto sign = [&] {
        if (slug.empty() || slug.back() != '-')
            slug += '-';
    };
    for (size_t i = 0; i < name.size();) {
        // One character of the UTF-8 text (a byte that is not of it, a sign).
        char32_t c;
        const size_t length = characterAt(name, i, &c);
        if (length == 0) {
            sign();
            ++i;
            continue;
        }
        i += length;
        // Finds the first range that starts after the character, so the one before it is the only
        // one that can hold it. There may be none before it, or the character may lie past its
        // end, in a gap; both count as signs.
        const auto found = std::upper_bound(
            std::begin(kKeyRanges), std::end(kKeyRanges), c,
            [](char32_t code, const KeyRange& range) { return code < range.first; });
        if (found == std::begin(kKeyRanges) || c > std::prev(found)->last) {
            sign();
            continue;
        }
        for (const char* g = std::prev(found)->gives; *g; ++g)
            if (*g == '-')
                sign();
            else
                slug += *g;
    }
    const size_t first = slug.find_first_not_of('-');
    slug = first == std::string::npos ? ""
                                      : slug.substr(first, slug.find_last_not_of('-') - first + 1);
    // A name of signs only, or of letters outside the Latin alphabet, still gets a key of its
    // own.
    if (slug.empty()) {
        // Each byte becomes two digits, so different names that reach this point get different
        // digits: the bytes C2 BF give "c2bf". The cast matters where char is signed, as a byte
        // above 7F would otherwise give a negative index.
        const char hex[] = "0123456789abcdef";
        for (const char ch : name) {
            slug += hex[static_cast<unsigned char>(ch) >> 4];
            slug += hex[static_cast<unsigned char>(ch) & 0xF];
        }
    }
    return slug;
}

bool sameGroupName(const std::string& a, const std::string& b) {
    return groupKey(a) == groupKey(b);
}

// Names that sameGroupName takes for one group give the same file name, since both rest on
// groupKey.
std::string groupFileName(const std::string& name) {
    return "sesion-grupo-" + groupKey(name) + ".json";
}

std::string groupNameProblem(const std::string& name) {
    // Characters are counted here and bytes of the file name below, so a name can pass the first
    // test and fail the second. The fixed parts take 18 bytes, which leaves 182 for the key:
    // written as hexadecimal digits, 30 characters of three bytes take 180 and fit, while 31 take
    // 186 and do not.
    const size_t characters = characterCount(name);
    if (characters > size_t(kLongestGroupName))
        return "El nombre del grupo tiene " + std::to_string(characters) +
               " caracteres; se admiten " + "hasta " + std::to_string(kLongestGroupName) + ".";
    // Room beside it for the names the window gives copies of the file and for its lock:
    // file systems take names of up to 255 bytes.
    if (groupFileName(name).size() > 200)
        return "Con este nombre el archivo de la sesión del grupo tendría un nombre demasiado "
               "largo para el sistema de archivos: acórtelo.";
    return "";
}

} // namespace core
