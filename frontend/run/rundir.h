#pragma once

#include <QString>
#include <QTemporaryDir>

namespace run {

// A run directory of its own for one run of the engine, away from the start directory: a fresh
// temporary directory holding the four property tables of the data directory (linked, or copied
// where a link cannot be made). It is removed with everything in it when the object goes, and
// also when the program ends by exit() without unwinding (as Qt does when the display goes
// away with the desktop session).
class RunDirectory {
public:
    explicit RunDirectory(const QString& dataDirectory);
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    // Empty when the directory is ready; otherwise a Spanish sentence saying why it is not.
    QString error() const { return error_; }
    QString path() const { return dir_.path(); }

    // The names of the property tables a run needs.
    static const QStringList& tableNames();

private:
    QTemporaryDir dir_;
    QString error_;
};

} // namespace run
