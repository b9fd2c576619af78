#pragma once

#include "run/numbers.h"
#include "session/labsession.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>

// The columns of the session's table, shared by the window, the CSV export and the report.
namespace session {

enum Column {
    TimeColumn,
    T1Column,
    UnitColumn,
    TambColumn,
    PambColumn,
    PressureColumn,
    LevelColumn,
    RotameterColumn,
    FlowLitresColumn, // the cooling-water flow of the reading, L/min
    FlowKgColumn,     // and kg/s with the water density at T1
    MethodColumn,
    FirstQuantityColumn, // then simulated, measured, deviation for each quantity in order
    NoteColumn = FirstQuantityColumn + 3 * QuantityCount,
    SolutionColumn, // how the engine solved the condenser: "iterativa" or "directa"
    T4MarkColumn,   // "sí" where T4 is the saturation temperature for want of superheating
    ColumnCount
};

enum class Cell { Simulated, Measured, Deviation };
int quantityColumn(int quantity, Cell cell);
// The quantity and the kind of cell of a column from FirstQuantityColumn on; -1 before it.
int columnQuantity(int column);
Cell columnCell(int column);

// A column's title, with its unit: "T2 simulada (ºC)", "ΔMevap (%)".
QString columnTitle(int column);
QStringList columnTitles();

// The text of one cell; `number` writes the inputs and the measured values as they were
// typed, and gives the decimal separator of the simulated values, the cooling-water flow and
// the deviations, which are shown by run::shownQuantity's rule (the time is written in full for
// a file, `timeOnly` gives the clock time the window shows). Deviations are rounded to 0.01 K
// and 0.1 %.
using NumberText = std::function<QString(double)>;
QString cellText(const Row& row, int column, const NumberText& number, bool timeOnly = false);
QList<QStringList> tableCells(const QList<Row>& rows, const NumberText& number);

// What a quantity's simulated (or measured) value and its deviation are, for the decimals they
// are shown with (core::kShownDecimals).
run::Shown resultShown(int quantity);
run::Shown deviationShown(int quantity);

// Deviation rounded as the table shows it.
double roundedDeviation(int quantity, double deviation);

// The session's runs as a table: measured values and the note can be edited, the deviations
// follow, and large ones are marked.
class SessionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SessionTableModel(LabSession* session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A number as the window shows it: the user's decimal separator.
    static QString shown(double value);

signals:
    // A measured value typed that is not one number; the cell keeps what it had.
    void invalidMeasurement(const QString& message);

private:
    LabSession* session_;
    bool added_ = false; // a run was added, and the change that follows is its own
};

} // namespace session
