#include "rundir.h"

#include "archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace run {

namespace {

QString templatePath() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("terval-run-XXXXXX"));
}

// A link to `source` at `target`: a symbolic link, else a hard link, else a copy. Windows makes
// symbolic links only with a privilege, and hard links only on the same volume.
bool linkOrCopy(const QString& source, const QString& target) {
    namespace fs = std::filesystem;
    const fs::path from = QFileInfo(source).absoluteFilePath().toStdWString();
    const fs::path to = target.toStdWString();
    std::error_code error;
#ifndef Q_OS_WIN
    fs::create_symlink(from, to, error);
    if (!error)
        return true;
#endif
    error.clear();
    fs::create_hard_link(from, to, error);
    if (!error)
        return true;
    return QFile::copy(source, target);
}

// The run directories that exist, removed at exit() should their objects not get to it.
struct LiveDirectories {
    QMutex mutex;
    QSet<QString> paths;
};
LiveDirectories& live() {
    static LiveDirectories* directories = [] {
        auto* d = new LiveDirectories; // never destroyed: the exit handler still needs it
        std::atexit([] {
            const QMutexLocker lock(&live().mutex);
            for (const QString& path : std::as_const(live().paths))
                QDir(path).removeRecursively();
            live().paths.clear();
        });
        return d;
    }();
    return *directories;
}

} // namespace

RunDirectory::~RunDirectory() {
    const QMutexLocker lock(&live().mutex);
    live().paths.remove(dir_.path());
}

const QStringList& RunDirectory::tableNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const char* table : ARCHIVOS_TABLAS)
            all << QString::fromLatin1(table);
        return all;
    }();
    return names;
}

RunDirectory::RunDirectory(const QString& dataDirectory) : dir_(templatePath()) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("No se pudo crear un directorio temporal para la simulación (%1).")
                     .arg(dir_.errorString());
        return;
    }
    {
        const QMutexLocker lock(&live().mutex);
        live().paths.insert(dir_.path());
    }
    const QDir data(dataDirectory);
    for (const QString& name : tableNames()) {
        const QString source = data.filePath(name);
        if (!QFileInfo(source).isFile()) {
            error_ = QStringLiteral("Falta la tabla de propiedades %1 en %2.")
                         .arg(name, QDir::toNativeSeparators(data.absolutePath()));
            return;
        }
        if (!linkOrCopy(source, dir_.filePath(name))) {
            error_ = QStringLiteral("No se pudo llevar la tabla de propiedades %1 al directorio "
                                    "temporal de la simulación.")
                         .arg(name);
            return;
        }
    }
}

} // namespace run
