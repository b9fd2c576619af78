/*
 * Hands the core's run inputs to Qt code and writes them to disk as PASS.txt. The name and field
 * functions only convert between QString and std::string around the core function of the same
 * name. Both writers take their bytes from passFileContents() and return an empty text on success;
 * one goes through saveFileWhole(), the other through a temporary file and a rename of its own.
 */
#include "run/runinput.h"

#include "archivos.h"
#include "run/export.h"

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

QString unitName(TemperatureUnit unit) {
    return QString::fromStdString(core::unitName(unit));
}

std::optional<TemperatureUnit> unitNamed(const QString& name) {
    return core::unitNamed(name.toStdString());
}

QString unitLetter(TemperatureUnit unit) {
    return QString::fromStdString(core::unitLetter(unit));
}

std::optional<TemperatureUnit> unitOfLetter(const QString& letter) {
    return core::unitOfLetter(letter.toStdString());
}

QString methodName(Method method) {
    return QString::fromStdString(core::methodName(method));
}

QString methodWord(Method method) {
    return QString::fromStdString(core::methodWord(method));
}

std::optional<Method> methodOfWord(const QString& word) {
    return core::methodOfWord(word.toStdString());
}

QStringList passFields(const RunInput& input) {
    QStringList fields;
    for (const std::string& field : core::passFields(input))
        fields << QString::fromStdString(field);
    return fields;
}

QByteArray passFileContents(const RunInput& input) {
    return QByteArray::fromStdString(core::passFileContents(input));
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
                                          run::passFileContents(input), Durability::Unflushed);
    // The failure from saveFileWhole() is already a full sentence, so it becomes the second
    // paragraph of the message.
    return failure.isEmpty() ? QString() : passFileFailure(directory, failure);
}

QString writeRunPassFile(const QString& directory, const RunInput& input) {
    // A new file renamed over the earlier point's: no file is cut short and written again in
    // place (on some disks every truncation costs a discard).
    const QDir dir(directory);
    // The name is fixed, so Truncate clears anything an interrupted write left here, and two calls
    // at once for one directory would write over each other.
    const QString temporary = dir.filePath(QStringLiteral("PASS.txt.nuevo"));
    QFile file(temporary);
    const QByteArray bytes = run::passFileContents(input);
    // QFile buffers what it is given, so a full disk may show only at flush(); the rename must not
    // happen before all three have succeeded.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before remove(), which resets the file's error.
        const QString why = file.errorString();
        file.close();
        file.remove();
        return passFileFailure(directory, why);
    }
    file.close();
#ifdef Q_OS_UNIX
    // POSIX rename() replaces an existing PASS.txt in one step.
    const bool renamed = ::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(dir.filePath(kRunInputFile)).constData()) == 0;
    const QString why = renamed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#else
    // QFile::rename() refuses a target that exists, so the earlier file has to go first.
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
