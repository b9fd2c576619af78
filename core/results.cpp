/*
 * Turns the end of an engine process into an outcome that windows and tables can show. outcomeOf
 * takes the first sign of failure it meets; failing none, it has readResults parse resultados.txt
 * by fixed line positions and echoes compare the inputs written there with those sent.
 * outcomeReason and outcomeMessage then word that outcome, briefly or in full, and turn to the
 * exit code only for Failed. No state is kept between calls: everything travels in EngineEnd,
 * Results, Echo and RunOutcome.
 */
#include "results.h"

#include "numbers.h"
#include "text.h"

#include "salidas.h"
#include "traza.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core {
namespace {

// A field without the blanks, tabs, line ends and form feeds around it.
std::string withoutBlanks(const std::string& field) {
    const char* const blanks = " \t\n\v\f\r";
    const size_t first = field.find_first_not_of(blanks);
    // A field of blanks alone becomes empty, which numbersOf skips; going on with npos would make
    // substr throw.
    if (first == std::string::npos)
        return std::string();
    return field.substr(first, field.find_last_not_of(blanks) - first + 1);
}

// The numbers at the start of one tab-separated line of the results file (a point as the
// decimal separator, as the engine writes them).
bool numbersOf(const std::string& line, int count, double* out) {
    // Empty fields, as two tabs in a row leave, are not counted. Reading stops at the first filled
    // field after `count` numbers: with a count of 2, a line of 25, 760 and a word passes, while
    // 25 alone fails.
    int n = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // On the last field tab is npos, and the subtraction gives a huge length that substr cuts
        // at the line's end.
        const std::string f = withoutBlanks(line.substr(start, tab - start));
        if (!f.empty()) {
            if (n == count)
                break;
            // (The engine writes plain ASCII numbers: a comma, or any other letter, is none.)
            const bool plain = std::all_of(f.begin(), f.end(), [](char c) {
                return c != ',' && static_cast<unsigned char>(c) < 0x80;
            });
            const std::optional<double> v = plain ? parseNumber(f) : std::nullopt;
            if (!v)
                return false;
            // `out` may be partly filled when a later field fails, so it counts only when the
            // result is true.
            out[n++] = *v;
        }
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return n == count;
}

// What follows the last line end is a line too, even if empty, so an empty text gives one line. A
// carriage return stays on its line until withoutBlanks drops it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// A time limit in seconds as the message has always said it: six significant digits, halves
// away from zero, no trailing zeros, an exponent from a million seconds up ("1e+06").
std::string seconds(int milliseconds) {
    const double value = milliseconds / 1000.0;
    if (value == 0)
        return "0";
    // Every digit of the value (a thousandth of a whole number has no more than 40 decimals).
    const std::string exact = shownResult(std::fabs(value), 40);
    // For 1500 ms the text starts "1.5" and the exponent is 0. For 500 ms it starts "0.5", and
    // skipping the leading zero below takes the exponent to -1.
    std::string digits;
    int exponent = static_cast<int>(exact.find('.')) - 1; // of the first digit, if not a zero
    for (const char c : exact)
        if (c != '.')
            digits += c;
    const size_t first = digits.find_first_not_of('0');
    exponent -= static_cast<int>(first);
    std::string kept = digits.substr(first, 6);
    // The seventh significant digit decides the rounding: of 1234.567 s, 123456 is kept and the 7
    // makes it 123457, shown as "1234.57".
    if (digits[first + 6] >= '5') {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        // All six digits were nines: 999999.5 s turns into 1 and six zeros, drops one to stay at
        // six digits, and the exponent goes from 5 to 6, hence "1e+06".
        if (i == 0) {
            kept.insert(0, 1, '1');
            kept.pop_back();
            ++exponent;
        } else {
            ++kept[i - 1];
        }
    }
    kept.erase(kept.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    if (exponent >= 6) {
        text += kept.substr(0, 1) + (kept.size() > 1 ? "." + kept.substr(1) : "");
        return text + "e+" + (exponent < 10 ? "0" : "") + std::to_string(exponent);
    }
    // 5 ms has exponent -3, so two zeros go between the point and the digit: "0.005".
    if (exponent < 0)
        return text + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + kept;
    // 120 s is down to "12" after the trimming but has three whole digits, so one zero is put
    // back.
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (kept.size() <= whole)
        return text + kept + std::string(whole - kept.size(), '0');
    return text + kept.substr(0, whole) + "." + kept.substr(whole);
}

// What an exit code of the engine means to the student.
std::string exitSentence(int code) {
    switch (code) {
    case SALIDA_PASS:
        return "El programa de simulación no aceptó los datos de entrada (PASS.txt).";
    case SALIDA_TABLA:
        return "El programa de simulación no pudo leer una de sus tablas de propiedades.";
    case SALIDA_PASADAS:
        return "La simulación no convergió para estas condiciones.";
    case SALIDA_NO_NUMERO:
        return "La simulación no dio un resultado numérico válido para estas condiciones.";
    case SALIDA_RESULTADOS:
        return "El programa de simulación no pudo escribir el fichero de resultados "
               "(resultados.txt).";
    case SALIDA_SIN_SOLUCION:
        return "El modelo de la unidad no tiene solución física para estas condiciones; no es "
               "un fallo del programa. Para qué condiciones responde el modelo lo explican el "
               "README y el manual (Ayuda > Manual del simulador, «¿Cuándo responde el "
               "modelo?»).";
    default:
        return "El programa de simulación terminó con el código de error " + std::to_string(code) +
               ".";
    }
}

} // namespace

std::string solutionName(Solution solution) {
    return solution == Solution::Direct ? "directa" : "iterativa";
}

std::optional<Solution> solutionNamed(const std::string& name) {
    // Compares with what solutionName writes, so both directions agree. The match is exact:
    // "Directa" gives nothing.
    for (Solution s : {Solution::Iterative, Solution::Direct})
        if (name == solutionName(s))
            return s;
    return std::nullopt;
}

std::string solutionLine() {
    return TRAZA_CONDENSADOR_DIRECTO;
}

bool solvedDirectly(const std::string& trace) {
    return trace.find(TRAZA_CONDENSADOR_DIRECTO) != std::string::npos;
}

std::string t4WithoutSuperheatingNote() {
    // In lines of a tooltip's width.
    return "T4 es aquí la temperatura de saturación a la presión ambiente:\n"
           "el modelo no encontró sobrecalentamiento del vapor en este punto\n"
           "(la ecuación de la sección de sobrecalentamiento no tiene solución\n"
           "por debajo de la temperatura de la pared interior de los tubos).";
}

SolutionText solutionText(const Results& results) {
    // The mark needs T4 and T3 exactly equal, which holds when the file gives both with the same
    // digits, as both are parsed alike.
    const bool marked = results.t4WithoutSuperheating();
    SolutionText said;
    said.text = "Condensador: solución " + solutionName(results.solution) +
                (marked ? " · T4 sin sobrecalentamiento" : "");
    said.tooltip = (results.solution == Solution::Direct
                        ? "Los dos cálculos iterativos del condensador no llegaron a una "
                          "solución; sus ecuaciones se resolvieron directamente."
                        : "El condensador se resolvió con sus lazos iterativos.") +
                   (marked ? "\n" + t4WithoutSuperheatingNote() : std::string());
    return said;
}

std::string readResults(const std::optional<std::string>& contents, Results* results, Echo* echo) {
    if (!contents)
        return "El programa de simulación terminó, pero no se encontró el fichero de resultados "
               "(resultados.txt).";
    const std::vector<std::string> lines = linesOf(*contents);
    double inputs[4], ambient[2], temperatures[5], flows[2];
    const bool complete = lines.size() >= 11 && numbersOf(lines[2], 4, inputs) &&
                          numbersOf(lines[4], 2, ambient) && numbersOf(lines[8], 5, temperatures) &&
                          numbersOf(lines[10], 2, flows);
    // A failure leaves *results and *echo untouched. On success the solution is set to Iterative,
    // since the file does not tell it; outcomeOf then sets it from the trace.
    if (!complete)
        return "El fichero de resultados (resultados.txt) está incompleto o no tiene la forma "
               "esperada.";
    *results = {temperatures[0], temperatures[1], temperatures[2], temperatures[3],
                temperatures[4], flows[0],        flows[1],        Solution::Iterative};
    if (echo)
        *echo = {inputs[0], inputs[1], inputs[2], inputs[3], ambient[0], ambient[1]};
    return std::string();
}

bool echoes(const Echo& echo, const RunInput& sent) {
    // The engine holds its inputs as floats and writes them rounded to 3 or 2 decimals: one
    // unit of the last decimal covers both.
    auto same = [](double written, double value, int decimals) {
        // A level of 73.0006 echoed as 73.001 differs by 0.0004 and passes; an echo of 73.01 does
        // not.
        return std::fabs(written - value) <= std::pow(10.0, -decimals);
    };
    // T1 is compared in ºC whatever unit it was sent in: 77 ºF must come back as 25.
    return same(echo.pressure, sent.pressure, 3) && same(echo.level, sent.level, 3) &&
           same(echo.t1Celsius, inletCelsius(sent), 2) && same(echo.rotameter, sent.rotameter, 3) &&
           same(echo.tamb, sent.tamb, 2) && same(echo.pamb, sent.pamb, 2);
}

std::string outcomeReason(const RunOutcome& outcome) {
    switch (outcome.outcome) {
    case Outcome::Ok:
        return "ok";
    case Outcome::NotStarted:
        return "no se pudo iniciar";
    case Outcome::TimedOut:
        return "tiempo agotado";
    case Outcome::Cancelled:
        return "cancelado";
    case Outcome::Crashed:
        return "terminó de forma anormal";
    case Outcome::BadResults:
        return "resultados incompletos";
    case Outcome::Foreign:
        return "resultados de otros datos";
    // Failed alone covers several causes, which the second switch tells apart by exit code.
    case Outcome::Failed:
        break;
    }
    switch (outcome.exitCode) {
    case SALIDA_PASS:
        return "datos no válidos";
    case SALIDA_TABLA:
        return "error en una tabla";
    case SALIDA_PASADAS:
        return "no converge";
    case SALIDA_NO_NUMERO:
        return "sin valor numérico";
    case SALIDA_RESULTADOS:
        return "no se pudo escribir resultados";
    case SALIDA_SIN_SOLUCION:
        return "sin solución física";
    default:
        return "error " + std::to_string(outcome.exitCode);
    }
}

std::string outcomeMessage(const RunOutcome& outcome) {
    std::string sentence;
    switch (outcome.outcome) {
    case Outcome::Ok:
        return std::string();
    // Returns at once, as the engine's message is already inside the sentence and would otherwise
    // appear again as the detail.
    case Outcome::NotStarted:
        // engineMessage holds the program's path.
        return "No se pudo iniciar el programa de simulación (" + outcome.engineMessage + ").";
    case Outcome::TimedOut:
        sentence = "La simulación no terminó en " + seconds(outcome.timeLimitMs) +
                   " segundos y se detuvo.";
        break;
    case Outcome::Cancelled:
        sentence = "La simulación se canceló.";
        break;
    case Outcome::Crashed:
        sentence = "El programa de simulación terminó de forma anormal.";
        break;
    case Outcome::BadResults:
        sentence = "El programa de simulación terminó sin dejar resultados completos "
                   "(resultados.txt).";
        break;
    case Outcome::Foreign:
        return "El fichero de resultados (resultados.txt) no corresponde a los datos de esta "
               "simulación: otro programa ha escrito en el mismo directorio a la vez. No se "
               "muestran sus números; pulse CALCULAR!!!! de nuevo.";
    case Outcome::Failed:
        sentence = exitSentence(outcome.exitCode);
        // The engine's line for this case says nothing the sentence does not.
        if (outcome.exitCode == SALIDA_SIN_SOLUCION)
            return sentence;
        break;
    }
    // The engine's line says which field, table or loop; its program name adds nothing.
    std::string detail = trimmed(outcome.engineMessage);
    // The prefix counts only at the very start, hence the trimming first. A message shorter than
    // eight characters just does not match.
    if (detail.compare(0, 8, "kalvex: ") == 0)
        detail.erase(0, 8);
    if (!detail.empty())
        sentence += "\n\nDetalle: " + detail;
    return sentence;
}

RunOutcome outcomeOf(const EngineEnd& end, const std::optional<RunInput>& expected) {
    RunOutcome outcome;
    outcome.timeLimitMs = end.timeLimitMs;
    outcome.engineMessage = end.engineMessage;
    // The order of the tests decides when several flags are set: a cancelled run stays Cancelled
    // even if it also counts as timed out or crashed. These three leave exitCode at -1.
    if (end.cancelled) {
        outcome.outcome = Outcome::Cancelled;
    } else if (end.timedOut) {
        outcome.outcome = Outcome::TimedOut;
    } else if (end.crashed) {
        outcome.outcome = Outcome::Crashed;
    } else if (end.exitCode != SALIDA_BIEN) {
        outcome.outcome = Outcome::Failed;
        outcome.exitCode = end.exitCode;
    } else {
        outcome.exitCode = end.exitCode;
        Results results{};
        Echo echo{};
        // An empty text from readResults means success. The echo is filled only then, so it is
        // judged second, and not at all without `expected`.
        if (!readResults(end.results, &results, &echo).empty()) {
            outcome.outcome = Outcome::BadResults;
        } else if (expected && !echoes(echo, *expected)) {
            outcome.outcome = Outcome::Foreign;
        } else {
            outcome.outcome = Outcome::Ok;
            // Replaces the default left by readResults. Only this branch fills outcome.results, so
            // the other outcomes carry no numbers.
            results.solution = end.direct ? Solution::Direct : Solution::Iterative;
            outcome.results = results;
        }
    }
    return outcome;
}

} // namespace core
