/*
 * Translates units and methods between their enumerators, codes and texts, converts temperatures,
 * and writes a run's values to PASS.txt. The reverse lookups try each enumerator through the
 * forward function, so the two directions cannot drift apart. Both writers take their bytes from
 * passFileContents, which joins the texts of passFields; they differ only in how the file reaches
 * its place. Failures come back as a Spanish sentence, success as an empty text.
 */
#include "runinput.h"

#include "archivos.h"
#include "export.h"
#include "numbers.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cstdio>
#endif

namespace run {

namespace {
const QString kRunInputFile = QString::fromLatin1(ARCHIVO_PASS);
}

// The enumerator's number is what PASS.txt carries, so renumbering TemperatureUnit changes the
// file.
int unitCode(TemperatureUnit unit) {
    return static_cast<int>(unit);
}

// Searches instead of casting, so a code with no unit gives nothing rather than an invalid
// enumerator.
std::optional<TemperatureUnit> unitOfCode(int code) {
    for (TemperatureUnit unit : kTemperatureUnits)
        if (unitCode(unit) == code)
            return unit;
    return std::nullopt;
}

QString unitName(TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Kelvin:
        return QStringLiteral("K");
    case TemperatureUnit::Fahrenheit:
        return QStringLiteral("ºF");
    case TemperatureUnit::Celsius:
        break;
    }
    return QStringLiteral("ºC");
}

// Needs the exact name with its degree sign: "C" is not found here but is by unitOfLetter.
std::optional<TemperatureUnit> unitNamed(const QString& name) {
    for (TemperatureUnit unit : kTemperatureUnits)
        if (unitName(unit) == name)
            return unit;
    return std::nullopt;
}

QString unitLetter(TemperatureUnit unit) {
    // "ºC" gives "C"; "K" has no sign and stays whole.
    return unitName(unit).right(1); // the name without its degree sign
}

std::optional<TemperatureUnit> unitOfLetter(const QString& letter) {
    for (TemperatureUnit unit : kTemperatureUnits)
        if (unitLetter(unit).compare(letter.trimmed(), Qt::CaseInsensitive) == 0)
            return unit;
    return std::nullopt;
}

int methodCode(Method method) {
    return static_cast<int>(method);
}

std::optional<Method> methodOfCode(int code) {
    for (Method method : kMethods)
        if (methodCode(method) == code)
            return method;
    return std::nullopt;
}

QString methodName(Method method) {
    return method == Method::NewCorrelation ? QStringLiteral("Nueva correlación")
                                            : QStringLiteral("Ecuaciones Bibliográficas");
}

QString methodWord(Method method) {
    return method == Method::NewCorrelation ? QStringLiteral("nueva")
                                            : QStringLiteral("bibliografica");
}

// Accepts one spelling more than methodWord produces, the accented one. Case matters.
std::optional<Method> methodOfWord(const QString& word) {
    if (word == QStringLiteral("bibliográfica"))
        return Method::Literature;
    for (Method method : kMethods)
        if (methodWord(method) == word)
            return method;
    return std::nullopt;
}

// Undoes shownTemperature up to rounding: 212 ºF gives (212 - 32) * 5/9 = 100. The factor is
// written with decimals because 5 / 9 in integers would be 0.
double inletCelsius(const RunInput& input) {
    switch (input.unit) {
    case TemperatureUnit::Kelvin:
        return input.t1 - 273.15;
    case TemperatureUnit::Fahrenheit:
        return (input.t1 - 32) * (5.0 / 9.0);
    case TemperatureUnit::Celsius:
        break;
    }
    return input.t1;
}

double shownTemperature(double celsius, TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Kelvin:
        return celsius + 273.15;
    case TemperatureUnit::Fahrenheit:
        return celsius * (9.0 / 5.0) + 32;
    case TemperatureUnit::Celsius:
        break;
    }
    return celsius;
}

// Goes through the text itself, so the result is the number a reader of the written field gets
// back.
double asSent(double value) {
    return shownNumber(value).toDouble();
}

// The position of each field is its meaning, so the order must not change. T1 goes out
// unconverted, in its own unit, which the last field identifies.
QStringList passFields(const RunInput& input) {
    return {shownNumber(input.t1),
            shownNumber(input.tamb),
            shownNumber(input.pamb),
            shownNumber(input.pressure),
            shownNumber(input.level),
            shownNumber(input.rotameter),
            QString::number(methodCode(input.method)),
            QString::number(unitCode(input.unit))};
}

QByteArray passFileContents(const RunInput& input) {
    // One line; a blank stands before every value that has no minus sign.
    QString line;
    // A separator goes before every field but the first, then the blank in the sign's place: 25,
    // -5 and 0 give " 25 -5  0".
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
    // Rewritten at every run and read at once by the engine: replaced whole, never synced.
    const QString failure = saveFileWhole(QDir(directory).filePath(kRunInputFile),
                                          passFileContents(input), Durability::Unflushed);
    return failure.isEmpty() ? QString() : passFileFailure(directory, failure);
}

// The temporary file has a fixed name, so only one writer at a time may use a directory.
QString writeRunPassFile(const QString& directory, const RunInput& input) {
    // A new file renamed over the earlier point's: no file is cut short and written again in
    // place (on some disks every truncation costs a discard).
    const QDir dir(directory);
    const QString temporary = dir.filePath(QStringLiteral("PASS.txt.nuevo"));
    QFile file(temporary);
    const QByteArray bytes = passFileContents(input);
    // QFile buffers what it is given, so a full disk may show up only at flush(); checking it here
    // keeps an incomplete file from being renamed into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before close() and remove(), which can reset the error.
        const QString why = file.errorString();
        file.close();
        file.remove();
        return passFileFailure(directory, why);
    }
    // Closed before the rename because Windows does not normally rename an open file.
    file.close();
#ifdef Q_OS_UNIX
    // The POSIX rename replaces an existing target in one step, so PASS.txt is either the earlier
    // file or the new one.
    const bool renamed = ::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(dir.filePath(kRunInputFile)).constData()) == 0;
    const QString why = renamed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#else
    // QFile::rename does not overwrite, so the earlier file has to go first.
    QFile::remove(dir.filePath(kRunInputFile));
    const bool renamed = QFile::rename(temporary, dir.filePath(kRunInputFile));
    const QString why = renamed ? QString() : file.errorString();
#endif
    if (!renamed) {
        QFile::remove(temporary);
        return passFileFailure(directory, why);
    }
    return QString();
}

} // namespace run
