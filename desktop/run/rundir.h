#pragma once

#include <QString>
#include <QTemporaryDir>

namespace run {

// A run directory of its own for one run of the engine, away from the start directory: a fresh
// temporary directory holding the four property tables of the data directory (linked, or copied
// where a link cannot be made). It is removed with everything in it when the object goes, and
// also when the program ends by exit() without unwinding (as Qt does when the display goes
// away with the desktop session).
//
// On POSIX systems the run directories of a process ("terval-run-XXXXXX") live in one folder of
// that process, "terval-runs-PID-XXXXXX", which goes when the process ends by exit(); the
// process holds a lock on its file "lock" while it lives. The folder is made in a file system in
// memory where there is one ($XDG_RUNTIME_DIR, else /dev/shm), unless TMPDIR names the
// temporary directory, and otherwise in the temporary directory. A process killed outright
// leaves its folder, which the next one to make a run directory removes (see
// removeStaleRunDirectories).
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

    // Removes from where run directories are made, and from the temporary directory, the
    // folders of run directories whose process is gone
    // (POSIX): only directories (never a symbolic link, never followed) of this user, named
    // exactly as above, whose process no longer exists and whose lock nobody holds (which
    // keeps the folder of a live process another process cannot see by its number). A folder
    // whose number a live process has taken again stays until that process has gone too.
    static void removeStaleRunDirectories();

private:
    QTemporaryDir dir_;
    QString error_;
};

} // namespace run
