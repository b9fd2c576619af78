// The session file and its groups: what it is written as, byte for byte, what it refuses and
// why, the entries it keeps, and the rules of a group's name and history.
#include "core/session.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A file of one run, as a person might have edited it.
const std::string kHead = "{\"formato\": \"TERVAL SIMULATOR, sesi\xC3\xB3n de laboratorio\", ";
// The smallest file these tests use as a good one: one run, no group, no solution, no note and
// nothing measured. Most of the cases below swap one fragment of this text, so its spelling and
// blanks are part of the tests: a changed value or order here makes the searches in `with` miss.
// It is built from `kHead`, which must stay defined above it, since strings of one file are
// initialised in order.
const std::string kRun =
    kHead + "\"version\": 1, \"ejecuciones\": [{\"hora\": \"2026-05-04T10:00:00+02:00\", "
            "\"entrada\": {\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": 10, "
            "\"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\", \"metodo\": "
            "\"nueva\"}, \"simulado\": {\"T2\": 33, \"T3\": 96, \"T4\": 97, \"T5\": 96, "
            "\"T6\": 35, \"Mevap\": 0.01, \"Mcond\": 0.002}, \"medido\": {}}]}";

// Swaps the first occurrence of `from` in kRun. A fragment that isn't found fails the test by name
// but doesn't stop it, and the text comes back unchanged. Only the first match counts, so "[{" is
// the start of the list of runs and "\"medido\": {}" the empty measured part.
std::string with(const std::string& from, const std::string& to) {
    std::string text = kRun;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Reads the bytes into a session that is thrown away and hands back the sentence of the refusal.
// An empty string means the file was accepted.
std::string problemOf(const std::string& bytes) {
    core::Session session;
    return core::sessionFromJson(bytes, &session);
}

// A run that exercises the writer: a pressure of 15 significant digits, and a note with quotes, a
// line end, a tab, a control character and letters beyond ASCII. The seven results go in the order
// T2 to T6, Mevap, Mcond, so measured[0] is T2 and measured[5] is Mevap; the other five stay unset
// and must not appear in the file. The input keeps its defaults but for the pressure.
core::SessionRow someRow() {
    core::SessionRow row;
    row.time = "2026-05-04T10:15:30+02:00";
    row.input.pamb = 695.385600000001;
    row.simulated = {31.25, 96.85, 101.5, 96.85, 29.75, 0.0123456, 0.0021234};
    row.measured[0] = 30.5;
    row.measured[5] = 0.011;
    row.note = "caudal inestable, válvula «B»\n\"dos\"\t\x01";
    return row;
}

// The file as the desktop has always written it: four blanks a level, keys in order, whole
// numbers without a point, an empty object open on its own line, escapes only where JSON
// needs them.
TEST(SessionFile, writtenByteForByte) {
    core::Session session;
    session.rows.push_back(someRow());
    // The first change in the history has an empty time, which the file shows by leaving out
    // "hora" rather than by writing an empty text.
    session.group = {"Grupo 3",
                     {"Ana Pérez", "Luis Gil"},
                     {{"", {"Ana"}}, {"2026-05-04T10:15:30+02:00", {"Ana Pérez", "Luis Gil"}}}};
    // Given out of order on purpose: the kept entries must come out sorted among the session's own
    // keys, "a" ahead of "ejecuciones" and "zz" after "version". The two numbers stand on either
    // side of the change of notation: 1e15 is written with all its digits, 1e16 as 1e+16.
    session.kept = {{"practica", {{"titulo", "Práctica 4"}}}, {"zz", 1e16}, {"a", 1e15}};
    const std::string expected = R"({
    "a": 1000000000000000,
    "ejecuciones": [
        {
            "entrada": {
                "Pamb": 695.385600000001,
                "T1": 25,
                "Tamb": 25,
                "metodo": "nueva",
                "nivel": 73,
                "presion": 10,
                "rotametro": 12,
                "unidadT1": "ºC"
            },
            "hora": "2026-05-04T10:15:30+02:00",
            "medido": {
                "Mevap": 0.011,
                "T2": 30.5
            },
            "nota": "caudal inestable, válvula «B»\n\"dos\"\t\u0001",
            "simulado": {
                "Mcond": 0.0021234,
                "Mevap": 0.0123456,
                "T2": 31.25,
                "T3": 96.85,
                "T4": 101.5,
                "T5": 96.85,
                "T6": 29.75
            },
            "solucion": "iterativa"
        }
    ],
    "formato": "TERVAL SIMULATOR, sesión de laboratorio",
    "grupo": {
        "alumnos": [
            "Ana Pérez",
            "Luis Gil"
        ],
        "historial": [
            {
                "alumnos": [
                    "Ana"
                ]
            },
            {
                "alumnos": [
                    "Ana Pérez",
                    "Luis Gil"
                ],
                "hora": "2026-05-04T10:15:30+02:00"
            }
        ],
        "nombre": "Grupo 3"
    },
    "practica": {
        "titulo": "Práctica 4"
    },
    "version": 1,
    "zz": 1e+16
}
)";
    EXPECT_EQ(core::sessionToJson(session), expected);
    // With all the measured values cleared the object is still written, its closing brace on its
    // own line at the run's indentation of 12 blanks. A reader needs it there: a run without
    // "medido" is refused.
    session.rows[0].measured = {};
    EXPECT_NE(core::sessionToJson(session).find("\"medido\": {\n            },"),
              std::string::npos);
}

