/*
 * Works out the cooling-water flow from a rotameter reading, by volume from the calibration and by
 * mass with the water density interpolated at T1. The density table has to be loaded first; until
 * then coolingFlow() gives only L/min. Values are narrowed to float at set steps to follow the
 * engine's arithmetic, so those casts affect the results. The remaining functions round and word
 * the flows or pick them for a plot axis.
 */
#include "flow.h"

#include "archivos.h"
#include "caudal.h"
#include "checks.h"
#include "numbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace run {

double rotameterFlow(double reading) {
    return static_cast<float>(CAUDAL_ROTAMETRO(reading));
}

double litresPerMinute(double reading) {
    // 1000 litres per m³ times 60 seconds per minute: 0.001 m³/s gives 60 L/min.
    return rotameterFlow(reading) * 60000.0;
}

QString WaterDensity::load(const QString& directory) {
    // Cleared before anything can fail, so a failed load leaves no table instead of the earlier
    // one.
    rows_.clear();
    QFile file(QDir(directory).filePath(QString::fromLatin1(ARCHIVO_BD)));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo abrir la tabla de propiedades del agua %1.")
            .arg(QDir::toNativeSeparators(file.fileName()));
    const QStringList fields =
        QString::fromLatin1(file.readAll())
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<std::pair<float, float>> rows;
    // Only whole rows are accepted, and at least two, since at() needs two points for its line.
    bool ok = fields.size() % BD_ANCHO == 0 && fields.size() >= 2 * BD_ANCHO;
    for (int i = 0; ok && i < fields.size(); i += BD_ANCHO) {
        bool keyOk = false, valueOk = false;
        const float key = fields[i].toFloat(&keyOk);
        // The column constant counts from 1, the fields from 0.
        const float value = fields[i + BD_COLUMNA_DENSIDAD - 1].toFloat(&valueOk);
        // Strictly rising keys make the search in at() valid and keep its divisor x1 - x0 from
        // being zero.
        ok = keyOk && valueOk && (rows.isEmpty() || key > rows.last().first);
        rows.append({key, value});
    }
    if (!ok)
        return QStringLiteral("La tabla de propiedades del agua %1 no es válida.")
            .arg(QDir::toNativeSeparators(file.fileName()));
    rows_ = rows;
    return QString();
}

std::optional<double> WaterDensity::at(double celsius) const {
    if (!isLoaded())
        return std::nullopt;
    const float t = static_cast<float>(celsius);
    // The row at or after the key and the one before it; the first two or the last two rows
    // outside the table.
    int next = 1;
    // With keys 10, 20, 30, t = 25 stops at the pair 20 and 30; t = 5 stays on the first pair and
    // t = 40 ends on the last, so both are extrapolated.
    while (next < rows_.size() - 1 && rows_[next - 1].first < t && rows_[next].first < t)
        ++next;
    const double x1 = rows_[next - 1].first, x0 = rows_[next].first;
    const double y1 = rows_[next - 1].second, y0 = rows_[next].second;
    // For keys 20 and 30 and t = 25 the fraction is (-5) / (-10) = 0.5, halfway between the two
    // densities.
    return static_cast<float>(y1 - (x1 - t) / (x1 - x0) * (y1 - y0));
}

namespace {
WaterDensity& sharedDensity() {
    // Created on the first call and shared by the reader and the loader, so a new load changes
    // what earlier references from waterDensity() see.
    static WaterDensity density;
    return density;
}
} // namespace

const WaterDensity& waterDensity() {
    return sharedDensity();
}

QString loadWaterDensity(const QString& directory) {
    return sharedDensity().load(directory);
}

namespace {

// T1 in ºC as the engine converts it: the value read as a float, then converted.
double engineInlet(const RunInput& input) {
    const float read = static_cast<float>(input.t1);
    switch (input.unit) {
    case TemperatureUnit::Kelvin:
        return static_cast<float>(read - 273.15);
    case TemperatureUnit::Fahrenheit:
        // Worked out in double and narrowed once at the end: 68 ºF gives 36 * 5 / 9 = 20 ºC.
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
    // Leaves the mass flow empty for a refused T1, for which at() would still extrapolate a
    // density.
    if (!inletProblem(inletCelsius(input)).isEmpty())
        return flow;
    if (const std::optional<double> rho = density.at(engineInlet(input)))
        flow.kgPerSecond = rotameterFlow(input.rotameter) * *rho;
    return flow;
}

} // namespace run

namespace run {

double flowShown(double value) {
    // Zero, infinities and NaN go back unchanged, as the logarithm below gives no usable scale for
    // them.
    if (!(value != 0) || !std::isfinite(value))
        return value;
    // For 0.86743 the floor of the logarithm is -1, so the scale is 10^4; 8674.3 rounds to 8674
    // and gives 0.8674.
    const double scale = std::pow(10.0, 3 - std::floor(std::log10(std::fabs(value))));
    return std::round(value * scale) / scale;
}

QString flowLine(const CoolingFlow& flow, const QLocale& locale, const QString& separator) {
    QString line =
        shownQuantity(flow.litresPerMinute, Shown::FlowLitres, locale) + QStringLiteral(" L/min");
    if (flow.kgPerSecond)
        line += separator + shownQuantity(*flow.kgPerSecond, Shown::FlowKilograms, locale) +
                QStringLiteral(" kg/s");
    return line;
}

// The two flow axes ignore inputValue and use the input's own rotameter reading, with the shared
// density table.
double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue) {
    switch (axis) {
    case FlowAxis::Litres:
        return coolingFlow(input).litresPerMinute;
    case FlowAxis::Kilograms:
        return coolingFlow(input).kgPerSecond.value_or(std::numeric_limits<double>::quiet_NaN());
    case FlowAxis::Input:
        break;
    }
    return inputValue;
}

QString flowAxisTitle(FlowAxis axis, const QString& inputTitle) {
    switch (axis) {
    case FlowAxis::Litres:
        return QStringLiteral("Caudal de agua de enfriamiento (L/min)");
    case FlowAxis::Kilograms:
        return QStringLiteral("Caudal de agua de enfriamiento (kg/s)");
    case FlowAxis::Input:
        break;
    }
    return inputTitle;
}

} // namespace run
