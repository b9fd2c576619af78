#include "engine.h"
#include "enginefixture.h"
#include "export.h"
#include "rundir.h"
#include "runinput.h"
#include "salidas.h"
#include "study.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The base case of the tests: the main window's start values, the design point's conditions.
run::RunInput designPoint() {
    // Only pamb is set; the other values are RunInput's own defaults.
    run::RunInput input;
    input.pamb = 695.3856;
    return input;
}

// A CSV document read back into cells: the byte-order mark, CR LF rows, quoted cells.
QList<QStringList> readCsv(const QByteArray& bytes, QChar separator) {
    // Goes through the text once, either inside or outside quotes. A separator closes a cell and
    // CR LF closes a row; text after the last CR LF is not returned, so a table without its final
    // line end comes out one row short.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Looked at first, so separators and line ends inside quotes stay part of the cell.
        if (quoted) {
            // Two quotes inside a quoted cell stand for one: "a""b" reads a"b. Moving i on here
            // uses up the second, which would otherwise close the cell.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                cell += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cell += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only the pair CR LF ends a row. A lone LF falls to the last branch and goes into the
            // cell, so a table with plain LF line ends would not pass for a right one.
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

} // namespace

// The parameter study: its points, their runs of the real engine, cancel and the table.
class TestStudy : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;

    // Run directories of studies left in the temporary directory.
    QStringList runDirectoriesLeft() const { return runDirectoriesIn(temp_); }

    // Starts the study and waits up to two minutes for its end. The spy is there before start(),
    // so even an end signalled at once is counted, and the waiting macro keeps the event loop
    // turning. A failed check leaves this helper only, not the test that called it.
    static void runToEnd(run::Study& study, const QList<run::RunInput>& inputs) {
        QSignalSpy finished(&study, &run::Study::finished);
        study.start(inputs);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        QVERIFY(!study.isRunning());
    }

private slots:
    void initTestCase() {
        // Every temporary directory of this test, run directories included, goes in here.
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
        // Compared as canonical paths, since a temporary directory may be reached through a
        // symbolic link. Without this check the searches for leftovers could look in the wrong
        // place and find nothing there.
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(temp_.path()).canonicalPath());
    }

    // Every point holds what one ordinary run of the same PASS.txt gives; a point without a
    // solution holds its reason and no numbers.
    void pointsEqualSingleRuns() {
        run::StudyPlan plan;
        plan.base = designPoint();
        plan.base.rotameter = 30;
        plan.from = 20;
        plan.to = 95;
        plan.step = 25; // 20, 45, 70, 95: at the rotameter's top the first has no solution
        plan.methods = run::StudyMethods::Both;
        QList<run::RunInput> inputs;
        QCOMPARE(run::studyInputs(plan, QLocale::c(), &inputs), QString());
        // Four temperatures with two methods each.
        QCOMPARE(inputs.size(), 8);
        run::Study study(QStringLiteral(TERVAL_APP_DIR));
        // With three engines side by side the points may finish in another order than they were
        // given in, so each is checked below against a single run of its own input.
        study.setParallelRuns(3);
        QSignalSpy each(&study, &run::Study::pointFinished);
        runToEnd(study, inputs);
        QCOMPARE(each.size(), 8);
        QCOMPARE(study.finishedCount(), 8);
        int withoutSolution = 0;
        for (const run::StudyPoint& point : study.points()) {
            QVERIFY(point.finished);
            run::Results single{};
            const int exit = singleRun(point.input, &single);
            if (exit == 0) {
                QVERIFY2(point.outcome.ok(), qPrintable(point.outcome.message()));
                const run::Results& r = *point.outcome.results;
                QCOMPARE(QList<double>({r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond}),
                         QList<double>({single.t2, single.t3, single.t4, single.t5, single.t6,
                                        single.flowEvap, single.flowCond}));
                QCOMPARE(run::pointState(point), QStringLiteral("ok"));
            } else {
                // No solution is the only failure accepted here; any other exit code would mean
                // that the engine itself did not work.
                QCOMPARE(exit, int(SALIDA_SIN_SOLUCION));
                QCOMPARE(point.outcome.exitCode, exit);
                QVERIFY(!point.outcome.results);
                QCOMPARE(run::pointState(point), QStringLiteral("sin solución física"));
                ++withoutSolution;
            }
        }
        // 20 ºC fails with both methods. Without this count the loop above would also pass if all
        // the runs failed alike.
        QCOMPARE(withoutSolution, 2);
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    // Cancel stops the engines at once, keeps the points already finished and leaves no run
    // directory; so does a study dropped while it runs.
    void cancelKeepsFinishedPoints() {
        QList<run::RunInput> inputs;
        // Forty points, two at a time, leave plenty undone when the third one finishes.
        for (int i = 0; i < 40; ++i) {
            run::RunInput input = designPoint();
            input.t1 = 20 + i;
            inputs << input;
        }
        run::Study study(QStringLiteral(TERVAL_APP_DIR));
        study.setParallelRuns(2);
        QSignalSpy finished(&study, &run::Study::finished);
        // Cancelling from inside the signal fixes the number of finished points: the one being
        // reported is already counted, and no fourth may follow. It also means that cancel() has
        // to work while the study is still reporting a point.
        connect(&study, &run::Study::pointFinished, &study, [&study] {
            if (study.finishedCount() == 3)
                study.cancel();
        });
        study.start(inputs);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QVERIFY(!study.isRunning());
        QCOMPARE(study.finishedCount(), 3);
        int kept = 0;
        for (const run::StudyPoint& point : study.points()) {
            if (point.finished) {
                QVERIFY(point.outcome.ok());
                ++kept;
            } else {
                QCOMPARE(point.outcome.outcome, run::Outcome::Cancelled);
                QCOMPARE(run::pointState(point), QStringLiteral("cancelado"));
                QVERIFY(!point.outcome.results);
            }
        }
        QCOMPARE(kept, 3);
        QCOMPARE(runDirectoriesLeft(), QStringList());
        // Gives the stopped engines' late events time to arrive; they must not signal the end a
        // second time.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
    }

    // Engines that would run for a minute: cancel does not wait for them, and neither does
    // dropping the study; their run directories go with them.
    void cancelStopsRunningEngines() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#endif
        QList<run::RunInput> inputs(4, designPoint());
        QTemporaryDir slow;
        // With exec the sleep takes the place of the shell, so stopping the engine's process stops
        // the sleep as well.
        QVERIFY(standInEngine(slow, "exec sleep 60"));
        for (bool drop : {false, true}) {
            // Held by a pointer so that the second turn can destroy the study in the middle of its
            // runs.
            auto running = std::make_unique<run::Study>(slow.path());
            running->start(inputs);
            // Waits until the engines of the first batch have their directories. There are four
            // inputs, so a study with eight parallel runs makes four directories and one with two
            // makes two.
            QTRY_COMPARE(runDirectoriesLeft().size(),
                         running->parallelRuns() < 4 ? running->parallelRuns() : 4);
            QElapsedTimer clock;
            clock.start();
            if (drop)
                running.reset();
            else
                running->cancel();
            // Far less than the sleep of 60 seconds, yet with room for a slow machine.
            QVERIFY(clock.elapsed() < 20000);
            // Looked at straight after the call, with no event loop in between: the directories
            // must be gone by the time cancel() or the destructor returns.
            QCOMPARE(runDirectoriesLeft(), QStringList());
        }
    }

    // A run directory serves the points after it while their runs end by themselves; one whose
    // engine had to be stopped is not used again. The stand-in engine notes the directory it
    // runs in, and runs past the time limit at the rotameter reading 5.
    void runDirectoriesServeLaterPoints() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#endif
        QTemporaryDir engine;
        const QByteArray log = QFile::encodeName(engine.filePath(QStringLiteral("dirs.log")));
        // The directory is noted before anything else, so the run that has to be stopped is in the
        // log too. Field 6 of PASS.txt is the rotameter reading; at any other than 5 the script
        // copies ready results and ends with 0.
        QVERIFY(
            standInEngine(engine, "pwd >> '" + log +
                                      "'\n"
                                      "[ \"$(awk '{print $6}' PASS.txt)\" = 5 ] && exec sleep 60\n"
                                      "cp '" TERVAL_SOURCE_DIR
                                      "/tests/frontend/fixtures/resultados.txt' .\nexit 0"));
        QList<run::RunInput> inputs;
        for (double reading : {3, 4, 5, 6, 7}) {
            run::RunInput input = designPoint();
            input.rotameter = reading;
            inputs << input;
        }
        run::Study study(engine.path());
        // One run at a time keeps them in the order of the inputs, so the lines of the log match
        // the readings.
        study.setParallelRuns(1);
        // A second is short against the sleep of 60, but enough for the script to copy its file.
        study.setTimeLimit(1000);
        runToEnd(study, inputs);
        QList<run::Outcome> outcomes;
        for (const run::StudyPoint& point : study.points())
            outcomes << point.outcome.outcome;
        QCOMPARE(outcomes,
                 QList<run::Outcome>({run::Outcome::Ok, run::Outcome::Ok, run::Outcome::TimedOut,
                                      run::Outcome::Ok, run::Outcome::Ok}));
        QFile f(QString::fromLocal8Bit(log));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> dirs = f.readAll().trimmed().split('\n');
        QCOMPARE(dirs.size(), 5);
        // The readings 3, 4 and 5 share the first directory, as the run at 5 got it before it had
        // to be stopped. The reading 6 then gets a new one, which 7 uses again.
        QCOMPARE(dirs[1], dirs[0]);
        QCOMPARE(dirs[2], dirs[0]);
        QVERIFY(dirs[3] != dirs[0]);
        QCOMPARE(dirs[4], dirs[3]);
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    // The engines are started and their outcomes read by threads of the study's own: while the
    // thread that drives the study handles no events (a window busy drawing), one engine after
    // another still runs every point, and the outcomes come in once it handles them again.
    void pointsRunWhileTheStudysThreadIsBusy() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#endif
        QTemporaryDir engine;
        const QByteArray log = QFile::encodeName(engine.filePath(QStringLiteral("runs.log")));
        QVERIFY(standInEngine(engine, "cp '" TERVAL_SOURCE_DIR
                                      "/tests/frontend/fixtures/resultados.txt' .\necho >> '" +
                                          log + "'\nexit 0"));
        const QList<run::RunInput> inputs(4, designPoint());
        run::Study study(engine.path());
        study.setParallelRuns(1);
        QSignalSpy finished(&study, &run::Study::finished);
        study.start(inputs);
        QFile runs(QString::fromLocal8Bit(log));
        QElapsedTimer waited;
        waited.start();
        while (runs.size() < 4 && waited.elapsed() < 30000)
            QThread::msleep(20);
        QCOMPARE(runs.size(), qint64(4));
        QCOMPARE(study.finishedCount(), 0);
        QVERIFY(finished.wait(30000));
        QCOMPARE(study.finishedCount(), 4);
        for (const run::StudyPoint& point : study.points())
            QVERIFY2(point.outcome.ok(), qPrintable(point.outcome.message()));
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    void timeLimitPerPoint() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#endif
        QTemporaryDir slow;
        QVERIFY(standInEngine(slow, "exec sleep 60"));
        run::Study study(slow.path());
        // The engine sleeps for a minute and runToEnd() waits for two, so the limit is what must
        // end this run.
        study.setTimeLimit(200);
        runToEnd(study, {designPoint()});
        QCOMPARE(study.points().first().outcome.outcome, run::Outcome::TimedOut);
        QCOMPARE(run::pointState(study.points().first()), QStringLiteral("tiempo agotado"));
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

