// What a run of the engine leaves: the numbers of resultados.txt and the inputs it echoes, how
// the run ended and what that means to the student, how the condenser was solved and the T4
// mark.
#include "core/results.h"

#include "corefiles.h"

#include "salidas.h"
#include "traza.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::Outcome;

// The lines of a results file that hold numbers (3, 5, 9 and 11), and its line end.
struct Lines {
    // Pressure, level, T1 and rotameter reading, in that order, separated by tabs as the engine
    // writes them.
    std::string inputs = "10.000\t\t73.000\t\t25.00\t\t12.000";
    std::string ambient = "25.00\t\t695.42";
    std::string temperatures = "33.59\t\t97.57\t\t109.82\t\t97.57\t\t30.00";
    std::string flows = "0.0142831\t0.0122331";
    // The line end is a member like the lines, so that with() can change it in the same way.
    std::string end = "\r\n";
};

// The design point's lines with one of them changed.
Lines with(std::string Lines::*line, const std::string& text) {
    // Starts from a fresh copy of the design point, so a case spoils one line and the others stay
    // good. The member pointer says which one.
    Lines lines;
    lines.*line = text;
    return lines;
}

// A results file as the engine writes it for the design point (CR LF, Windows-1252 words).
std::string resultsFile(const Lines& given = Lines()) {
    // The literal is split because C is a hexadecimal digit: "\xbaC" would be read as a single
    // escape.
    const std::string degC = "\xba"
                             "C"; // "ºC" in Windows-1252
    // The position in this list is the line number in the file: the numbers must stay third,
    // fifth, ninth and eleventh. Adding or dropping a line here would move them away from where
    // they are read.
    const std::vector<std::string> lines = {
        "DATOS DE ENTRADA", "Pop (psig)\tNL (cm)\t\tT1 (" + degC + ")\t\tQrot (gpm)",
        given.inputs,       "Tamb (" + degC + ")\tPamb(mmHg)",
        given.ambient,      "",
        "DATOS DE SALIDA",  "T2 (" + degC + ")\t\tT3 (" + degC + ")",
        given.temperatures, "Mevap (Kg/s)\tMcond (Kg/s)",
        given.flows,        "",
        "LEYENDA:"};
    std::string text;
    // The last line gets its line end too, so the file finishes with one.
    for (const std::string& line : lines)
        text += line + given.end;
    return text;
}

// One message for every file that is there but cannot be read whole, whatever is wrong with it; a
// file that is not there has its own.
const char kIncomplete[] =
    "El fichero de resultados (resultados.txt) está incompleto o no tiene la forma esperada.";

struct ReadCase {
    const char* why;
    // Without a value there is no file; an empty string is a file with nothing in it. The two give
    // different messages.
    std::optional<std::string> file;
    std::string problem; // empty: read
};

