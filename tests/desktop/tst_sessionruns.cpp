#include "main/form1.h"
#include "run/numbers.h"
#include "session/sessionreport.h"
#include "session/sessionwindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The lab session fed by real runs of the main window, with the engine and tables beside the
// programs.
class TestSessionRuns : public WindowTest {
    Q_OBJECT

    // Types the conditions (T1 in ºC as typed, 10 psig, 73 cm, rotameter 12) and runs them.
    void run(const QString& t1, int rotameter = 12) {
        QLineEdit* press = control<QLineEdit>(*w, "TextPress");
        QLineEdit* level = control<QLineEdit>(*w, "TextNivel");
        QLineEdit* inlet = control<QLineEdit>(*w, "TextT1");
        for (auto [box, text] :
             {std::pair{press, QStringLiteral("10")}, {level, "73"}, {inlet, t1}})
            box->setText(text);
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - rotameter);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
    }

    // The engine and the tables of this build beside the window; the first file missing, if any.
    QString openWithTheEngine() {
        const QDir app(QStringLiteral(TERVAL_APP_DIR));
        QStringList files;
        for (const QString& name :
             {run::enginePath(app.path()), app.filePath("bd.txt"), app.filePath("bd2.txt"),
              app.filePath("bd3.txt"), app.filePath("bd4.txt"), app.filePath("temperatura.txt"),
              app.filePath("latitud.txt")}) {
            if (!QFile::exists(name))
                return name;
            files << name;
        }
        openWindow(files);
        return QString();
    }

    // Lines 9 and 11 of the results file the engine left.
    QList<double> resultsFile() {
        const QList<QByteArray> lines = readAll(dir->file("resultados.txt")).split('\n');
        QList<double> numbers;
        for (const int line : {8, 10})
            for (const QByteArray& field : lines.value(line).trimmed().split('\t'))
                if (!field.isEmpty())
                    numbers << field.toDouble();
        return numbers;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(session::autosavePath());
    }
    void cleanupTestCase() { QFile::remove(session::autosavePath()); }

    void rowsComeFromRunsThatGaveResults() {
        if (const QString missing = openWithTheEngine(); !missing.isEmpty())
            QSKIP(qPrintable("not built yet: " + missing));
        SessionWindow* sessionWindow = SessionWindow::attach(w);
        QCOMPARE(SessionWindow::attach(w), sessionWindow);
        session::LabSession* s = sessionWindow->session();
        const int before = s->rows().size();

        run(QStringLiteral("33,7"));
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(s->rows().size(), before + 1);
        const session::Row& row = s->rows().last();
        QCOMPARE(row.input.t1, 33.7);
        QCOMPARE(row.input.unit, run::TemperatureUnit::Celsius);
        QCOMPARE(row.input.pressure, 10.0);
        QCOMPARE(row.input.level, 73.0);
        QCOMPARE(row.input.rotameter, 12.0);
        QCOMPARE(row.input.method, run::Method::NewCorrelation);
        // The corrected barometer reading as PASS.txt gave it to the engine.
        QCOMPARE(QByteArray::number(row.input.pamb, 'g', QLocale::FloatingPointShortest),
                 readAll(dir->file("PASS.txt")).simplified().split(' ').value(2));
        const run::Results& r = row.results;
        QCOMPARE(resultsFile(),
                 (QList<double>{r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond}));

        QCOMPARE(r.solution, run::Solution::Iterative);

        // A run without a physical solution (cold water at the rotameter's top) adds nothing;
        // the next good one adds its row, here one whose condenser only its equations solved
        // directly answer.
        run(QStringLiteral("20"), 30);
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(s->rows().size(), before + 1);
        run(QStringLiteral("40"), 30);
        QCOMPARE(s->rows().size(), before + 2);
        QCOMPARE(s->rows().last().input.t1, 40.0);
        QCOMPARE(s->rows().last().results.solution, run::Solution::Direct);

        // Kept in the user's data directory as they came, the solution's kind with them.
        s->saveNow();
        QList<session::Row> saved;
        QCOMPARE(session::fromJson(readAll(session::autosavePath()), &saved), QString());
        QCOMPARE(saved.size(), before + 2);
        QCOMPARE(saved.last().results.solution, run::Solution::Direct);
        QCOMPARE(saved[before].results.solution, run::Solution::Iterative);

        // The menu entry shows the one window; its first opening asks for the group, whose
        // session of its own then takes the runs.
        int asked = 0;
        SessionWindow::setGroupChooser(
            [&](QWidget*, const QList<session::Group>&, const session::Group&) {
                ++asked;
                return std::optional<session::Group>({QStringLiteral("Grupo A"), {}});
            });
        QAction* entry = control<QAction>(*w, "mnuSesion");
        entry->trigger();
        QVERIFY(sessionWindow->isVisible());
        entry->trigger();
        SessionWindow::setGroupChooser({});
        QCOMPARE(asked, 1);
        QCOMPARE(s->autosaveFile(), session::groupSessionPath(QStringLiteral("Grupo A")));
        QVERIFY(s->rows().isEmpty());
        run(QStringLiteral("40"));
        QCOMPARE(s->rows().size(), 1);
        s->saveNow();
        QFile::remove(s->autosaveFile());
        QCOMPARE(w->findChildren<SessionWindow*>().size(), 1);
        QCOMPARE(sessionWindow->windowTitle(), QStringLiteral("Sesión de laboratorio"));
        QVERIFY(!sessionWindow->isModal());
    }

    // Enter pressed twice on the same boxes gives one row; the status bar says why there is no
    // second. Other inputs, or the same a while later, add theirs.
    void theSameRunAgainAtOnceAddsNoRow() {
        if (const QString missing = openWithTheEngine(); !missing.isEmpty())
            QSKIP(qPrintable("not built yet: " + missing));
        session::LabSession* s = SessionWindow::attach(w)->session();
        s->replaceRows({});
        run(QStringLiteral("33,7"));
        QCOMPARE(s->rows().size(), 1);
        // (Well within 5 s: a run of the engine takes a fraction of a second.)
        QTest::keyClick(control<QLineEdit>(*w, "TextT1"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        QCOMPARE(s->rows().size(), 1);
        auto* bar = control<QLabel>(*w, "sbrMensaje");
        QCOMPARE(bar->text(), QStringLiteral("Listo!!!! Igual que la ejecución anterior: no se "
                                             "añade a la sesión."));
        run(QStringLiteral("34"));
        QCOMPARE(s->rows().size(), 2);
        QCOMPARE(bar->text(), QStringLiteral("Listo!!!!"));

        const run::RunInput last = s->rows().last().input;
        const QDateTime at = s->rows().last().time;
        run::RunInput other = last;
        other.method = run::Method::Literature;
        const struct {
            const char* why;
            run::RunInput input;
            int secondsAfter;
            bool repeats;
        } cases[] = {
            {"the same inputs at once", last, 0, true},
            {"5 s after: still the same press", last, 5, true},
            {"6 s after: a run of its own", last, 6, false},
            {"another method", other, 1, false},
            {"a time before the last run (the clock set back)", last, -1, false},
        };
        for (const auto& c : cases)
            QVERIFY2(s->repeatsLastRun(c.input, at.addSecs(c.secondsAfter).addMSecs(900)) ==
                         c.repeats,
                     c.why);
        s->replaceRows({});
        QVERIFY(!s->repeatsLastRun(last, at));
    }

    // A T4 that is the saturation temperature (740 mmHg at the barometer, 30 GPM, T1 40 ºC) is
    // said in the session's CSV and marked in its report, as the table marks it.
    void aT4WithoutSuperheatingIsMarkedInTheExports() {
        if (const QString missing = openWithTheEngine(); !missing.isEmpty())
            QSKIP(qPrintable("not built yet: " + missing));
        SessionWindow* window = SessionWindow::attach(w);
        session::LabSession* s = window->session();
        s->replaceRows({});
        control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("25"));
        control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("740"));
        run(QStringLiteral("40"), 30);
        control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("700"));
        run(QStringLiteral("40"), 30);
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(s->rows().size(), 2);
        QVERIFY(s->rows()[0].results.t4WithoutSuperheating());
        QVERIFY(!s->rows()[1].results.t4WithoutSuperheating());

        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("sesion.csv"));
        QCOMPARE(window->exportCsv(csv, run::CsvDialect::Point), QString());
        const QList<QByteArray> lines = readAll(csv).split('\n');
        const QList<QByteArray> titles = lines.value(0).trimmed().split(',');
        const qsizetype column = titles.indexOf("T4 sin sobrecalentamiento (sí: T4 = T3)");
        QVERIFY(column > 0);
        QCOMPARE(lines.value(1).trimmed().split(',').value(column), QByteArray("sí"));
        QCOMPARE(lines.value(2).trimmed().split(',').value(column), QByteArray("no"));

        // In the report, the marked T4 and its deviation carry the sign the note below the
        // table explains.
        s->setMeasured(0, session::T4, 98);
        const QString t4 = run::shownResult(s->rows()[0].results.t4, 2);
        const QString html =
            session::conditionsTableHtml(s->rows()) + session::deviationsTableHtml(s->rows());
        QVERIFY2(html.contains(">" + t4 + "*</td>"), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("* T4 sin sobrecalentamiento. T4 es aquí la "
                                              "temperatura de saturación")),
                 qPrintable(html));
        QCOMPARE(html.count(QStringLiteral("*</td>")), 2);
        QCOMPARE(html.count(QStringLiteral("* T4 sin sobrecalentamiento.")), 2);
        const QString pdf = out.filePath(QStringLiteral("informe.pdf"));
        QCOMPARE(window->exportReport(pdf), QString());
        QVERIFY(readAll(pdf).startsWith("%PDF"));
    }
};

QTEST_MAIN(TestSessionRuns)
#include "tst_sessionruns.moc"
