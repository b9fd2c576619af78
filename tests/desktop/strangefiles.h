#pragma once

// Files that are not what a reader of session, practice or comparison files expects, and a
// child process to read them in: a reader that blocks on a pipe or reads without end then fails
// its test instead of hanging the suite or exhausting the memory.

#include "run/inputfile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TERVAL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVAL_UNDER_ASAN 1
#endif
#endif

namespace strange {

// The kinds, as the test tables name them.
enum Kind {
    Fifo,     // a named pipe no program writes to: opening it for reading would wait
    Zero,     // a link to /dev/zero, which never ends
    Oversize, // a regular file one byte over the size limit (sparse, so it takes no room)
};

// A test table of the kinds: the columns "kind" and "reason", what the refusal says of it.
inline void addKinds() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a named pipe: opened to read, it would wait for a writer")
        << int(Fifo) << QStringLiteral("es una tubería (FIFO), no un archivo de datos");
    QTest::newRow("a link to /dev/zero: read, it would never end")
        << int(Zero) << QStringLiteral("es un dispositivo, no un archivo de datos");
    QTest::newRow("a byte over 16 MiB: refused before it is read")
        << int(Oversize) << QStringLiteral("es demasiado grande para leerlo (más de 16 MiB)");
}

// Makes a file of that kind named `name` in `dir`; its path, or an empty text when it cannot.
inline QString make(Kind kind, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    switch (kind) {
    case Fifo:
#ifdef Q_OS_UNIX
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
#else
        return QString();
#endif
    case Zero:
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    case Oversize: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(run::kLargestInputFile + 1) ? path
                                                                                    : QString();
    }
    }
    return QString();
}

#ifdef Q_OS_UNIX

// A child process may take this much more memory than the test program holds: a reader without
// a limit on /dev/zero ends there instead of taking the machine's memory. (Under
// AddressSanitizer, whose shadow memory a limit would break, the time limit alone stands.)
inline void boundMemory() {
#ifndef TERVAL_UNDER_ASAN
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    const struct rlimit bound = {limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
#endif
}

// Runs `read` in a child process and gives its answer, or nothing when the child gave none
// within `milliseconds` (it is then killed) or ended without one.
inline std::optional<QString> answerWithin(int milliseconds, const std::function<QString()>& read) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        boundMemory();
        const QByteArray answer = read().toUtf8();
        [[maybe_unused]] const ssize_t written =
            ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < milliseconds) {
        struct pollfd wait = {pipeEnds[0], POLLIN, 0};
        if (::poll(&wait, 1, int(milliseconds - clock.elapsed())) <= 0)
            continue;
        char piece[4096];
        const ssize_t n = ::read(pipeEnds[0], piece, sizeof piece);
        if (n > 0)
            answer.append(piece, n);
        ended = n == 0;
    }
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(answer);
}

#endif

// A program's run: its exit code (-1 when it did not end in time, -2 when it crashed) and what
// it wrote on its standard error.
struct Run {
    int exitCode = -1;
    QByteArray err;
    qint64 milliseconds = 0;
};

// Runs `program` with its memory bounded, killed after `milliseconds`.
inline Run runWithin(int milliseconds, const QString& program, const QStringList& arguments) {
    QProcess p;
#ifdef Q_OS_UNIX
    p.setChildProcessModifier(boundMemory);
#endif
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(milliseconds)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.milliseconds = clock.elapsed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = p.readAllStandardError();
    return r;
}

} // namespace strange