TEST(Results, readResults) {
    // Fields are separated by tabs, one or several, and blanks around a field do not count. Extra
    // fields at the end are ignored, but a blank inside a field is not a separator: "33.59 97.57"
    // is refused even though that line still has five fields. Numbers take a decimal point only
    // and must be finite.
    const ReadCase cases[] = {
        {"the design point's file", resultsFile(), ""},
        {"line feeds alone", resultsFile(with(&Lines::end, "\n")), ""},
        {"blanks, form feeds and vertical tabs around the fields",
         resultsFile(with(&Lines::inputs, " 10.000 \t\v73.000\t25.00\f\t12.000")), ""},
        {"more numbers on a line than are read",
         resultsFile(with(&Lines::flows, "0.0142831\t0.0122331\t7")), ""},
        {"no file", std::nullopt,
         "El programa de simulación terminó, pero no se encontró el fichero de resultados "
         "(resultados.txt)."},
        {"an empty file", std::string(), kIncomplete},
        {"cut after line 10", resultsFile().substr(0, resultsFile().find("0.0142831")),
         kIncomplete},
        {"a temperature missing",
         resultsFile(with(&Lines::temperatures, "33.59\t\t97.57\t\t109.82\t\t97.57")), kIncomplete},
        {"a flow missing", resultsFile(with(&Lines::flows, "0.0142831")), kIncomplete},
        {"an echoed input missing", resultsFile(with(&Lines::inputs, "10.000\t\t73.000\t\t25.00")),
         kIncomplete},
        {"the ambient conditions a line lower",
         resultsFile(with(&Lines::ambient, "Tamb (\xba"
                                           "C)\tPamb(mmHg)")),
         kIncomplete},
        {"a decimal comma",
         resultsFile(with(&Lines::temperatures, "33,59\t97.57\t109.82\t97.57\t30.00")),
         kIncomplete},
        {"not a number",
         resultsFile(with(&Lines::temperatures, "nan\t97.57\t109.82\t97.57\t30.00")), kIncomplete},
        {"infinite", resultsFile(with(&Lines::temperatures, "inf\t97.57\t109.82\t97.57\t30.00")),
         kIncomplete},
        {"overflowing",
         resultsFile(with(&Lines::temperatures, "1e999\t97.57\t109.82\t97.57\t30.00")),
         kIncomplete},
        {"a word after a number",
         resultsFile(with(&Lines::temperatures, "33.59C\t97.57\t109.82\t97.57\t30.00")),
         kIncomplete},
        {"two numbers in one field",
         resultsFile(with(&Lines::temperatures, "33.59 97.57\t109.82\t97.57\t30\t1")), kIncomplete},
    };
    for (const ReadCase& c : cases) {
        // Both start at zero for each case, so no number can be left over from the case before.
        core::Results r{};
        core::Echo e{};
        EXPECT_EQ(core::readResults(c.file, &r, &e), c.problem) << c.why;
        // After a refusal the two structures are not looked at: the test promises nothing about
        // what they hold then.
        if (!c.problem.empty())
            continue;
        // Gathered into vectors so that a failure prints the whole set. Exact equality is right
        // here, as the file's text and the literals stand for the same decimals.
        EXPECT_EQ((std::vector<double>{r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond}),
                  (std::vector<double>{33.59, 97.57, 109.82, 97.57, 30, 0.0142831, 0.0122331}))
            << c.why;
        EXPECT_EQ(
            (std::vector<double>{e.pressure, e.level, e.t1Celsius, e.rotameter, e.tamb, e.pamb}),
            (std::vector<double>{10, 73, 25, 12, 25, 695.42}))
            << c.why;
        // Nothing in the file tells how the condenser was solved, so reading it leaves the
        // iterative solution; the direct one comes from the end of the run, in outcomeOf.
        EXPECT_EQ(r.solution, core::Solution::Iterative) << c.why;
    }
}

// The echo of the design point, as its file writes it.
core::Echo designEcho() {
    // In the order of the file: pressure, level, T1, rotameter, then the ambient temperature and
    // the barometer.
    return {10.000, 73.000, 25.00, 12.000, 25.00, 695.42};
}

// Only the barometer is set: the other inputs of the design point, and ºC as the unit of T1, are
// the defaults of RunInput. If those defaults change, the tests that compare this input with the
// echo fail.
core::RunInput designInput() {
    core::RunInput input;
    input.pamb = 695.42;
    return input;
}

struct EchoCase {
    const char* why;
    // Points to the one input that the case changes; the rest are sent as in the design point.
    double core::RunInput::*field;
    double sent;
    core::TemperatureUnit unit;
    bool echoed;
};

