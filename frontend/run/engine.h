#pragma once

#include "core/results.h"
#include "runinput.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace run {

// What a run of the engine leaves and how it ended: the core's (core/results.h), with their
// texts as QString here.
using core::Echo;
using core::Outcome;
using core::Results;
using core::Solution;

// "iterativa" or "directa", as tables and files show it.
QString solutionName(Solution solution);
// The solution named so; nothing for any other text.
std::optional<Solution> solutionNamed(const QString& name);
// The tooltip of a T4 shown for want of superheating, in short lines.
QString t4WithoutSuperheatingNote();
// The status bar's words on how the results on show were found, and their explanation.
struct SolutionText {
    QString text;
    QString tooltip;
};
SolutionText solutionText(const Results& results);

// Reads the results file at `path`; an empty text on success, else why it could not.
QString readResults(const QString& path, Results* results, Echo* echo = nullptr);

// Whether the echo is that of `sent`: each value equal to the sent one within the last decimal
// the file writes it with.
using core::echoes;

// How a run ended (the core's RunOutcome, its engine's message as QString).
struct RunOutcome {
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;              // when the engine ended by itself
    QString engineMessage;          // its standard error, as readable text
    int timeLimitMs = 0;            // the time limit the run had
    std::optional<Results> results; // only when outcome is Ok

    bool ok() const { return outcome == Outcome::Ok; }
    // A few words for a table cell: "sin solución física", "no converge", "sin valor numérico",
    // "datos no válidos", "tiempo agotado", "cancelado", ...
    QString reason() const;
    // The whole Spanish message of the window's "AVISO": one sentence from the front end, then
    // only what the engine's own line adds.
    QString message() const;
};
core::RunOutcome toCore(const RunOutcome& outcome);
RunOutcome fromCore(const core::RunOutcome& outcome);

// The engine's trace (its standard output), kept in the working directory by a run that asks
// for it: replaced at every such run, so that it is always the last run's.
inline constexpr char traceFileName[] = "traza.txt";

// The engine's program file in `directory`: directory + separator + "kalvex" (".exe" on
// Windows).
QString enginePath(const QString& directory);

// One run of kalvex in a working directory that already holds PASS.txt and the tables: no
// arguments, no shell, no console window; standard output discarded unless the trace is kept,
// and looked through for the line of a condenser solved directly. A trace not kept is read as
// it comes by a thread of its own (on POSIX systems), so that the engine never waits on a
// full pipe while this thread is busy. Asynchronous: finished() comes once, also after cancel()
// or the time limit.
class EngineRun : public QObject {
    Q_OBJECT
public:
    EngineRun(const QString& program, const QString& workingDirectory, QObject* parent = nullptr);
    ~EngineRun() override; // stops a running engine without signalling

    void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    int timeLimit() const { return timeLimitMs_; }
    // The results are taken only if their file echoes these inputs (another program writing
    // in the same directory would otherwise pass its results for this run's).
    void expectInput(const RunInput& input) { expected_ = input; }
    // Writes the trace to traceFileName in the working directory instead of discarding it.
    void setKeepTrace(bool keep) { keepTrace_ = keep; }
    // Sends the trace straight to the null device, unread (a refused run's trace can pass a
    // megabyte): the outcome then does not tell how the condenser was solved.
    void setIgnoreTrace(bool ignore) { ignoreTrace_ = ignore; }
    void start();
    void cancel(); // stops the engine at once; finished() reports Cancelled
    bool isRunning() const;

signals:
    void finished(const run::RunOutcome& outcome);

private:
    struct TraceReader;
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void endTraceReader();
    void readTrace();
    void lookForDirectLine(const QByteArray& piece);
    void finish(run::RunOutcome outcome);

    QString program_, directory_;
    QProcess* process_ = nullptr;
    QTimer timer_;
    int timeLimitMs_ = 20000;
    bool timedOut_ = false, cancelled_ = false;
    bool keepTrace_ = false, ignoreTrace_ = false;
    QByteArray traceTail_; // the end of the trace read so far, where the line may start
    bool direct_ = false;  // the trace has the line of a condenser solved directly
    std::optional<RunInput> expected_;
    std::unique_ptr<TraceReader> reader_; // the thread reading a trace not kept
};

} // namespace run
