#include "common/toolwindows.h"
#include "main/form1.h"
#include "main/resultsfile.h"
#include "run/rundir.h"
#include "salidas.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The simulation run: the run-input file, the engine process and the results it leaves.
class TestRun : public WindowTest {
    Q_OBJECT

    QLabel* label(const char* name) { return control<QLabel>(*w, name); }
    QPushButton* calculate() { return control<QPushButton>(*w, "ComaCalcular"); }

    void engine(const QByteArray& body) { standInEngine(body); }
    static QByteArray exit(int code) { return QByteArray::number(code); }

    // The sample's temperatures in K and ºF: list, index of its box, K, ºF.
    static QList<std::tuple<const char*, int, QString, QString>> sampleInUnits() {
        return {{"listT2", 0, "306.74", "92.46"},
                {"listGradosT3", 1, "370.72", "207.63"},
                {"ListT4", 2, "382.97", "229.68"},
                {"listT5", 3, "370.72", "207.63"},
                {"listT6", 4, "303.15", "86.00"}};
    }

    // Picks entry `target` of a unit list as a user does: from the drop-down list with the
    // mouse, by the wheel over the list, or by the arrow keys.
    static void pick(QComboBox* list, int target, const QString& way) {
        const int steps = target - list->currentIndex();
        if (way == QLatin1String("mouse")) {
            QTest::mouseClick(list, Qt::LeftButton);
            QAbstractItemView* view = list->view();
            QTRY_VERIFY(view->isVisible());
            // (The item may be wider than the narrow list; its left end is inside it.)
            const QPoint item(4, view->visualRect(list->model()->index(target, 0)).center().y());
            QTest::mouseMove(view->viewport(), item);
            // The popup ignores a release for a double-click interval after it opened (it
            // belongs to the click that opened it): the click is repeated until the popup has
            // taken one and closed.
            QTRY_VERIFY_WITH_TIMEOUT(
                (QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item), !view->isVisible()),
                5000);
        } else if (way == QLatin1String("wheel")) {
            const QPointF at = QRectF(list->rect()).center();
            for (int i = 0; i < std::abs(steps); ++i) {
                // Turning the wheel towards the user goes down the list.
                QWheelEvent wheel(at, list->mapToGlobal(at), {}, QPoint(0, steps > 0 ? -120 : 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(list, &wheel);
            }
        } else {
            list->setFocus();
            for (int i = 0; i < std::abs(steps); ++i)
                QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
    }

private slots:
    void initTestCase() {
        // A short double-click interval keeps the unit lists' popups from holding the clicks
        // that pick an entry for long (see pick()).
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(50);
    }
    void init() {
#ifndef Q_OS_UNIX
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
        engine("cp PASS.txt seen.txt\nsleep 0.3\n" + writesSampleResults() + "\nexit 0");
        enterInputs();
        QList<std::pair<run::RunInput, run::Results>> succeeded;
        connect(w, &Form1::runSucceeded, this,
                [&](const run::RunInput& input, const run::Results& results) {
                    succeeded.append({input, results});
                });
        QTest::mouseClick(calculate(), Qt::LeftButton);
        QVERIFY(w->isRunning());
        QVERIFY(!calculate()->isEnabled());
        QVERIFY(!control<QPushButton>(*w, "Commpress")->isEnabled());
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Calculando..."));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 10000);

        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Listo!!!!"));
        QCOMPARE(resultBoxes(), sampleResultBoxes());
        // The run wrote the numbers it checked; 695.42 is the fixture tables' correction of
        // 700 mmHg at 25 ºC (700 - 1.73 - 2.85).
        QCOMPARE(readAll(dir->file("seen.txt")),
                 QByteArray(" 25  25  695.42  10  73  12  1  2\r\n"));
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(run::passFields(succeeded[0].first), run::passFields(*w->checkedInput()));
        QCOMPARE(succeeded[0].second.t4, 109.82);
        QCOMPARE(succeeded[0].second.flowCond, 0.0122331);
    }

    // Enter after a run, wherever the focus is, is one more press: one run, one result.
    void enterAfterARunIsOneRun_data() {
        QTest::addColumn<QString>("focus");
        for (const char* name :
             {"TextT1", "TextTamb", "ComaCalcular", "ListT1", "OpCOCO", "VSNivel"})
            QTest::newRow(name) << name;
    }
    void enterAfterARunIsOneRun() {
        QFETCH(QString, focus);
        QSignalSpy succeeded(w, &Form1::runSucceeded);
        runWithSampleResults();
        QCOMPARE(succeeded.size(), 1);
        QWidget* target = control<QWidget>(*w, qPrintable(focus));
        target->setFocus();
        const int presses = w->pressCount();
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 10000);
        QTest::qWait(200);
        QCOMPARE(w->pressCount(), presses + 1);
        QCOMPARE(succeeded.size(), 2);
    }

    // A results file that does not echo the inputs of this run (another window writing in the
    // same directory) is not taken for this run's results.
    void resultsOfOtherInputsAreRefused() {
        runWithSampleResults();
        engine(copiesSampleResults());
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("15"));
        QSignalSpy failed(w, &Form1::runFailed);
        runAndWait();
        QCOMPARE(scripted->messages.size(), 1);
        QVERIFY2(scripted->lastText().contains(QStringLiteral("no corresponde a los datos")),
                 qPrintable(scripted->lastText()));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(resultBoxes(), QStringList(7, QString()));
    }

