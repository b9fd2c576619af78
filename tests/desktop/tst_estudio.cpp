/*
 * Runs the program terval-estudio as a child process and checks what its caller sees: exit code,
 * standard output, standard error and the files left behind. Where no signal or special
 * environment is needed, estudio() starts it and waits for its end; the interrupt tests hold their
 * own QProcess, since they must act while it runs. The expected table comes from running the same
 * study in this process through the study module. The codes checked are 0 for success, 1 for a
 * missing engine or an output that cannot be written, 2 for bad options and 130 for an interrupt.
 * TERVAL_APP_DIR must hold the built program with its engine and tables.
 */
#include "enginefixture.h"
#include "run/barometer.h"
#include "run/export.h"
#include "run/flow.h"
#include "run/study.h"
#include "signalprogram.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The command-line study terval-estudio: its options, its exit codes and its table.
class TestEstudio : public QObject {
    Q_OBJECT

    struct Result {
        // Stays at -1 when the program did not start or did not end in time, and is set to -2 when
        // it crashed; neither can be mistaken for a code the tests expect.
        int exitCode = -1;
        QByteArray out, err;
    };

    // Gives an empty array when the file cannot be opened, so a file that has vanished fails a
    // comparison with its earlier contents.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Blocks until the program ends, at most 120 s. An empty working directory means that of the
    // test itself. Both output channels are collected by QProcess while it waits, so a long table
    // does not block the child.
    static Result estudio(const QStringList& arguments, const QString& workingDirectory = {}) {
        QProcess p;
        if (!workingDirectory.isEmpty())
            p.setWorkingDirectory(workingDirectory);
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"), arguments);
        Result r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void badOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said"); // a part of the one line on standard error

        // A complete range without points or step. Rows add what they need to it, so that the
        // option under test is the one thing wrong in them.
        const QStringList sweep = {"--variable", "t1", "--desde", "20", "--hasta", "30"};
        QTest::newRow("nothing") << QStringList() << "falta --variable";
        QTest::newRow("unknown option")
            << (sweep + QStringList{"--puntos", "3", "--color"}) << "opción desconocida: --color";
        QTest::newRow("value missing")
            << QStringList{"--variable"} << "falta el valor de --variable";
        QTest::newRow("unknown variable")
            << QStringList{"--variable", "caudal", "--desde", "1", "--hasta", "2", "--puntos", "2"}
            << "--variable admite t1, presion, nivel, rotametro";
        QTest::newRow("no range end")
            << QStringList{"--variable", "t1", "--desde", "20"} << "falta --hasta";
        QTest::newRow("neither points nor step") << sweep << "--puntos N o --paso S";
        QTest::newRow("both points and step")
            << (sweep + QStringList{"--puntos", "3", "--paso", "1"}) << "--puntos N o --paso S";
        QTest::newRow("points not whole")
            << (sweep + QStringList{"--puntos", "2.5"}) << "--puntos no es un número entero";
        // Two commas cannot be one number. A single comma is a decimal mark, as in the "0,01" and
        // "69,9" of other rows and tests.
        QTest::newRow("not one number")
            << QStringList{"--variable", "t1", "--desde", "2,0,1", "--hasta", "30", "--paso", "1"}
            << "--desde no es un número: \"2,0,1\"";
        QTest::newRow("base value")
            << (sweep + QStringList{"--paso", "5", "--nivel", "7 3"}) << "--nivel no es un número";
        QTest::newRow("unit") << (sweep + QStringList{"--paso", "5", "--unidad", "R"})
                              << "--unidad admite k, c, f";
        QTest::newRow("method") << (sweep + QStringList{"--paso", "5", "--metodo", "otra"})
                                << "--metodo admite";
        QTest::newRow("dialect") << (sweep + QStringList{"--paso", "5", "--csv", "tab"})
                                 << "--csv admite coma, punto";
        QTest::newRow("pressure out of range")
            << QStringList{"--variable", "presion", "--desde", "0", "--hasta", "20", "--paso", "5"}
            << "psig";
        // The range in the unit T1 was given in.
        QTest::newRow("inlet out of range in the base case")
            << QStringList{"--variable", "nivel", "--desde", "20", "--hasta",  "40",
                           "--paso",     "10",    "--t1",    "25", "--unidad", "K"}
            << "293.15 K y 370.99 K";
        // The ambient temperature goes into the barometer correction, whose table covers 20 to 34
        // ºC; 40 falls outside it.
        QTest::newRow("ambient outside the correction")
            << (sweep + QStringList{"--paso", "5", "--tamb", "40"}) << "de 20 a 34 ºC";
        // From 20 to 30 by 0.01 makes 1001 points, and the message must name the limit of 500.
        QTest::newRow("too many points") << (sweep + QStringList{"--paso", "0,01"}) << "500";
        QTest::newRow("stray argument")
            << (sweep + QStringList{"--paso", "5", "extra"}) << "argumento no esperado: \"extra\"";
    }