// Each echoed value is compared with the sent one to one unit of the last decimal the file
// writes (3 for the pressure, level and rotameter, 2 for the temperatures and the barometer),
// T1 in ºC whatever the unit it was sent in.
TEST(Results, echoes) {
    using core::RunInput;
    const auto C = core::TemperatureUnit::Celsius;
    // The cases lie just on either side of the tolerance: a pressure of 10.0009 is 0.0009 from the
    // echoed 10 and passes, 10.0011 is 0.0011 away and does not. For T1 the unit counts as much as
    // the number: 298.15 K and 77 ºF are both 25 ºC, while 25 K is -248.15 ºC.
    const EchoCase cases[] = {
        {"the inputs sent", &RunInput::t1, 25, C, true},
        {"the pressure within its 0.001", &RunInput::pressure, 10.0009, C, true},
        {"the pressure off by more", &RunInput::pressure, 10.0011, C, false},
        {"the level within its 0.001", &RunInput::level, 72.9991, C, true},
        {"the level off by more", &RunInput::level, 72.9989, C, false},
        {"the rotameter off", &RunInput::rotameter, 12.002, C, false},
        {"T1 within its 0.01", &RunInput::t1, 25.009, C, true},
        {"T1 off", &RunInput::t1, 25.011, C, false},
        {"T1 in kelvin, 25 ºC", &RunInput::t1, 298.15, core::TemperatureUnit::Kelvin, true},
        {"T1 in fahrenheit, 25 ºC", &RunInput::t1, 77, core::TemperatureUnit::Fahrenheit, true},
        {"T1 25 in kelvin is not 25 ºC", &RunInput::t1, 25, core::TemperatureUnit::Kelvin, false},
        {"Tamb off", &RunInput::tamb, 25.02, C, false},
        {"the barometer within its 0.01", &RunInput::pamb, 695.429, C, true},
        {"the barometer off", &RunInput::pamb, 695.44, C, false},
    };
    for (const EchoCase& c : cases) {
        RunInput sent = designInput();
        // The dot binds before the member pointer, so this sets the field of sent that c.field
        // points to.
        sent.*c.field = c.sent;
        sent.unit = c.unit;
        EXPECT_EQ(core::echoes(designEcho(), sent), c.echoed) << c.why;
    }
}

// How the engine's process ended, whether an input was expected, and the outcome these must give.
struct EndCase {
    const char* why;
    core::EngineEnd end;
    bool expectDesignPoint; // the run was sent the design point (else nothing is expected)
    Outcome outcome;
    int exitCode;
    // Empty means that the outcome must carry no results at all, not even those of a whole file
    // that was found.
    std::optional<core::Solution> solution; // of the results, when there are results
};

// The end of a process that nobody stopped. The message and the time limit are the same in every
// case, so the test can check that they pass into the outcome however the run ended.
core::EngineEnd ended(int exitCode, std::optional<std::string> results = std::nullopt,
                      bool direct = false) {
    core::EngineEnd end;
    end.exitCode = exitCode;
    end.results = std::move(results);
    end.direct = direct;
    end.engineMessage = "kalvex: algo";
    end.timeLimitMs = 20000;
    return end;
}

// How the end of the engine's process makes the outcome of the run: the results are taken only
// from an engine that ended by itself with 0 and left a whole file echoing what it was sent.
TEST(Results, outcomeOf) {
    // Works on a copy and returns it, so calls can be nested to set several flags on one end.
    auto flagged = [](core::EngineEnd end, bool core::EngineEnd::*flag) {
        end.*flag = true;
        return end;
    };
    // A whole and readable file whose T1 is 30 where the design point has 25; only the echo gives
    // it away.
    const std::string other =
        resultsFile(with(&Lines::inputs, "10.000\t\t73.000\t\t30.00\t\t12.000"));
    // The crashed, timed out and cancelled ends all have exit code 0 and a good file, so it is the
    // flag alone that decides. Their outcome has -1 as exit code in place of that 0. A cancelled
    // run counts as cancelled even if its time also ran out.
    const EndCase cases[] = {
        {"results of the inputs sent", ended(0, resultsFile()), true, Outcome::Ok, 0,
         core::Solution::Iterative},
        {"solved directly", ended(0, resultsFile(), true), true, Outcome::Ok, 0,
         core::Solution::Direct},
        {"nothing expected: any whole file", ended(0, other), false, Outcome::Ok, 0,
         core::Solution::Iterative},
        {"results of other inputs", ended(0, other), true, Outcome::Foreign, 0, std::nullopt},
        {"no results file", ended(0), true, Outcome::BadResults, 0, std::nullopt},
        {"an incomplete file", ended(0, std::string("DATOS")), true, Outcome::BadResults, 0,
         std::nullopt},
        {"no physical solution", ended(SALIDA_SIN_SOLUCION, resultsFile()), true, Outcome::Failed,
         SALIDA_SIN_SOLUCION, std::nullopt},
        {"crashed", flagged(ended(0, resultsFile()), &core::EngineEnd::crashed), true,
         Outcome::Crashed, -1, std::nullopt},
        {"timed out", flagged(ended(0, resultsFile()), &core::EngineEnd::timedOut), true,
         Outcome::TimedOut, -1, std::nullopt},
        {"cancelled, also when it timed out",
         flagged(flagged(ended(0, resultsFile()), &core::EngineEnd::timedOut),
                 &core::EngineEnd::cancelled),
         true, Outcome::Cancelled, -1, std::nullopt},
    };
    for (const EndCase& c : cases) {
        // Without an expected input the echo is not compared, which is why the file with T1 at 30
        // is accepted in one case and foreign in another.
        const core::RunOutcome o = core::outcomeOf(
            c.end,
            c.expectDesignPoint ? std::optional<core::RunInput>(designInput()) : std::nullopt);
        EXPECT_EQ(o.outcome, c.outcome) << c.why;
        EXPECT_EQ(o.exitCode, c.exitCode) << c.why;
        EXPECT_EQ(o.engineMessage, "kalvex: algo") << c.why;
        EXPECT_EQ(o.timeLimitMs, 20000) << c.why;
        EXPECT_EQ(o.results.has_value(), c.solution.has_value()) << c.why;
        // The checks above do not stop the test when they fail, so both are tested again before
        // being dereferenced.
        if (o.results && c.solution) {
            EXPECT_EQ(o.results->solution, *c.solution) << c.why;
            EXPECT_EQ(o.results->t2, 33.59) << c.why;
        }
    }
}

