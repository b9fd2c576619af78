#include "runinput.h"

#include "numbers.h"

#include <QDir>
#include <QFile>

namespace run {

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

QStringList passFields(const RunInput& input) {
    return {shownNumber(input.t1),         shownNumber(input.tamb),    shownNumber(input.pamb),
            shownNumber(input.pressure),   shownNumber(input.level),   shownNumber(input.rotameter),
            QString::number(input.method), QString::number(input.unit)};
}

QByteArray passFileContents(const RunInput& input) {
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

QString writePassFile(const QString& directory, const RunInput& input) {
    const QByteArray bytes = passFileContents(input);
    QFile file(QDir(directory).filePath(QStringLiteral("PASS.txt")));
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(bytes) == bytes.size() && file.flush();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (written)
        return QString();
    return QStringLiteral("No se pudo escribir el fichero de datos de la simulación (PASS.txt) "
                          "en %1.")
        .arg(QDir::toNativeSeparators(directory));
}

} // namespace run
