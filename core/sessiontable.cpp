/*
 * Turns the runs of a session into text, one cell at a time, each cell addressed by its column
 * number. The columns before FirstQuantityColumn come from the run's inputs, then each output has
 * three neighbouring columns, and the note, the condenser's solution and the T4 mark close the
 * row. cellText writes a cell, tableCells calls it for each run and column, and sessionCsv appends
 * the group to those rows. Titles are found by the same column numbers, so header and cells stay
 * aligned. No state is kept between calls: number format, decimal separator and water density come
 * from the caller.
 */
#include "core/sessiontable.h"

#include "core/results.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

std::string quantityUnit(int quantity) {
    return isFlow(quantity) ? "kg/s" : "ºC";
}

std::string deviationUnit(int quantity) {
    return isFlow(quantity) ? "%" : "K";
}

// Covers only the input columns; cellText deals with the time before coming here, and a column
// without a case gives an empty cell. The two flows are not kept in the run: they are worked out
// again from its inputs at each call.
std::string inputText(const RunInput& in, int column, const NumberText& number,
                      const std::string& point, const WaterDensity& density) {
    switch (column) {
    case T1Column:
        return number(in.t1);
    case UnitColumn:
        return unitName(in.unit);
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
        return shownQuantity(coolingFlow(in, density).litresPerMinute, Shown::FlowLitres, point);
    case FlowKgColumn: {
        // The mass flow may be missing although the flow in litres is not; its cell is then left
        // empty.
        const std::optional<double> kg = coolingFlow(in, density).kgPerSecond;
        return kg ? shownQuantity(*kg, Shown::FlowKilograms, point) : std::string();
    }
    case MethodColumn:
        return methodName(in.method);
    default:
        return std::string();
    }
}

// A text with its capitals in lower case (the names it is given are Spanish words whose only
// letters outside ASCII are already small).
std::string lowered(std::string text) {
    // Working byte by byte is enough for UTF-8: the bytes of an accented letter lie outside the
    // ASCII range, so they are never mistaken for a capital.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The runs `chosen` picks, as a phrase: "la ejecución 2", "las ejecuciones 1 y 3".
template <typename Chosen>
std::string runsWhere(const std::vector<SessionRow>& rows, Chosen chosen) {
    // The indexes are counted from 0, as runsPhrase expects them; it writes index 1 as run 2.
    // Callers take an empty phrase to mean that no run was chosen.
    std::vector<int> indexes;
    for (size_t i = 0; i < rows.size(); ++i)
        if (chosen(rows[i]))
            indexes.push_back(int(i));
    return runsPhrase(indexes);
}

// How the engine solved the condenser: by its nested iterations, or, where they found no
// answer, by its equations solved directly.
std::string condenserSentence(const std::vector<SessionRow>& rows) {
    const auto direct = [](const SessionRow& row) {
        // The row keeps the solution as text, so it is compared with the name the engine's value
        // has; any other text counts as not direct.
        return row.solution == solutionName(Solution::Direct);
    };
    const std::string directRuns = runsWhere(rows, direct);
    if (directRuns.empty())
        return std::string();
    // A session of one run is still named by its number, since "todas las ejecuciones" would read
    // oddly for a single one.
    const bool every = rows.size() > 1 && std::all_of(rows.cbegin(), rows.cend(), direct);
    // The leading blank belongs to the text: modelParagraph appends this sentence straight after
    // its own full stop.
    return " Donde las iteraciones no dan respuesta, el simulador resuelve directamente las "
           "ecuaciones del condensador: así se resolvió en " +
           (every ? std::string("todas las ejecuciones") : directRuns) + ".";
}

} // namespace

int quantityColumn(int quantity, SessionCell cell) {
    // Output 2 with Deviation gives FirstQuantityColumn + 6 + 2. columnQuantity and columnCell
    // undo this: 8 / 3 is 2 and 8 % 3 is 2 again. All three depend on the order of SessionCell and
    // on there being three cells an output.
    return FirstQuantityColumn + 3 * quantity + static_cast<int>(cell);
}

