/*
 * Turns a rotameter reading into the cooling water's volume flow and, with the density table, its
 * mass flow. WaterDensity must read its table first; until then at() gives nothing and the mass
 * flow is left out. coolingFlow() joins the two, and flowNote() and flowAxisValue() take their
 * flow from it. Values are cut to float at set points to follow the engine's single precision, so
 * moving a cast can change the last digits.
 */
#include "flow.h"

#include "caudal.h"
#include "checks.h"
#include "numbers.h"
#include "tablefile.h"

#include <cmath>
#include <limits>

namespace core {

double rotameterFlow(double reading) {
    return static_cast<float>(CAUDAL_ROTAMETRO(reading));
}

double litresPerMinute(double reading) {
    // 1 m³/s is 1000 L times 60 s, 60000 L/min; the product starts from the flow already rounded
    // to float.
    return rotameterFlow(reading) * 60000.0;
}

std::string WaterDensity::read(const std::optional<std::string>& text, const std::string& name) {
    // Emptied first, so a failed read leaves no earlier table behind.
    rows_.clear();
    if (!text)
        return "No se pudo abrir la tabla de propiedades del agua " + name + ".";
    const std::vector<std::string> fields = tableFields(*text, false);
    std::vector<std::pair<float, float>> rows;
    const size_t width = BD_ANCHO;
    // Whole rows only, and at least the two that at() needs to interpolate.
    bool ok = fields.size() % width == 0 && fields.size() >= 2 * width;
    for (size_t i = 0; ok && i < fields.size(); i += width) {
        const std::optional<float> key = tableFloat(fields[i]);
        // The column constant counts from 1, the fields from 0.
        const std::optional<float> value = tableFloat(fields[i + BD_COLUMNA_DENSIDAD - 1]);
        // Temperatures must rise strictly: at() searches them in order and divides by the
        // difference of two neighbours, which must not be 0.
        ok = key && value && (rows.empty() || *key > rows.back().first);
        rows.emplace_back(key.value_or(0), value.value_or(0));
    }
    if (!ok)
        return "La tabla de propiedades del agua " + name + " no es válida.";
    rows_ = rows;
    return "";
}

std::optional<double> WaterDensity::at(double celsius) const {
    if (!isLoaded())
        return std::nullopt;
    const float t = static_cast<float>(celsius);
    // The row at or after the key and the one before it; the first two or the last two rows
    // outside the table.
    size_t next = 1;
    // With rows at 10, 20 and 30, a key of 25 stops at next = 2 (rows 20 and 30) and a key of 5 at
    // next = 1 (rows 10 and 20), whose line is then extended.
    while (next < rows_.size() - 1 && rows_[next - 1].first < t && rows_[next].first < t)
        ++next;
    const double x1 = rows_[next - 1].first, x0 = rows_[next].first;
    const double y1 = rows_[next - 1].second, y0 = rows_[next].second;
    // For 25 between 20 and 30 the fraction is (20 - 25) / (20 - 30) = 0.5, halfway between the
    // two densities.
    return static_cast<float>(y1 - (x1 - t) / (x1 - x0) * (y1 - y0));
}

namespace {

// T1 in ºC as the engine converts it: the value read as a float, then converted.
double engineInlet(const RunInput& input) {
    const float read = static_cast<float>(input.t1);
    switch (input.unit) {
    case TemperatureUnit::Kelvin:
        return static_cast<float>(read - 273.15);
    case TemperatureUnit::Fahrenheit:
        // 68 ºF gives (68 - 32) * 5 / 9 = 20; the arithmetic runs in double between two casts to
        // float.
        return static_cast<float>((double(read) - 32) * 5 / 9);
    case TemperatureUnit::Celsius:
        break;
    }
    return read;
}

} // namespace

CoolingFlow coolingFlow(const RunInput& input, const WaterDensity& density) {
    CoolingFlow flow;
    flow.litresPerMinute = litresPerMinute(input.rotameter);
    // The litres need only the reading and are already set; a refused T1 leaves just the mass flow
    // empty.
    if (!inletProblem(inletCelsius(input)).empty())
        return flow;
    if (const std::optional<double> rho = density.at(engineInlet(input)))
        flow.kgPerSecond = rotameterFlow(input.rotameter) * *rho;
    return flow;
}

double flowShown(double value) {
    // log10 of 0 is minus infinity, so 0 is returned as it is, like NaN and the infinities.
    if (!(value != 0) || !std::isfinite(value))
        return value;
    // For 52.194, floor(log10) is 1 and the scale 10^2: 5219.4 rounds to 5219, giving 52.19.
    const double scale = std::pow(10.0, 3 - std::floor(std::log10(std::fabs(value))));
    return std::round(value * scale) / scale;
}

std::string flowLine(const CoolingFlow& flow, const std::string& point,
                     const std::string& separator) {
    std::string line = shownQuantity(flow.litresPerMinute, Shown::FlowLitres, point) + " L/min";
    if (flow.kgPerSecond)
        line += separator + shownQuantity(*flow.kgPerSecond, Shown::FlowKilograms, point) + " kg/s";
    return line;
}

FlowNote flowNote(double reading, std::optional<TemperatureUnit> unit, const std::string& t1Text,
                  const WaterDensity& density, const std::string& point) {
    RunInput input;
    input.rotameter = reading;
    // Without a unit, T1 is not known.
    input.unit = unit.value_or(TemperatureUnit::Celsius);
    // -1000 lies below absolute zero in each unit, so coolingFlow() refuses it as T1 and gives
    // only the litres.
    input.t1 = unit ? parseNumber(t1Text).value_or(-1000) : -1000;
    const CoolingFlow flow = coolingFlow(input, density);
    return {"Caudal del agua de enfriamiento:\n" + flowLine(flow, point),
            std::string("Caudal de agua de enfriamiento que indica la lectura del rotámetro "
                        "(calibración del rotámetro") +
                (flow.kgPerSecond ? "; el flujo másico con la densidad del agua a T1 de las tablas"
                                  : "; el flujo másico, cuando T1 es válida") +
                ")."};
}

double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue,
                     const WaterDensity& density) {
    switch (axis) {
    case FlowAxis::Litres:
        return coolingFlow(input, density).litresPerMinute;
    case FlowAxis::Kilograms:
        return coolingFlow(input, density)
            .kgPerSecond.value_or(std::numeric_limits<double>::quiet_NaN());
    case FlowAxis::Input:
        break;
    }
    return inputValue;
}

std::string flowAxisTitle(FlowAxis axis, const std::string& inputTitle) {
    switch (axis) {
    case FlowAxis::Litres:
        return "Caudal de agua de enfriamiento (L/min)";
    case FlowAxis::Kilograms:
        return "Caudal de agua de enfriamiento (kg/s)";
    case FlowAxis::Input:
        break;
    }
    return inputTitle;
}

} // namespace core
