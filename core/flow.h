#pragma once

#include "runinput.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The cooling-water flow a rotameter reading stands for, as the windows show it beside the
// reading and in the study: the engine's calibration in litres per minute, and the mass flow
// with the water density of the property tables at T1, interpolated as the engine does it.
namespace core {

// The cooling-water flow a rotameter reading stands for, by the calibration the engine uses
// (caudal.h): m³/s, in single precision as the engine holds it.
double rotameterFlow(double reading);
// The same in litres per minute.
double litresPerMinute(double reading);

// The liquid water density of the property tables (bd.txt), interpolated at a temperature as
// the engine interpolates it.
class WaterDensity {
public:
    // Reads the text of bd.txt (nothing when it could not be opened), which the sentences name
    // as `name`; an empty text on success, else a Spanish sentence (and no table).
    std::string read(const std::optional<std::string>& text, const std::string& name);
    bool isLoaded() const { return rows_.size() >= 2; }
    // kg/m³ at `celsius`, in single precision as the engine takes it; nothing before a table
    // was read.
    std::optional<double> at(double celsius) const;

private:
    std::vector<std::pair<float, float>> rows_; // temperature, density
};

// The flow of an input: L/min, and kg/s with the density at its T1; the mass flow is nothing
// when no density table is loaded or T1 lies outside what the checks accept.
struct CoolingFlow {
    double litresPerMinute = 0;
    std::optional<double> kgPerSecond;
};
CoolingFlow coolingFlow(const RunInput& input, const WaterDensity& density);

// A value rounded to four significant digits: 52.19 (the ambient pressure of a plot's title).
double flowShown(double value);
// The flow as one line, with the decimals of shownQuantity(): "52.2 L/min, 0.867 kg/s" (the
// mass flow left out when unknown); `separator` goes between the two.
std::string flowLine(const CoolingFlow& flow, const std::string& point = ".",
                     const std::string& separator = ", ");

// What the main window shows beside the rotameter for the reading taken, at the T1 its box
// holds (none when the box holds no one number or no unit is chosen): the flow over the
// cooling water's name, so that it does not read as the condensate's, and its tooltip.
struct FlowNote {
    std::string text;
    std::string tooltip;
};
FlowNote flowNote(double reading, std::optional<TemperatureUnit> unit, const std::string& t1Text,
                  const WaterDensity& density, const std::string& point = ".");

// What a plot against the cooling water has across: the input the plot is drawn against (the
// varied condition of a study, the rotameter reading of a session), or the flow that input's
// reading stands for, in L/min or in kg/s.
enum class FlowAxis { Input, Litres, Kilograms };
// A run's value across: `inputValue` itself, or its flow (NaN where the mass flow is unknown).
double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue,
                     const WaterDensity& density);
// The axis title: `inputTitle`, or "Caudal de agua de enfriamiento (L/min)" / "(kg/s)".
std::string flowAxisTitle(FlowAxis axis, const std::string& inputTitle);

} // namespace core
