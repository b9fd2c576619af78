#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace run {

// The largest session, practice or comparison file read: 16 MiB, far beyond any real one.
inline constexpr qint64 kLargestInputFile = 16 * 1024 * 1024;

// Reads the whole file at `path` into *bytes. Only a regular file (or one a symbolic link leads
// to) of at most `largest` bytes is read: a named pipe or a device is opened without waiting for
// a writer and refused at once, a larger file before any byte of it is read. An empty text on
// success, else what is wrong in a few Spanish words that follow the file's name ("no existe",
// "es una tubería (FIFO), no un archivo de datos"...); *bytes is then left unchanged.
QString readInputFile(const QString& path, QByteArray* bytes, qint64 largest = kLargestInputFile);

} // namespace run