// Read and written again, a file keeps what this version does not know: at the top, in a run
// and its parts, and in the group; a group without a name drops the group.
TEST(SessionFile, entriesThisVersionDoesNotKnowAreKept) {
    // Two edits in one: `with` adds unknown entries to the run, then the insertion at kHead.size()
    // puts a group and a later entry right behind the header. That position holds because the
    // first edit lies further on and leaves the header untouched.
    const std::string file =
        with("\"medido\": {}", "\"medido\": {\"T9\": 1}, \"otro\": [true, null]")
            .replace(kHead.size(), 0,
                     "\"grupo\": {\"nombre\": \"G\", \"color\": \"rojo\"}, "
                     "\"posterior\": {\"x\": 0.5}, ");
    core::Session session;
    ASSERT_EQ(core::sessionFromJson(file, &session), "");
    const std::string written = core::sessionToJson(session);
    // Only the opening of "otro" is looked for, since the writer spreads a list over several
    // lines.
    for (const char* kept : {"\"T9\": 1", "\"otro\": [", "\"color\": \"rojo\"", "\"x\": 0.5"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept;
    core::Session again;
    ASSERT_EQ(core::sessionFromJson(written, &again), "");
    // Writing what was just read back must give the same bytes, so opening and saving a file again
    // and again doesn't alter it.
    EXPECT_EQ(core::sessionToJson(again), written);
    // The group's unknown entries belong to the group: emptying it takes "color" away too, and no
    // trace of the key may remain in the text.
    session.group = {};
    EXPECT_EQ(core::sessionToJson(session).find("grupo"), std::string::npos);
}

// One file that must be refused. The sentence is compared whole, so a change in the wording, the
// limits or the way a number is printed shows up here.
struct Refusal {
    const char* why;
    std::string contents;
    std::string problem;
};

TEST(SessionFile, refusals) {
    // Most cases spoil kRun in a single place, so the sentence can be traced to that fault. Runs
    // are counted from 1 in the sentences. The text cut short has 85 characters, though 86 bytes
    // because of the ó, so column 85 counted in characters is its open bracket. The limits of T1
    // follow its unit: 20 to 97.84 ºC is 293.15 to 370.99 K with 273.15 added, which is why 25
    // passes in ºC and fails in K. Pressure and level exclude 0 itself.
    const Refusal cases[] = {
        {"cut short", kHead + "\"version\": 1, \"ejecuciones\": [",
         "no es un archivo JSON válido (una lista sin cerrar: falta una «]» o una coma, en la "
         "línea 1, columna 85)."},
        {"another program's JSON", "{\"nombre\": \"otra cosa\"}",
         "no es un archivo de sesión de laboratorio del simulador."},
        {"a list at the top", "[1]", "no es un archivo de sesión de laboratorio del simulador."},
        {"a later version", kHead + "\"version\": 2, \"ejecuciones\": []}",
         "es de una versión del formato que este programa no conoce (2)."},
        {"a version of many digits", kHead + "\"version\": 1234567.5, \"ejecuciones\": []}",
         "es de una versión del formato que este programa no conoce (1.23457e+06)."},
        {"a version that is a text", kHead + "\"version\": \"1\", \"ejecuciones\": []}",
         "es de una versión del formato que este programa no conoce (sin número)."},
        {"no list of runs", kHead + "\"version\": 1}", "no tiene la lista de ejecuciones."},
        {"a group without a name",
         with("\"version\": 1", "\"version\": 1, \"grupo\": {\"nombre\": \" \"}"),
         "no tiene el nombre del grupo (\"grupo\": {\"nombre\": ...})."},
        {"students not in a list",
         with("\"version\": 1",
              "\"version\": 1, \"grupo\": {\"nombre\": \"G\", \"alumnos\": \"A\"}"),
         "no tiene la lista de alumnos del grupo como lista de textos."},
        {"a student that is a number",
         with("\"version\": 1", "\"version\": 1, \"grupo\": {\"nombre\": \"G\", \"alumnos\": [1]}"),
         "tiene en la lista de alumnos algo que no es un texto."},
        {"a change of students with a time that is no time",
         with("\"version\": 1", "\"version\": 1, \"grupo\": {\"nombre\": \"G\", \"historial\": "
                                "[{\"hora\": \"ayer\", \"alumnos\": []}]}"),
         "tiene en el historial de los alumnos del grupo un cambio sin su lista de alumnos o sin "
         "una hora válida."},
        {"a run that is not an object", with("[{", "[3, {"),
         "la ejecución 1 no es un apartado de la lista."},
        {"a run without T2", with("\"T2\": 33, ", ""),
         "la ejecución 1 no tiene un número en «T2»."},
        {"a run with an unknown solution",
         with("\"medido\"", "\"solucion\": \"exacta\", \"medido\""),
         "la ejecución 1 no tiene una solución válida (iterativa o directa)."},
        {"a method written with its accent, as the files never are",
         with("\"nueva\"", "\"bibliográfica\""),
         "la ejecución 1 no tiene un método válido (nueva o bibliografica)."},
        {"a unit that is not one", with("\"ºC\"", "\"C\""),
         "la ejecución 1 no tiene una unidad de T1 válida (K, ºC o ºF)."},
        {"T1 of -1e308 ºC", with("\"T1\": 25", "\"T1\": -1e308"),
         "la ejecución 1 tiene «T1» = -1e308, fuera de lo que admite la ventana (de 20 a 97.84 "
         "ºC)."},
        {"T1 in K, its range in K",
         with("\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": 10, "
              "\"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\"",
              "\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": "
              "10, \"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"K\""),
         "la ejecución 1 tiene «T1» = 25, fuera de lo que admite la ventana (de 293.15 a 370.99 "
         "K)."},
        {"a pressure of 0 psig", with("\"presion\": 10", "\"presion\": 0"),
         "la ejecución 1 tiene «presion» = 0, fuera de lo que admite la ventana (mayor que 0 y de "
         "hasta 211 psig)."},
        {"an ambient pressure the engine refuses", with("\"Pamb\": 697", "\"Pamb\": 1e20"),
         "la ejecución 1 tiene «Pamb» = 1e20, fuera de lo que admite la ventana (de 400 a 800 "
         "mmHg)."},
        {"no level at all", with("\"nivel\": 73", "\"nivel\": 0"),
         "la ejecución 1 tiene «nivel» = 0, fuera de lo que admite la ventana (mayor que 0 y de "
         "hasta 147 cm)."},
        {"a level above the tubes", with("\"nivel\": 73", "\"nivel\": 150"),
         "la ejecución 1 tiene «nivel» = 150, fuera de lo que admite la ventana (mayor que 0 y de "
         "hasta 147 cm)."},
        {"a rotameter reading below its scale", with("\"rotametro\": 12", "\"rotametro\": 2.5"),
         "la ejecución 1 tiene «rotametro» = 2.5, fuera de lo que admite la ventana (de 3 a 30 "
         "GPM)."},
        {"a time without its offset from UTC", with("10:00:00+02:00", "10:00:00"),
         "la ejecución 1 no tiene una hora válida (ISO 8601 con la fecha, la hora y la diferencia "
         "con UTC, como 2026-05-04T10:15:30+02:00)."},
        {"a measured value that is a text", with("\"medido\": {}", "\"medido\": {\"T3\": \"40\"}"),
         "la ejecución 1 no tiene un número en «T3»."},
        {"no measured part", with(", \"medido\": {}", ""),
         "la ejecución 1 no tiene el apartado «medido»."},
        {"a note that is a number", with("\"medido\": {}", "\"medido\": {}, \"nota\": 3"),
         "la ejecución 1 tiene una nota que no es un texto."},
    };
    for (const Refusal& c : cases)
        EXPECT_EQ(problemOf(c.contents), c.problem) << c.why;
    // The unspoiled text must be accepted; otherwise the refusals above could come from kRun
    // itself and not from the change made to it.
    EXPECT_EQ(problemOf(kRun), "");
}

TEST(SessionFile, readsWhatItWrites) {
    core::Session session;
    ASSERT_EQ(
        core::sessionFromJson(with("\"medido\": {}", "\"medido\": {\"Mcond\": 0.0021}, "
                                                     "\"solucion\": \"directa\", \"nota\": \"n\""),
                              &session),
        "");
    // Fatal, because the lines below take the first row and would read outside an empty list.
    ASSERT_EQ(session.rows.size(), 1u);
    const core::SessionRow& row = session.rows[0];
    EXPECT_EQ(row.time, "2026-05-04T10:00:00+02:00");
    EXPECT_EQ(row.input.pamb, 697);
    EXPECT_EQ(row.input.method, core::Method::NewCorrelation);
    // Index 6 is Mcond, the last of the seven quantities, in the simulated and the measured values
    // alike.
    EXPECT_EQ(row.simulated[6], 0.002);
    EXPECT_EQ(row.solution, "directa");
    EXPECT_EQ(row.measured[6], 0.0021);
    // T2 isn't in the measured part, so it stays unset. It must not turn into 0, which would count
    // as a measurement.
    EXPECT_FALSE(row.measured[0]);
    EXPECT_EQ(row.note, "n");
    // Runs saved before the engine had a direct solution were all solved by its loops.
    ASSERT_EQ(core::sessionFromJson(kRun, &session), "");
    // The same session object still held a "directa" run from the first reading. Finding
    // "iterativa" at row 0 shows both the default for a run without "solucion" and that a reading
    // replaces the earlier rows instead of adding to them.
    EXPECT_EQ(session.rows[0].solution, "iterativa");
}

// A time as found in a file and the form it is kept in; an empty `written` means the time is
// refused.
struct Time {
    const char* why;
    const char* text;
    std::optional<std::string> written;
};

TEST(SessionFile, timesAsTheFileKeepsThem) {
    const std::optional<std::string> none;
    // Accepted times are brought to one form, with seconds and an offset of hours and minutes, but
    // not moved to UTC: 10:15 at +02:00 stays 10:15. Hour 24 stands for midnight exactly, so it
    // takes no fraction of a second: 0.5 s is refused, while 0.0004 s is 0.4 ms, less than half a
    // millisecond, and passes as none.
    const Time cases[] = {
        {"as written", "2026-05-04T10:15:30+02:00", "2026-05-04T10:15:30+02:00"},
        {"UTC", "2026-05-04T10:15:30Z", "2026-05-04T10:15:30Z"},
        {"an offset of 0 is UTC", "2026-05-04T10:15:30-00:00", "2026-05-04T10:15:30Z"},
        {"a blank for the T, minutes only, offset without colon", "2026-05-04 10:15+0200",
         "2026-05-04T10:15:00+02:00"},
        {"offset in hours", "2026-05-04T10:15:30-05", "2026-05-04T10:15:30-05:00"},
        {"a fraction is dropped", "2026-05-04T10:15:30,999+14:30", "2026-05-04T10:15:30+14:30"},
        {"24:00 is the next day", "2024-12-31T24:00:00Z", "2025-01-01T00:00:00Z"},
        {"29 February of a leap year", "2024-02-29T10:00Z", "2024-02-29T10:00:00Z"},
        {"29 February of another year", "2026-02-29T10:00Z", none},
        {"24:00 and a fraction", "2024-12-31T24:00:00.5Z", none},
        {"24:00 and less than half a millisecond", "2024-12-31T24:00:00.0004Z",
         "2025-01-01T00:00:00Z"},
        {"second 60", "2026-05-04T10:15:60Z", none},
        {"an offset of 24 hours", "2026-05-04T10:15:30+24:00", none},
        {"an offset with a one-digit hour", "2026-05-04T10:15:30+2:00", none},
        {"no offset", "2026-05-04T10:15:30", none},
        {"year 0", "0000-01-01T00:00Z", none},
        {"a lower-case t", "2026-05-04t10:15Z", none},
        {"a blank before Z", "2026-05-04T10:15:30 Z", none},
    };
    for (const Time& c : cases)
        EXPECT_EQ(core::fileTime(c.text), c.written) << c.why;
}

TEST(SessionRules, deviations) {
    core::SessionRow row = someRow();
    // Round simulated values that put the cases on both sides of the limits: T2 at 40.0 against a
    // measured 38 is exactly 2 K apart, and Mevap at 0.0123 against 0.011 is 11.8 % apart.
    row.simulated = {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};
    // A deviation is simulated minus measured: in kelvins for a temperature, as a percentage of
    // the measured value for a flow, hence none when the flow measured is 0. The inexact ones are
    // written as formulas because the comparison is exact and a rounded literal such as -2.38
    // could differ in its last bit.
    const struct {
        const char* why;
        int quantity;
        double measured;
        std::optional<double> deviation;
        bool large;
    } cases[] = {
        {"T2 1.5 K above", 0, 38.5, 1.5, false},
        {"T2 exactly 2 K above: not large", 0, 38, 2.0, false},
        {"T4 below", 2, 100.5, 98.12 - 100.5, true},
        {"Mevap 11.8 % above", 5, 0.011, (0.0123 - 0.011) / 0.011 * 100, true},
        {"Mcond 4.8 % below", 6, 0.0021, (0.002 - 0.0021) / 0.0021 * 100, false},
        {"flow measured as 0: no percentage", 6, 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        row.measured[size_t(c.quantity)] = c.measured;
        const auto d = core::deviation(row, c.quantity);
        EXPECT_EQ(d, c.deviation) << c.why;
        // Without a deviation the left side is false and the optional is not read, so a missing
        // one counts as not large.
        EXPECT_EQ(d && core::isLarge(c.quantity, *d), c.large) << c.why;
    }
    row.measured[1].reset();
    EXPECT_FALSE(core::deviation(row, 1)) << "nothing measured";
    // The size counts, not the sign, and the limit itself is still within bounds: -10.01 is large,
    // 10.0 is not.
    EXPECT_TRUE(core::isLarge(5, -10.01)) << "a flow 10 % below is large beyond 10 %";
    EXPECT_FALSE(core::isLarge(5, 10.0));
}

TEST(SessionRules, phrasesAndLines) {
    // The numbers passed in are row indices from 0, and the sentence names them from 1: index 2 is
    // "la ejecución 3". A comma separates them, except for the "y" before the last.
    EXPECT_EQ(core::runsPhrase({}), "");
    EXPECT_EQ(core::runsPhrase({2}), "la ejecución 3");
    EXPECT_EQ(core::runsPhrase({0, 1}), "las ejecuciones 1 y 2");
    EXPECT_EQ(core::runsPhrase({0, 1, 3}), "las ejecuciones 1, 2 y 4");
    EXPECT_EQ(core::groupLine({}), "");
    // The three parts are name, students and history. Without students the parentheses go too.
    EXPECT_EQ(core::groupLine({"Grupo 3", {}, {}}), "Grupo 3");
    EXPECT_EQ(core::groupLine({"Grupo 3", {"Ana Pérez", "Luis Gil"}, {}}),
              "Grupo 3 (Ana Pérez, Luis Gil)");
}

struct Key {
    const char* why;
    const char* name;
    const char* key;
};

TEST(Groups, keysAsPeopleReadNames) {
    // As the cases show, letters are decomposed, stripped of accents and put in lower case, and a
    // run of anything else becomes one hyphen, with none at either end. In "Grupo α 2" the blank,
    // the α and the second blank are one such run. If nothing is left, the bytes are spelled in
    // hexadecimal: "../.." is 2e 2e 2f 2e 2e, so such a name still gets a key, and one without
    // dots or slashes.
    const Key cases[] = {
        {"accents and case go", "Grupo Ñandú 3", "grupo-nandu-3"},
        {"blanks and signs around and between are one sign", " grupo  ñandu-3 ", "grupo-nandu-3"},
        {"a ligature and a circled digit decompose", "ﬁ①", "fi1"},
        {"a digit in parentheses: its signs join the blank before it", "Grupo ⑴", "grupo-1"},
        {"full-width letters", "Ａｂ", "ab"},
        {"a dotted capital I", "İ", "i"},
        {"G1 and grupo1 are two", "G1", "g1"},
        {"signs only: the hexadecimal digits of the UTF-8", "../..", "2e2e2f2e2e"},
        {"Greek letters: the same", "αβ", "ceb1ceb2"},
        {"letters beyond the Latin alphabet among Latin ones are signs", "Grupo α 2", "grupo-2"},
        {"a mathematical capital", "\xF0\x9D\x90\x80", "a"},
    };
    for (const Key& c : cases)
        EXPECT_EQ(core::groupKey(c.name), c.key) << c.why;
    // Both names have the key "grupo-a": the doubled blank and the capitals make no difference.
    EXPECT_TRUE(core::sameGroupName("Grupo A", "GRUPO  a"));
    EXPECT_FALSE(core::sameGroupName("G1", "grupo1"));
    // The file name carries the key, not the name as typed, between a fixed beginning and the
    // extension.
    EXPECT_EQ(core::groupFileName("Grupo 3"), "sesion-grupo-grupo-3.json");
}

TEST(Groups, namesANewGroupMayHave) {
    const std::string tooLong =
        "Con este nombre el archivo de la sesión del grupo tendría un nombre demasiado largo para "
        "el sistema de archivos: acórtelo.";
    // Both names have 60 characters and 120 bytes. The ñ reduces to n, so its key is 60 long,
    // while the Greek key takes 240 hexadecimal digits. With "sesion-grupo-" (13) and ".json" (5)
    // that makes 258, above the 255 bytes common file systems allow for a name.
    std::string greek, accented;
    for (int i = 0; i < 60; ++i)
        greek += "α", accented += "ñ";
    const struct {
        const char* why;
        std::string name;
        std::string problem;
    } cases[] = {
        {"60 characters", std::string(60, 'g'), ""},
        {"61 characters", std::string(61, 'g'),
         "El nombre del grupo tiene 61 caracteres; se admiten hasta 60."},
        {"60 accented letters, each one character", accented, ""},
        {"60 Greek letters: its file is named by their 240 hexadecimal digits", greek, tooLong},
    };
    // An empty problem means the name may be used. Length is judged in characters, and the length
    // of the file name is a separate limit.
    for (const auto& c : cases)
        EXPECT_EQ(core::groupNameProblem(c.name), c.problem) << c.why;
}

TEST(Groups, asTyped) {
    // Blanks at the ends go and runs inside become one; the tab and the no-break space (C2 A0)
    // count as blanks. Students come one to a line: empty lines and lines of blanks give no
    // student, and the \r that a Windows line end leaves is trimmed.
    const core::SessionGroup g =
        core::typedGroup("  Grupo \t A\xC2\xA0", "Ana  Pérez\n\n  \nLuis Gil \r");
    EXPECT_EQ(g.name, "Grupo A");
    EXPECT_EQ(g.students, (std::vector<std::string>{"Ana Pérez", "Luis Gil"}));
    EXPECT_TRUE(core::typedGroup("", "").students.empty());
}

// Every change of a group's students is kept with its time; another group starts afresh.
TEST(Groups, historyOfTheStudents) {
    // A group without a name stands for no group at all.
    const core::SessionGroup none;
    const core::SessionGroup first{"Grupo A", {"Ana"}, {}};
    // Takes the group in force, the one typed and the time, and gives the group to put in force,
    // or nothing when there is no change to make. The typed group's own history is left empty, as
    // the result's is worked out from the group in force.
    const auto set = core::nextGroup(none, first, "t1");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->history, (std::vector<core::StudentsChange>{{"t1", {"Ana"}}}));
    EXPECT_FALSE(core::nextGroup(*set, first, "t2")) << "the same group as it is";

    // Another spelling with the same key is the same group, so its history goes on. The new list
    // is added behind the old one, oldest first.
    const auto changed = core::nextGroup(*set, {"grupo a", {"Ana", "Luis"}, {}}, "t2");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->name, "grupo a") << "the name as typed";
    EXPECT_EQ(changed->history,
              (std::vector<core::StudentsChange>{{"t1", {"Ana"}}, {"t2", {"Ana", "Luis"}}}));
    const auto renamed = core::nextGroup(*changed, {"Grupo A", {"Ana", "Luis"}, {}}, "t3");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->history.size(), 2u) << "a new spelling of the name is no new list";

    // A file written before changes were kept: its list first, without a time.
    const core::SessionGroup older{"Grupo A", {"Ana"}, {}};
    // The list in force had no recorded change, so it is put in first with an empty time; without
    // that step the students before this change would be lost.
    const auto fromOlder = core::nextGroup(older, {"Grupo A", {"Luis"}, {}}, "t4");
    ASSERT_TRUE(fromOlder);
    EXPECT_EQ(fromOlder->history,
              (std::vector<core::StudentsChange>{{"", {"Ana"}}, {"t4", {"Luis"}}}));

    const auto other = core::nextGroup(*changed, {"Grupo B", {"Eva"}, {}}, "t5");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->history, (std::vector<core::StudentsChange>{{"t5", {"Eva"}}}));
    const auto left = core::nextGroup(*changed, none, "t6");
    // Leaving the group is a change too: the result holds an empty group, unlike the empty result
    // that means nothing changed.
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->history.empty()) << "no group, no history";
}

} // namespace
