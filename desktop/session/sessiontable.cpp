#include "session/sessiontable.h"

#include "run/flow.h"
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

QString quantityUnit(int quantity) {
    return isFlow(quantity) ? QStringLiteral("kg/s") : QStringLiteral("ºC");
}

QString deviationUnit(int quantity) {
    return isFlow(quantity) ? QStringLiteral("%") : QStringLiteral("K");
}

QString inputText(const run::RunInput& in, int column, const NumberText& number) {
    switch (column) {
    case T1Column:
        return number(in.t1);
    case UnitColumn:
        return run::unitName(in.unit);
    case TambColumn:
        return number(in.tamb);
    case PambColumn:
        return number(in.pamb);
    case PressureColumn:
        return number(in.pressure);
    case LevelColumn:
        return number(in.level);
    case RotameterColumn:
        return number(in.rotameter);
    case FlowLitresColumn:
        return run::shownQuantity(run::coolingFlow(in).litresPerMinute, run::Shown::FlowLitres,
                                  number);
    case FlowKgColumn: {
        const std::optional<double> kg = run::coolingFlow(in).kgPerSecond;
        return kg ? run::shownQuantity(*kg, run::Shown::FlowKilograms, number) : QString();
    }
    case MethodColumn:
        return run::methodName(in.method);
    default:
        return QString();
    }
}

QString largeDeviationHint(int quantity) {
    return isFlow(quantity)
               ? QStringLiteral("Desviación grande: más del %1 % del valor medido.")
                     .arg(largeFlowDeviation)
               : QStringLiteral("Desviación grande: más de %1 K.").arg(largeTemperatureDeviation);
}

} // namespace

int quantityColumn(int quantity, Cell cell) {
    return FirstQuantityColumn + 3 * quantity + static_cast<int>(cell);
}

int columnQuantity(int column) {
    if (column < FirstQuantityColumn || column >= NoteColumn)
        return -1;
    return (column - FirstQuantityColumn) / 3;
}

Cell columnCell(int column) {
    return static_cast<Cell>((column - FirstQuantityColumn) % 3);
}

QString columnTitle(int column) {
    static const QString inputs[FirstQuantityColumn] = {QStringLiteral("Hora"),
                                                        QStringLiteral("T1"),
                                                        QStringLiteral("Unidad de T1"),
                                                        QStringLiteral("Tamb (ºC)"),
                                                        QStringLiteral("Pamb corregida (mmHg)"),
                                                        QStringLiteral("Presión (psig)"),
                                                        QStringLiteral("Nivel (cm)"),
                                                        QStringLiteral("Rotámetro"),
                                                        QStringLiteral("Caudal (L/min)"),
                                                        QStringLiteral("Caudal (kg/s)"),
                                                        QStringLiteral("Método")};
    if (column < FirstQuantityColumn)
        return inputs[column];
    if (column == NoteColumn)
        return QStringLiteral("Nota");
    if (column == SolutionColumn)
        return QStringLiteral("Solución del condensador");
    if (column == T4MarkColumn)
        return QStringLiteral("T4 sin sobrecalentamiento (sí: T4 = T3)");
    const int q = columnQuantity(column);
    const QString name = quantityName(q);
    switch (columnCell(column)) {
    case Cell::Simulated:
        return QStringLiteral("%1 simulado (%2)").arg(name, quantityUnit(q));
    case Cell::Measured:
        return QStringLiteral("%1 medido (%2)").arg(name, quantityUnit(q));
    case Cell::Deviation:
        break;
    }
    return QStringLiteral("Δ%1 (%2)").arg(name, deviationUnit(q));
}

QStringList columnTitles() {
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles << columnTitle(c);
    return titles;
}

run::Shown resultShown(int quantity) {
    return isFlow(quantity) ? run::Shown::MassFlow : run::Shown::Temperature;
}

run::Shown deviationShown(int quantity) {
    return isFlow(quantity) ? run::Shown::FlowDeviation : run::Shown::TemperatureDeviation;
}

double roundedDeviation(int quantity, double deviation) {
    const double scale = std::pow(10.0, run::shownDecimals(deviationShown(quantity)));
    return std::round(deviation * scale) / scale;
}

QString cellText(const Row& row, int column, const NumberText& number, bool timeOnly) {
    if (column == TimeColumn)
        return row.time.toString(timeOnly ? QStringLiteral("HH:mm:ss")
                                          : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (column == NoteColumn)
        return row.note;
    if (column == SolutionColumn)
        return run::solutionName(row.results.solution);
    if (column == T4MarkColumn)
        return row.results.t4WithoutSuperheating() ? QStringLiteral("sí") : QStringLiteral("no");
    const int q = columnQuantity(column);
    if (q < 0)
        return inputText(row.input, column, number);
    switch (columnCell(column)) {
    case Cell::Simulated:
        // With the decimals of the results file, as the main window shows it.
        return run::shownQuantity(simulatedValue(row.results, q), resultShown(q), number);
    case Cell::Measured:
        // As it was typed.
        return row.measured[q] ? number(*row.measured[q]) : QString();
    case Cell::Deviation:
        break;
    }
    const std::optional<double> d = deviation(row, q);
    return d ? run::shownQuantity(roundedDeviation(q, *d), deviationShown(q), number) : QString();
}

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
        if (std::exchange(added_, false) && rows == *rowsShown)
            return;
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
        return cellText(row, column, &SessionTableModel::shown, true);
    case Qt::TextAlignmentRole:
        return int((column == NoteColumn || column == MethodColumn || column == SolutionColumn ||
                            column == T4MarkColumn
                        ? Qt::AlignLeft
                        : Qt::AlignRight) |
                   Qt::AlignVCenter);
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
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        session_->setMeasured(index.row(), q, std::nullopt);
        return true;
    }
    const std::optional<double> number = run::parseNumber(text);
    if (!number) {
        emit invalidMeasurement(
            QStringLiteral("El valor medido de %1 de la ejecución %2 no es un número: «%3».")
                .arg(quantityName(q))
                .arg(index.row() + 1)
                .arg(text));
        return false;
    }
    session_->setMeasured(index.row(), q, number);
    return true;
}

} // namespace session
