/*
 * Runs the simulation engine as a separate program and checks what comes back as a
 * run::RunOutcome. A typical test fills a RunInput, lets prepare() lay out a temporary directory
 * with the tables and PASS.txt, starts an EngineRun there and waits for its finished signal. The
 * outcome is then compared with expected values or with resultados.txt, which the run leaves in
 * the same directory. The directory is the only state shared between a test and its engine, so
 * PASS.txt must be in place before start().
 */
#include "engine.h"
#include "runinput.h"
#include "salidas.h"
#include "traza.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// One run of the real engine in a directory of its own, through the run module.
class TestEngineRun : public QObject {
    Q_OBJECT

    // A directory holding the real property tables and the given PASS.txt.
    static void prepare(const QTemporaryDir& dir, const run::RunInput& input) {
        for (const char* table : {"bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"})
            QVERIFY(QFile::copy(QStringLiteral(TERVAL_APP_DIR "/") + table,
                                dir.filePath(QString::fromLatin1(table))));
        // writePassFile answers with an empty string on success and a message otherwise, so a
        // failure shows its reason in the test log.
        QCOMPARE(run::writePassFile(dir.path(), input), QString());
    }

    // Starts one run and blocks until it has ended, by itself, by its time limit or by cancel().
    // If no signal comes within 60 s, the caller gets a default RunOutcome. The 20 s default limit
    // is well below that wait, so an engine that hangs should be reported as an outcome of its
    // own.
    static run::RunOutcome runIn(const QString& program, const QTemporaryDir& dir,
                                 int timeLimitMs = 20000, bool cancel = false) {
        run::EngineRun engine(program, dir.path());
        engine.setTimeLimit(timeLimitMs);
        // The spy has to be connected before start(), or a signal emitted during start() would be
        // lost.
        QSignalSpy finished(&engine, &run::EngineRun::finished);
        engine.start();
        if (cancel)
            engine.cancel();
        // QSignalSpy::wait() only returns true for a new emission. If finished already came during
        // start() or cancel(), waiting here would waste the whole 60 s.
        if (finished.isEmpty())
            finished.wait(60000);
        return finished.isEmpty() ? run::RunOutcome{}
                                  : finished.first().first().value<run::RunOutcome>();
    }

private slots:
    void designPointGivesTheFileResults() {
        QTemporaryDir dir;
        run::RunInput input;
        input.pamb = 697.3;
        prepare(dir, input);
        const run::RunOutcome outcome = runIn(run::enginePath(TERVAL_APP_DIR), dir);
        // Checked before the comparisons below, which dereference outcome.results.
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        run::Results fromFile{};
        QCOMPARE(run::readResults(dir.filePath(QStringLiteral("resultados.txt")), &fromFile),
                 QString());
        QCOMPARE(outcome.results->t2, fromFile.t2);
        QCOMPARE(outcome.results->flowCond, fromFile.flowCond);
        QVERIFY(outcome.message().isEmpty());
    }

