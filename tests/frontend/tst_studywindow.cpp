#include "Form1.h"
#include "StudyWindow.h"
#include "enginefixture.h"
#include "numbers.h"
#include "startup.h"
#include "toolwindows.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <qcustomplot.h>

// The study window on the real main window, with the real engine and data files.
class TestStudyWindow : public WindowTest {
    Q_OBJECT

    QTemporaryDir temp_;

    static QStringList installedFiles() {
        const QDir app(QStringLiteral(TERVAL_APP_DIR));
        QStringList files;
        for (const char* name :
             {"bd.txt", "bd2.txt", "bd3.txt", "bd4.txt", "temperatura.txt", "latitud.txt"})
            files << app.filePath(QString::fromLatin1(name));
        return files << run::enginePath(app.path());
    }

    QStringList runDirectoriesLeft() const {
        return QDir(temp_.path())
            .entryList({QStringLiteral("terval-run-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // A complete set of inputs in the main window: 10 psig, 73 cm, 25 ºC, rotameter at 12 GPM.
    void enterInputs() {
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("10"));
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral("73"));
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("25"));
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
    }

    // Sets the study window's range and runs it to its end.
    void runStudy(StudyWindow* s, const QString& from, const QString& to, const QString& step,
                  int method) {
        control<QComboBox>(*s, "cmbVariable")->setCurrentIndex(0);
        control<QLineEdit>(*s, "txtDesde")->setText(from);
        control<QLineEdit>(*s, "txtHasta")->setText(to);
        control<QRadioButton>(*s, "optPaso")->setChecked(true);
        control<QLineEdit>(*s, "txtPaso")->setText(step);
        control<QComboBox>(*s, "cmbMetodo")->setCurrentIndex(method);
        QTest::mouseClick(control<QPushButton>(*s, "btnCalcular"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s->study().isRunning(), 120000);
        QVERIFY(control<QPushButton>(*s, "btnCalcular")->isEnabled());
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
    }
    void cleanup() { closeWindow(); }

    // With inputs that "CALCULAR!!!!" refuses, the study window says the same and stays closed.
    void refusedLikeTheRun_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("no pressure") << "TextPress"
                                     << " ";
        QTest::newRow("inlet out of range") << "TextT1"
                                            << "19";
        QTest::newRow("inlet not one number") << "TextT1"
                                              << "2.5.1";
        QTest::newRow("pressure out of range") << "TextPress"
                                               << "250";
        QTest::newRow("ambient outside the correction") << "TextTamb"
                                                        << "40";
    }
    void refusedLikeTheRun() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        openWindow(installedFiles());
        enterInputs();
        control<QLineEdit>(*w, box.toLatin1().constData())->setText(text);
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        QTRY_VERIFY(!w->isRunning());
        QCOMPARE(alerts->messages.size(), 1);
        const Alerts::Message run = alerts->messages.last();
        QCOMPARE(run.title, QStringLiteral("AVISO"));

        QCOMPARE(StudyWindow::open(w), nullptr);
        QCOMPARE(alerts->messages.size(), 2);
        QCOMPARE(alerts->messages.last().title, run.title);
        QCOMPARE(alerts->messages.last().icon, run.icon);
        QCOMPARE(alerts->messages.last().text, run.text);
        QVERIFY(!w->findChild<StudyWindow*>());
    }

    // A finished study fills the table and the plot; its export is what the command line writes
    // for the same study; the main window's files are not touched and no run directory stays.
    // At the rotameter's top 20 ºC has no solution, 45 and 95 ºC come from the condenser's
    // equations solved directly (with the new correlation T4 is the saturation temperature
    // there) and 70 ºC from its loops.
    void finishedStudyFillsTableAndPlot() {
        openWindow(installedFiles());
        enterInputs();
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 30);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        // Opened from the main window's menu entry.
        connectToolWindows(w);
        control<QAction>(*w, "mnuEstudio")->trigger();
        StudyWindow* s = w->findChild<StudyWindow*>();
        QVERIFY(s);
        QVERIFY(s->isVisible());
        QCOMPARE(StudyWindow::open(w), s); // one window
        runStudy(s, QStringLiteral("20"), QStringLiteral("95"), QStringLiteral("25"), 2);
        QVERIFY2(alerts->messages.isEmpty(), qPrintable(alerts->lastText()));

