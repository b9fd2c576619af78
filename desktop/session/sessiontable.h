#pragma once

#include "core/sessiontable.h"
#include "run/numbers.h"
#include "session/labsession.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <memory>

// The columns of the session's table, shared by the window, the CSV export and the report.
namespace session {

// The columns are the core's (core/sessiontable.h).
using Column = core::SessionColumn;
using core::ColumnCount;
using core::FirstQuantityColumn;
using core::FlowKgColumn;
using core::FlowLitresColumn;
using core::LevelColumn;
using core::MethodColumn;
using core::NoteColumn;
using core::PambColumn;
using core::PressureColumn;
using core::RotameterColumn;
using core::SolutionColumn;
using core::T1Column;
using core::T4MarkColumn;
using core::TambColumn;
using core::TimeColumn;
using core::UnitColumn;

using Cell = core::SessionCell;
using core::columnCell;
using core::columnQuantity;
using core::quantityColumn;

// A column's title, with its unit: "T2 simulado (ºC)", "ΔMevap (%)".
QString columnTitle(int column);
QStringList columnTitles();

// The text of one cell (core::cellText); `number` writes the inputs and the measured values as
// they were typed, and gives the decimal separator of the other numbers (the time is written in
// full for a file, `timeOnly` gives the clock time the window shows).
using NumberText = std::function<QString(double)>;
QString cellText(const Row& row, int column, const NumberText& number, bool timeOnly = false);
QList<QStringList> tableCells(const QList<Row>& rows, const NumberText& number);

using core::deviationShown;
using core::resultShown;
using core::roundedDeviation;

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
