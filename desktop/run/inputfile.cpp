/*
 * Reads data files within a size limit and carries texts, JSON and parser faults between Qt and
 * the core. readInputFile() refuses anything but a regular file, and hands over bytes only when
 * the whole read has succeeded. The syntax, UTF-8 and duplicate-key checks then work on such bytes
 * through the core. coreText() and fromCoreText() convert character by character instead of using
 * Qt's own conversion, because that would not keep a lone surrogate.
 */
#include "run/inputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace run {

namespace {

// Whole division: 16777216 bytes give 16, while a limit below 1 MiB would read as 0.
QString tooLarge(qint64 largest) {
    return QStringLiteral("es demasiado grande para leerlo (más de %1 MiB)")
        .arg(largest / (1024 * 1024));
}

#ifdef Q_OS_UNIX

QString systemError(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Why a file of this kind is not read; empty for a regular file.
QString kindProblem(mode_t mode) {
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("es una carpeta");
    if (S_ISFIFO(mode))
        return QStringLiteral("es una tubería (FIFO), no un archivo de datos");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("es un dispositivo, no un archivo de datos");
    return QStringLiteral("no es un archivo normal");
}

#endif

} // namespace

QString readInputFile(const QString& path, QByteArray* bytes, qint64 largest) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // A device is not even opened (opening some does something); what is opened is checked
    // again, in case the name was changed in between. Without O_NONBLOCK, opening a pipe would
    // wait for a writer that may never come.
    struct stat st;
    // A failed stat() is passed over here, since the open() below fails too or the fstat()
    // decides. stat() follows symbolic links, so a link to a regular file goes on.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return kindProblem(st.st_mode);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, because later calls may overwrite it.
        const int error = errno;
        if (error == ENOENT)
            return QStringLiteral("no existe");
        return QStringLiteral("no se puede leer (%1)").arg(systemError(error));
    }
    // fstat() looks at the file actually opened, whatever the name points to by now.
    QString problem = ::fstat(fd, &st) == 0
                          ? kindProblem(st.st_mode)
                          : QStringLiteral("no se puede leer (%1)").arg(systemError(errno));
    if (problem.isEmpty() && st.st_size > largest)
        problem = tooLarge(largest);
    QByteArray read;
    if (problem.isEmpty()) {
        // Read to its end, which a file that grew since it was measured has further on, and one
        // byte beyond the limit at the most.
        read.resize(qsizetype(std::min<qint64>(st.st_size, largest) + 1));
        qint64 done = 0;
        // At done == largest the loop still runs once more, to find out whether a further byte
        // exists. The buffer always has room at the read: it starts one byte larger than the
        // measured size and, when full, doubles up to largest + 1. So a result of 0 can only mean
        // the end of the file. A 10-byte file gets 11 bytes of buffer: one read returns 10, the
        // next 0.
        while (done <= largest) {
            if (done == read.size())
                read.resize(qsizetype(std::min<qint64>(2 * read.size(), largest + 1)));
            const ssize_t n = ::read(fd, read.data() + done, size_t(read.size() - done));
            // A signal interrupted the read before any byte came; nothing is lost by trying again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = QStringLiteral("no se puede leer (%1)").arg(systemError(errno));
                break;
            }
            if (n == 0)
                break;
            done += n;
        }
        // Catches a file that was within the limit when measured and grew past it during the read.
        if (problem.isEmpty() && done > largest)
            problem = tooLarge(largest);
        // Drops the unused tail of the buffer, which holds no file data.
        read.truncate(qsizetype(done));
    }
    ::close(fd);
    // Every path after the open comes through the close above, and *bytes is assigned only past
    // this test.
    if (!problem.isEmpty())
        return problem;
    *bytes = read;
    return QString();
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no existe");
    if (info.isDir())
        return QStringLiteral("es una carpeta");
    if (!info.isFile())
        return QStringLiteral("no es un archivo normal");
    if (info.size() > largest)
        return tooLarge(largest);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no se puede leer (%1)").arg(file.errorString());
    // Asking for one byte more than the limit shows a file that grew after its size was taken.
    const QByteArray read = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("no se puede leer (%1)").arg(file.errorString());
    if (read.size() > largest)
        return tooLarge(largest);
    *bytes = read;
    return QString();
#endif
}

QString jsonSyntaxProblem(const QByteArray& bytes, const QJsonParseError& error) {
    // The fault is cast by number, so the values of core::JsonFault must keep matching those of
    // QJsonParseError::ParseError.
    return QString::fromStdString(
        core::jsonSyntaxProblem(bytes.toStdString(), {static_cast<core::JsonFault>(error.error),
                                                      static_cast<size_t>(error.offset)}));
}

QString utf8Problem(const QByteArray& bytes) {
    return QString::fromStdString(core::utf8Problem(bytes.toStdString()));
}

QString duplicatedJsonKey(const QByteArray& bytes) {
    return QString::fromStdString(core::duplicatedJsonKey(bytes.toStdString()));
}

std::string coreText(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // A valid pair becomes one character: D83D DE00 is U+1F600, written as four bytes. A high
        // surrogate at the end of the text, or before anything but a low one, falls to the other
        // branch and is written alone.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            core::appendUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else {
            core::appendUtf8(out, u);
        }
    }
    return out;
}

QString fromCoreText(const std::string& text) {
    QString out;
    // Enough for any text: no character takes more UTF-16 units than UTF-8 bytes.
    out.reserve(qsizetype(text.size()));
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t length = core::characterAt(text, i, &c);
        // Length 0 means no character could be read at `i`; this is tested before `c`, which may
        // then be unset. One replacement character stands for that byte, and moving on by one
        // keeps the loop advancing.
        if (length == 0) {
            out += QChar(QChar::ReplacementCharacter);
            ++i;
        } else if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            i += length;
        } else {
            out += QChar(char16_t(c));
            i += length;
        }
    }
    return out;
}

// Through the text both sides read alike.
core::Json coreJson(const QJsonObject& object) {
    core::Json value = core::Json::object();
    if (!object.isEmpty())
        core::readJson(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), &value,
                       nullptr);
    return value;
}

QJsonObject fromCoreJson(const core::Json& object) {
    // A value that is not an object, such as an array or a number, becomes an empty object.
    if (!object.is_object() || object.empty())
        return QJsonObject();
    return QJsonDocument::fromJson(QByteArray::fromStdString(core::writeJson(object))).object();
}

} // namespace run
