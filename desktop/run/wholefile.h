#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace run {

// Whether a whole-file save waits until its bytes are on the disk.
enum class Durability {
    Flushed,   // the file and its directory entry are synced before the save reports success
    Unflushed, // for throwaway files: written whole and renamed, but not synced
};

// Writes `bytes` to `path` so that afterwards the file holds either all of them or exactly what
// it held before. A regular file (or one a symbolic link leads to) is replaced through a
// temporary file beside it, renamed into place only once every byte is written (and, Flushed,
// synced). A target that exists and is not a regular file is never replaced: a character
// device or a named pipe that some program reads is written in place; anything else is
// refused. An empty text on success, else a Spanish sentence that names the file.
QString saveFileWhole(const QString& path, const QByteArray& bytes,
                      Durability durability = Durability::Flushed);

#ifdef Q_OS_UNIX
// Writes every byte to the open file fd: 0, or the error number. A pipe or a socket, blocking
// or not, is waited on while it is full, and the wait gives up with EINTR once the program is
// asked to stop (stop.h); a write that keeps going is never cut short.
int writeAll(int fd, const QByteArray& bytes);
#endif

// The operating-system calls the writer makes on its open file, replaceable so that a test
// can stand for a full or failing disk where it cannot mount one.
struct FileCalls {
    qint64 (*write)(int fd, const char* data, qint64 size); // bytes written, or -1 and errno
    int (*sync)(int fd);                                    // 0, or -1 and errno
    int (*close)(int fd);                                   // 0, or -1 and errno
};
FileCalls& fileCalls();

// A document that a library can only render into a named file (a printout, a plot) saved as
// saveFileWhole saves bytes: `render` makes it as `scratchName` in a fresh temporary directory
// and says whether it did; its bytes then go to `path` whole. `failure` when the document
// could not be made there: `render` failed, nothing came of it, or a PDF lacks its end, as a
// scratch disk that filled up leaves it without a word.
QString saveRendered(const QString& path, const QString& scratchName, const QString& failure,
                     const std::function<bool(const QString&)>& render);

} // namespace run