// The end of a run and the two texts made from it: a short reason for a table cell and the full
// message. The message is empty when the run went well.
struct SaidCase {
    Outcome outcome;
    int exitCode;
    // What this text is depends on the outcome: for a run that did not start it is the program's
    // path, shown in brackets; for a crash or a failure it is the detail added at the end. A
    // foreign result does not show it.
    const char* engineMessage;
    int timeLimitMs;
    const char* reason;
    const char* message;
};

// The words of a table cell and the "AVISO" of each way a run can end (the engine's exit codes
// and their messages are also in the shared cases, which the page runs too).
TEST(Results, reasonAndMessage) {
    // The limit is given in milliseconds and said in seconds: 1024125 is 1024.125 s, a true half
    // at six digits, and goes up to 1024.13; 999999999 is 999999.999 s, which rounds to a million
    // and so takes the exponent. In the detail, "kalvex: " and the blanks around the text are
    // removed, but "kalvex:sin blanco", with no blank after the colon, stays whole. A code without
    // words of its own, such as 9, is said by its number.
    const SaidCase cases[] = {
        {Outcome::Ok, 0, "", 0, "ok", ""},
        {Outcome::NotStarted, -1, "/opt/x/kalvex", 0, "no se pudo iniciar",
         "No se pudo iniciar el programa de simulación (/opt/x/kalvex)."},
        {Outcome::TimedOut, -1, "", 20000, "tiempo agotado",
         "La simulación no terminó en 20 segundos y se detuvo."},
        {Outcome::TimedOut, -1, "", 500, "tiempo agotado",
         "La simulación no terminó en 0.5 segundos y se detuvo."},
        // Six significant digits, halves away from zero, an exponent from a million seconds.
        {Outcome::TimedOut, -1, "", 1234567, "tiempo agotado",
         "La simulación no terminó en 1234.57 segundos y se detuvo."},
        {Outcome::TimedOut, -1, "", 1024125, "tiempo agotado",
         "La simulación no terminó en 1024.13 segundos y se detuvo."},
        {Outcome::TimedOut, -1, "", 1584455000, "tiempo agotado",
         "La simulación no terminó en 1.58446e+06 segundos y se detuvo."},
        {Outcome::TimedOut, -1, "", 999999999, "tiempo agotado",
         "La simulación no terminó en 1e+06 segundos y se detuvo."},
        {Outcome::TimedOut, -1, "", 2147483647, "tiempo agotado",
         "La simulación no terminó en 2.14748e+06 segundos y se detuvo."},
        {Outcome::Cancelled, -1, "", 0, "cancelado", "La simulación se canceló."},
        {Outcome::Crashed, -1, "Segmentation fault", 0, "terminó de forma anormal",
         "El programa de simulación terminó de forma anormal.\n\nDetalle: Segmentation fault"},
        {Outcome::BadResults, 0, "", 0, "resultados incompletos",
         "El programa de simulación terminó sin dejar resultados completos (resultados.txt)."},
        {Outcome::Foreign, 0, "kalvex: nada", 0, "resultados de otros datos",
         "El fichero de resultados (resultados.txt) no corresponde a los datos de esta "
         "simulación: otro programa ha escrito en el mismo directorio a la vez. No se muestran "
         "sus números; pulse CALCULAR!!!! de nuevo."},
        {Outcome::Failed, SALIDA_PASS, " kalvex: el campo 3\n", 0, "datos no válidos",
         "El programa de simulación no aceptó los datos de entrada (PASS.txt).\n\nDetalle: el "
         "campo 3"},
        {Outcome::Failed, SALIDA_TABLA, "", 0, "error en una tabla",
         "El programa de simulación no pudo leer una de sus tablas de propiedades."},
        {Outcome::Failed, SALIDA_PASADAS, "", 0, "no converge",
         "La simulación no convergió para estas condiciones."},
        {Outcome::Failed, SALIDA_NO_NUMERO, "", 0, "sin valor numérico",
         "La simulación no dio un resultado numérico válido para estas condiciones."},
        {Outcome::Failed, SALIDA_RESULTADOS, "", 0, "no se pudo escribir resultados",
         "El programa de simulación no pudo escribir el fichero de resultados "
         "(resultados.txt)."},
        {Outcome::Failed, SALIDA_SIN_SOLUCION, "kalvex: el condensador", 0, "sin solución física",
         "El modelo de la unidad no tiene solución física para estas condiciones; no es un fallo "
         "del programa. Para qué condiciones responde el modelo lo explican el README y el "
         "manual (Ayuda > Manual del simulador, «¿Cuándo responde el modelo?»)."},
        {Outcome::Failed, 9, "kalvex:sin blanco", 0, "error 9",
         "El programa de simulación terminó con el código de error 9.\n\nDetalle: kalvex:sin "
         "blanco"},
    };
    for (const SaidCase& c : cases) {
        // The outcome has no results, not even for Ok: the words come from these four fields.
        core::RunOutcome o;
        o.outcome = c.outcome;
        o.exitCode = c.exitCode;
        o.engineMessage = c.engineMessage;
        o.timeLimitMs = c.timeLimitMs;
        EXPECT_EQ(core::outcomeReason(o), c.reason) << c.message;
        EXPECT_EQ(core::outcomeMessage(o), c.message) << c.reason;
    }
}

