#pragma once

#include "run/enginerun.h"
#include "run/export.h"
#include "session/labsession.h"
#include "session/sessiontable.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// Several groups' sessions side by side, for grading: every run of every group with its
// conditions, measured and simulated values and deviations, and each group's mean absolute
// deviation per quantity. Every run's stored inputs are run again with the engine, and the
// comparison rests on what it gives now. The session files are only read.
namespace session {

// What the engine gives now for a run's stored inputs, beside what the file holds.
struct RunCheck {
    enum class State {
        Unchecked, // not run again: the stored results stand
        Same,      // the same results, to the decimals resultados.txt writes
        Differs,   // other results than the file's: `differing` names them
        Refused    // the engine gives no results for these inputs now
    };
    State state = State::Unchecked;
    run::Results fresh{}; // Same and Differs
    QList<int> differing; // Differs: the quantities whose stored value is not the fresh one
    QString reason;       // Refused: the engine's reason in a few words
};

struct GroupSession {
    QString path; // the file it was read from
    Group group;
    QList<Row> rows;
    QList<RunCheck> checks; // one a row once run again; empty before
    // The group's name, or for a session without a group the name of its file.
    QString label() const;
    RunCheck check(int row) const { return row < checks.size() ? checks[row] : RunCheck(); }
};

// Reads one session file; an empty text on success, else a Spanish sentence naming the file
// and what is wrong with it. The file is never written.
QString readSessionFile(const QString& path, GroupSession* session);

// The files in their order, each once: a file named again, by another path too, is left out.
QStringList distinctFiles(const QStringList& paths);

// A stored run beside the engine's outcome for its inputs.
RunCheck checkOf(const Row& row, const run::RunOutcome& outcome);

// Runs every run of every session again with the engine of `dataDirectory` (kalvex without its
// trace, as many at once as a study runs them), and records in each session what it gave. An
// empty text when all were run, else why not (the sessions then keep their runs unchecked);
// `stop`, asked as the runs go, cancels them.
QString recheckSessions(QList<GroupSession>* sessions, const QString& dataDirectory,
                        const std::function<bool()>& stop = {});

// The results the comparison takes for a run: the fresh ones; the stored ones of a run not run
// again; none for a run the engine refuses now.
std::optional<run::Results> comparedResults(const GroupSession& session, int row);
// A T4 that the fresh run gives as the saturation temperature, for want of superheating: not
// compared with the measured T4.
bool t4LeftOut(const GroupSession& session, int row);
// Simulated − measured from the compared results (K, or % of the measured value for a flow);
// none without a measured value, for a refused run, or for a T4 left out.
std::optional<double> comparedDeviation(const GroupSession& session, int row, int quantity);
// The tooltip of a T4 left out, in short lines.
QString t4LeftOutNote();

// The mean of |simulated − measured| over the runs with a compared deviation of each quantity
// (K for the temperatures, % for the flows), and how many runs it is taken over; nothing where
// there is none.
struct MeanDeviations {
    std::array<std::optional<double>, QuantityCount> mean;
    std::array<int, QuantityCount> count{};
};
MeanDeviations meanAbsoluteDeviations(const GroupSession& session);

// A number with `decimals` decimals (as typed, no trailing zeros, for -1), in the form of the
// window or of a CSV dialect.
using FixedText = std::function<QString(double value, int decimals)>;
FixedText fixedText(const QLocale& locale);
FixedText fixedText(run::CsvDialect dialect);

// The table of all runs: "Grupo", "Nº", the session table's columns, then "Comprobación con el
// modelo" and "T4 sin sobrecalentamiento". Simulated values with the decimals of resultados.txt
// (temperatures 2, flows 7), measured ones likewise, deviations 2 decimals in K and 1 in %.
QStringList comparisonHeader();
QList<QStringList> comparisonRows(const QList<GroupSession>& sessions, const FixedText& number);

// The table of the means: "Grupo", "Alumnos", "Ejecuciones", each quantity's mean
// ("|ΔT2| medio (K)") followed by its count ("n ΔT2"), then how many runs differ from their
// file and how many the engine refuses now.
QStringList meansHeader();
QList<QStringList> meansRows(const QList<GroupSession>& sessions, const FixedText& number);

// Both tables as one CSV document of the dialect: the runs, an empty line, the means.
QByteArray comparisonCsv(const QList<GroupSession>& sessions, run::CsvDialect dialect);

} // namespace session