int columnQuantity(int column) {
    // The lower bound has to be tested before dividing: integer division truncates towards zero,
    // so the two columns just before FirstQuantityColumn would otherwise come out as output 0. The
    // note and the columns after it give -1 too.
    if (column < FirstQuantityColumn || column >= NoteColumn)
        return -1;
    return (column - FirstQuantityColumn) / 3;
}

SessionCell columnCell(int column) {
    // Meaningful only for a column where columnQuantity is not -1; the remainder is cast without a
    // check.
    return static_cast<SessionCell>((column - FirstQuantityColumn) % 3);
}

std::string columnTitle(int column) {
    // The titles stand in the order of SessionColumn and are picked by position, so a column added
    // before FirstQuantityColumn needs its title at the same place here.
    static const char* const inputs[FirstQuantityColumn] = {
        "Hora",           "T1",         "Unidad de T1", "Tamb (ºC)",      "Pamb corregida (mmHg)",
        "Presión (psig)", "Nivel (cm)", "Rotámetro",    "Caudal (L/min)", "Caudal (kg/s)",
        "Método"};
    if (column < FirstQuantityColumn)
        return inputs[column];
    if (column == NoteColumn)
        return "Nota";
    if (column == SolutionColumn)
        return "Solución del condensador";
    if (column == T4MarkColumn)
        return "T4 sin sobrecalentamiento (sí: T4 = T3)";
    // The note, solution and T4 mark have returned by now, so a column below ColumnCount gives a
    // valid index into kOutputs.
    const int q = columnQuantity(column);
    const std::string name = kOutputs[q].name;
    switch (columnCell(column)) {
    case SessionCell::Simulated:
        return name + " simulado (" + quantityUnit(q) + ")";
    case SessionCell::Measured:
        return name + " medido (" + quantityUnit(q) + ")";
    case SessionCell::Deviation:
        break;
    }
    return "Δ" + name + " (" + deviationUnit(q) + ")";
}

std::vector<std::string> columnTitles() {
    std::vector<std::string> titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles.push_back(columnTitle(c));
    return titles;
}

Shown resultShown(int quantity) {
    return isFlow(quantity) ? Shown::MassFlow : Shown::Temperature;
}

Shown deviationShown(int quantity) {
    return isFlow(quantity) ? Shown::FlowDeviation : Shown::TemperatureDeviation;
}

double roundedDeviation(int quantity, double deviation) {
    // With two decimals the scale is 100: 1.237 K becomes 123.7, rounds to 124 and gives 1.24 K.
    const double scale = std::pow(10.0, shownDecimals(deviationShown(quantity)));
    return std::round(deviation * scale) / scale;
}

std::string largeDeviationHint(int quantity) {
    // The figures come from the constants, so the hint changes with them.
    return isFlow(quantity)
               ? "Desviación grande: más del " + shownNumber(kLargeFlowDeviation) +
                     " % del valor medido."
               : "Desviación grande: más de " + shownNumber(kLargeTemperatureDeviation) + " K.";
}

std::string measuredProblem(int quantity, int index, const std::string& typed) {
    return "El valor medido de " + std::string(kOutputs[quantity].name) + " de la ejecución " +
           std::to_string(index + 1) + " no es un número: «" + typed + "».";
}

std::string cellText(const SessionRow& row, int column, const NumberText& number,
                     const std::string& point, const WaterDensity& density, bool timeOnly) {
    if (column == TimeColumn) {
        // "yyyy-MM-ddTHH:mm:ss" and the offset, as the file keeps it.
        if (row.time.size() < 19)
            return std::string();
        // The date takes characters 0 to 9 and the clock time 11 to 18, hence the 19 characters
        // required above; a shorter text gives an empty cell. The "T" becomes a blank and the
        // offset is dropped.
        return timeOnly ? row.time.substr(11, 8)
                        : row.time.substr(0, 10) + " " + row.time.substr(11, 8);
    }
    if (column == NoteColumn)
        return row.note;
    if (column == SolutionColumn)
        return row.solution;
    const auto& v = row.simulated;
    // The mark is not kept in the run but derived from its outputs, which are passed by position:
    // the order of `simulated` must match that of the members of Results.
    if (column == T4MarkColumn)
        return Results{v[0], v[1], v[2], v[3], v[4], v[5], v[6]}.t4WithoutSuperheating() ? "sí"
                                                                                         : "no";
    // The columns after the outputs were handled above, so -1 here means an input column.
    const int q = columnQuantity(column);
    if (q < 0)
        return inputText(row.input, column, number, point, density);
    switch (columnCell(column)) {
    case SessionCell::Simulated:
        // With the decimals of the results file, as the main window shows it.
        return shownQuantity(v[size_t(q)], resultShown(q), point);
    case SessionCell::Measured:
        // As it was typed.
        return row.measured[size_t(q)] ? number(*row.measured[size_t(q)]) : std::string();
    case SessionCell::Deviation:
        break;
    }
    // The deviation is taken from the unrounded simulated value and rounded only to be shown.
    // Without one the cell stays empty, so that it is not read as a deviation of 0.
    const std::optional<double> d = deviation(row, q);
    return d ? shownQuantity(roundedDeviation(q, *d), deviationShown(q), point) : std::string();
}

