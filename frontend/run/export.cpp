/*
 * Hands tables to the core's CSV and tab-separated writers, turning QString cells into UTF-8
 * strings on the way in and the finished text back into Qt types on the way out.
 */
#include "export.h"

namespace run {

namespace {

core::Cells toCore(const QStringList& cells) {
    core::Cells all;
    all.reserve(size_t(cells.size()));
    for (const QString& cell : cells)
        all.push_back(cell.toStdString());
    return all;
}

// Each row keeps its own length; none is padded or cut to match the header.
std::vector<core::Cells> toCore(const QList<QStringList>& rows) {
    std::vector<core::Cells> all;
    all.reserve(size_t(rows.size()));
    for (const QStringList& row : rows)
        all.push_back(toCore(row));
    return all;
}

} // namespace

QString csvNumber(double value, CsvDialect dialect) {
    return QString::fromStdString(core::csvNumber(value, dialect));
}

QByteArray csvDocument(const QStringList& header, const QList<QStringList>& rows,
                       CsvDialect dialect) {
    // Stays as bytes, with no second text conversion.
    return QByteArray::fromStdString(core::csvDocument(toCore(header), toCore(rows), dialect));
}

QString tabSeparatedText(const QStringList& header, const QList<QStringList>& rows) {
    return QString::fromStdString(core::tabSeparatedText(toCore(header), toCore(rows)));
}

} // namespace run
