/*
 * Reads an input file into memory under a size limit and words what is wrong with it, or with the
 * JSON in it, in Spanish. The functions share no state: the bytes readInputFile() delivers are
 * what the three checks take. An empty text means there is nothing to report, except that
 * jsonSyntaxProblem() is for a parse that has already failed. The repeated-key check counts on
 * well-formed JSON, so it belongs after a successful parse.
 */
#include "inputfile.h"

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

// The division is whole: a limit of 16777216 bytes gives 16, and one under 1 MiB would read as 0.
QString tooLarge(qint64 largest) {
    return QStringLiteral("es demasiado grande para leerlo (más de %1 MiB)")
        .arg(largest / (1024 * 1024));
}

#ifdef Q_OS_UNIX

// strerror() writes in the encoding of the locale, hence fromLocal8Bit().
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
    // stat() follows symbolic links, so the target is judged. Its failure is not reported here:
    // open() then meets the problem and its errno gives the message.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return kindProblem(st.st_mode);
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT)
            return QStringLiteral("no existe");
        return QStringLiteral("no se puede leer (%1)").arg(systemError(error));
    }
    // From here to close() problems are stored, not returned, so that each path releases the
    // descriptor.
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
        // The buffer has room for at least one byte at each read, so a result of 0 means the end
        // of the file. With a limit of 10 and a measured size of 4 it starts at 5 bytes; if the
        // file keeps growing it goes to 10 and then 11, and an eleventh byte read ends the loop as
        // too large.
        while (done <= largest) {
            if (done == read.size())
                read.resize(qsizetype(std::min<qint64>(2 * read.size(), largest + 1)));
            const ssize_t n = ::read(fd, read.data() + done, size_t(read.size() - done));
            // A signal came before any byte was read; `done` has not moved, so the same read is
            // repeated.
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
        if (problem.isEmpty() && done > largest)
            problem = tooLarge(largest);
        // Drops the spare room at the end, which holds no file data.
        read.truncate(qsizetype(done));
    }
    ::close(fd);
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
    // The one byte beyond the limit shows that the file grew after its size was checked.
    const QByteArray read = file.read(largest + 1);
    // read() returns an empty array on failure too, so without this check an error could pass for
    // an empty file.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("no se puede leer (%1)").arg(file.errorString());
    if (read.size() > largest)
        return tooLarge(largest);
    *bytes = read;
    return QString();
#endif
}

