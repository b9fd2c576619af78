#pragma once

#include "core/runinput.h"

#include <optional>
#include <string>

// What one run of the engine leaves and what its end means to the student: the numbers of
// resultados.txt and the inputs it echoes, how the condenser was solved, the T4 shown for want
// of superheating, and the sentence and the few words of a run without results.
namespace core {

// How the engine found the condenser's answer: by its loops (a first or a second attempt), or
// with both failing, by solving the stage's equations directly.
enum class Solution { Iterative, Direct };
// "iterativa" or "directa", as tables and files show it.
std::string solutionName(Solution solution);
// The solution named so; nothing for any other text.
std::optional<Solution> solutionNamed(const std::string& name);
// The line of the engine's trace that says the condenser's equations were solved directly, both
// iterative attempts having failed; and whether a trace holds it.
std::string solutionLine();
bool solvedDirectly(const std::string& trace);

// The numbers a run's resultados.txt gives: line 9 and line 11, in the file's order; and from
// the run's trace, how the condenser was solved.
struct Results {
    double t2, t3, t4, t5, t6;
    double flowEvap; // line 11, first number: steam condensed in the evaporator shell, kg/s
    double flowCond; // line 11, second number: vapour taken up by the condenser, kg/s
    Solution solution = Solution::Iterative;

    // T4 shown as the saturation temperature at the ambient pressure (T3 and T5 of the file):
    // where the evaporator's loop ends above the inner wall temperature the engine writes that
    // temperature for T4, the model having found no superheating at this point.
    bool t4WithoutSuperheating() const { return t4 == t3; }
};
// The tooltip of a T4 so marked, in short lines.
std::string t4WithoutSuperheatingNote();

// The main window's status-bar words on how the results on show were found, and their
// explanation (with the note of a T4 so marked).
struct SolutionText {
    std::string text;
    std::string tooltip;
};
SolutionText solutionText(const Results& results);

// The inputs resultados.txt echoes on its lines 3 and 5, as the engine understood them.
struct Echo {
    double pressure, level, t1Celsius, rotameter; // line 3: psig, cm, ºC, scale reading
    double tamb, pamb;                            // line 5: ºC, mmHg
};

// Reads the bytes of a results file (nothing: the file could not be opened); an empty text on
// success, else why it could not.
std::string readResults(const std::optional<std::string>& contents, Results* results,
                        Echo* echo = nullptr);

// Whether the echo is that of `sent`: each value equal to the sent one within the last decimal
// the file writes it with.
bool echoes(const Echo& echo, const RunInput& sent);

// How a run ended.
enum class Outcome {
    Ok,         // exit 0 and a complete resultados.txt
    NotStarted, // the engine could not be started
    TimedOut,   // stopped at the time limit
    Cancelled,  // stopped by cancel()
    Crashed,    // ended abnormally
    Failed,     // a non-zero exit code (see exitCode)
    BadResults, // exit 0 but resultados.txt missing or incomplete
    Foreign     // exit 0, but resultados.txt does not echo the inputs this run sent
};

struct RunOutcome {
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;              // when the engine ended by itself
    std::string engineMessage;      // its standard error, as readable text
    int timeLimitMs = 0;            // the time limit the run had
    std::optional<Results> results; // only when outcome is Ok

    bool ok() const { return outcome == Outcome::Ok; }
};

// A few words for a table cell: "sin solución física", "no converge", "sin valor numérico",
// "datos no válidos", "tiempo agotado", "cancelado", ...
std::string outcomeReason(const RunOutcome& outcome);
// The whole Spanish message of the window's "AVISO": one sentence from the front end, then
// only what the engine's own line adds. Empty for a run that went well.
std::string outcomeMessage(const RunOutcome& outcome);

// How the engine's process ended, as the face that ran it saw it.
struct EngineEnd {
    bool cancelled = false, timedOut = false, crashed = false;
    int exitCode = 0;
    std::string engineMessage;
    int timeLimitMs = 0;
    // The bytes of resultados.txt in the run's directory (nothing when there was none), read
    // once the engine ended by itself with 0.
    std::optional<std::string> results;
    bool direct = false; // its trace held the line of a condenser solved directly
};
// The outcome of that end; the results are taken only if their file echoes `expected`, when
// given (another program writing in the same directory would otherwise pass its results for
// this run's).
RunOutcome outcomeOf(const EngineEnd& end, const std::optional<RunInput>& expected);

} // namespace core
