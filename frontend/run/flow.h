#pragma once

#include "runinput.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>
#include <utility>

namespace run {

// The cooling-water flow a rotameter reading stands for, by the calibration the engine uses
// (caudal.h): m³/s, in single precision as the engine holds it.
double rotameterFlow(double reading);
// The same in litres per minute.
double litresPerMinute(double reading);

// The liquid water density of the property tables (bd.txt), interpolated at a temperature as
// the engine interpolates it.
class WaterDensity {
public:
    // Reads bd.txt from `directory`; an empty text on success, else a Spanish sentence.
    QString load(const QString& directory);
    bool isLoaded() const { return rows_.size() >= 2; }
    // kg/m³ at `celsius`, in single precision as the engine takes it; nothing before a table
    // was loaded.
    std::optional<double> at(double celsius) const;

private:
    QList<std::pair<float, float>> rows_; // temperature, density
};

// The density table of the program's data, loaded once by whoever knows where the data lie
// (the main window from its start directory, terval-estudio from its data directory).
const WaterDensity& waterDensity();
QString loadWaterDensity(const QString& directory);

// The flow of an input: L/min, and kg/s with the density at its T1; the mass flow is nothing
// when no density table is loaded or T1 lies outside what the checks accept.
struct CoolingFlow {
    double litresPerMinute = 0;
    std::optional<double> kgPerSecond;
};
CoolingFlow coolingFlow(const RunInput& input, const WaterDensity& density = waterDensity());

// A value rounded to four significant digits: 52.19.
double flowShown(double value);
// The flow as one line, with the decimals of shownQuantity(): "52.2 L/min, 0.867 kg/s" (the
// mass flow left out when unknown); `separator` goes between the two.
QString flowLine(const CoolingFlow& flow, const QLocale& locale,
                 const QString& separator = QStringLiteral(", "));

// What a plot against the cooling water has across: the input the plot is drawn against (the
// varied condition of a study, the rotameter reading of a session), or the flow that input's
// reading stands for, in L/min or in kg/s.
enum class FlowAxis { Input, Litres, Kilograms };
// A run's value across: `inputValue` itself, or its flow (NaN where the mass flow is unknown).
double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue);
// The axis title: `inputTitle`, or "Caudal de agua de enfriamiento (L/min)" / "(kg/s)".
QString flowAxisTitle(FlowAxis axis, const QString& inputTitle);

} // namespace run
