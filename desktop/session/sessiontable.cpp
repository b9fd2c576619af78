/*
 * Turns the runs of a session into text cells and offers them to a view as an editable table.
 * Titles and cell texts come from the core, with the numbers written by a function the caller
 * gives. The model keeps no copy of the runs: it reads them from the session at each request, and
 * hands edits to the session. The session's signals tell it what to announce to the view: a row
 * inserted, cells changed, or a reset. For that it remembers the number of rows last announced.
 */
#include "session/sessiontable.h"

#include "run/flow.h"
#include "run/inputfile.h"
#include "run/numbers.h"
#include "run/runinput.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <cmath>
#include <utility>

namespace session {

namespace {

QString largeDeviationHint(int quantity) {
    return run::fromCoreText(core::largeDeviationHint(quantity));
}

} // namespace

QString columnTitle(int column) {
    return QString::fromStdString(core::columnTitle(column));
}

QStringList columnTitles() {
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles << columnTitle(c);
    return titles;
}

QString cellText(const Row& row, int column, const NumberText& number, bool timeOnly) {
    // The separator `number` writes between the digits of "0.5".
    const QString half = number(0.5);
    // What stands between the first and the last character is the separator: "0,5" gives ",". A
    // text of two characters or fewer has none, and a point is used.
    const std::string point = half.size() > 2 ? half.mid(1, half.size() - 2).toStdString() : ".";
    return run::fromCoreText(core::cellText(
        tableRow(row), column, [&number](double v) { return run::coreText(number(v)); }, point,
        run::waterDensity(), timeOnly));
}

// The cells follow the order of columnTitles, so titles and lines can be written together; the
// time comes in full, as timeOnly is left false.
QList<QStringList> tableCells(const QList<Row>& rows, const NumberText& number) {
    QList<QStringList> cells;
    for (const Row& row : rows) {
        QStringList line;
        for (int c = 0; c < ColumnCount; ++c)
            line << cellText(row, c, number);
        cells << line;
    }
    return cells;
}

SessionTableModel::SessionTableModel(LabSession* session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {
    // An edit changes cells only, and keeps the view's current cell; a run added is one row
    // more at the end (the others stay as they were); runs removed or another session change
    // the rows.
    auto rowsShown = std::make_shared<int>(session->rows().size());
    // Relies on the session sending runAdded before changed. Both handlers share the count: here
    // it goes from, say, 4 to 5, and row 4 is announced as inserted. A count that is not one more
    // is left to the changed handler.
    connect(session, &LabSession::runAdded, this, [this, rowsShown] {
        const int rows = session_->rows().size();
        if (rows != *rowsShown + 1)
            return;
        beginInsertRows(QModelIndex(), *rowsShown, *rowsShown);
        *rowsShown = rows;
        endInsertRows();
        added_ = true;
    });
    connect(session, &LabSession::changed, this, [this, rowsShown] {
        const int rows = session_->rows().size();
        // The insertion has told the view already, and a reset would cost it its current cell. The
        // exchange clears the flag whatever the count, so the next change is judged by itself.
        if (std::exchange(added_, false) && rows == *rowsShown)
            return;
        // With no rows there is no last cell to name, so an empty table is reset.
        if (rows == *rowsShown && rows > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
            return;
        }
        beginResetModel();
        *rowsShown = rows;
        endResetModel();
    });
}

int SessionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : session_->rows().size();
}

int SessionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString SessionTableModel::shown(double value) {
    return run::shownNumber(value, QLocale());
}

QVariant SessionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Row& row = session_->rows().at(index.row());
    const int column = index.column();
    const int q = columnQuantity(column);
    const std::optional<double> d =
        q >= 0 && columnCell(column) == Cell::Deviation ? deviation(row, q) : std::nullopt;
    const bool large = d && isLarge(q, *d);
    // A simulated T4 that is the saturation temperature for want of superheating.
    const bool t4Mark =
        q == T4 && columnCell(column) == Cell::Simulated && row.results.t4WithoutSuperheating();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The editor opens with the text on show; the full date is left to the tooltip.
        return cellText(row, column, &SessionTableModel::shown, true);
    case Qt::TextAlignmentRole:
        return int((column == NoteColumn || column == MethodColumn || column == SolutionColumn ||
                            column == T4MarkColumn
                        ? Qt::AlignLeft
                        : Qt::AlignRight) |
                   Qt::AlignVCenter);
    // The colours do not compete: a large deviation, a marked T4 and a measured value stand in
    // three different kinds of column.
    case Qt::BackgroundRole:
        if (large)
            return QBrush(QColor(255, 205, 205));
        if (t4Mark)
            return QBrush(QColor(255, 215, 150));
        if (q >= 0 && columnCell(column) == Cell::Measured)
            return QBrush(QColor(255, 255, 225));
        return {};
    case Qt::FontRole:
        if (large) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        if (large)
            return largeDeviationHint(q);
        if (t4Mark || (column == T4MarkColumn && row.results.t4WithoutSuperheating()))
            return run::t4WithoutSuperheatingNote();
        if (column == TimeColumn)
            return row.time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        return {};
    default:
        return {};
    }
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The unit on a line of its own keeps the columns narrow.
    return columnTitle(section).replace(QStringLiteral(" ("), QStringLiteral("\n("));
}

Qt::ItemFlags SessionTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int column = index.column();
    const int q = columnQuantity(column);
    // setData accepts the same columns; the two conditions must change together.
    if (column == NoteColumn || (q >= 0 && columnCell(column) == Cell::Measured))
        f |= Qt::ItemIsEditable;
    return f;
}

bool SessionTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int column = index.column();
    if (column == NoteColumn) {
        session_->setNote(index.row(), value.toString());
        return true;
    }
    const int q = columnQuantity(column);
    if (q < 0 || columnCell(column) != Cell::Measured)
        return false;
    // Blank text removes the measured value, which is not the same as zero. Text that is no number
    // leaves the session alone: the signal carries the message, and false tells the view that
    // nothing was set. No dataChanged is sent from here; that is left to the handler of the
    // session's changed signal.
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        session_->setMeasured(index.row(), q, std::nullopt);
        return true;
    }
    const std::optional<double> number = run::parseNumber(text);
    if (!number) {
        emit invalidMeasurement(
            run::fromCoreText(core::measuredProblem(q, index.row(), run::coreText(text))));
        return false;
    }
    session_->setMeasured(index.row(), q, number);
    return true;
}

} // namespace session
