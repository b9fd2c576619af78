/*
 * Reads the barometer correction's table files for the core and turns the core's sentences into
 * QString.
 */
#include "run/barometer.h"

#include <QDir>
#include <QFile>

namespace run {
namespace {

// The text of a table's file (read as Latin-1), or nothing when it cannot be opened.
std::optional<std::string> tableText(const QString& directory, const char* name) {
    QFile file(QDir(directory).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Latin-1 gives every byte a character, so decoding cannot fail; the result is UTF-8, where a
    // byte above 127 takes two.
    return QString::fromLatin1(file.readAll()).toStdString();
}

} // namespace

QString loadCorrectionTables(const QString& directory, CorrectionTables* tables) {
    // A file that cannot be opened reaches the core as nothing, distinct from an empty one.
    return QString::fromStdString(
        core::readCorrectionTables(tableText(directory, core::kTemperatureTableFile),
                                   tableText(directory, core::kLatitudeTableFile), tables));
}

QString correctionProblem(double tamb, double pamb, const QLocale& locale) {
    return QString::fromStdString(
        core::correctionProblem(tamb, pamb, locale.decimalPoint().toStdString()));
}

QString correctionRangeMessage() {
    return QString::fromStdString(core::correctionRangeMessage());
}

} // namespace run
