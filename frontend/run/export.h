#pragma once

#include "core/export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "wholefile.h" // saveFileWhole, which every export goes through

namespace run {

// The two CSV forms a table is saved in, and how a table is written in them: the core's
// (core/export.h), with its cells as QString here.
using core::CsvDialect;

// A number in a CSV cell of the dialect: the shown number (at most 15 significant digits, no
// exponent) with the dialect's decimal separator.
QString csvNumber(double value, CsvDialect dialect);

// A whole CSV document: UTF-8 with a byte-order mark, the header row, then the rows, CR LF
// line ends; a cell holding the separator, a quote or a line end is quoted.
QByteArray csvDocument(const QStringList& header, const QList<QStringList>& rows,
                       CsvDialect dialect);

// The same table as tab-separated text for the clipboard (numbers as given in the cells).
QString tabSeparatedText(const QStringList& header, const QList<QStringList>& rows);

} // namespace run
