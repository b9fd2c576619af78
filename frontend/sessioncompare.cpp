/*
 * Puts the saved sessions of several groups side by side, as a table of all their runs and a table
 * of each group's mean absolute deviations. readSessionFile() fills one GroupSession per file; the
 * row functions turn a list of them into text with the number writer they are given, and
 * comparisonCsv() joins both tables in one document. No state is kept between calls.
 */
#include "sessioncompare.h"

#include "run/inputfile.h"
#include "sessiontable.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace session {

QString GroupSession::label() const {
    return group.isEmpty() ? QStringLiteral("(sin grupo: %1)").arg(QFileInfo(path).fileName())
                           : group.name;
}

QString readSessionFile(const QString& path, GroupSession* session) {
    QByteArray bytes;
    if (const QString why = run::readInputFile(path, &bytes); !why.isEmpty())
        return QStringLiteral("No se pudo abrir el archivo %1: %2.")
            .arg(QDir::toNativeSeparators(path), why);
    // Read into a local first, so that a file that fails leaves *session as it was.
    GroupSession read;
    read.path = path;
    const QString problem = fromJson(bytes, &read.rows, nullptr, &read.group);
    // The problem text is worded to complete a sentence that begins with the file's name.
    if (!problem.isEmpty())
        return QStringLiteral("El archivo %1 %2").arg(QDir::toNativeSeparators(path), problem);
    *session = read;
    return QString();
}

MeanDeviations meanAbsoluteDeviations(const QList<Row>& rows) {
    MeanDeviations means;
    std::array<double, QuantityCount> sums{};
    for (const Row& row : rows)
        for (int q = 0; q < QuantityCount; ++q)
            if (const std::optional<double> d = deviation(row, q)) {
                // Deviations of -2 and 4 and a row without one give a sum of 6 over a count of 2,
                // so a mean of 3: signs do not cancel out, and missing values do not pull the mean
                // down.
                sums[q] += std::fabs(*d);
                ++means.count[q];
            }
    // A quantity with no deviation in any row keeps its mean unset, which also avoids a division
    // by zero; meansRows() shows it as an empty cell.
    for (int q = 0; q < QuantityCount; ++q)
        if (means.count[q] > 0)
            means.mean[q] = sums[q] / means.count[q];
    return means;
}

QStringList comparisonHeader() {
    return QStringList{QStringLiteral("Grupo"), QStringLiteral("Nº")} + columnTitles();
}

QList<QStringList> comparisonRows(const QList<GroupSession>& sessions, const NumberText& number) {
    QList<QStringList> rows;
    for (const GroupSession& s : sessions) {
        const QList<QStringList> cells = tableCells(s.rows, number);
        // The run number starts again at 1 in each session, so a row is identified by its label
        // and number together.
        for (int i = 0; i < cells.size(); ++i)
            rows << (QStringList{s.label(), QString::number(i + 1)} + cells[i]);
    }
    return rows;
}

QStringList meansHeader() {
    QStringList header = {QStringLiteral("Grupo"), QStringLiteral("Alumnos"),
                          QStringLiteral("Ejecuciones")};
    // The quantities must follow the same order here as in meansRows(), where cells are matched to
    // titles by position alone.
    for (int q = 0; q < QuantityCount; ++q)
        header << QStringLiteral("|Δ%1| medio (%2)")
                      .arg(quantityName(q), isFlow(q) ? QStringLiteral("%") : QStringLiteral("K"));
    return header;
}

QList<QStringList> meansRows(const QList<GroupSession>& sessions, const NumberText& number) {
    QList<QStringList> rows;
    for (const GroupSession& s : sessions) {
        const MeanDeviations means = meanAbsoluteDeviations(s.rows);
        QStringList row = {s.label(), s.group.students.join(QStringLiteral(", ")),
                           QString::number(s.rows.size())};
        for (int q = 0; q < QuantityCount; ++q)
            row << (means.mean[q] ? number(roundedDeviation(q, *means.mean[q])) : QString());
        rows << row;
    }
    return rows;
}

QByteArray comparisonCsv(const QList<GroupSession>& sessions, run::CsvDialect dialect) {
    const NumberText number = [dialect](double v) { return run::csvNumber(v, dialect); };
    // Both tables use the same number writer and dialect. This one is built as a document of its
    // own, so it may bring a byte-order mark that would land in the middle of the file.
    QByteArray means = run::csvDocument(meansHeader(), meansRows(sessions, number), dialect);
    // One byte-order mark, at the start of the file.
    if (means.startsWith("\xEF\xBB\xBF"))
        means.remove(0, 3);
    return run::csvDocument(comparisonHeader(), comparisonRows(sessions, number), dialect) +
           "\r\n" + means;
}

} // namespace session