    // Whatever the mistake, the contract is the same: code 2, nothing on standard output, and a
    // single line on standard error that starts with the program's name. Scripts can then tell a
    // bad call (2) from a run that failed (1).
    void badOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const Result r = estudio(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        // Decoded in the local encoding, because the expected fragments have accented letters.
        const QString err = QString::fromLocal8Bit(r.err);
        QVERIFY2(err.startsWith(QStringLiteral("terval-estudio: ")), qPrintable(err));
        QVERIFY2(err.contains(said), qPrintable(err));
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
    }

    void helpAndVersion() {
        const Result help = estudio({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // Options added to the program have to be added here by hand for the help to be checked
        // for them.
        for (const char* option :
             {"--variable", "--desde", "--hasta", "--puntos", "--paso", "--t1", "--unidad",
              "--tamb", "--barometro", "--presion", "--nivel", "--rotametro", "--metodo", "--csv",
              "--salida", "--datos", "--version"})
            QVERIFY2(help.out.contains(option), option);
        const Result version = estudio({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("terval-estudio 1."));
    }

    // The table equals that of the same study run by the study module, on standard output and
    // in a file; a data directory without the engine or a file that cannot be written is
    // exit 1, with nothing written.
    void tableOfTheStudy() {
        run::CorrectionTables tables;
        QCOMPARE(run::loadCorrectionTables(QStringLiteral(TERVAL_APP_DIR), &tables), QString());
        // The command line reads the water density from its data directory for the flow.
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_APP_DIR)), QString());
        run::StudyPlan plan;
        plan.base.tamb = 24;
        // The plan takes the corrected pressure, while the command line gets the raw reading 690
        // and corrects it itself with the same tables.
        plan.base.pamb = *run::correctedPressure(tables, 24, 690);
        plan.base.level = 60;
        plan.variable = run::StudyVariable::Rotameter;
        // A descending range with a positive step: 30, 21, 12, 3. The step 9 divides the 27
        // between the ends exactly, so the program has nothing to remark and its standard error
        // must be empty.
        plan.from = 30;
        plan.to = 3;
        plan.step = 9;
        plan.methods = run::StudyMethods::Both;
        QList<run::RunInput> inputs;
        // An empty string means success here, as in the table loaders above; otherwise the text is
        // the message for the user.
        QCOMPARE(run::studyInputs(plan, QLocale::c(), &inputs), QString());
        run::Study study(QStringLiteral(TERVAL_APP_DIR));
        // The study runs in the background and tells its end by this signal, so the spy is
        // connected before start() and the wait below keeps the event loop turning.
        QSignalSpy finished(&study, &run::Study::finished);
        study.start(inputs);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        // Celsius is what the program must use when --unidad is not given, as in the arguments
        // below. The inlet temperature and the pressure are not set on either side, so the
        // comparison also relies on the defaults of both being equal.
        const QByteArray expected =
            run::studyCsv(study.points(), run::TemperatureUnit::Celsius, run::CsvDialect::Point);

        // The same study as the plan above, in options; a change to one must be made in the other.
        const QStringList arguments = {"--variable",  "rotametro", "--desde", "30",     "--hasta",
                                       "3",           "--paso",    "9",       "--tamb", "24",
                                       "--barometro", "690",       "--nivel", "60",     "--metodo",
                                       "ambos",       "--csv",     "punto"};
        const Result out = estudio(arguments);
        QCOMPARE(out.exitCode, 0);
        QCOMPARE(out.err, QByteArray());
        QCOMPARE(out.out, expected);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tabla.csv"));
        const Result saved = estudio(arguments + QStringList{"--salida", file});
        QCOMPARE(saved.exitCode, 0);
        QVERIFY(saved.out.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);

        // The parent directories do not exist, and the program is expected to fail rather than
        // create them.
        const QString nowhere = dir.filePath(QStringLiteral("no/such/tabla.csv"));
        const Result unwritable = estudio(arguments + QStringList{"--salida", nowhere});
        QCOMPARE(unwritable.exitCode, 1);
        QVERIFY(!QFile::exists(nowhere));

        // A data directory named relative to the current one serves as well.
        const QFileInfo app(QStringLiteral(TERVAL_APP_DIR));
        // Starts the program in the parent of the data directory and passes just the last part of
        // its name. The engine must be found from there although the program works with run
        // directories elsewhere.
        const Result relative =
            estudio(arguments + QStringList{"--datos", app.fileName()}, app.absolutePath());
        QCOMPARE(relative.out, expected);

        // This directory holds nothing but the table saved above. It lacks the correction tables
        // as well, yet the message must name the engine.
        const Result noEngine = estudio(arguments + QStringList{"--datos", dir.path()});
        QCOMPARE(noEngine.exitCode, 1);
        QVERIFY(noEngine.err.contains("kalvex"));
        QVERIFY(noEngine.out.isEmpty());
    }

