#pragma once

#include "labsession.h"
#include "run/export.h"
#include "sessiontable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Several groups' sessions side by side, for grading: every run of every group with its
// conditions, measured and simulated values and deviations, and each group's mean absolute
// deviation per quantity. The session files are only read.
namespace session {

struct GroupSession {
    QString path; // the file it was read from
    Group group;
    QList<Row> rows;
    // The group's name, or for a session without a group the name of its file.
    QString label() const;
};

// Reads one session file; an empty text on success, else a Spanish sentence naming the file
// and what is wrong with it. The file is never written.
QString readSessionFile(const QString& path, GroupSession* session);

// The mean of |simulated − measured| over the runs with a measured value of each quantity (K
// for the temperatures, % for the flows), and how many runs it is taken over; nothing where the
// group measured none.
struct MeanDeviations {
    std::array<std::optional<double>, QuantityCount> mean;
    std::array<int, QuantityCount> count{};
};
MeanDeviations meanAbsoluteDeviations(const QList<Row>& rows);

// The table of all runs: "Grupo", "Nº", then the session table's columns.
QStringList comparisonHeader();
QList<QStringList> comparisonRows(const QList<GroupSession>& sessions, const NumberText& number);

// The table of the means: "Grupo", "Alumnos", "Ejecuciones", then "|ΔT2| medio (K)" ...
// "|ΔMcond| medio (%)", each mean rounded as the deviations are.
QStringList meansHeader();
QList<QStringList> meansRows(const QList<GroupSession>& sessions, const NumberText& number);

// Both tables as one CSV document of the dialect: the runs, an empty line, the means.
QByteArray comparisonCsv(const QList<GroupSession>& sessions, run::CsvDialect dialect);

} // namespace session
