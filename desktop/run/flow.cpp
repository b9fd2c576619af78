/*
 * Loads the water density table and passes flow questions to the core, converting texts on the
 * way. One table is shared by the whole program: loadWaterDensity() fills it, and flowNote(),
 * flowAxisValue() and the default argument of coolingFlow() read it, so loading has to come before
 * them.
 */
#include "run/flow.h"

#include "archivos.h"

#include <QDir>
#include <QFile>

namespace run {

QString WaterDensity::load(const QString& directory) {
    QFile file(QDir(directory).filePath(QString::fromLatin1(ARCHIVO_BD)));
    std::optional<std::string> text;
    // When the file does not open, `text` stays without a value and read() is still called, so
    // that the sentence about it comes from the core, with the path in native form.
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(file.readAll()).toStdString();
    return QString::fromStdString(
        read(text, QDir::toNativeSeparators(file.fileName()).toStdString()));
}

namespace {
// Only loadWaterDensity() uses this changeable reference; others get it as const through
// waterDensity(). It is the same object throughout, so references already held see a later load.
WaterDensity& sharedDensity() {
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

CoolingFlow coolingFlow(const RunInput& input, const WaterDensity& density) {
    return core::coolingFlow(input, density);
}

QString flowLine(const CoolingFlow& flow, const QLocale& locale, const QString& separator) {
    return QString::fromStdString(
        core::flowLine(flow, locale.decimalPoint().toStdString(), separator.toStdString()));
}

FlowNote flowNote(double reading, std::optional<TemperatureUnit> unit, const QString& t1Text,
                  const QLocale& locale) {
    const core::FlowNote note = core::flowNote(reading, unit, t1Text.toStdString(), waterDensity(),
                                               locale.decimalPoint().toStdString());
    return {QString::fromStdString(note.text), QString::fromStdString(note.tooltip)};
}

double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue) {
    return core::flowAxisValue(axis, input, inputValue, waterDensity());
}

QString flowAxisTitle(FlowAxis axis, const QString& inputTitle) {
    return QString::fromStdString(core::flowAxisTitle(axis, inputTitle.toStdString()));
}

} // namespace run
