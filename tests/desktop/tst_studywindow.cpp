#include "common/toolwindows.h"
#include "enginefixture.h"
#include "faultydisk.h"
#include "main/form1.h"
#include "main/startup.h"
#include "run/numbers.h"
#include "session/sessionwindow.h"
#include "study/studywindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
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

    QStringList runDirectoriesLeft() const { return runDirectoriesIn(temp_); }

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

    // The study window over a main window with a complete set of inputs, no study run.
    StudyWindow* openStudyWindow() {
        openWindow(installedFiles());
        enterInputs();
        return StudyWindow::open(w);
    }

    // The files of a folder.
    static QStringList filesIn(const QTemporaryDir& folder) {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
        // The lab session of "Enviar a la sesión" in a data directory of the tests' own.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(session::autosavePath());
    }
    void cleanupTestCase() { QFile::remove(session::autosavePath()); }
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
        QCOMPARE(scripted->messages.size(), 1);
        const ScriptedDialogs::Message run = scripted->messages.last();
        QCOMPARE(run.title, QStringLiteral("AVISO"));

        QCOMPARE(StudyWindow::open(w), nullptr);
        QCOMPARE(scripted->messages.size(), 2);
        QCOMPARE(scripted->messages.last().title, run.title);
        QCOMPARE(scripted->messages.last().icon, run.icon);
        QCOMPARE(scripted->messages.last().text, run.text);
        QVERIFY(!w->findChild<StudyWindow*>());
    }

    // The window shows only the state it is in: its base case panel follows the main window as
    // it changes (or says why there is none), the range line is that of the base case of the
    // last "Calcular", another variable names itself in the table and on the axis at once, and
    // an axis stands only for what is drawn against it.
    void showsOnlyItsState() {
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        s->setRangeTimeLimit(60000); // whole scans on a loaded machine
        QLabel* base = control<QLabel>(*s, "lblBase");
        QLabel* range = control<QLabel>(*s, "lblRango");
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        QVERIFY(base->text().contains(QStringLiteral("Rotámetro: 12 GPM")));

        // The main window changes: the panel follows without "Tomar de la ventana principal",
        // and the range is found again for it.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("20"));
        QTRY_VERIFY(base->text().contains(QStringLiteral("Presión: 20 psig")));
        QTRY_COMPARE_WITH_TIMEOUT(s->rangeScan().plan().base.pressure, 20.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        QVERIFY(!range->text().isEmpty());
        // A box emptied: the panel says why there is no base case, and no range line stays.
        control<QLineEdit>(*w, "TextNivel")->clear();
        QTRY_VERIFY(base->text().contains(QStringLiteral("Faltan datos para la simulación")));
        QCOMPARE(range->text(), QString());
        QCOMPARE(scripted->messages.size(), 0); // said in the panel, not in a box
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral("73"));
        QTRY_VERIFY(base->text().contains(QStringLiteral("Nivel: 73 cm")));
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning() && !range->text().isEmpty(), 60000);

        // Changed just before "Calcular": the line of the earlier base case goes at once, and
        // the line of this one comes once the study has ended.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("10"));
        runStudy(s, QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("5"), 0);
        QCOMPARE(s->rangeScan().plan().base.pressure, 10.0);
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        QVERIFY(range->text().startsWith(QStringLiteral("El modelo responde")));
        // The main window changes after the study: its table and plot are said to be of the
        // base case of Calcular; back to that case, or only the varied value changed, they are.
        const QString earlier = QStringLiteral("son del caso base con el que se pulsó Calcular");
        QVERIFY(!base->text().contains(earlier));
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral("60"));
        QTRY_VERIFY(base->text().contains(QStringLiteral("Nivel: 60 cm")));
        QVERIFY(base->text().contains(earlier));
        control<QLineEdit>(*w, "TextNivel")->setText(QStringLiteral("73"));
        QTRY_VERIFY(base->text().contains(QStringLiteral("Nivel: 73 cm")));
        QVERIFY(!base->text().contains(earlier));
        QLineEdit* t1 = control<QLineEdit>(*w, "TextT1");
        const QString t1Before = t1->text();
        t1->setText(QStringLiteral("40"));
        QTRY_VERIFY(base->text().contains(QStringLiteral("T1: 40 ")));
        QVERIFY(!base->text().contains(earlier));
        t1->setText(t1Before);
        QTRY_VERIFY(!base->text().contains(QStringLiteral("T1: 40 ")));

        // Another variable: the header and the axis name it at once, with no point of T1 left.
        QTableWidget* table = control<QTableWidget>(*s, "tblPuntos");
        QCustomPlot* plot = control<QCustomPlot>(*s, "pltEstudio");
        QCOMPARE(table->rowCount(), 3);
        control<QComboBox>(*s, "cmbVariable")->setCurrentIndex(3);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Rotámetro (GPM)"));
        QCOMPARE(plot->xAxis->label(), QStringLiteral("Rotámetro (GPM)"));
        QCOMPARE(table->rowCount(), 0);

        // Only the flows ticked: no temperature axis with an empty scale.
        runStudy(s, QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("5"), 0);
        for (const char* box : {"chkT2", "chkT3", "chkT4", "chkT5", "chkT6"})
            control<QCheckBox>(*s, box)->setChecked(false);
        control<QCheckBox>(*s, "chkMevap")->setChecked(true);
        QVERIFY(!plot->yAxis->visible());
        QVERIFY(plot->yAxis2->visible());
        control<QCheckBox>(*s, "chkT2")->setChecked(true);
        QVERIFY(plot->yAxis->visible());
    }

    // A step that does not divide the range ends at "Hasta" too, as terval-estudio's study does
    // (the same table, byte for byte); the window says so under the boxes, and names the whole
    // readings a rotameter study in points takes.
    void stepThatDoesNotDivideEndsAtHasta() {
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QLabel* note = control<QLabel>(*s, "lblPuntos");
        control<QComboBox>(*s, "cmbVariable")->setCurrentIndex(3); // the rotameter
        control<QLineEdit>(*s, "txtDesde")->setText(QStringLiteral("3"));
        control<QLineEdit>(*s, "txtHasta")->setText(QStringLiteral("30"));
        control<QRadioButton>(*s, "optPaso")->setChecked(true);
        control<QLineEdit>(*s, "txtPaso")->setText(QStringLiteral("2"));
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(),
                 QStringLiteral("El paso 2 no divide el rango: el estudio acaba en 30 "
                                "y su último intervalo, de 29 a 30, es más corto."));
        control<QLineEdit>(*s, "txtPaso")->setText(QStringLiteral("3"));
        QVERIFY(note->isHidden());
        control<QRadioButton>(*s, "optPuntos")->setChecked(true);
        control<QSpinBox>(*s, "spnPuntos")->setValue(8);
        QCOMPARE(note->text(),
                 QStringLiteral("El rotámetro solo marca lecturas enteras: el estudio "
                                "usa las lecturas 3, 7, 11, 15, 18, 22, 26 y 30."));
        control<QRadioButton>(*s, "optPaso")->setChecked(true);
        control<QLineEdit>(*s, "txtPaso")->setText(QStringLiteral("2"));
        QTest::mouseClick(control<QPushButton>(*s, "btnCalcular"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s->study().isRunning(), 120000);
        QList<double> readings;
        for (const run::StudyPoint& p : s->study().points())
            readings << p.input.rotameter;
        QCOMPARE(readings.size(), 15);
        QCOMPARE(readings.last(), 30.0);
        QCOMPARE(readings[13], 29.0);

        QProcess cli;
        cli.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                  {"--variable", "rotametro", "--desde", "3", "--hasta", "30", "--paso", "2"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardOutput(), s->csv(run::CsvDialect::Comma));
    }

    // "Enviar a la sesión" adds the points chosen in the table, or all, to the lab session as
    // runs with their conditions and results; a point without results is left out, and said.
    void sendsPointsToTheSession() {
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QCOMPARE(s->sendToSession(), 0); // nothing run yet
        QCOMPARE(scripted->messages.size(), 1);
        QVERIFY(scripted->lastText().contains(QStringLiteral("pulse \"Calcular\"")));
        // At the rotameter's top 20 ºC has no solution.
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 30);
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        runStudy(s, QStringLiteral("20"), QStringLiteral("95"), QStringLiteral("25"), 0);
        const QList<run::StudyPoint>& points = s->study().points();
        QCOMPARE(points.size(), 4);
        QVERIFY(!points[0].outcome.ok());
        session::LabSession* lab = SessionWindow::attach(w)->session();
        const int before = int(lab->rows().size());

        QCOMPARE(s->sendToSession(), 3);
        QCOMPARE(control<QLabel>(*s, "lblEnviado")->text(),
                 QStringLiteral("Se enviaron 3 puntos a la sesión de laboratorio sin grupo. 1 "
                                "punto sin resultados no se envió."));
        QCOMPARE(int(lab->rows().size()), before + 3);
        for (int i = 0; i < 3; ++i) {
            const session::Row& row = lab->rows()[before + i];
            const run::StudyPoint& point = points[i + 1];
            QCOMPARE(run::passFileContents(row.input), run::passFileContents(point.input));
            QCOMPARE(row.input.rotameter, 30.0);
            QCOMPARE(row.results.t2, point.outcome.results->t2);
            QCOMPARE(row.results.t6, point.outcome.results->t6);
            QCOMPARE(row.results.flowCond, point.outcome.results->flowCond);
            QCOMPARE(row.results.solution, point.outcome.results->solution);
            QCOMPARE(row.note, QStringLiteral("Estudio de T1 (ºC)"));
        }

        // Only the rows chosen; the session a group's, and named.
        lab->setGroup(session::Group{QStringLiteral("Grupo A"), {}});
        const int groupBefore = int(lab->rows().size());
        QTableWidget* table = control<QTableWidget>(*s, "tblPuntos");
        table->selectRow(2);
        QCOMPARE(s->sendToSession(), 1);
        QCOMPARE(int(lab->rows().size()), groupBefore + 1);
        QCOMPARE(lab->rows().last().input.t1, 70.0);
        QCOMPARE(
            control<QLabel>(*s, "lblEnviado")->text(),
            QStringLiteral("Se envió 1 punto a la sesión de laboratorio del grupo «Grupo A»."));
        table->selectRow(0);
        QCOMPARE(s->sendToSession(), 0);
        QVERIFY(scripted->lastText().contains(QStringLiteral("Ninguno de esos puntos")));
        QCOMPARE(int(lab->rows().size()), groupBefore + 1);
    }

    // The points a study sends to the session say whether they lay inside the practice's ranges
    // with the barometer reading they were run with, whatever the main window holds by then.
    void sentPointsJudgedAsTheyRan() {
        openWindow(installedFiles());
        QTemporaryDir files;
        QFile practice(files.filePath(QStringLiteral("practica.json")));
        QVERIFY(practice.open(QIODevice::WriteOnly));
        practice.write(R"({"formato": "TERVAL SIMULATOR, práctica", "version": 1,
            "titulo": "Barómetro", "rangos": {"barometro": [690, 710]}, "salir_de_rangos": true})");
        practice.close();
        QVERIFY(w->openPractice(practice.fileName()));
        enterInputs();
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        session::LabSession* lab = SessionWindow::attach(w)->session();
        const struct {
            const char *ranWith, *thenShown;
            bool inside;
        } cases[] = {{"730", "700", false}, {"700", "730", true}};
        for (const auto& c : cases) {
            control<QLineEdit>(*w, "TextPamb")->setText(QString::fromLatin1(c.ranWith));
            runStudy(s, QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("10"), 0);
            control<QLineEdit>(*w, "TextPamb")->setText(QString::fromLatin1(c.thenShown));
            const int before = int(lab->rows().size());
            QCOMPARE(s->sendToSession(), 2);
            for (int i = before; i < before + 2; ++i)
                QCOMPARE(lab->rows()[i].kept.value(QStringLiteral("dentroDeRangos")),
                         QJsonValue(c.inside));
        }
    }

    // The window follows the main window: the range offered is where the model answers at the
    // base case (unless typed), each "Calcular" takes the base case afresh, the bar says how many
    // points had no answer, and the plot is saved at print size with the fixed conditions.
    void followsTheMainWindow() {
        openWindow(installedFiles());
        enterInputs();
        // At 5 psig the model answers only for the cooler inlets.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("5"));
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        QVERIFY(s->rangeScan().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        const std::optional<run::ValueRange> range = s->rangeScan().result().answeringRange();
        QVERIFY(range);
        QVERIFY(range->from > 20 || range->to < 97.8); // narrower than the whole input range
        QCOMPARE(control<QLineEdit>(*s, "txtDesde")->text(), run::shownNumber(range->from));
        QCOMPARE(control<QLineEdit>(*s, "txtHasta")->text(), run::shownNumber(range->to));
        QVERIFY(control<QLabel>(*s, "lblRango")->text().contains(run::shownNumber(range->to)));

        // A range typed by hand stays when the scan of the next variable ends.
        control<QComboBox>(*s, "cmbVariable")->setCurrentIndex(3);
        QLineEdit* from = control<QLineEdit>(*s, "txtDesde");
        from->selectAll();
        QTest::keyClicks(from, QStringLiteral("5"));
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        QCOMPARE(from->text(), QStringLiteral("5"));

        // Changed in the main window after the study window opened: the study runs with it.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("2"));
        runStudy(s, QStringLiteral("20"), QStringLiteral("95"), QStringLiteral("25"), 0);
        QCOMPARE(s->baseCase().pressure, 2.0);
        int unanswered = 0;
        for (const run::StudyPoint& p : s->study().points()) {
            QCOMPARE(p.input.pressure, 2.0);
            unanswered += p.outcome.ok() ? 0 : 1;
        }
        QVERIFY(unanswered > 0); // 45 ºC and up at 2 psig
        QCOMPARE(control<QProgressBar>(*s, "barProgreso")->text(),
                 QStringLiteral("4 de 4 puntos, %1 sin solución").arg(unanswered));

        // Against the flow: 12 GPM throughout, so every point stands at 52.1936 L/min.
        control<QComboBox>(*s, "cmbEjeX")->setCurrentIndex(1);
        QCustomPlot* plot = control<QCustomPlot>(*s, "pltEstudio");
        QCOMPARE(plot->xAxis->label(), QStringLiteral("Caudal de agua de enfriamiento (L/min)"));
        QVERIFY(std::fabs(plot->graph(0)->data()->at(0)->key - 52.1936) < 1e-3);
        control<QComboBox>(*s, "cmbEjeX")->setCurrentIndex(0);

        const QString title = s->plotTitle();
        for (const char* part : {"2 psig", "nivel 73 cm", "rotámetro 12 GPM (52.2 L/min",
                                 "Tamb 25 ºC", "Pamb 695.4 mmHg", "nueva correlación"})
            QVERIFY2(title.contains(QString::fromUtf8(part)), qPrintable(title));
        QVERIFY(!title.contains(QStringLiteral("T1 25")));

        // A base case taken again, in another unit, after the study: the table, the plot and
        // the title still name the conditions the study ran at.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("4"));
        QComboBox* t1Unit = control<QComboBox>(*w, "ListT1");
        t1Unit->setCurrentIndex(t1Unit->findText(QStringLiteral("K")));
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("300"));
        QTest::mouseClick(control<QPushButton>(*s, "btnTomarBase"), Qt::LeftButton);
        QCOMPARE(s->baseCase().pressure, 4.0);
        QCOMPARE(s->plotTitle(), title);
        QCOMPARE(control<QTableWidget>(*s, "tblPuntos")->horizontalHeaderItem(0)->text(),
                 QStringLiteral("T1 (ºC)"));
        QCOMPARE(plot->xAxis->label(), QStringLiteral("T1 (ºC)"));
        const QString png = dir->file(QStringLiteral("grafico.png"));
        QCOMPARE(s->savePlot(png), QString());
        const QImage image(png);
        QVERIFY(image.width() >= 2480); // 210 mm at 300 dpi
        QVERIFY(std::abs(image.dotsPerMeterX() - 11811) < 10);
        QCOMPARE(plot->plotLayout()->rowCount(), 1); // the title only in the file
        const QString pdf = dir->file(QStringLiteral("grafico.pdf"));
        QCOMPARE(s->savePlot(pdf), QString());
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        s->close();
        QTRY_VERIFY(runDirectoriesLeft().isEmpty());
    }

    // A range scan given up says nothing: another variable chosen meanwhile keeps its own range
    // in the boxes, and a study started meanwhile runs the range the boxes show.
    void aScanGivenUpLeavesTheBoxesAlone() {
        openWindow(installedFiles());
        enterInputs();
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        QVERIFY(s->rangeScan().isRunning());
        s->setRangeTimeLimit(60000); // the scan after the study, whole on a loaded machine
        control<QComboBox>(*s, "cmbVariable")->setCurrentIndex(1); // the pressure
        QCOMPARE(control<QLineEdit>(*s, "txtDesde")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>(*s, "txtHasta")->text(), QStringLiteral("40"));
        QVERIFY(s->rangeScan().isRunning());
        runStudy(s, QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("5"), 0);
        QList<double> values;
        for (const run::StudyPoint& p : s->study().points())
            values << p.input.t1;
        QCOMPARE(values, QList<double>({20, 25, 30}));
        // The line under the boxes is then that of the variable studied, the boxes as they ran.
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000);
        QCOMPARE(s->rangeScan().plan().variable, run::StudyVariable::Inlet);
        QVERIFY(control<QLabel>(*s, "lblRango")->text().startsWith("El modelo responde"));
        QCOMPARE(control<QLineEdit>(*s, "txtDesde")->text(), QStringLiteral("20"));
    }

    // A finished study fills the table and the plot; its export is what the command line writes
    // for the same study; the main window's files are not touched and no run directory stays.
    // At the rotameter's top and a barometer of 740 mmHg 20 ºC has no solution, 45 and 95 ºC
    // come from the condenser's equations solved directly and 70 ºC from its loops; with the
    // new correlation T4 is the saturation temperature at 45 and 70 ºC (the superheating
    // section's relation has no root there).
    void finishedStudyFillsTableAndPlot() {
        openWindow(installedFiles());
        enterInputs();
        control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("740"));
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
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));

        QTableWidget* table = control<QTableWidget>(*s, "tblPuntos");
        QCOMPARE(table->rowCount(), 8); // 20, 45, 70, 95, both methods
        const QList<run::StudyPoint>& points = s->study().points();
        QCOMPARE(points.size(), 8);
        QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("T2 (ºC)"));
        // The flow beside the varied value: 30 GPM is 132.1 L/min whatever T1.
        for (int row = 0; row < 8; ++row) {
            const run::StudyPoint& p = points[row];
            QCOMPARE(table->item(row, 0)->text(), run::shownNumber(p.input.t1, QLocale()));
            QCOMPARE(table->item(row, 2)->text(), QStringLiteral("132.1"));
            QVERIFY(!table->item(row, 3)->text().isEmpty());
            if (p.outcome.ok()) {
                QCOMPARE(table->item(row, 4)->text(),
                         run::shownResult(p.outcome.results->t2, 2, QLocale()));
                QCOMPARE(table->item(row, 10)->text(),
                         run::shownResult(p.outcome.results->flowCond, 7, QLocale()));
                QCOMPARE(table->item(row, 11)->text(), p.input.t1 == 70
                                                           ? QStringLiteral("iterativa")
                                                           : QStringLiteral("directa"));
                const bool marked =
                    p.input.method == run::Method::NewCorrelation && p.input.t1 != 95;
                QCOMPARE(p.outcome.results->t4WithoutSuperheating(), marked);
                QCOMPARE(
                    table->item(row, 6)->toolTip().contains(QStringLiteral("sobrecalentamiento")),
                    marked);
            } else {
                QCOMPARE(table->item(row, 4)->text(), QStringLiteral("sin solución física"));
                QCOMPARE(table->columnSpan(row, 4), 7);
                for (int c = 5; c < 11; ++c)
                    QVERIFY(!table->item(row, c));
            }
        }
        QVERIFY(!points[0].outcome.ok()); // 20 ºC
        QVERIFY(!points[1].outcome.ok());

        // T2, T4 and T6 are ticked: a series of each per method, with a gap at 20 ºC and a break
        // wherever two neighbours were solved differently (45 | 70 | 95 ºC); the new
        // correlation's T4 at 45 and 70 ºC ringed, and the points solved directly squared, as
        // two more entries.
        QCustomPlot* plot = control<QCustomPlot>(*s, "pltEstudio");
        QCOMPARE(plot->graphCount(), 8);
        for (int i : {2, 3, 6, 7})
            QCOMPARE(points[i].outcome.results->solution, run::Solution::Direct);
        QCOMPARE(points[4].outcome.results->solution, run::Solution::Iterative);
        QCOMPARE(points[5].outcome.results->solution, run::Solution::Iterative);
        int rings = 0, squares = 0;
        for (int g = 0; g < plot->graphCount(); ++g) {
            if (plot->graph(g)->name().startsWith(
                    QStringLiteral("Condensador: solución directa"))) {
                QCOMPARE(plot->graph(g)->lineStyle(), QCPGraph::lsNone);
                QList<double> keys;
                for (int k = 0; k < plot->graph(g)->data()->size(); ++k)
                    keys << plot->graph(g)->data()->at(k)->key;
                QCOMPARE(keys.count(45.0), 6); // T2, T4, T6 of both methods
                QCOMPARE(keys.count(95.0), 6);
                QCOMPARE(keys.size(), 12);
                ++squares;
                continue;
            }
            if (plot->graph(g)->name().startsWith(QStringLiteral("T4 sin sobrecalentamiento"))) {
                QCOMPARE(plot->graph(g)->name(),
                         QStringLiteral("T4 sin sobrecalentamiento (nueva)"));
                QCOMPARE(plot->graph(g)->lineStyle(), QCPGraph::lsNone);
                QCOMPARE(plot->graph(g)->data()->size(), 2);
                QCOMPARE(plot->graph(g)->data()->at(0)->key, 45.0);
                QCOMPARE(plot->graph(g)->data()->at(1)->key, 70.0);
                QCOMPARE(plot->graph(g)->data()->at(1)->value, points[4].outcome.results->t4);
                ++rings;
                continue;
            }
            const auto* data = plot->graph(g)->data().data();
            QCOMPARE(data->size(), 6);
            QVERIFY(std::isnan(data->at(0)->value));
            QCOMPARE(data->at(1)->key, 45.0);
            QCOMPARE(data->at(2)->key, 57.5);
            QVERIFY(std::isnan(data->at(2)->value));
            QCOMPARE(data->at(3)->key, 70.0);
            QCOMPARE(data->at(4)->key, 82.5);
            QVERIFY(std::isnan(data->at(4)->value));
            QVERIFY(!std::isnan(data->at(5)->value));
        }
        QCOMPARE(rings, 1);
        QCOMPARE(squares, 1);
        QCOMPARE(plot->graph(0)->data()->at(1)->value, points[2].outcome.results->t2);
        QCOMPARE(plot->xAxis->label(), QStringLiteral("T1 (ºC)"));

        // Shown in kelvin, the table and the plot convert; the export follows the table.
        control<QComboBox>(*s, "cmbUnidad")->setCurrentIndex(0);
        QCOMPARE(table->item(2, 4)->text(),
                 run::shownResult(points[2].outcome.results->t2 + 273.15, 2, QLocale()));
        QCOMPARE(plot->graph(0)->data()->at(1)->value, points[2].outcome.results->t2 + 273.15);
        QVERIFY(s->csv(run::CsvDialect::Point).contains("T2 (K)"));
        QVERIFY(s->tableText().contains(QStringLiteral("T2 (K)\t")));
        control<QComboBox>(*s, "cmbUnidad")->setCurrentIndex(1);

        QProcess cli;
        cli.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                  {"--variable", "t1", "--desde", "20", "--hasta", "95", "--paso", "25", "--metodo",
                   "ambos", "--rotametro", "30", "--barometro", "740"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(cli.readAllStandardOutput(), s->csv(run::CsvDialect::Comma));

        const QString saved = dir->file(QStringLiteral("estudio.csv"));
        QCOMPARE(s->saveCsv(saved, run::CsvDialect::Point), QString());
        QCOMPARE(readAll(saved), s->csv(run::CsvDialect::Point));

        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("resultados.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(!s->rangeScan().isRunning(), 60000); // of the new base case
        QCOMPARE(runDirectoriesLeft(), QStringList());
    }

    // "Guardar CSV": the save dialog offers the two forms of the file, the spreadsheet's first,
    // and suggests estudio.csv in the documents folder; the form left chosen is the one written,
    // and a name that does not end in ".csv", in any case, gets it.
    void csvSavedInTheFormChosen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("form"); // the type chosen in the dialog: 0, 1, or -1 left as shown
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("firstLine");
        const QByteArray semicolons = "\xEF\xBB\xBFT1 (\xC2\xBA"
                                      "C);Tamb (\xC2\xBA"
                                      "C);Pamb corregida (mmHg);";
        const QByteArray commas = "\xEF\xBB\xBFT1 (\xC2\xBA"
                                  "C),Tamb (\xC2\xBA"
                                  "C),Pamb corregida (mmHg),";
        QTest::newRow("the type shown first: the spreadsheet's")
            << "tabla.csv" << -1 << "tabla.csv" << semicolons;
        QTest::newRow("semicolons and decimal commas")
            << "tabla.csv" << 0 << "tabla.csv" << semicolons;
        QTest::newRow("commas and decimal points") << "tabla.csv" << 1 << "tabla.csv" << commas;
        QTest::newRow("no extension: .csv added") << "tabla" << 1 << "tabla.csv" << commas;
        QTest::newRow("another extension: .csv added after it")
            << "tabla.txt" << 0 << "tabla.txt.csv" << semicolons;
        QTest::newRow("upper case: kept as typed") << "TABLA.CSV" << 1 << "TABLA.CSV" << commas;
        QTest::newRow("a dot at the end: the extension after it")
            << "tabla." << 1 << "tabla.csv" << commas;
    }
    void csvSavedInTheFormChosen() {
        QFETCH(QString, typed);
        QFETCH(int, form);
        QFETCH(QString, written);
        QFETCH(QByteArray, firstLine);
        const QStringList forms = {QStringLiteral("CSV con punto y coma y coma decimal (*.csv)"),
                                   QStringLiteral("CSV con comas y punto decimal (*.csv)")};
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QTemporaryDir out;
        scripted->choose(QDir(out.path()).filePath(typed), form < 0 ? QString() : forms[form]);
        QTest::mouseClick(control<QPushButton>(*s, "btnGuardarCsv"), Qt::LeftButton);

        QCOMPARE(scripted->fileRequests.size(), 1);
        const dialogs::FileRequest& shown = scripted->lastFileRequest();
        QCOMPARE(shown.kind, dialogs::FileRequest::Kind::Save);
        QCOMPARE(shown.parent, s);
        QCOMPARE(shown.caption, QStringLiteral("Guardar tabla"));
        QCOMPARE(shown.filter, forms.join(QStringLiteral(";;")));
        QCOMPARE(shown.selectedFilter, forms[0]);
        QCOMPARE(QFileInfo(shown.directory).fileName(), QStringLiteral("estudio.csv"));
        QVERIFY(QFileInfo(shown.directory).isAbsolute());
        QCOMPARE(shown.options, QFileDialog::Options()); // the platform asks before replacing
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(filesIn(out), QStringList{written});
        const QByteArray bytes = readAll(QDir(out.path()).filePath(written));
        QCOMPARE(bytes.left(firstLine.size()), firstLine);
    }

    // Cancelled, nothing is written and nothing said; a write that fails says so in the
    // "AVISO", naming the file, and leaves the file that was there.
    void csvCancelledOrFailed() {
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QPushButton* save = control<QPushButton>(*s, "btnGuardarCsv");
        QTemporaryDir out;
        scripted->cancel();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(scripted->fileRequests.size(), 1);
        QCOMPARE(filesIn(out), QStringList());
        QVERIFY(scripted->messages.isEmpty());

        const QString earlier = QDir(out.path()).filePath(QStringLiteral("tabla.csv"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tabla anterior\r\n");
        file.close();
        {
            const FaultyDisk disk(FaultyDisk::FullAtWrite, 10);
            scripted->choose(earlier);
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].icon, QMessageBox::Information);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QVERIFY2(scripted->lastText().contains(QDir::toNativeSeparators(earlier)),
                 qPrintable(scripted->lastText()));
        QCOMPARE(readAll(earlier), QByteArray("tabla anterior\r\n"));
        QCOMPARE(filesIn(out), QStringList{QStringLiteral("tabla.csv")});

        // A folder that is not there.
        const QString nowhere = QDir(out.path()).filePath(QStringLiteral("no-existe/tabla.csv"));
        scripted->choose(nowhere);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(scripted->messages.size(), 2);
        QCOMPARE(scripted->messages[1].title, QStringLiteral("AVISO"));
        QVERIFY2(scripted->lastText().contains(QDir::toNativeSeparators(nowhere)),
                 qPrintable(scripted->lastText()));
    }

    // A name the extension is added to after the dialog, which asked about the name without
    // it: a file of the whole name already there is replaced only when the user agrees.
    void csvReplacesAFileOnlyWhenAgreed() {
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QTemporaryDir out;
        const QString earlier = QDir(out.path()).filePath(QStringLiteral("tabla.csv"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tabla anterior\r\n");
        file.close();
        QPushButton* save = control<QPushButton>(*s, "btnGuardarCsv");
        scripted->choose(QDir(out.path()).filePath(QStringLiteral("tabla")));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(scripted->questions.size(), 1);
        QCOMPARE(scripted->questions[0].title, QStringLiteral("Guardar tabla"));
        QCOMPARE(scripted->questions[0].text,
                 QStringLiteral("tabla.csv ya existe.\n¿Desea reemplazarlo?"));
        QCOMPARE(readAll(earlier), QByteArray("tabla anterior\r\n"));

        scripted->answerYes = true;
        scripted->choose(QDir(out.path()).filePath(QStringLiteral("tabla")));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(scripted->questions.size(), 2);
        QVERIFY(readAll(earlier).startsWith("\xEF\xBB\xBFT1 ("));
        QCOMPARE(filesIn(out), QStringList{QStringLiteral("tabla.csv")});
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
    }

    // "Guardar gráfico": a PNG image or a PDF document, PNG first, suggested as estudio.png. The
    // extension typed, in any case, says what is written; a name with neither gets the one of
    // the type chosen.
    void plotSavedAsTheTypeChosen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("type"); // 0 PNG, 1 PDF, -1 left as shown
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        const QByteArray png = "\x89PNG", pdf = "%PDF";
        QTest::newRow("the type shown first: PNG") << "grafico" << -1 << "grafico.png" << png;
        QTest::newRow("PDF chosen, no extension") << "grafico" << 1 << "grafico.pdf" << pdf;
        QTest::newRow("PNG typed, PDF chosen") << "grafico.png" << 1 << "grafico.png" << png;
        QTest::newRow("PDF typed in upper case, PNG chosen")
            << "GRAFICO.PDF" << 0 << "GRAFICO.PDF" << pdf;
        QTest::newRow("another extension: the type's added")
            << "grafico.jpg" << 1 << "grafico.jpg.pdf" << pdf;
    }
    void plotSavedAsTheTypeChosen() {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        const QStringList types = {QStringLiteral("Imagen PNG (*.png)"),
                                   QStringLiteral("Documento PDF (*.pdf)")};
        StudyWindow* s = openStudyWindow();
        QVERIFY(s);
        QTemporaryDir out;
        scripted->choose(QDir(out.path()).filePath(typed), type < 0 ? QString() : types[type]);
        QTest::mouseClick(control<QPushButton>(*s, "btnGuardarGrafico"), Qt::LeftButton);

        QCOMPARE(scripted->fileRequests.size(), 1);
        const dialogs::FileRequest& shown = scripted->lastFileRequest();
        QCOMPARE(shown.caption, QStringLiteral("Guardar gráfico"));
        QCOMPARE(shown.filter, types.join(QStringLiteral(";;")));
        QCOMPARE(shown.selectedFilter, types[0]);
        QCOMPARE(QFileInfo(shown.directory).fileName(), QStringLiteral("estudio.png"));
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(filesIn(out), QStringList{written});
        QVERIFY(readAll(QDir(out.path()).filePath(written)).startsWith(start));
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