    // The results file echoes the inputs it answers, whatever their unit and decimals; the
    // inputs of another run (another window in the same directory) are told apart.
    void resultsEchoTheInputsSent_data() {
        QTest::addColumn<double>("t1");
        QTest::addColumn<run::TemperatureUnit>("unit");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("pamb");
        QTest::newRow("design point")
            << 25.0 << run::TemperatureUnit::Celsius << 10.0 << 73.0 << 697.3;
        // The same temperature as the design point in another unit: 298.15 K − 273.15 = 25 ºC, and
        // in the next row (77 − 32) / 1.8 = 25 ºC. The echo must match in the unit that was sent.
        QTest::newRow("kelvin") << 298.15 << run::TemperatureUnit::Kelvin << 10.0 << 73.0 << 697.3;
        QTest::newRow("fahrenheit")
            << 77.0 << run::TemperatureUnit::Fahrenheit << 10.0 << 73.0 << 697.3;
        QTest::newRow("many decimals")
            << 25.123456 << run::TemperatureUnit::Celsius << 10.123456 << 73.456789 << 695.3856;
    }
    void resultsEchoTheInputsSent() {
        QFETCH(double, t1);
        QFETCH(run::TemperatureUnit, unit);
        QFETCH(double, pressure);
        QFETCH(double, level);
        QFETCH(double, pamb);
        run::RunInput input;
        input.t1 = t1;
        input.unit = unit;
        input.pressure = pressure;
        input.level = level;
        input.pamb = pamb;
        QTemporaryDir dir;
        prepare(dir, input);
        run::EngineRun engine(run::enginePath(TERVAL_APP_DIR), dir.path());
        // Must be given before start(), so the run knows which inputs its results have to answer.
        // runIn() has no parameter for this, which is why the test drives EngineRun directly.
        engine.expectInput(input);
        QSignalSpy finished(&engine, &run::EngineRun::finished);
        engine.start();
        QVERIFY(finished.wait(60000));
        const auto outcome = finished.first().first().value<run::RunOutcome>();
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));

        run::Results results{};
        run::Echo echo{};
        QCOMPARE(run::readResults(dir.filePath(QStringLiteral("resultados.txt")), &results, &echo),
                 QString());
        QVERIFY(run::echoes(echo, input));
        // Shifts one input at a time, starting from a fresh copy so the shifts don't add up. At
        // the design point t1 goes from 25 to 25.05 while the rest still match, and that single
        // difference must be enough to reject the echo.
        for (double run::RunInput::*field :
             {&run::RunInput::t1, &run::RunInput::tamb, &run::RunInput::pamb,
              &run::RunInput::pressure, &run::RunInput::level, &run::RunInput::rotameter}) {
            run::RunInput other = input;
            other.*field += 0.05;
            QVERIFY(!run::echoes(echo, other));
        }
    }

    void noPhysicalSolutionIsOneSentence() {
        QTemporaryDir dir;
        run::RunInput input;
        input.pamb = 697.3;
        input.t1 = 20;
        input.rotameter = 30;
        prepare(dir, input);
        const run::RunOutcome outcome = runIn(run::enginePath(TERVAL_APP_DIR), dir);
        QCOMPARE(outcome.outcome, run::Outcome::Failed);
        // The engine tells this case apart by its exit code, and reason() turns it into the
        // Spanish sentence checked next. The message must not show the user the name kalvex.
        QCOMPARE(outcome.exitCode, int(SALIDA_SIN_SOLUCION));
        QCOMPARE(outcome.reason(), QStringLiteral("sin solución física"));
        QVERIFY(!outcome.results);
        QVERIFY(!outcome.message().contains(QStringLiteral("kalvex")));
    }

    void missingProgramAndCancel() {
        QTemporaryDir dir;
        run::RunInput input;
        input.pamb = 697.3;
        prepare(dir, input);
        // No file of this name exists in the directory, so the run ends as NotStarted and leaves
        // the prepared directory usable for the cancelled run below.
        const run::RunOutcome missing = runIn(dir.filePath(QStringLiteral("no-hay")), dir);
        QCOMPARE(missing.outcome, run::Outcome::NotStarted);
        QCOMPARE(missing.reason(), QStringLiteral("no se pudo iniciar"));

        // cancel() follows start() at once, before this thread handles any events. The run must
        // still end as Cancelled, not Failed, and carry no results.
        const run::RunOutcome cancelled =
            runIn(run::enginePath(TERVAL_APP_DIR), dir, 20000, /*cancel=*/true);
        QCOMPARE(cancelled.outcome, run::Outcome::Cancelled);
        QVERIFY(!cancelled.results);
    }

    // Both writers put a new PASS.txt in place of the earlier one: a reader holding the earlier
    // file (here a second link to it) keeps it whole, and nothing else stays beside it.
    void passFileIsReplacedNotRewritten_data() {
        QTest::addColumn<bool>("studyDirectory");
        QTest::newRow("start directory") << false;
        QTest::newRow("study's run directory") << true;
    }
    void passFileIsReplacedNotRewritten() {
        QFETCH(bool, studyDirectory);
        const auto write = studyDirectory ? run::writeRunPassFile : run::writePassFile;
        QTemporaryDir dir;
        run::RunInput first, second;
        first.pamb = second.pamb = 697.3;
        // The two inputs must differ, or the content checks below could not tell the new file from
        // the earlier one.
        second.t1 = 40;
        QCOMPARE(write(dir.path(), first), QString());
        const QString pass = dir.filePath(QStringLiteral("PASS.txt"));
        const QString earlier = dir.filePath(QStringLiteral("anterior"));
#ifdef Q_OS_UNIX
        // Both names now refer to the same file data. A writer that truncated PASS.txt and wrote
        // it again in place would change "anterior" too, whereas putting a new file under the name
        // leaves it alone.
        QCOMPARE(
            ::link(QFile::encodeName(pass).constData(), QFile::encodeName(earlier).constData()), 0);
#else
        QSKIP("hard links are a POSIX matter here");
#endif
        QCOMPARE(write(dir.path(), second), QString());
        QFile now(pass), before(earlier);
        QVERIFY(now.open(QIODevice::ReadOnly) && before.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), run::passFileContents(second));
        QCOMPARE(before.readAll(), run::passFileContents(first));
        // Hidden and system entries are listed too, so a temporary file left behind would show up.
        // After the case-sensitive sort "PASS.txt" comes before "anterior", because capitals sort
        // first.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        files.sort();
        QCOMPARE(files, (QStringList{"PASS.txt", "anterior"}));
    }

    // An engine that writes a trace many times a pipe's size ends while this thread does no
    // work for it (a busy study), and the line it writes last is still found.
    void aLongTraceNeverHoldsTheEngine() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#else
        QTemporaryDir dir;
        const QString engine = dir.filePath(QStringLiteral("kalvex"));
        QFile script(engine);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes four million characters without a line break, then the marker line,
        // copies the sample results and creates "terminado" last. That file therefore proves that
        // all the output before it was accepted. With a 64 KiB pipe, usual on Linux, the output
        // fills it about 61 times.
        script.write("#!/bin/sh\nhead -c 4000000 /dev/zero | tr '\\0' 'x'\n"
                     "printf '\\n%s1\\n' '" +
                     QByteArray(TRAZA_CONDENSADOR_DIRECTO) + "'\ncp '" +
                     QFile::encodeName(QStringLiteral(TERVAL_SOURCE_DIR
                                                      "/tests/frontend/fixtures/resultados.txt")) +
                     "' resultados.txt\n: > terminado\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        run::EngineRun run(engine, dir.path());
        QSignalSpy finished(&run, &run::EngineRun::finished);
        run.start();
        // No events handled here: only a reader of its own keeps the pipe flowing.
        const QString done = dir.filePath(QStringLiteral("terminado"));
        QElapsedTimer waited;
        waited.start();
        // Sleeps without running an event loop. If nobody drained the pipe, the script would block
        // in its first command, "terminado" would never appear and the loop would give up after 30
        // s.
        while (!QFile::exists(done) && waited.elapsed() < 30000)
            QThread::msleep(20);
        QVERIFY(QFile::exists(done));
        // Events are handled again only from here on, which lets the end of the run reach this
        // thread.
        QVERIFY(finished.wait(30000));
        const auto outcome = finished.first().first().value<run::RunOutcome>();
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QCOMPARE(outcome.results->solution, run::Solution::Direct);
#endif
    }
};

QTEST_GUILESS_MAIN(TestEngineRun)
#include "tst_enginerun.moc"
