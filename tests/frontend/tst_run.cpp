/*
 * Drives the main window through complete simulation runs and checks what the user sees and what
 * the engine receives. Most tests put a shell script in the engine's place, fill in the inputs,
 * press the calculate button and wait until the window stops running. The script reads PASS.txt
 * and leaves resultados.txt, both in the window's start directory, so it has to be written before
 * the button is pressed. Messages are collected in the fixture's alerts instead of being answered
 * by hand, and one last test uses the real engine and its data files.
 */
#include "Form1.h"
#include "windowfixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

// The simulation run: the run-input file, the engine process and the results it leaves.
class TestRun : public WindowTest {
    Q_OBJECT

    QLabel* label(const char* name) { return control<QLabel>(*w, name); }
    // Looked up on each call, so it refers to the current window even after a test has opened
    // another one.
    QPushButton* calculate() { return control<QPushButton>(*w, "ComaCalcular"); }

    // A results file as the engine lays it out, CR LF line ends.
    static QByteArray results() {
        return "DATOS DE ENTRADA\r\n"
               "Pop (psig)\tNL (cm)\t\tT1 (\xba"
               "C)\t\tQrot (gpm)\r\n"
               "10.000\t\t73.000\t\t25.00\t\t12.000\r\n"
               "Tamb (\xba"
               "C)\tPamb(mmHg)\r\n"
               "25.00\t\t695.42\r\n"
               "\r\n"
               "DATOS DE SALIDA\r\n"
               "T2 (\xba"
               "C)\t\tT3 (\xba"
               "C)\t\tT4 (\xba"
               "C)\t\tT5 (\xba"
               "C)\t\tT6 (\xba"
               "C)\r\n"
               "45.67\t\t96.10\t\t50.00\t\t96.10\t\t40.50\r\n"
               "Mevap (Kg/s)\tMcond (Kg/s)\r\n"
               "0.0012345\t0.0010000\r\n"
               "\r\n"
               "LEYENDA:\r\n";
    }