// How the condenser was solved, by its name and by the engine's trace; the status bar's words,
// with the T4 mark where T4 is T3 (the saturation temperature).
TEST(Results, solutionAndMark) {
    EXPECT_EQ(core::solutionName(core::Solution::Iterative), "iterativa");
    EXPECT_EQ(core::solutionName(core::Solution::Direct), "directa");
    EXPECT_EQ(core::solutionNamed("directa"), core::Solution::Direct);
    // The name must match to the letter, capitals included; any other text gives an empty answer
    // and not a default.
    EXPECT_EQ(core::solutionNamed("Directa"), std::nullopt);
    // The engine's sentence may stand anywhere in the trace, with text before and after it. The
    // line below shows that its opening words alone are not enough.
    EXPECT_TRUE(core::solvedDirectly(std::string("T2= 33\n") + TRAZA_CONDENSADOR_DIRECTO + "1\n"));
    EXPECT_FALSE(core::solvedDirectly("El condensador se resuelve"));

    // Seven numbers in the order T2 to T6 and the two flows; the solution is left at its default,
    // which the words below show to be the iterative one.
    core::Results r{33.59, 97.57, 109.82, 97.57, 30, 0.0142831, 0.0122331};
    EXPECT_FALSE(r.t4WithoutSuperheating());
    core::SolutionText said = core::solutionText(r);
    EXPECT_EQ(said.text, "Condensador: solución iterativa");
    EXPECT_EQ(said.tooltip, "El condensador se resolvió con sus lazos iterativos.");

    // The mark depends on T4 being equal to T3, not on how the condenser was solved. Both are
    // changed here to see the two parts of the text joined; a direct solution with T4 above T3 is
    // said without the mark.
    r.t4 = r.t3;
    r.solution = core::Solution::Direct;
    EXPECT_TRUE(r.t4WithoutSuperheating());
    said = core::solutionText(r);
    EXPECT_EQ(said.text, "Condensador: solución directa · T4 sin sobrecalentamiento");
    EXPECT_EQ(said.tooltip, "Los dos cálculos iterativos del condensador no llegaron a una "
                            "solución; sus ecuaciones se resolvieron directamente.\n" +
                                core::t4WithoutSuperheatingNote());
    // Looking backwards from position 0 can only match at the start, so this checks how the note
    // begins and leaves the rest of its wording free.
    EXPECT_EQ(core::t4WithoutSuperheatingNote().rfind("T4 es aquí la temperatura de saturación", 0),
              0u);
}

} // namespace

