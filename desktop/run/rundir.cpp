#include "run/rundir.h"

#include "archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace run {

namespace {

void removeTree(const QString& path) {
    std::error_code error;
    // Symbolic links inside are removed, never followed.
    std::filesystem::remove_all(std::filesystem::path(path.toStdWString()), error);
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

// The folder of this process's run directories in a temporary directory. (A child made by
// fork() alone inherits the record, not the folder.)
struct Folder {
    QString temporaryDirectory;
    QString path;
    int lock = -1;
    qint64 process = 0;
#ifdef Q_OS_UNIX
    bool mine() const {
        return process == ::getpid();
    }
#else
    bool mine() const {
        return true;
    }
#endif
};

// The run directories that exist, removed at exit() should their objects not get to it, and the
// folders that hold them.
struct LiveDirectories {
    QMutex mutex;
    QSet<QString> paths;
    QList<Folder> folders;
};
LiveDirectories& live() {
    static LiveDirectories* directories = [] {
        auto* d = new LiveDirectories; // never destroyed: the exit handler still needs it
        std::atexit([] {
            const QMutexLocker lock(&live().mutex);
            for (const QString& path : std::as_const(live().paths))
                QDir(path).removeRecursively();
            live().paths.clear();
            for (const Folder& folder : std::as_const(live().folders)) {
                if (!folder.mine())
                    continue;
                removeTree(folder.path);
#ifdef Q_OS_UNIX
                if (folder.lock >= 0)
                    ::close(folder.lock);
#endif
            }
            live().folders.clear();
        });
        return d;
    }();
    return *directories;
}

#ifdef Q_OS_UNIX

const char* const lockName = "lock";

// The number of the process whose folder `name` is, or 0 when it is not such a folder.
pid_t folderProcess(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^terval-runs-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = pattern.match(name);
    bool ok = false;
    const qlonglong pid = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    return ok && pid > 0 && pid == pid_t(pid) ? pid_t(pid) : 0;
}

// Whether the process of a folder (not one of this process's own) is gone: no process has its
// number, or this one has, and nobody holds the folder's lock.
bool ownerGone(const QString& folder, pid_t pid) {
    if (pid != ::getpid() && !(::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(QLatin1String(lockName))),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return true; // killed before it made its lock, or no lock could be made
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // lets go of the lock just taken
    return !held;
}

// Removes the folders of processes that are gone from the temporary directory; called with the
// mutex of live() held.
void removeStaleIn(const QString& temporaryDirectory) {
    QStringList own;
    for (const Folder& folder : std::as_const(live().folders))
        if (folder.mine())
            own << folder.path;
    DIR* dir = ::opendir(QFile::encodeName(temporaryDirectory).constData());
    if (!dir)
        return;
    QStringList stale;
    while (const struct dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const pid_t pid = folderProcess(name);
        const QString path = QDir(temporaryDirectory).filePath(name);
        struct stat st;
        if (pid == 0 || own.contains(path) ||
            ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (ownerGone(path, pid))
            stale << path;
    }
    ::closedir(dir);
    for (const QString& path : std::as_const(stale))
        removeTree(path);
}

#endif

#ifdef Q_OS_UNIX
// Whether `path` is a directory of this user's, or the sticky one every user shares, that this
// process may make entries in.
bool usableDirectory(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == ::geteuid() || (st.st_mode & S_ISVTX)) &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}
#endif

// Where the run directories go: a file system in memory where there is one, so that a run
// touches no disk (a study writes a PASS.txt and a results file per point, and on some disks
// every file replaced costs a discard): the user's runtime directory, else /dev/shm. A
// temporary directory the environment names (TMPDIR) wins, as do other systems' own.
QString runDirectoryBase() {
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        for (const QByteArray& candidate : {qgetenv("XDG_RUNTIME_DIR"), QByteArray("/dev/shm")})
            if (usableDirectory(candidate))
                return QFile::decodeName(candidate);
    }
#endif
    return QDir::tempPath();
}

// Where this process makes its run directories in the base above: its own folder, made (after
// the folders of processes that are gone have been removed) the first time; the base itself
// where no folder can be made there, or on other systems.
QString runDirectoryFolder() {
    const QString temporaryDirectory = runDirectoryBase();
#ifdef Q_OS_UNIX
    const QMutexLocker lock(&live().mutex);
    QList<Folder>& folders = live().folders;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders[i].temporaryDirectory != temporaryDirectory || !folders[i].mine())
            continue;
        struct stat st;
        if (::lstat(QFile::encodeName(folders[i].path).constData(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            return folders[i].path;
        // Removed by hand while the program ran: another one is made.
        if (folders[i].lock >= 0)
            ::close(folders[i].lock);
        folders.removeAt(i);
        break;
    }
    removeStaleIn(temporaryDirectory);
    QByteArray name = QFile::encodeName(
        QDir(temporaryDirectory)
            .filePath(QStringLiteral("terval-runs-%1-XXXXXX").arg(qint64(::getpid()))));
    if (!::mkdtemp(name.data()))
        return temporaryDirectory;
    Folder folder{temporaryDirectory, QFile::decodeName(name), -1, ::getpid()};
    folder.lock = ::open(name + '/' + lockName,
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (folder.lock >= 0)
        ::flock(folder.lock, LOCK_EX | LOCK_NB);
    folders << folder;
    return folder.path;
#else
    return temporaryDirectory;
#endif
}

QString templatePath() {
    return QDir(runDirectoryFolder()).filePath(QStringLiteral("terval-run-XXXXXX"));
}

} // namespace

void RunDirectory::removeStaleRunDirectories() {
#ifdef Q_OS_UNIX
    const QMutexLocker lock(&live().mutex);
    // Those of builds that kept them in the temporary directory too.
    const QString base = runDirectoryBase();
    removeStaleIn(base);
    if (QDir::tempPath() != base)
        removeStaleIn(QDir::tempPath());
#endif
}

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