    // A table that cannot be written whole leaves what the target held: on a full disk, exit 1
    // and one line, the earlier file byte for byte; a named pipe is written in place or
    // refused, never replaced by a regular file.
    // A step that does not divide the range ends at "--hasta" too, and a rotameter study takes
    // whole readings; a line on standard error says so, and the table is still written.
    void pointsOfARangeAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        // Counted from 0 in the comma-separated row: T1 is column 0 and the rotameter column 5. A
        // change in the order of the table's columns has to be followed here.
        QTest::addColumn<int>("column"); // of the varied value in the table
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("said");
        QStringList odd;
        for (int r = 3; r <= 29; r += 2)
            odd << QString::number(r);
        // Steps of 2 from 3 reach 29, and one more would pass the end, so 30 is added as a shorter
        // last interval of 1.
        QTest::newRow("rotameter by 2: 30 the last")
            << QStringList{"--variable", "rotametro", "--desde", "3",
                           "--hasta",    "30",        "--paso",  "2"}
            << 5 << (odd << QStringLiteral("30"))
            << QByteArray("terval-estudio: El paso 2 no divide el rango: el estudio acaba en 30 y "
                          "su último intervalo, de 29 a 30, es más corto.\n");
        // Eight points over 27 units are 27 / 7 = 3.857 apart: 3, 6.86, 10.71, 14.57, 18.43,
        // 22.29, 26.14 and 30, which round to the readings listed.
        QTest::newRow("rotameter in 8 points: whole readings")
            << QStringList{"--variable", "rotametro", "--desde",  "3",
                           "--hasta",    "30",        "--puntos", "8"}
            << 5 << QStringList{"3", "7", "11", "15", "18", "22", "26", "30"}
            << QByteArray("terval-estudio: El rotámetro solo marca lecturas enteras: el estudio "
                          "usa las lecturas 3, 7, 11, 15, 18, 22, 26 y 30.\n");
        // The same rule for a quantity that is not limited to whole values: 20, 24, 28, and then
        // 29 in place of 32.
        QTest::newRow("T1 by 4 from 20 to 29")
            << QStringList{"--variable", "t1", "--desde", "20", "--hasta", "29", "--paso", "4"} << 0
            << QStringList{"20", "24", "28", "29"}
            << QByteArray("terval-estudio: El paso 4 no divide el rango: el estudio acaba en 29 y "
                          "su último intervalo, de 28 a 29, es más corto.\n");
        QTest::newRow("a step that divides: nothing said")
            << QStringList{"--variable", "t1", "--desde", "20", "--hasta", "30", "--paso", "5"} << 0
            << QStringList{"20", "25", "30"} << QByteArray();
    }
    void pointsOfARangeAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, said);
        // The dialect "punto" writes decimals with a point, so the comma can only separate fields
        // and the rows can be split on it.
        const Result out = estudio(arguments + QStringList{"--csv", "punto"});
        QCOMPARE(out.exitCode, 0);
        // The remark is compared whole and the exit code is still 0: it is a notice, not an error.
        QCOMPARE(out.err, said);
        QStringList sent;
        const QList<QByteArray> lines = out.out.split('\n');
        // Starts at 1 to skip the header; the blank piece after the last line end is passed over
        // below.
        for (int i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                sent << QString::fromUtf8(lines[i].split(',').value(column));
        QCOMPARE(sent, values);
    }

    // Two targets are tried: a named pipe that nobody reads, and a file on a disk already full.
    // The second needs root to mount the disk, so it is skipped otherwise, after the pipe has been
    // checked.
    void outputKeptWhenNotWrittenWhole() {
#ifndef Q_OS_UNIX
        QSKIP("pipes and mounts are a POSIX matter");
#else
        const QStringList arguments = {"--variable", "t1", "--desde",  "25",
                                       "--hasta",    "30", "--puntos", "2"};
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("tuberia")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Opening a pipe for writing normally waits for a reader, and here there is none. The
        // program has to give up by itself; if it hung, estudio() would return -1 after its time
        // limit.
        const Result unread = estudio(arguments + QStringList{"--salida", QFile::decodeName(fifo)});
        QCOMPARE(unread.exitCode, 1);
        QCOMPARE(unread.err.count('\n'), 1);
        QVERIFY2(unread.err.contains("tuber"), unread.err.constData());
        struct stat st;
        // The pipe must still be a pipe: saving through a temporary file that is then renamed
        // would have put a regular file in its place.
        QCOMPARE(::stat(fifo.constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));

        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root; the writer's own test stands for it");
        QTemporaryDir small;
        if (QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small.path()}) != 0)
            QSKIP("a tmpfs cannot be mounted here");
        const QString table = small.filePath(QStringLiteral("tabla.csv"));
        const QByteArray earlier(780, 'a');
        {
            QFile f(table);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(earlier), qint64(earlier.size()));
            // Flushed before the filler starts, so that the earlier table has its space while
            // there is still some left.
            QVERIFY(f.flush());
            QFile filler(small.filePath(QStringLiteral("relleno")));
            // Unbuffered, so that a write reports the full disk at once. The loop adds 1 KiB at a
            // time until one fails, and the end of the block closes both files before the program
            // runs.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(1024, 'r')) > 0) {
            }
        }
        const Result full = estudio(arguments + QStringList{"--salida", table});
        // Order matters: the table is read before the unmount, which discards the contents of a
        // tmpfs, and the checks come after it, because a failed one returns from the test and
        // would leave the disk mounted.
        const QByteArray after = readAll(table);
        QProcess::execute(QStringLiteral("umount"), {small.path()});
        QCOMPARE(full.exitCode, 1);
        QCOMPARE(full.err.count('\n'), 1);
        QVERIFY2(full.err.startsWith("terval-estudio: No se pudo guardar el archivo"),
                 full.err.constData());
        QCOMPARE(after, earlier);