    // A stand-in for the engine: a shell script named kalvex in the start directory.
    void engine(const QByteArray& body) {
        // The "#!" line has to come first and the owner needs execute permission, or the file
        // could not be started as a program.
        QFile f(dir->file(QStringLiteral("kalvex")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir->file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Types a complete set of inputs: 10 psig, 73 cm, 25 ºC, rotameter at 12 GPM.
    void enterInputs() {
        QTest::keyClicks(control<QLineEdit>(*w, "TextPress"), QStringLiteral("10"));
        control<QLineEdit>(*w, "TextNivel")->setFocus();
        QTest::keyClicks(control<QLineEdit>(*w, "TextNivel"), QStringLiteral("73"));
        QLineEdit* t1 = control<QLineEdit>(*w, "TextT1");
        // keyClicks adds to the text already in the box, so T1 is emptied before typing.
        t1->clear();
        QTest::keyClicks(t1, QStringLiteral("25"));
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        // The scroll bar runs opposite to the flow: position 33 - 12 = 21 stands for 12 GPM, which
        // the label confirms below.
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QCOMPARE(label("Label9")->text(), QStringLiteral("12 GPM"));
    }
    void runAndWait() {
        QTest::mouseClick(calculate(), Qt::LeftButton);
        // Keeps the event loop turning while it waits, so the window can notice the end of the
        // engine. The minute is an upper limit; the wait ends as soon as the run does.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        QVERIFY(calculate()->isEnabled());
        QVERIFY(control<QPushButton>(*w, "Commpress")->isEnabled());
    }
    // Positions 0 to 4 are T2 to T6, 5 and 6 the two flows; the unit table in
    // runFillsTheResultBoxes indexes this order.
    QStringList resultBoxes() {
        QStringList texts;
        for (const char* name :
             {"lblT2", "lblT3", "lblT4", "lblT5", "lblT6", "lblFlujoEvap", "lblFlujoCond"})
            texts << label(name)->text();
        return texts;
    }

private slots:
    void init() {
#ifndef Q_OS_UNIX
        // Without a Unix shell only the test with the real engine can run; the others are skipped
        // before a window is opened.
        if (qstrcmp(QTest::currentTestFunction(), "wholeRunWithTheRealEngine") != 0)
            QSKIP("the stand-in engines are shell scripts");
#endif
        openWindow();
    }
    void cleanup() {
        closeWindow();
    }

    void runFillsTheResultBoxes() {
        // The engine sees PASS.txt in its working directory and answers after a moment.
        engine("cp PASS.txt seen.txt\nsleep 0.3\nprintf '%s' '" + results() +
               "' > resultados.txt\nexit 0");
        enterInputs();
        control<QListWidget>(*w, "ListT4")->setCurrentRow(0); // K, before the run
        // Clicked directly rather than through runAndWait, because the state during the run is
        // checked too; the script's pause of 0.3 seconds leaves time for that.
        QTest::mouseClick(calculate(), Qt::LeftButton);
        QVERIFY(w->isRunning());
        QVERIFY(!calculate()->isEnabled());
        QVERIFY(!control<QPushButton>(*w, "Commpress")->isEnabled());
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Calculando..."));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 10000);

        QVERIFY2(alerts->messages.isEmpty(), qPrintable(alerts->lastText()));
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Listo!!!!"));
        // Numbers appear without trailing zeros, 96.10 as 96.1, and T4 is in ºC although its list
        // stands on K.
        QCOMPARE(resultBoxes(),
                 QStringList({"45.67", "96.1", "50", "96.1", "40.5", "0.0012345", "0.001"}));
        // The run wrote the numbers it checked; 695.42 is the fixture tables' correction of
        // 700 mmHg at 25 ºC (700 - 1.73 - 2.85).
        QCOMPARE(readAll(dir->file("seen.txt")),
                 QByteArray(" 25  25  695.42  10  73  12  1  2\r\n"));

        // The list left on K shows ºC until it is picked again.
        auto* t4 = control<QListWidget>(*w, "ListT4");
        QCOMPARE(t4->currentRow(), 0);
        // Row 0 is already current, so setCurrentRow(0) would change nothing; only a real click
        // picks it again. 50 + 273.15 = 323.15.
        QTest::mouseClick(t4->viewport(), Qt::LeftButton, {},
                          t4->visualItemRect(t4->item(0)).center());
        QCOMPARE(label("lblT4")->text(), QStringLiteral("323.15"));
        t4->setCurrentRow(2);
        QCOMPARE(label("lblT4")->text(), QStringLiteral("122"));

        // Each list converts its own result afresh from ºC and writes only its own box; a sum
        // such as 45.67 + 273.15 shows with its two decimals.
        t4->setCurrentRow(1);
        // List name, position in resultBoxes, then the value in K and in ºF. For T2: 45.67 +
        // 273.15 = 318.82 and 45.67 * 1.8 + 32 = 114.206.
        const QList<std::tuple<const char*, int, QString, QString>> units = {
            {"listT2", 0, "318.82", "114.206"},
            {"listGradosT3", 1, "369.25", "204.98"},
            {"ListT4", 2, "323.15", "122"},
            {"listT5", 3, "369.25", "204.98"},
            {"listT6", 4, "313.65", "104.9"}};
        // Taken once T4 is back on ºC, so all five temperatures are in the same unit.
        const QStringList celsius = resultBoxes();
        for (const auto& [name, box, kelvin, fahrenheit] : units) {
            auto* list = control<QListWidget>(*w, name);
            // Going from K straight to ºF catches a conversion that starts from the shown value:
            // 318.82 * 1.8 + 32 would give 605.876. Ending on ºC restores the box before the next
            // list is tried.
            for (const auto& [row, shown] : {std::pair{0, kelvin}, std::pair{2, fahrenheit},
                                             std::pair{0, kelvin}, std::pair{1, celsius[box]}}) {
                list->setCurrentRow(row);
                // All seven boxes are compared, so a list that wrote into another box would fail
                // as well.
                QStringList expected = celsius;
                expected[box] = shown;
                QCOMPARE(resultBoxes(), expected);
            }
        }
    }

    void runInputHoldsTheCheckedNumbers() {
        engine("cp PASS.txt seen.txt\nprintf '%s' '" + results() + "' > resultados.txt");
        enterInputs();
        // Pasted or typed texts that are not plain numbers reach the engine as the numbers
        // that were checked.
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral("7 3"));
        // A decimal comma has to arrive as 25.5; likewise "7 3" arrives as 73 and "+1.5e1" as 15.
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("25,5"));
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("+1.5e1"));
        // With a German default locale the window shows 695,42, while the engine's file must keep
        // the decimal point.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        runAndWait();
        // The default locale belongs to the whole process. It is reset before the comparisons,
        // because a failing one would leave the test at once.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QStringLiteral("695,42"));
        // T1 comes first, followed by the ambient temperature, the corrected pressure, the gauge
        // pressure, the level and the flow.
        QCOMPARE(readAll(dir->file("seen.txt")),
                 QByteArray(" 25.5  25  695.42  15  73  12  1  2\r\n"));
    }

