#include "runinput.h"

#include "archivos.h"
#include "export.h"
#include "numbers.h"

#include <QDir>
#include <QFile>

namespace run {

namespace {
const QString kRunInputFile = QString::fromLatin1(ARCHIVO_PASS);
}

double inletCelsius(const RunInput& input) {
    switch (input.unit) {
    case 1:
        return input.t1 - 273.15;
    case 3:
        return (input.t1 - 32) * (5.0 / 9.0);
    default:
        return input.t1;
    }
}

double shownTemperature(double celsius, int unitCode) {
    switch (unitCode) {
    case 1:
        return celsius + 273.15;
    case 3:
        return celsius * (9.0 / 5.0) + 32;
    default:
        return celsius;
    }
}

QString unitName(int unitCode) {
    switch (unitCode) {
    case 1:
        return QStringLiteral("K");
    case 3:
        return QStringLiteral("ºF");
    default:
        return QStringLiteral("ºC");
    }
}

QString methodName(int method) {
    return method == 1 ? QStringLiteral("Nueva correlación")
                       : QStringLiteral("Ecuaciones Bibliográficas");
}

double asSent(double value) {
    return shownNumber(value).toDouble();
}

QStringList passFields(const RunInput& input) {
    return {shownNumber(input.t1),         shownNumber(input.tamb),    shownNumber(input.pamb),
            shownNumber(input.pressure),   shownNumber(input.level),   shownNumber(input.rotameter),
            QString::number(input.method), QString::number(input.unit)};
}

QByteArray passFileContents(const RunInput& input) {
    // One line; a blank stands before every value that has no minus sign.
    QString line;
    for (const QString& field : passFields(input)) {
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        if (!field.startsWith(QLatin1Char('-')))
            line += QLatin1Char(' ');
        line += field;
    }
    return line.toLatin1() + "\r\n";
}

namespace {

QString passFileFailure(const QString& directory, const QString& why) {
    return QStringLiteral("No se pudo escribir el fichero de datos de la simulación "
                          "(PASS.txt) en %1.\n\n%2")
        .arg(QDir::toNativeSeparators(directory), why);
}

} // namespace

QString writePassFile(const QString& directory, const RunInput& input) {
    const QString failure =
        saveFileWhole(QDir(directory).filePath(kRunInputFile), passFileContents(input));
    return failure.isEmpty() ? QString() : passFileFailure(directory, failure);
}

QString writeRunPassFile(const QString& directory, const RunInput& input) {
    QFile file(QDir(directory).filePath(kRunInputFile));
    const QByteArray bytes = passFileContents(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        return passFileFailure(directory, why);
    }
    file.close();
    return QString();
}

} // namespace run