std::vector<Cells> tableCells(const std::vector<SessionRow>& rows, const NumberText& number,
                              const std::string& point, const WaterDensity& density) {
    std::vector<Cells> cells;
    for (const SessionRow& row : rows) {
        Cells line;
        // Each line gets ColumnCount cells, the position in it being the column number, as in
        // columnTitles.
        for (int c = 0; c < ColumnCount; ++c)
            line.push_back(cellText(row, c, number, point, density));
        cells.push_back(line);
    }
    return cells;
}

std::string sessionCsv(const Session& session, CsvDialect dialect, const WaterDensity& density) {
    // The number writer and the separator both come from the dialect, so typed and calculated
    // values use the same decimal sign.
    std::vector<Cells> cells = tableCells(
        session.rows, [dialect](double v) { return csvNumber(v, dialect); }, csvPoint(dialect),
        density);
    std::string students;
    for (const std::string& s : session.group.students)
        students += (students.empty() ? "" : ", ") + s;
    // The group is written only on the runs' rows; a session without runs gives the header alone.
    for (Cells& row : cells) {
        row.push_back(session.group.name);
        row.push_back(students);
    }
    // The two titles follow the order in which the cells were appended to the rows: name first,
    // then students.
    Cells header = columnTitles();
    header.push_back("Grupo");
    header.push_back("Alumnos");
    return csvDocument(header, cells, dialect);
}

std::string modelParagraph(const std::vector<SessionRow>& rows, ReportFace face) {
    const auto runsOf = [&rows](Method method) {
        return runsWhere(rows,
                         [method](const SessionRow& row) { return row.input.method == method; });
    };
    const std::string newMethods = runsOf(Method::NewCorrelation),
                      literature = runsOf(Method::Literature);
    const std::string withNew = "con la " + lowered(methodName(Method::NewCorrelation));
    const std::string withLiterature = "con las " + lowered(methodName(Method::Literature));
    std::string method;
    // Runs are named only when both methods occur; with a single method its name is enough. A
    // session without runs takes the first branch.
    if (literature.empty())
        method = withNew;
    else if (newMethods.empty())
        method = withLiterature;
    else
        method = withNew + " en " + newMethods + " y " + withLiterature + " en " + literature;
    const bool desktop = face == ReportFace::Desktop;
    // The first piece is made a std::string because the next operand is a plain character pointer,
    // and two of those cannot be joined with +.
    return std::string(
               "Los valores simulados son los del modelo del equipo evaporador-condensador del "
               "simulador: los balances de calor del condensador y, después, del evaporador, "
               "resueltos por iteraciones de punto fijo anidadas. Las propiedades del agua y "
               "del vapor se interpolan en tablas generadas a partir de las formulaciones de la "
               "IAPWS: IAPWS-IF97 (formulación industrial de 1997) para las propiedades "
               "termodinámicas y las formulaciones de la IAPWS para la viscosidad, la "
               "conductividad térmica y la tensión superficial (véase ") +
           (desktop ? "el manual del simulador, Ayuda > Manual del simulador, página «Las tablas "
                      "de propiedades y sus fuentes»"
                    : "data/README.md") +
           "). El evaporador se calculó " + method + "." +
           (desktop ? condenserSentence(rows) : std::string());
}

} // namespace core
