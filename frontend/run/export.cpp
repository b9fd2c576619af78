#include "export.h"

#include "numbers.h"

namespace run {

namespace {

QChar separator(CsvDialect dialect) {
    return dialect == CsvDialect::Comma ? QLatin1Char(';') : QLatin1Char(',');
}

// A cell as it stands in the document: quoted, with its quotes doubled, when it holds the
// separator, a quote or a line end.
QString csvCell(const QString& cell, QChar sep) {
    const bool quoted = cell.contains(sep) || cell.contains(QLatin1Char('"')) ||
                        cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    if (!quoted)
        return cell;
    QString doubled = cell;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& cells, QChar sep) {
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells)
        written << csvCell(cell, sep);
    return written.join(sep).toUtf8() + "\r\n";
}

// A tab-separated cell cannot hold a tab or a line end: each becomes a blank.
QString tabCell(QString cell) {
    for (QChar& c : cell)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return cell;
}

QString tabLine(const QStringList& cells) {
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells)
        written << tabCell(cell);
    return written.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

} // namespace

QString csvNumber(double value, CsvDialect dialect) {
    QString text = shownNumber(value);
    if (dialect == CsvDialect::Comma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QByteArray csvDocument(const QStringList& header, const QList<QStringList>& rows,
                       CsvDialect dialect) {
    const QChar sep = separator(dialect);
    QByteArray document("\xEF\xBB\xBF");
    document += csvLine(header, sep);
    for (const QStringList& row : rows)
        document += csvLine(row, sep);
    return document;
}

QString tabSeparatedText(const QStringList& header, const QList<QStringList>& rows) {
    QString text = tabLine(header);
    for (const QStringList& row : rows)
        text += tabLine(row);
    return text;
}

} // namespace run
