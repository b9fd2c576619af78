#pragma once

#include "export.h"
#include "flow.h"
#include "numbers.h"
#include "session.h"

#include <functional>
#include <string>
#include <vector>

// The session's table, the same for its window, the clipboard, the CSV file and the report: its
// columns, the text of each cell, and the report's paragraph on the model.
namespace core {

enum SessionColumn : int {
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
    FirstQuantityColumn, // then simulated, measured, deviation for each output in order
    NoteColumn = FirstQuantityColumn + 3 * kOutputCount,
    SolutionColumn, // how the engine solved the condenser: "iterativa" or "directa"
    T4MarkColumn,   // "sí" where T4 is the saturation temperature for want of superheating
    ColumnCount
};

enum class SessionCell { Simulated, Measured, Deviation };
int quantityColumn(int quantity, SessionCell cell);
// The output and the kind of cell of a column from FirstQuantityColumn on; -1 before it.
int columnQuantity(int column);
SessionCell columnCell(int column);

// A column's title, with its unit: "T2 simulado (ºC)", "ΔMevap (%)".
std::string columnTitle(int column);
std::vector<std::string> columnTitles();

// How an output's simulated (or measured) value and its deviation are shown.
Shown resultShown(int quantity);
Shown deviationShown(int quantity);
// A deviation as the table shows it: to 0.01 K, or to 0.1 % for a flow (halves away from zero).
double roundedDeviation(int quantity, double deviation);

// The hint of a large deviation: "Desviación grande: más de 2 K.".
std::string largeDeviationHint(int quantity);
// Why a measured value typed is refused: "El valor medido de T2 de la ejecución 3 no es un
// número: «abc»." (`index` from 0).
std::string measuredProblem(int quantity, int index, const std::string& typed);

// The text of one cell. `number` writes the inputs and the measured values as they were typed;
// the simulated values, the cooling-water flow and the deviations are shown by shownQuantity's
// rule with the decimal separator `point`. The time is written in full ("2026-05-04 10:15:30",
// at the offset it was taken at) unless `timeOnly` asks for the clock time the window shows.
using NumberText = std::function<std::string(double)>;
std::string cellText(const SessionRow& row, int column, const NumberText& number,
                     const std::string& point, const WaterDensity& density, bool timeOnly = false);
std::vector<Cells> tableCells(const std::vector<SessionRow>& rows, const NumberText& number,
                              const std::string& point, const WaterDensity& density);

// The session's table as a CSV document in `dialect`: the table's columns, the inputs and the
// measured values with every digit, then the group and its students on every row, so that the
// rows of several groups can be put together.
std::string sessionCsv(const Session& session, CsvDialect dialect, const WaterDensity& density);

// Where the report sends a reader for the sources of the property tables, and whether it says
// how the condenser was solved: the desktop's report names its manual, the page's the data's
// README.
enum class ReportFace { Desktop, Page };
// The report's paragraph on the model and the evaporator method of the runs.
std::string modelParagraph(const std::vector<SessionRow>& rows, ReportFace face);

} // namespace core
