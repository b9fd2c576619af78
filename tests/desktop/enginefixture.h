#pragma once

#include "run/enginerun.h"
#include "run/rundir.h"
#include "run/runinput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Makes `dir` the temporary directory of this test program, so that every run directory a
// study or a scan makes goes in there and can be counted.
inline void useAsTemporaryDirectory(const QTemporaryDir& dir) {
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        qputenv(name, dir.path().toLocal8Bit());
}

// The run directories in `dir`, the temporary directory of the test: those in the folders of
// the processes that made them ("folder/terval-run-XXXXXX"), and any made in it directly.
inline QStringList runDirectoriesIn(const QTemporaryDir& dir) {
    const QDir top(dir.path());
    const auto named = [](const QDir& in, const QString& pattern) {
        return in.entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    };
    QStringList found = named(top, QStringLiteral("terval-run-*"));
    for (const QString& folder : named(top, QStringLiteral("terval-runs-*")))
        for (const QString& run : named(QDir(top.filePath(folder)), QStringLiteral("terval-run-*")))
            found << folder + QLatin1Char('/') + run;
    return found;
}

// One ordinary run of kalvex, by hand, in a fresh directory holding copies of the tables and
// the PASS.txt of `input`: the exit code and, when there are any, the results.
inline int singleRun(const run::RunInput& input, run::Results* results) {
    QTemporaryDir dir;
    for (const QString& table : run::RunDirectory::tableNames())
        QFile::copy(QStringLiteral(TERVAL_APP_DIR "/") + table, dir.filePath(table));
    QFile pass(dir.filePath(QStringLiteral("PASS.txt")));
    if (!pass.open(QIODevice::WriteOnly))
        return -1;
    pass.write(run::passFileContents(input));
    pass.close();
    QProcess engine;
    engine.setWorkingDirectory(dir.path());
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.start(run::enginePath(QStringLiteral(TERVAL_APP_DIR)), {});
    if (!engine.waitForFinished(60000))
        return -1;
    if (engine.exitCode() == 0 &&
        !run::readResults(dir.filePath(QStringLiteral("resultados.txt")), results).isEmpty())
        return -1;
    return engine.exitCode();
}

// A stand-in engine in `dir` beside copies of the real tables: a shell script named kalvex with
// `body` (the tests that use it run on POSIX systems only).
inline bool standInEngine(const QTemporaryDir& dir, const QByteArray& body) {
    for (const QString& table : run::RunDirectory::tableNames())
        if (!QFile::copy(QStringLiteral(TERVAL_APP_DIR "/") + table, dir.filePath(table)))
            return false;
    QFile f(run::enginePath(dir.path()));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    return f.setPermissions(f.permissions() | QFile::ExeOwner);
}