        QTableWidget* table = control<QTableWidget>(*s, "tblPuntos");
        QCOMPARE(table->rowCount(), 8); // 20, 45, 70, 95, both methods
        const QList<run::StudyPoint>& points = s->study().points();
        QCOMPARE(points.size(), 8);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("T2 (ºC)"));
        for (int row = 0; row < 8; ++row) {
            const run::StudyPoint& p = points[row];
            QCOMPARE(table->item(row, 0)->text(), run::shownNumber(p.input.t1, QLocale()));
            if (p.outcome.ok()) {
                QCOMPARE(table->item(row, 2)->text(),
                         run::shownNumber(p.outcome.results->t2, QLocale()));
                QCOMPARE(table->item(row, 8)->text(),
                         run::shownNumber(p.outcome.results->flowCond, QLocale()));
                QCOMPARE(table->item(row, 9)->text(), p.input.t1 == 70 ? QStringLiteral("iterativa")
                                                                       : QStringLiteral("directa"));
                const bool marked = p.input.method == 1 && p.input.t1 != 70;
                QCOMPARE(p.outcome.results->t4WithoutSuperheating(), marked);
                QCOMPARE(
                    table->item(row, 4)->toolTip().contains(QStringLiteral("sobrecalentamiento")),
                    marked);
            } else {
                QCOMPARE(table->item(row, 2)->text(), QStringLiteral("sin solución física"));
                QCOMPARE(table->columnSpan(row, 2), 7);
                for (int c = 3; c < 9; ++c)
                    QVERIFY(!table->item(row, c));
            }
        }
        QVERIFY(!points[0].outcome.ok()); // 20 ºC
        QVERIFY(!points[1].outcome.ok());

        // T2, T4 and T6 are ticked: a series of each per method, with a gap at 20 ºC; the new
        // correlation's T4 at 45 and 95 ºC ringed, as one more entry.
        QCustomPlot* plot = control<QCustomPlot>(*s, "grafico");
        QCOMPARE(plot->graphCount(), 7);
        int rings = 0;
        for (int g = 0; g < plot->graphCount(); ++g) {
            if (plot->graph(g)->name().startsWith(QStringLiteral("T4 sin sobrecalentamiento"))) {
                QCOMPARE(plot->graph(g)->name(),
                         QStringLiteral("T4 sin sobrecalentamiento (nueva)"));
                QCOMPARE(plot->graph(g)->lineStyle(), QCPGraph::lsNone);
                QCOMPARE(plot->graph(g)->data()->size(), 2);
                QCOMPARE(plot->graph(g)->data()->at(0)->key, 45.0);
                QCOMPARE(plot->graph(g)->data()->at(1)->key, 95.0);
                QCOMPARE(plot->graph(g)->data()->at(1)->value, points[6].outcome.results->t4);
                ++rings;
                continue;
            }
            QCOMPARE(plot->graph(g)->data()->size(), 4);
            QVERIFY(std::isnan(plot->graph(g)->data()->at(0)->value));
            QVERIFY(!std::isnan(plot->graph(g)->data()->at(3)->value));
        }
        QCOMPARE(rings, 1);
        QCOMPARE(plot->graph(0)->data()->at(1)->value, points[2].outcome.results->t2);
        QCOMPARE(plot->xAxis->label(), QStringLiteral("T1 (ºC)"));

        // Shown in kelvin, the table and the plot convert; the export follows the table.
        control<QComboBox>(*s, "cmbUnidad")->setCurrentIndex(0);
        QCOMPARE(table->item(2, 2)->text(),
                 run::shownNumber(points[2].outcome.results->t2 + 273.15, QLocale()));
        QCOMPARE(plot->graph(0)->data()->at(1)->value, points[2].outcome.results->t2 + 273.15);
        QVERIFY(s->csv(run::CsvDialect::Point).contains("T2 (K)"));
        QVERIFY(s->tableText().contains(QStringLiteral("T2 (K)\t")));
        control<QComboBox>(*s, "cmbUnidad")->setCurrentIndex(1);

        QProcess cli;
        cli.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                  {"--variable", "t1", "--desde", "20", "--hasta", "95", "--paso", "25", "--metodo",
                   "ambos", "--rotametro", "30"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardOutput(), s->csv(run::CsvDialect::Comma));

        const QString saved = dir->file(QStringLiteral("estudio.csv"));
        QCOMPARE(s->saveCsv(saved, run::CsvDialect::Point), QString());
        QCOMPARE(readAll(saved), s->csv(run::CsvDialect::Point));

        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("resultados.txt"))));
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    // Closing the main window during a study closes the study window and stops the study,
    // keeping what finished and leaving no run directory. The engine beside the main window
    // runs the real one for an inlet in the twenties and otherwise never ends by itself.
    // Closed by the user, or by the end of the session (the terminal closing, a termination,
    // Ctrl+C): the running engines stop and no run directory is left.
    void closingStopsTheStudy_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("window closed") << 0;
#ifdef Q_OS_UNIX
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
#endif
    }
    void closingStopsTheStudy() {
#ifndef Q_OS_UNIX
        QSKIP("the stand-in engine is a shell script");
#else
        QFETCH(int, signal);
        startup::closeWindowsOnSignals();
        openWindow(installedFiles());
        QFile engine(run::enginePath(dir->path()));
        QVERIFY(engine.remove());
        QVERIFY(engine.open(QIODevice::WriteOnly));
        engine.write("#!/bin/sh\ncase \"$(cat PASS.txt)\" in\n"
                     "' 2'*) exec '" TERVAL_APP_DIR "/kalvex' ;;\n"
                     "*) exec sleep 60 ;;\nesac\n");
        engine.close();
        engine.setPermissions(engine.permissions() | QFile::ExeOwner);
        enterInputs();
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        control<QLineEdit>(*s, "txtDesde")->setText(QStringLiteral("20"));
        control<QLineEdit>(*s, "txtHasta")->setText(QStringLiteral("39,5"));
        control<QLineEdit>(*s, "txtPaso")->setText(QStringLiteral("0,5"));
        QTest::mouseClick(control<QPushButton>(*s, "btnCalcular"), Qt::LeftButton);
        QVERIFY(s->study().isRunning());
        QCOMPARE(s->study().points().size(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(s->study().finishedCount() >= 1, 30000);
        QTest::qWait(300);
        if (signal)
            ::raise(signal);
        else
            w->close();
        QTRY_VERIFY(!s->isVisible());
        QVERIFY(!w->isVisible());
        QVERIFY(!s->study().isRunning());
        const int finished = s->study().finishedCount();
        QVERIFY(finished >= 1 && finished <= 20);
        for (const run::StudyPoint& p : s->study().points()) {
            if (p.finished)
                QVERIFY(p.outcome.ok() && p.input.t1 < 30);
            else
                QCOMPARE(p.outcome.outcome, run::Outcome::Cancelled);
        }
        QCOMPARE(runDirectoriesLeft(), QStringList());
#endif
    }
};

QTEST_MAIN(TestStudyWindow)
#include "tst_studywindow.moc"