    void engineFailures_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        // The expected text is the window's sentence for the exit code, an empty line and what the
        // engine wrote to its error output. With nothing written there, as in the exit 9 row, the
        // sentence stands alone.
        QTest::newRow("no convergence")
            << QByteArray("echo 'kalvex: el bucle de T2 no converge.' >&2\nexit 4")
            << "La simulación no convergió para estas condiciones.\n\n"
               "kalvex: el bucle de T2 no converge.";
        QTest::newRow("property table")
            << QByteArray("echo 'kalvex: no se puede abrir bd2.txt.' >&2\nexit 3")
            << "El programa de simulación no pudo abrir una de sus tablas de propiedades.\n\n"
               "kalvex: no se puede abrir bd2.txt.";
        QTest::newRow("unknown code without a message")
            << QByteArray("exit 9")
            << "El programa de simulación terminó con el código de error 9.";
        // The shell sends the signal to itself, so the process ends by a crash and not with an
        // exit code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$")
                               << "El programa de simulación terminó de forma anormal.";
        QTest::newRow("no results file")
            << QByteArray("exit 0")
            << "El programa de simulación terminó, pero no se encontró el fichero de resultados "
               "(resultados.txt).";
        QTest::newRow("short results file")
            << QByteArray("printf 'DATOS DE ENTRADA\\r\\nx\\r\\n10\\t73\\t25\\t12\\r\\n' > "
                          "resultados.txt")
            << "El fichero de resultados (resultados.txt) está incompleto o no tiene la forma "
               "esperada.";
        // exec puts sleep in the shell's own process, so stopping the engine leaves no child
        // behind. Its 30 seconds go far beyond the limit of 500 ms, which the message gives as 0.5
        // seconds.
        QTest::newRow("hangs") << QByteArray("exec sleep 30")
                               << "La simulación no terminó en 0.5 segundos y se detuvo.";
    }
    void engineFailures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        // A results file of an earlier run is not shown as this run's.
        if (script != "exit 0")
            writeFile(QStringLiteral("resultados.txt"), results());
        engine(script);
        // Has to be set before the run starts. It also bounds the other rows, whose scripts end at
        // once.
        w->setEngineTimeLimit(500);
        enterInputs();
        runAndWait();
        QCOMPARE(alerts->messages.size(), 1);
        QCOMPARE(alerts->messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(alerts->messages[0].icon, QMessageBox::Information);
        QCOMPARE(alerts->lastText(), message);
        // With no results shown, the T6 box holds 0 while the others are empty.
        QCOMPARE(resultBoxes(), QStringList({"", "", "", "", "0", "", ""}));
        QVERIFY(label("sbrMensaje")->text().isEmpty());
    }

    // No script is written at first, so starting the engine fails; that must not leave the window
    // stuck in its running state.
    void missingEngine() {
        enterInputs();
        runAndWait();
        QVERIFY2(alerts->lastText().startsWith(QStringLiteral("No se pudo iniciar el programa de "
                                                              "simulación")),
                 qPrintable(alerts->lastText()));
        QVERIFY(alerts->lastText().contains(QStringLiteral("kalvex")));
        // The window is usable again: a second run works once the engine is there.
        engine("printf '%s' '" + results() + "' > resultados.txt");
        // Messages add up over the test, so the first run's message is cleared before checking
        // that the second run gives none.
        alerts->messages.clear();
        runAndWait();
        QVERIFY(alerts->messages.isEmpty());
        QCOMPARE(label("lblT2")->text(), QStringLiteral("45.67"));
    }

    void runInputCannotBeWritten() {
        engine("touch started");
        // A directory with this name makes opening the file for writing fail, whatever rights the
        // test runs with.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("PASS.txt")));
        enterInputs();
        runAndWait();
        QVERIFY(alerts->lastText().startsWith(QStringLiteral("No se pudo escribir el fichero")));
        // The script would create this file, so its absence proves that the engine was not
        // started.
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("started"))));
    }

    void refusedCorrectionEndsTheRun() {
        engine("touch started");
        enterInputs();
        // An ambient temperature of 40 is outside the range the correction accepts. The run must
        // stop there, before it writes PASS.txt or starts the engine.
        control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("40"));
        runAndWait();
        QCOMPARE(alerts->messages.size(), 1);
        QVERIFY(alerts->lastText().startsWith(QStringLiteral("El rango en temperatura")));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("started"))));
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QStringLiteral("0"));
    }

    void closingTheWindowStopsTheEngine() {
#ifdef Q_OS_UNIX
        // exec keeps the process number, so the number in the file is also that of the sleeping
        // process.
        engine("echo $$ > pid\nexec sleep 30");
        enterInputs();
        QTest::mouseClick(calculate(), Qt::LeftButton);
        // The shell creates the file before echo fills it, so the test waits for content and not
        // just for the file to exist.
        QTRY_VERIFY(QFileInfo(dir->file(QStringLiteral("pid"))).size() > 0);
        const pid_t pid = readAll(dir->file(QStringLiteral("pid"))).trimmed().toInt();
        // Signal 0 delivers nothing and only tells whether the process exists. One that has ended
        // but was not yet waited for still counts as existing.
        QCOMPARE(::kill(pid, 0), 0);
        w->close();
        QVERIFY(!w->isRunning());
        QCOMPARE(::kill(pid, 0), -1); // gone, and reaped
        QVERIFY(alerts->messages.isEmpty());
#endif
    }

    // The real engine with the real data files, as they are installed side by side.
    void wholeRunWithTheRealEngine() {
        const QDir app(QStringLiteral(TERVAL_APP_DIR));
#ifdef Q_OS_WIN
        const QString program = QStringLiteral("kalvex.exe");
#else
        const QString program = QStringLiteral("kalvex");
#endif
        // If one of these is not there, the test is skipped and not failed, so the suite can run
        // before the engine is built.
        const QStringList needed = {program,   "bd.txt",          "bd2.txt",    "bd3.txt",
                                    "bd4.txt", "temperatura.txt", "latitud.txt"};
        for (const QString& name : needed)
            if (!app.exists(name))
                QSKIP(qPrintable(QStringLiteral("the engine and the data files are not built "
                                                "yet (no %1 beside the programs)")
                                     .arg(name)));
        QStringList files;
        for (const QString& name : needed)
            files << app.filePath(name);
        // init has already opened a window; this one is opened with the real files.
        openWindow(files);
        QVERIFY(w->loadError().isEmpty());

        enterInputs();
        runAndWait();
        QVERIFY2(alerts->messages.isEmpty(), qPrintable(alerts->lastText()));
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Listo!!!!"));

        // The boxes show line 9 and line 11 of the results file the engine wrote.
        const QList<QByteArray> lines = readAll(dir->file("resultados.txt")).split('\n');
        // The indexes 8 and 10 used below need at least eleven entries.
        QVERIFY(lines.size() >= 11);
        // Expected values come from the engine's own file, not from fixed numbers. Doubled tabs
        // give empty fields, which are skipped, and the conversion through a number drops trailing
        // zeros as the boxes do.
        QStringList expected;
        for (const int line : {8, 10})
            for (const QByteArray& field : lines[line].trimmed().split('\t'))
                if (!field.isEmpty())
                    expected << QString::number(field.toDouble(), 'g', 15);
        QCOMPARE(resultBoxes(), expected);
        // Guards against a run in which file and boxes agree only because both hold zeros.
        for (const QString& shown : resultBoxes())
            QVERIFY(shown.toDouble() > 0);
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