namespace {

QString parserFault(QJsonParseError::ParseError error) {
    switch (error) {
    case QJsonParseError::NoError:
        break;
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("un objeto sin cerrar: falta una «}» o una coma");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("falta «:» tras el nombre de una clave");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("una lista sin cerrar: falta una «]» o una coma");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("falta una coma entre dos valores");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("un valor que no es de JSON (los textos van entre comillas "
                              "dobles)");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("el texto acaba en un número, sin cerrar lo que estaba abierto");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("un número mal escrito (en JSON, con punto decimal)");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("una secuencia de escape no válida (tras «\\»)");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("un texto que no es UTF-8 válido");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("un texto sin cerrar: falta la comilla del final");
    case QJsonParseError::MissingObject:
        return QStringLiteral("se esperaba un objeto («{»)");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("demasiados niveles de objetos y listas");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("el documento es demasiado grande");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("hay algo más tras el final del documento");
    }
    // Reached by NoError and by any code the switch does not list.
    return QStringLiteral("error desconocido");
}

// The line and column (from 1; the column in characters) of a byte offset.
QString place(const QByteArray& bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArray before = bytes.left(offset);
    // With no line break before the offset lastIndexOf() gives -1, and the line starts at 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).toUcs4().size() + 1;
    return QStringLiteral("en la línea %1, columna %2").arg(before.count('\n') + 1).arg(column);
}

// The length of the UTF-8 sequence at `i`, or 0 when it is not one.
int utf8Sequence(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // The smallest code point that needs this length; a smaller one is an overlong form, refused
    // below.
    unsigned least = 0;
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // from 0xF5 on the code would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, least = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the data; this also keeps the loop below within the array.
    if (i + length > bytes.size())
        return 0;
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For "ó", 0xC3
    // 0xB3, that leaves 3, and 3 * 64 + 0x33 is 0xF3.
    unsigned code = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 fails as overlong (code 0, under 0x800), and ED A0 80 as a surrogate (0xD800).
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString jsonSyntaxProblem(const QByteArray& bytes, const QJsonParseError& error) {
    // The parser's offset is one past the first character it could not take.
    return QStringLiteral("%1, %2").arg(parserFault(error.error), place(bytes, error.offset - 1));
}

// Steps over whole sequences and stops at the first byte that starts none, so the text before it
// is valid and place() counts its column exactly. A Latin-1 "ó" before an "n" is caught because
// 0xF3 announces four bytes and "n" continues nothing.
QString utf8Problem(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Sequence(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        // Latin-1 prints from 0xA0 on: "ó" is 0xF3 there.
        const QString seen =
            byte >= 0xA0 ? QStringLiteral(" (en Latin-1, «%1»)").arg(QChar(byte)) : QString();
        return QStringLiteral("no está guardado como texto UTF-8: el byte 0x%1%2, %3, no es "
                              "de UTF-8. Ábralo con un editor de textos y guárdelo con la "
                              "codificación UTF-8.")
            .arg(QString::number(byte, 16).toUpper(), seen, place(bytes, i));
    }
    return QString();
}

QString duplicatedJsonKey(const QByteArray& bytes) {
    // A scan of the text the parser accepted: each open object keeps its keys; a text is a key
    // where an object waits for one.
    struct Level {
        bool object;
        // True after "{" and after a comma of the object, false once the key is read, so a text
        // that is a value is not taken for a key.
        bool expectsKey;
        QString name; // the key it is the value of, for the message
        QSet<QString> keys;
    };
    // The innermost object or list is last.
    QList<Level> open;
    QString lastKey;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '"') {
            const qsizetype start = i;
            // Skips the whole text, so that braces and commas inside it do not count, and ends on
            // the closing quote. The character after a backslash is jumped over, so an escaped
            // quote does not end it.
            for (++i; i < bytes.size() && bytes.at(i) != '"'; ++i)
                if (bytes.at(i) == '\\')
                    ++i;
            if (open.isEmpty() || !open.last().object || !open.last().expectsKey)
                continue;
            // The key as the parser reads it, escapes and all.
            const QString key = QJsonDocument::fromJson("[" + bytes.mid(start, i - start + 1) + "]")
                                    .array()
                                    .at(0)
                                    .toString();
            Level& level = open.last();
            level.expectsKey = false;
            if (level.keys.contains(key)) {
                QStringList where;
                for (const Level& l : std::as_const(open))
                    if (!l.name.isEmpty())
                        where << l.name;
                return where.isEmpty()
                           ? QStringLiteral("la clave «%1» está escrita dos veces; cada clave va "
                                            "una vez.")
                                 .arg(key)
                           : QStringLiteral("la clave «%1» está escrita dos veces en «%2»; cada "
                                            "clave va una vez.")
                                 .arg(key, where.join(QLatin1Char('.')));
            }
            level.keys.insert(key);
            lastKey = key;
        } else if (c == '{' || c == '[') {
            // A value's name: the key before it in an object, none inside a list.
            const QString name = !open.isEmpty() && open.last().object ? lastKey : QString();
            // Both flags start true for an object and false for a list.
            open.append({c == '{', c == '{', name, {}});
        } else if (c == '}' || c == ']') {
            if (!open.isEmpty())
                open.removeLast();
        } else if (c == ',' && !open.isEmpty() && open.last().object) {
            // The value before the comma is over and a key comes next; a comma in a list changes
            // nothing.
            open.last().expectsKey = true;
        }
    }
    return QString();
}

} // namespace run