    // One window to a start directory: a second one there is refused and says why; once the
    // first has ended, the directory is free again.
    void secondWindowInTheSameDirectory() {
        closeWindow();
        const StartDirectory start;
        {
            const Form1 first;
            QVERIFY(first.directoryInUse().isEmpty());
            const Form1 second;
            QVERIFY(second.directoryInUse().contains(QDir::toNativeSeparators(start.path())));
            QVERIFY(second.directoryInUse().contains(QStringLiteral("otra ventana")));
        }
        const Form1 later;
        QVERIFY(later.directoryInUse().isEmpty());
    }

#ifdef Q_OS_UNIX
    // A window that ended without removing its lock (killed, or the machine went down) does
    // not keep the directory.
    void lockOfAnEndedWindowIsTakenOver() {
        closeWindow();
        const StartDirectory start;
        const pid_t child = ::fork();
        if (child == 0) {
            QLockFile lock(start.file(QStringLiteral("terval-simulator.lock")));
            ::_exit(lock.tryLock(0) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(start.file(QStringLiteral("terval-simulator.lock"))));
        const Form1 window;
        QVERIFY2(window.directoryInUse().isEmpty(), qPrintable(window.directoryInUse()));
    }
#endif

    // Once an input changes after a run, the results on show are those of the earlier inputs:
    // dimmed, and the status bar says so, until the next run. A unit list only converts.
    void resultsOfEarlierInputsAreMarked_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stale");
        for (const char* input : {"TextPress", "TextNivel", "TextT1", "TextTamb", "TextPamb",
                                  "rotameter", "method", "ListT1"})
            QTest::newRow(input) << input << true;
        QTest::newRow("a result's unit") << "ListT4" << false;
    }
    void resultsOfEarlierInputsAreMarked() {
        QFETCH(QString, change);
        QFETCH(bool, stale);
        runWithSampleResults();
        auto marked = [&] {
            int dimmed = 0;
            for (const char* name :
                 {"lblT2", "lblT3", "lblT4", "lblT5", "lblT6", "lblFlujoEvap", "lblFlujoCond"})
                dimmed += label(name)->property("anterior").toBool();
            return dimmed;
        };
        QCOMPARE(marked(), 0);
        // The window's style sheet draws the results bright, and dimmed once marked.
        auto hasColour = [&](const QColor& colour) {
            const QImage image = label("lblT2")->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        const QColor bright(120, 255, 160), dim(95, 125, 105);
        QVERIFY(hasColour(bright));
        QVERIFY(!hasColour(dim));
        if (change.startsWith(QLatin1String("Text"))) {
            control<QLineEdit>(*w, qPrintable(change))->setFocus();
            QTest::keyClick(control<QLineEdit>(*w, qPrintable(change)), '1');
        } else if (change == QLatin1String("rotameter")) {
            QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
            control<QScrollBar>(*w, "VSRota")->setValue(33 - 15);
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        } else if (change == QLatin1String("method")) {
            QTest::mouseClick(control<QWidget>(*w, "OpEqBi"), Qt::LeftButton);
        } else {
            control<QComboBox>(*w, qPrintable(change))->setCurrentIndex(0);
        }
        QCOMPARE(marked(), stale ? 7 : 0);
        QCOMPARE(hasColour(dim), stale);
        QCOMPARE(hasColour(bright), !stale);
        QCOMPARE(label("sbrMensaje")->text(),
                 stale ? QStringLiteral("Resultados de la corrida anterior: pulse CALCULAR!!!!")
                       : QStringLiteral("Listo!!!!"));
        if (stale) {
            // Taking the same rotameter reading again changes nothing.
            QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
            QCOMPARE(marked(), 7);
        }
        // The next run's results are this run's again.
        control<QComboBox>(*w, "ListT1")->setCurrentIndex(1);
        control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("25"));
        control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("700"));
        enterInputs();
        runAndWait();
        QCOMPARE(marked(), 0);
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Listo!!!!"));
    }

    // An input changed while the engine runs: its results arrive already marked.
    void inputChangedDuringTheRun() {
        engine("sleep 0.3\n" + writesSampleResults());
        enterInputs();
        QTest::mouseClick(calculate(), Qt::LeftButton);
        QVERIFY(w->isRunning());
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("12"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 10000);
        QCOMPARE(resultBoxes(), sampleResultBoxes());
        QVERIFY(label("lblT2")->property("anterior").toBool());
        QCOMPARE(label("sbrMensaje")->text(),
                 QStringLiteral("Resultados de la corrida anterior: pulse CALCULAR!!!!"));
    }

    // Every number the window shows takes the decimal separator of the locale it runs in, and
    // every result the decimals of the results file, in every unit.
    void resultsInTheWindowsLocale() {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        runWithSampleResults();
        const QStringList boxes = resultBoxes();
        const QString barometer = control<QLineEdit>(*w, "TextPambc")->text();
        control<QComboBox>(*w, "listT6")->setCurrentIndex(0);
        const QString kelvin = label("lblT6")->text();
        control<QComboBox>(*w, "listT6")->setCurrentIndex(2);
        const QString fahrenheit = label("lblT6")->text();
        QLocale::setDefault(QLocale::c());
        QCOMPARE(boxes, (QStringList{"33,59", "97,57", "109,82", "97,57", "30,00", "0,0142831",
                                     "0,0122331"}));
        QCOMPARE(barometer, QStringLiteral("695,42"));
        QCOMPARE(kelvin, QStringLiteral("303,15"));
        QCOMPARE(fahrenheit, QStringLiteral("86,00"));
    }

    // Each list shows its own result in the unit it shows, converted afresh from ºC, also when
    // it was left on K or ºF before the run; a sum such as 33.59 + 273.15 shows with its two
    // decimals.
    void resultUnits() {
        // Every list left on K, then on ºF, before a run: the run shows its values in them.
        for (const int unit : {0, 2}) {
            QStringList expected = sampleResultBoxes();
            for (const auto& [name, box, kelvin, fahrenheit] : sampleInUnits()) {
                control<QComboBox>(*w, name)->setCurrentIndex(unit);
                expected[box] = unit == 0 ? kelvin : fahrenheit;
            }
            runWithSampleResults();
            QCOMPARE(resultBoxes(), expected);
        }
        for (const auto& row : sampleInUnits())
            control<QComboBox>(*w, std::get<0>(row))->setCurrentIndex(1);

        const QStringList celsius = sampleResultBoxes();
        for (const auto& [name, box, kelvin, fahrenheit] : sampleInUnits()) {
            auto* list = control<QComboBox>(*w, name);
            for (const auto& [row, shown] : {std::pair{0, kelvin}, std::pair{2, fahrenheit},
                                             std::pair{0, kelvin}, std::pair{1, celsius[box]}}) {
                list->setCurrentIndex(row);
                QStringList expected = celsius;
                expected[box] = shown;
                QCOMPARE(resultBoxes(), expected);
            }
        }
    }

    // The entry a unit list shows is the unit in force, however it was picked: the result
    // box shows its value in it, and the inlet temperature is sent and checked in it.
    void unitPickedEveryWay_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("way");
        for (const char* list : {"listT2", "listGradosT3", "ListT4", "listT5", "listT6", "ListT1"})
            for (const char* way : {"mouse", "wheel", "keys"})
                QTest::addRow("%s by %s", list, way) << list << way;
    }
    void unitPickedEveryWay() {
        QFETCH(QString, list);
        QFETCH(QString, way);
        runWithSampleResults();
        auto* units = control<QComboBox>(*w, qPrintable(list));
        const QStringList names = {"K", "ºC", "ºF"};
        for (const int target : {2, 0, 1}) {
            pick(units, target, way);
            QCOMPARE(units->currentIndex(), target);
            QCOMPARE(units->currentText(), names[target]);
            if (list == QLatin1String("ListT1")) {
                const QStringList t1 = {"298.15", "25", "77"}; // 25 ºC
                control<QLineEdit>(*w, "TextT1")->setText(t1[target]);
                const int presses = w->pressCount();
                const std::optional<run::RunInput> input = w->checkedInput();
                QVERIFY2(input, qPrintable(scripted->lastText()));
                QCOMPARE(w->pressCount(), presses); // checking is not pressing "CALCULAR!!!!"
                QCOMPARE(run::unitCode(input->unit), target + 1);
                QVERIFY(qAbs(run::inletCelsius(*input) - 25) < 1e-9);
                continue;
            }
            for (const auto& [name, box, kelvin, fahrenheit] : sampleInUnits())
                if (list == QLatin1String(name))
                    QCOMPARE(resultBoxes()[box],
                             (QStringList{kelvin, sampleResultBoxes()[box], fahrenheit}[target]));
        }
    }

    void runInputHoldsTheCheckedNumbers() {
        engine("cp PASS.txt seen.txt\n" + writesSampleResults());
        enterInputs();
        // Texts that are numbers in other forms (blanks around, a decimal comma, a sign or an
        // exponent) reach the engine as the numbers that were checked.
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral(" 73 "));
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("25,5"));
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("+1.5e1"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        runAndWait();
        QLocale::setDefault(QLocale::c());
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QStringLiteral("695,42"));
        QCOMPARE(readAll(dir->file("seen.txt")),
                 QByteArray(" 25.5  25  695.42  15  73  12  1  2\r\n"));
    }

    // The engine's trace is kept beside the results, replaced at each run, and the Help menu
    // shows it, so that a run that failed can be looked into.
    void traceKeptAndShown() {
        connectToolWindows(w);
        QMenu* help = control<QMenu>(*w, "mnuAyuda");
        QAction* entry = control<QAction>(*w, "mnuTraza");
        emit help->aboutToShow();
        QVERIFY(!entry->isEnabled()); // no run yet
        const QString trace = dir->file(QStringLiteral("traza.txt"));
        engine("echo 'T2sup=30.000000\tT2cal=nan'\necho 'kalvex: T2 no es un numero.' >&2\nexit " +
               exit(SALIDA_NO_NUMERO));
        enterInputs();
        runAndWait();
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(readAll(trace), QByteArray("T2sup=30.000000\tT2cal=nan\n"));
        emit help->aboutToShow();
        QVERIFY(entry->isEnabled());
        entry->trigger();
        auto* shown = control<QPlainTextEdit>(*w, "txtTraza");
        QVERIFY(shown->window()->isVisible());
        QVERIFY(!shown->window()->isModal());
        QCOMPARE(shown->toPlainText(), QStringLiteral("T2sup=30.000000\tT2cal=nan\n"));

        // The next run's trace replaces it, and the window shows the new one when asked again.
        engine("echo 'otra'\n" + writesSampleResults());
        runAndWait();
        QCOMPARE(readAll(trace), QByteArray("otra\n"));
        entry->trigger();
        QCOMPARE(w->findChildren<QPlainTextEdit*>(QStringLiteral("txtTraza")).size(), 1);
        QCOMPARE(shown->toPlainText(), QStringLiteral("otra\n"));
    }

    void engineFailures_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("no convergence")
            << "echo 'kalvex: el bucle de T2 no converge.' >&2\nexit " + exit(SALIDA_PASADAS)
            << "La simulación no convergió para estas condiciones.\n\n"
               "Detalle: el bucle de T2 no converge.";
        // The engine's line says nothing more: one sentence, pointing to where the conditions
        // the model answers for are described.
        QTest::newRow("no physical solution")
            << "echo 'kalvex: el condensador no tiene solucion fisica para estas condiciones.' "
               ">&2\nexit " +
                   exit(SALIDA_SIN_SOLUCION)
            << "El modelo de la unidad no tiene solución física para estas condiciones; no es un "
               "fallo del programa. Para qué condiciones responde el modelo lo explican el "
               "README y el manual (Ayuda > Manual del simulador, «¿Cuándo responde el "
               "modelo?»).";
        QTest::newRow("property table")
            << "echo 'kalvex: no se puede abrir bd2.txt.' >&2\nexit " + exit(SALIDA_TABLA)
            << "El programa de simulación no pudo leer una de sus tablas de propiedades.\n\n"
               "Detalle: no se puede abrir bd2.txt.";
        QTest::newRow("unknown code without a message")
            << QByteArray("exit 9")
            << "El programa de simulación terminó con el código de error 9.";
        QTest::newRow("crash") << QByteArray("kill -SEGV $$")
                               << "El programa de simulación terminó de forma anormal.";
        QTest::newRow("no results file")
            << "exit " + exit(SALIDA_BIEN)
            << "El programa de simulación terminó sin dejar resultados completos "
               "(resultados.txt).";
        QTest::newRow("short results file")
            << QByteArray("printf 'DATOS DE ENTRADA\\r\\nx\\r\\n10\\t73\\t25\\t12\\r\\n' > "
                          "resultados.txt")
            << "El programa de simulación terminó sin dejar resultados completos "
               "(resultados.txt).";
        // A line of numbers must hold all of them: a missing T6 is not shown as a number.
        QTest::newRow("results line short of a number")
            << writesSampleResults() + "\nsed -i '9s/\\t\\t30.00//' resultados.txt"
            << "El programa de simulación terminó sin dejar resultados completos "
               "(resultados.txt).";
        QTest::newRow("hangs") << QByteArray("exec sleep 30")
                               << "La simulación no terminó en 0.5 segundos y se detuvo.";
    }
    // A failed run after a good one: one message, no number of the good run left on show in
    // any unit, and nothing of it handed on by "Guardar como..." or "Imprimir".
    void engineFailures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        runWithSampleResults();
        QCOMPARE(resultBoxes(), sampleResultBoxes());
        control<QComboBox>(*w, "listT2")->setCurrentIndex(0);
        QList<run::RunOutcome> failed;
        connect(w, &Form1::runFailed, this,
                [&](const run::RunInput&, const run::RunOutcome& outcome) { failed << outcome; });
        engine(script);
        w->setEngineTimeLimit(500);
        runAndWait();
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(scripted->messages[0].icon, QMessageBox::Information);
        QCOMPARE(scripted->lastText(), message);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed[0].ok() && !failed[0].results);
        QCOMPARE(resultBoxes(), QStringList(7));
        QVERIFY(label("sbrMensaje")->text().isEmpty());
        if (!script.contains("resultados.txt"))
            QVERIFY(!QFile::exists(dir->file(QStringLiteral("resultados.txt"))));
        control<QComboBox>(*w, "listT2")->setCurrentIndex(2);
        QCOMPARE(resultBoxes(), QStringList(7));

        int printDialogs = 0;
        scripted->choose(dir->file(QStringLiteral("copia.txt")));
        setPrintDialogRunner([&](QPrintDialog&) { return ++printDialogs > 0; });
        control<QAction>(*w, "mnuGC")->trigger();
        control<QAction>(*w, "mnuImprimir")->trigger();
        setPrintDialogRunner({});
        QCOMPARE(scripted->fileRequests.size(), 0);
        QCOMPARE(printDialogs, 0);
        QCOMPARE(scripted->messages.size(), 3);
        QCOMPARE(scripted->messages[1].text,
                 QStringLiteral("No hay resultados de la última simulación que guardar."));
        QCOMPARE(scripted->messages[2].text,
                 QStringLiteral("No hay resultados de la última simulación que imprimir."));
    }

    void missingEngine() {
        enterInputs();
        runAndWait();
        QVERIFY2(scripted->lastText().startsWith(QStringLiteral("No se pudo iniciar el programa de "
                                                                "simulación")),
                 qPrintable(scripted->lastText()));
        QVERIFY(scripted->lastText().contains(QStringLiteral("kalvex")));
        // The window is usable again: a second run works once the engine is there.
        engine(writesSampleResults());
        scripted->messages.clear();
        runAndWait();
        QVERIFY(scripted->messages.isEmpty());
        QCOMPARE(resultBoxes(), sampleResultBoxes());
    }

    void runInputCannotBeWritten() {
        engine("touch started");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("PASS.txt")));
        enterInputs();
        runAndWait();
        QVERIFY(scripted->lastText().startsWith(QStringLiteral("No se pudo escribir el fichero")));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("started"))));
    }

    void refusedCorrectionEndsTheRun() {
        engine("touch started");
        enterInputs();
        control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("40"));
        runAndWait();
        QCOMPARE(scripted->messages.size(), 1);
        QVERIFY2(scripted->lastText().contains(QStringLiteral("temperatura ambiente (40 ºC)")),
                 qPrintable(scripted->lastText()));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("started"))));
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QString());
    }

    void closingTheWindowStopsTheEngine() {
#ifdef Q_OS_UNIX
        engine("echo $$ > pid\nexec sleep 30");
        enterInputs();
        QTest::mouseClick(calculate(), Qt::LeftButton);
        QTRY_VERIFY(QFileInfo(dir->file(QStringLiteral("pid"))).size() > 0);
        const pid_t pid = readAll(dir->file(QStringLiteral("pid"))).trimmed().toInt();
        QCOMPARE(::kill(pid, 0), 0);
        w->close();
        QVERIFY(!w->isRunning());
        QCOMPARE(::kill(pid, 0), -1); // gone, and reaped
        QVERIFY(scripted->messages.isEmpty());
#endif
    }

    // The status bar says how the condenser of the results on show was solved, read from the
    // engine's trace (here its line comes in two pieces, after a long trace); a T4 that is the
    // saturation temperature (T3) is marked with its reason. A run without results clears both.
    void solutionKindAndT4Mark() {
        QList<run::Results> succeeded;
        connect(
            w, &Form1::runSucceeded, this,
            [&](const run::RunInput&, const run::Results& results) { succeeded.append(results); });
        QLabel* t4 = label("lblT4");
        engine("i=0; while [ $i -lt 4000 ]; do echo 'Twof= 27.500000\t Twc= 81.368767'; "
               "i=$((i+1)); done\nprintf 'El condensador se resuelve '\nsleep 0.3\n"
               "printf 'directamente: T2= 33.59\\n'\nsed 's/109.82/97.57/' '" +
               StartDirectory::fixture("resultados.txt").toLocal8Bit() + "' > resultados.txt");
        enterInputs();
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(label("sbrSolucion")->text(),
                 QStringLiteral("Condensador: solución directa · T4 sin sobrecalentamiento"));
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(succeeded[0].solution, run::Solution::Direct);
        QCOMPARE(t4->text(), QStringLiteral("97.57"));
        QVERIFY(t4->property("sinSobrecalentamiento").toBool());
        QVERIFY2(t4->toolTip().contains(QStringLiteral("no encontró sobrecalentamiento")),
                 qPrintable(t4->toolTip()));
        // The mark stays when the box shows another unit.
        control<QComboBox>(*w, "ListT4")->setCurrentIndex(0);
        QCOMPARE(t4->text(), QStringLiteral("370.72"));
        QVERIFY(t4->toolTip().contains(QStringLiteral("no encontró sobrecalentamiento")));

        engine("echo 'T2= 33.59'\n" + writesSampleResults());
        runAndWait();
        QCOMPARE(label("sbrSolucion")->text(), QStringLiteral("Condensador: solución iterativa"));
        QCOMPARE(succeeded.size(), 2);
        QCOMPARE(succeeded[1].solution, run::Solution::Iterative);
        QVERIFY(!t4->property("sinSobrecalentamiento").toBool());
        QCOMPARE(t4->toolTip(), QString());

        engine("exit " + exit(SALIDA_SIN_SOLUCION));
        runAndWait();
        QCOMPARE(label("sbrSolucion")->text(), QString());
        QVERIFY(!t4->property("sinSobrecalentamiento").toBool());
    }

    // A run the model does not answer: its AVISO adds where the model answers with one input
    // changed, found by running the engine at other values of each input (here a stand-in that
    // answers up to the rotameter reading 16 only), and the window waits for it.
    void refusedRunNamesTheNearestAnsweringConditions() {
        // The window's own run, in the start directory beside its lock, takes a while; the
        // search's runs, in directories of their own, do not.
        engine("if [ -e terval-simulator.lock ]; then sleep 0.2; fi\n"
               "rot=$(awk '{print $6}' PASS.txt)\n"
               "if awk \"BEGIN { exit !($rot <= 16) }\"; then " +
               writesSampleResults() +
               "; exit 0; fi\n"
               "echo 'kalvex: el condensador no tiene solucion fisica para estas condiciones.' "
               ">&2\nexit " +
               exit(SALIDA_SIN_SOLUCION));
        // The scans run the engine beside its tables (empty here: the stand-in reads none).
        for (const QString& table : run::RunDirectory::tableNames()) {
            QFile empty(dir->file(table));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        enterInputs();
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 30);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        // (Time enough for a loaded machine; the window's own bound is 2 s.)
        w->setNearbyTimeLimit(30000);
        QTest::mouseClick(calculate(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChildren<run::NearbyConditions*>().isEmpty() ||
                                     !scripted->messages.isEmpty(),
                                 10000);
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QVERIFY(w->isRunning());
        QVERIFY(!calculate()->isEnabled());
        QCOMPARE(label("sbrMensaje")->text(),
                 QStringLiteral("Buscando condiciones cercanas en las que el modelo responde..."));
        QVERIFY(scripted->messages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 40000);
        QVERIFY(calculate()->isEnabled());
        QCOMPARE(scripted->messages.size(), 1);
        const QString text = scripted->lastText();
        QVERIFY2(text.startsWith(QStringLiteral("El modelo de la unidad no tiene solución física")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(
                     "\n\nCon estas condiciones, cambiando un solo dato, el modelo responde, lo "
                     "más cerca de esta corrida, con la lectura del rotámetro en 16 por debajo. "
                     "Cambiando solo T1 o la presión, el modelo no responde en ningún valor de su "
                     "escala.")),
                 qPrintable(text));
        // No scan is left behind, and nothing of it in the start directory.
        QTRY_VERIFY(w->findChildren<run::NearbyConditions*>().isEmpty());
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("resultados.txt"))));
    }

    // The real engine with the real data files, as they are installed side by side.
    void wholeRunWithTheRealEngine() {
        const QDir app(QStringLiteral(TERVAL_APP_DIR));
#ifdef Q_OS_WIN
        const QString program = QStringLiteral("kalvex.exe");
#else
        const QString program = QStringLiteral("kalvex");
#endif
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
        openWindow(files);
        QVERIFY(w->loadError().isEmpty());

        enterInputs();
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(label("sbrMensaje")->text(), QStringLiteral("Listo!!!!"));

        // The boxes show line 9 and line 11 of the results file the engine wrote.
        const QList<QByteArray> lines = readAll(dir->file("resultados.txt")).split('\n');
        QVERIFY(lines.size() >= 11);
        QStringList expected;
        for (const int line : {8, 10})
            for (const QByteArray& field : lines[line].trimmed().split('\t'))
                if (!field.isEmpty())
                    expected << QString::fromLatin1(field);
        QCOMPARE(resultBoxes(), expected);
        for (const QString& shown : resultBoxes())
            QVERIFY(shown.toDouble() > 0);

        // Then a run the model has no answer for (cold water at the rotameter's top): nothing of
        // the first run is left on show or on disk.
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("20"));
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 30);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        runAndWait();
        QCOMPARE(scripted->messages.size(), 1);
        QVERIFY2(scripted->lastText().startsWith(QStringLiteral("El modelo de la unidad no tiene "
                                                                "solución física")),
                 qPrintable(scripted->lastText()));
        QCOMPARE(resultBoxes(), QStringList(7));
        QVERIFY(!QFile::exists(dir->file("resultados.txt")));
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