namespace {

// A file's bytes as the page sends them: decoded from Windows-1252 (here, Latin-1 suffices).
std::string decoded(const std::string& bytes) {
    // JSON text must be UTF-8, where a lone 0xBA is not a valid character, so bytes from 0x80 up
    // are turned into two.
    std::string text;
    for (const char c : bytes) {
        // A plain char may be signed, and shifting a negative value would spoil the first of the
        // two bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            text += c;
        } else {
            // The first byte takes the top two bits and the second the other six: 0xBA, the º of
            // the headings, becomes 0xC2 0xBA. This holds for Latin-1, which differs from
            // Windows-1252 between 0x80 and 0x9F; the files made here have no such bytes.
            text += static_cast<char>(0xC0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return text;
}

using coretest::called;

// The same rules by name, as the page calls them: a file's text in, its numbers and echo out;
// the worker's end of a run in, the outcome out, and back to its words.
TEST(Results, calledByName) {
    const core::Json read = called("readResults", {decoded(resultsFile())});
    EXPECT_EQ(read["t4"], 109.82);
    EXPECT_EQ(read["flowCond"], 0.0122331);
    EXPECT_EQ(read["echo"]["pamb"], 695.42);
    // Null stands for a file that was not found, as the empty optional does in the core.
    EXPECT_EQ(called("readResults", {nullptr})["message"],
              "El programa de simulación terminó, pero no se encontró el fichero de resultados "
              "(resultados.txt).");
    const core::Json sent = core::toJson(designInput());
    // The echo goes back in just as readResults gave it, so the object one call returns must be
    // accepted by the other.
    EXPECT_EQ(called("echoes", {read["echo"], sent}), true);

    // The end of the run may leave fields out: neither the engine's message nor the flags for a
    // crash, a timeout or a cancelled run are given here.
    const core::Json ok =
        called("outcomeOf",
               {{{"exitCode", 0}, {"results", decoded(resultsFile())}, {"direct", true}}, sent});
    EXPECT_EQ(ok["outcome"], "ok");
    EXPECT_EQ(ok["results"]["solution"], "directa");
    // array() makes a list of one argument; bare braces around a single JSON value may be taken as
    // that value itself.
    EXPECT_EQ(called("solutionText", core::Json::array({ok["results"]}))["text"],
              "Condensador: solución directa");
    // The barometer echoed is 700 where 695.42 was sent, so the numbers belong to another run and
    // the results come back as null.
    const core::Json foreign = called(
        "outcomeOf",
        {{{"exitCode", 0}, {"results", decoded(resultsFile(with(&Lines::ambient, "25.00\t700")))}},
         sent});
    EXPECT_EQ(foreign["outcome"], "foreign");
    EXPECT_EQ(foreign["results"], nullptr);
    // Null as the second argument means that no input is expected. The outcome returned is passed
    // on unchanged to the two calls that put it into words.
    const core::Json failed =
        called("outcomeOf", {{{"exitCode", 4}, {"engineMessage", "kalvex: el lazo"}}, nullptr});
    EXPECT_EQ(called("outcomeReason", core::Json::array({failed})), "no converge");
    EXPECT_EQ(called("outcomeMessage", core::Json::array({failed})),
              "La simulación no convergió para estas condiciones.\n\nDetalle: el lazo");
    // The outcome's name is enough for the reason; the fields left out are not needed.
    EXPECT_EQ(called("outcomeReason", {{{"outcome", "crashed"}}}), "terminó de forma anormal");
    // T3 and T4 are equal and the other numbers are arbitrary, as they have no part in the mark.
    EXPECT_EQ(called("t4WithoutSuperheating", {{{"t2", 1},
                                                {"t3", 97.57},
                                                {"t4", 97.57},
                                                {"t5", 1},
                                                {"t6", 1},
                                                {"flowEvap", 1},
                                                {"flowCond", 1}}}),
              true);
}

} // namespace