#ifdef Q_OS_UNIX
    // A program that ends by exit() mid-study (Qt does so when the display goes away with the
    // desktop session) leaves no run directory either.
    void exitWithoutUnwindingLeavesNoRunDirectory() {
        // The exit takes place in a child process, so the test program itself goes on and can look
        // at what is left.
        const pid_t child = ::fork();
        if (child == 0) {
            // Never deleted, and std::exit() does not unwind the stack, so the destructor does not
            // run; the directory has to be removed by something that runs at exit.
            auto* kept = new run::RunDirectory(QStringLiteral(TERVAL_APP_DIR));
            // The code 3 tells a run directory that could not be set up from an ordinary end.
            std::exit(kept->error().isEmpty() ? 0 : 3);
        }
        int status = 0;
        // Waits for the child to be gone before looking for its directory. An end by a signal is
        // ruled out next, because nothing registered for exit would have run then.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }
#endif

    // Of what lies in the temporary directory, only the folders of run directories whose process
    // is gone are removed, links never followed: not a link with such a name, not a folder of a
    // live process, nor one whose lock is held (its process lives where its number means
    // another), nor anything else named like them.
    void foldersOfProcessesGoneAreRemoved() {
        QTemporaryDir victim;
        QFile kept(QDir(victim.path()).filePath(QStringLiteral("conservar.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("intacto");
        kept.close();
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted());
        const QString gone = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished());
        QProcess living;
        living.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(living.waitForStarted());
        const QString alive = QString::number(living.processId());
        const QString me = QString::number(QCoreApplication::applicationPid());

        const QDir temp(temp_.path());
        const auto folder = [&](const QString& name) {
            QVERIFY(temp.mkpath(name + QStringLiteral("/terval-run-abc123")));
            QFile::link(victim.path(),
                        temp.filePath(name + QStringLiteral("/terval-run-abc123/t")));
        };
        const QStringList removed = {"terval-runs-" + gone + "-aB3xYz",
                                     "terval-runs-" + me + "-notMe1"};
        for (const QString& name : removed)
            folder(name);
        const QString held = "terval-runs-" + gone + "-heLd12";
        const QStringList stay = {"terval-runs-" + alive + "-aLive1",
                                  held,
                                  "terval-runs-" + gone + "-short",
                                  "terval-runs-" + gone + "-aB3xYz-x",
                                  "terval-runs-0-aB3xYz",
                                  "terval-runs--aB3xYz",
                                  "otro-terval-runs-" + gone + "-aB3xYz",
                                  "terval-run-aB3xYz"};
        for (const QString& name : stay)
            folder(name);
        const QString link = "terval-runs-" + gone + "-link12";
        QVERIFY(QFile::link(victim.path(), temp.filePath(link)));
        QFile lock(temp.filePath(held + QStringLiteral("/lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);

        run::RunDirectory::removeStaleRunDirectories();
        lock.close();
        living.kill();
        living.waitForFinished();
        for (const QString& name : removed)
            QVERIFY2(!temp.exists(name), qPrintable(name));
        for (const QString& name : stay + QStringList{link})
            QVERIFY2(QFileInfo(temp.filePath(name)).exists(), qPrintable(name));
        QVERIFY(QFileInfo(temp.filePath(link)).isSymLink());
        QCOMPARE(QDir(victim.path()).entryList(QDir::Files), QStringList{"conservar.txt"});
        for (const QString& name : stay)
            QVERIFY(QDir(temp.filePath(name)).removeRecursively());
        QVERIFY(QFile::remove(temp.filePath(link)));
    }

    void missingTablesArePointFailures() {
        QTemporaryDir empty;
        run::Study study(empty.path());
        // The study still comes to its end: the missing file is the failure of the point, named in
        // its message, and does not stop the study from finishing.
        runToEnd(study, {designPoint()});
        const run::StudyPoint& point = study.points().first();
        QVERIFY(point.finished);
        QVERIFY(!point.outcome.ok());
        QVERIFY(point.outcome.engineMessage.contains(QStringLiteral("bd.txt")));
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    // The CSV read back gives the table: every PASS.txt value, every result and every state,
    // in both dialects, and the result temperatures in the unit asked for; how the condenser was
    // solved and the T4 mark. At the rotameter's top, 45 ºC is answered only by solving the
    // condenser's equations directly (and, at a barometer of 740 mmHg, its T4 is the saturation
    // temperature: the superheating section's relation has no root), 70 ºC by the loops, and
    // 20 ºC not at all.
    void csvReadBackEqualsTheTable() {
        QList<run::RunInput> inputs;
        for (double t1 : {45.0, 70.0, 20.0}) {
            run::RunInput input = designPoint();
            input.t1 = t1;
            input.rotameter = 30;
            if (t1 == 45)
                input.pamb = 735.1208;
            inputs << input;
        }
        run::Study study(QStringLiteral(TERVAL_APP_DIR));
        runToEnd(study, inputs);
        QVERIFY(study.points()[0].outcome.ok());
        QVERIFY(study.points()[1].outcome.ok());
        QVERIFY(!study.points()[2].outcome.ok());
        for (run::TemperatureUnit unit : run::kTemperatureUnits) {
            for (run::CsvDialect dialect : {run::CsvDialect::Comma, run::CsvDialect::Point}) {
                const bool comma = dialect == run::CsvDialect::Comma;
                const QList<QStringList> rows =
                    readCsv(run::studyCsv(study.points(), unit, dialect),
                            comma ? QLatin1Char(';') : QLatin1Char(','));
                QCOMPARE(rows.size(), 4);
                QCOMPARE(rows[0], run::studyHeader(run::TemperatureUnit::Celsius, unit));
                QCOMPARE(rows[0][8], QStringLiteral("T2 (%1)").arg(run::unitName(unit)));
                auto number = [comma](QString cell) {
                    if (comma)
                        cell.replace(QLatin1Char(','), QLatin1Char('.'));
                    return cell.toDouble();
                };
                const run::StudyPoint& ok = study.points()[0];
                const run::Results& r = *ok.outcome.results;
                const QStringList sent = run::passFields(ok.input);
                for (int c = 0; c < 8; ++c)
                    QCOMPARE(number(rows[1][c]), sent[c].toDouble());
                // Temperatures in the unit asked for, to the results file's 0.01.
                const double t[] = {r.t2, r.t3, r.t4, r.t5, r.t6};
                for (int c = 0; c < 5; ++c)
                    QCOMPARE(number(rows[1][8 + c]),
                             std::round(run::shownTemperature(t[c], unit) * 100) / 100);
                QCOMPARE(number(rows[1][13]), r.flowEvap);
                QCOMPARE(number(rows[1][14]), r.flowCond);
                QCOMPARE(rows[1][15], QStringLiteral("ok"));
                QCOMPARE(rows[1].mid(18), QStringList({"directa", "sí"}));
                QCOMPARE(r.t4, r.t3);
                QCOMPARE(rows[2][15], QStringLiteral("ok"));
                QCOMPARE(rows[2].mid(18), QStringList({"iterativa", "no"}));
                QCOMPARE(number(rows[3][0]), 20.0);
                QCOMPARE(rows[3].mid(8, 7), QStringList(7, QString()));
                QCOMPARE(rows[3][15], QStringLiteral("sin solución física"));
                QCOMPARE(rows[3].mid(18), QStringList(2, QString()));
            }
        }
    }
};

QTEST_MAIN(TestStudy)
#include "tst_study.moc"