#endif
    }

    // Ctrl+C, a termination, or the terminal closing stops the running engines, removes their
    // run directories and writes no table.
    void interruptLeavesNothing_data() {
        QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
    }
    void interruptLeavesNothing() {
#ifndef Q_OS_UNIX
        QSKIP("signals are a POSIX matter");
#else
        QFETCH(int, signal);
        QTemporaryDir temp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt takes its temporary directory from TMPDIR, so the run directories appear in a place
        // that belongs to this test and can be checked for leftovers.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QProcess p;
        p.setProcessEnvironment(env);
        // From 20 to 69.9 by 0.1 is 499 intervals, 500 points: a long study, so that it is still
        // running when the signal arrives.
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                {"--variable", "t1", "--desde", "20", "--hasta", "69,9", "--paso", "0,1"});
        QVERIFY(p.waitForStarted());
        const QDir dir(temp.path());
        // A run directory shows that an engine run has begun. A signal sent earlier would find
        // nothing to stop or remove, and the test would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(),
                                 30000);
        QVERIFY(signalProgram(p, signal));
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 130);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // Files count as well as directories: the program must leave its temporary directory as
        // empty as it found it.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
#endif
    }

    // A study killed outright (kill -9) leaves its run directories; the next study removes them,
    // and leaves nothing of its own.
    void runDirectoriesOfAKilledStudyGoWithTheNext() {
#ifndef Q_OS_UNIX
        QSKIP("signals are a POSIX matter");
#else
        QTemporaryDir temp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        // Searches at any depth below the temporary directory, so it does not depend on how the
        // run directories are nested.
        const auto runDirectories = [&] {
            QStringList found;
            QDirIterator it(temp.path(), {QStringLiteral("terval-run-*")},
                            QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        // The real engine after a wait, so that the study is still running when it is killed
        // however fast the engine is.
        QTemporaryDir slow;
        // The script waits 0.2 s and then becomes the real engine through exec, with the same
        // arguments, so the results are real and only the time is longer.
        QVERIFY(standInEngine(slow, "sleep 0.2; exec '" TERVAL_APP_DIR "/kalvex' \"$@\""));
        // With --datos pointing at this directory, the correction tables have to be there beside
        // the engine.
        for (const char* table : {"temperatura.txt", "latitud.txt"})
            QVERIFY(QFile::copy(QStringLiteral(TERVAL_APP_DIR "/") + QLatin1String(table),
                                slow.filePath(QLatin1String(table))));
        QProcess killed;
        killed.setProcessEnvironment(env);
        killed.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                     {"--variable", "t1", "--desde", "20", "--hasta", "69,9", "--paso", "0,1",
                      "--datos", slow.path()});
        QVERIFY(killed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(runDirectories().size() >= 2, 30000);
        // SIGKILL cannot be caught, so the program has no chance to clean up, unlike in the test
        // above.
        QVERIFY(signalProgram(killed, SIGKILL));
        QVERIFY(killed.waitForFinished(30000));
        // Without leftovers here, the empty directory checked at the end would say nothing about
        // the next study's cleaning.
        QVERIFY(!runDirectories().isEmpty());

        QProcess next;
        next.setProcessEnvironment(env);
        next.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                   {"--variable", "t1", "--desde", "20", "--hasta", "30", "--puntos", "2"});
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        // The System flag also lists pipes, sockets and broken links, so leftovers of those kinds
        // would be seen too.
        QCOMPARE(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList());
#endif
    }

    // A table that waits for a reader that reads nothing (a pipe, named by --salida or as
    // standard output) does not hold the program: Ctrl+C, a termination or the terminal closing
    // ends it at once, 130.
    void interruptWhileTheTableWaitsForItsReader_data() {
        QTest::addColumn<bool>("standardOutput");
        QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
        QTest::newRow("--salida, SIGTERM") << false << int(SIGTERM);
        QTest::newRow("--salida, SIGINT") << false << int(SIGINT);
        QTest::newRow("standard output, SIGTERM") << true << int(SIGTERM);
        QTest::newRow("standard output, SIGHUP") << true << int(SIGHUP);
#endif
    }
    void interruptWhileTheTableWaitsForItsReader() {
#ifndef F_SETPIPE_SZ
        QSKIP("the pipe's size is set where Linux sets it");
#else
        QFETCH(bool, standardOutput);
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("tabla.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The reader opens the pipe and never reads; one page fills it, and the table of 60
        // points is longer.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // The kernel rounds the size up to whole pages and returns what it really set. Where pages
        // are larger, the pipe could take the whole table and the program would not wait, hence
        // the skip above 8192 bytes.
        const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        QVERIFY(capacity > 0);
        if (capacity > 8192) {
            ::close(reader);
            QSKIP("the smallest pipe here holds the whole table");
        }
        // 20 to 79 by 1 gives the 60 points.
        QStringList arguments = {"--variable", "t1", "--desde", "20",
                                 "--hasta",    "79", "--paso",  "1"};
        QProcess p;
        // Two ways to the same blocked write: the pipe as the program's standard output, or opened
        // by the program itself through --salida.
        if (standardOutput)
            p.setStandardOutputFile(fifo);
        else
            arguments << QStringLiteral("--salida") << fifo;
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"), arguments);
        QVERIFY(p.waitForStarted());
        int held = 0;
        // FIONREAD gives the bytes waiting unread. Once they reach the capacity the pipe is full
        // and the rest of the table has to wait, which is the moment to be interrupted.
        QTRY_VERIFY_WITH_TIMEOUT(::ioctl(reader, FIONREAD, &held) == 0 && held >= capacity, 60000);
        QVERIFY(signalProgram(p, signal));
        // The reader stays open during this wait: closing it first would break the pipe and could
        // end the program without the signal. It is closed before the check, so a failure does not
        // leave the descriptor open.
        const bool ended = p.waitForFinished(3000);
        ::close(reader);
        QVERIFY(ended);
        // The program must leave by its own exit with 130, not be ended by the signal's default
        // action, which QProcess would report as a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(p.readAllStandardError(), QByteArray("terval-estudio: interrumpido\n"));
#endif
    }
};

QTEST_MAIN(TestEstudio)
#include "tst_estudio.moc"
