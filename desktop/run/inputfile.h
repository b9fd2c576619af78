#pragma once

#include "core/inputfile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <string>

namespace run {

// The largest session, practice or comparison file read: 16 MiB, far beyond any real one.
inline constexpr qint64 kLargestInputFile = 16 * 1024 * 1024;

// Reads the whole file at `path` into *bytes. Only a regular file (or one a symbolic link leads
// to) of at most `largest` bytes is read: a named pipe or a device is opened without waiting for
// a writer and refused at once, a larger file before any byte of it is read. An empty text on
// success, else what is wrong in a few Spanish words that follow the file's name ("no existe",
// "es una tubería (FIFO), no un archivo de datos"...); *bytes is then left unchanged.
QString readInputFile(const QString& path, QByteArray* bytes, qint64 largest = kLargestInputFile);

// Checks of the bytes of a JSON file (a session, practice or comparison file), for messages
// that a reader can act on.
//
// Where the parser found the fault, in Spanish, with the line and column (from 1, in
// characters): "un objeto sin cerrar: falta una «}» o una coma, en la línea 3, columna 3".
QString jsonSyntaxProblem(const QByteArray& bytes, const QJsonParseError& error);
// A whole sentence when the bytes are not UTF-8 (a file saved as Latin-1 or Windows-1252, as
// many editors do): where the first such byte is, and how to save the file; empty for UTF-8.
QString utf8Problem(const QByteArray& bytes);
// A whole sentence naming the first key written twice in one object of a JSON text the parser
// accepted, and where it is ("«condiciones»"); empty when there is none. The parser keeps one of
// the two values without a word, which would hide a mistake.
QString duplicatedJsonKey(const QByteArray& bytes);

// Texts and JSON objects between the rules core and Qt, exactly: UTF-8, a lone surrogate (a
// "\\ud800" read from a file) as the three bytes of its code both ways, and every number as it
// was (an integer as an integer, a double as a double).
std::string coreText(const QString& text);
QString fromCoreText(const std::string& text);
core::Json coreJson(const QJsonObject& object);
QJsonObject fromCoreJson(const core::Json& object);

} // namespace run
