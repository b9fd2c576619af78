#include "run/wholefile.h"

#include "run/stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace run {

namespace {

QString failed(const QString& shown, const QString& why) {
    return QStringLiteral("No se pudo guardar el archivo %1: %2.").arg(shown, why);
}

#ifdef Q_OS_UNIX

qint64 systemWrite(int fd, const char* data, qint64 size) {
    return ::write(fd, data, size_t(size));
}
int systemSync(int fd) {
    return ::fsync(fd);
}
int systemClose(int fd) {
    return ::close(fd);
}

QString tooLongName() {
    return QStringLiteral("su nombre es demasiado largo para el sistema de archivos");
}

// What a failed write, sync or close means to the user.
QString writeProblem(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("no cabe en el disco (está lleno)");
    if (error == EFBIG)
        return QStringLiteral("es demasiado grande para ese disco");
    if (error == EINTR)
        return QStringLiteral("la escritura se interrumpió al terminar el programa");
    if (error == ENAMETOOLONG)
        return tooLongName();
    return QStringLiteral("falló la escritura (%1)").arg(QString::fromLocal8Bit(strerror(error)));
}

// Waits until fd takes more bytes (or reports its error on the next write): 0, or EINTR once
// the program is asked to stop while it waits.
int waitWritable(int fd) {
    for (;;) {
        struct pollfd p = {fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready > 0)
            return 0;
        if (ready < 0 && errno != EINTR)
            return errno;
        if (stopRequested())
            return EINTR;
    }
}

// A device or a pipe is written where it is: a pipe's reader gets the bytes, a device its own
// answer. It is never replaced by a regular file.
QString writeInPlace(const QByteArray& target, const struct stat& st, const QByteArray& bytes,
                     const QString& shown) {
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return failed(shown, QStringLiteral("no es un archivo normal y no se sustituye"));
    // A pipe nobody reads would block the program: it is refused at once instead.
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENXIO)
            return failed(shown, QStringLiteral("es una tubería y ningún programa lee de ella"));
        return failed(shown, QStringLiteral("no se puede abrir para escribir (%1)")
                                 .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    // Left non-blocking: a reader that stops reading cannot hold the program.
    const int error = writeAll(fd, bytes);
    const int closed = fileCalls().close(fd) == 0 ? 0 : errno;
    if (error || closed)
        return failed(shown, writeProblem(error ? error : closed));
    return QString();
}

// The directory entry of a renamed file reaches the disk with its directory.
void syncDirectory(const QByteArray& directory) {
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fileCalls().sync(fd);
    ::close(fd);
}

QString replaceRegular(const QByteArray& target, const struct stat* existing,
                       const QByteArray& bytes, Durability durability, const QString& shown) {
    const QFileInfo info(QFile::decodeName(target));
    const QByteArray directory = QFile::encodeName(info.absolutePath());
    const QString kept =
        existing ? QStringLiteral("; el archivo anterior queda como estaba") : QString();
    // The temporary file beside the target: same file system, so the rename is atomic. The
    // target's name is cut short in it, so that a name the system takes has a temporary name
    // it takes too.
    const QByteArray base = QFile::encodeName(info.fileName()).left(200);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = directory + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    existing ? (existing->st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0 && errno == ENAMETOOLONG)
        return failed(shown, tooLongName());
    if (fd < 0)
        return failed(shown, QStringLiteral("no se puede crear en esa carpeta") + kept);
    // The new file keeps the earlier one's permissions and, where allowed, its owner.
    if (existing) {
        ::fchmod(fd, existing->st_mode & 07777);
        [[maybe_unused]] const int owned = ::fchown(fd, existing->st_uid, existing->st_gid);
    }

    int error = writeAll(fd, bytes);
    if (!error && durability == Durability::Flushed && fileCalls().sync(fd) != 0)
        error = errno;
    if (fileCalls().close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return failed(shown, writeProblem(error) + kept);
    }
    if (durability == Durability::Flushed)
        syncDirectory(directory);
    return QString();
}

#endif

} // namespace

#ifdef Q_OS_UNIX
int writeAll(int fd, const QByteArray& bytes) {
    struct stat st;
    // A pipe that takes a write of up to PIPE_BUF bytes when poll() says so does not block.
    const bool pipe = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    bool wait = pipe;
    while (left > 0) {
        if (wait) {
            if (const int error = waitWritable(fd))
                return error;
        }
        const qint64 n =
            fileCalls().write(fd, data, pipe ? std::min<qint64>(left, PIPE_BUF) : left);
        wait = pipe || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        if (n < 0 && errno == EINTR && stopRequested())
            return EINTR;
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    return 0;
}
#endif

FileCalls& fileCalls() {
#ifdef Q_OS_UNIX
    static FileCalls calls{systemWrite, systemSync, systemClose};
#else
    static FileCalls calls{nullptr, nullptr, nullptr};
#endif
    return calls;
}

QString saveFileWhole(const QString& path, const QByteArray& bytes, Durability durability) {
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo(path).isDir())
        return failed(shown, QStringLiteral("es una carpeta"));
#ifdef Q_OS_UNIX
    // A symbolic link stays a link: the file it leads to is the one replaced.
    QByteArray target = QFile::encodeName(path);
    const QString linked = QFileInfo(path).canonicalFilePath();
    if (QFileInfo(path).isSymLink() && !linked.isEmpty())
        target = QFile::encodeName(linked);
    struct stat st;
    if (::stat(target.constData(), &st) != 0) {
        if (errno == ENAMETOOLONG)
            return failed(shown, tooLongName());
        return replaceRegular(target, nullptr, bytes, durability, shown);
    }
    if (!S_ISREG(st.st_mode))
        return writeInPlace(target, st, bytes, shown);
    return replaceRegular(target, &st, bytes, durability, shown);
#else
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(shown, QStringLiteral("no se puede crear en esa carpeta"));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return failed(shown, QStringLiteral("falló la escritura"));
    }
    if (!file.commit())
        return failed(shown, QStringLiteral("la escritura no se completó; el archivo anterior "
                                            "queda como estaba"));
    Q_UNUSED(durability);
    return QString();
#endif
}

QString saveRendered(const QString& path, const QString& scratchName, const QString& failure,
                     const std::function<bool(const QString&)>& render) {
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failure;
    const QString rendered = scratch.filePath(scratchName);
    if (!render(rendered))
        return failure;
    QFile in(rendered);
    if (!in.open(QIODevice::ReadOnly))
        return failure;
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty() ||
        (scratchName.endsWith(QLatin1String(".pdf")) && !bytes.trimmed().endsWith("%%EOF")))
        return failure;
    return saveFileWhole(path, bytes);
}

} // namespace run
