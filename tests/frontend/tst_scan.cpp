#include "enginefixture.h"
#include "rundir.h"
#include "runinput.h"
#include "scan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(run::StudyVariable)

namespace {

run::RunInput designPoint() {
    run::RunInput input;
    input.pamb = 695.3856;
    return input;
}

} // namespace

class TestScan : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;

    // A stand-in that answers (the sample results, exit 0) when the rotameter reading, field 6
    // of PASS.txt, passes the shell test `condition` on $r, and otherwise ends with exit 7.
    static void answersWhen(const QTemporaryDir& dir, const QByteArray& condition) {
        QVERIFY(standInEngine(
            dir, "r=$(awk '{print $6}' PASS.txt)\nif " + condition + "; then cp '" +
                     QByteArray(TERVAL_SOURCE_DIR) +
                     "/tests/frontend/fixtures/resultados.txt' resultados.txt; exit 0; fi\n"
                     "exit 7"));
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
    }

    void wholeInputRanges() {
        // T1 in the unit asked for, rounded inwards; the open lower bounds of pressure and level
        // replaced by the smallest value tried.
        const run::ValueRange celsius =
            run::inputRange(run::StudyVariable::Inlet, run::TemperatureUnit::Celsius);
        QCOMPARE(celsius.from, 20.0);
        QCOMPARE(celsius.to, 97.8);
        const run::ValueRange kelvin =
            run::inputRange(run::StudyVariable::Inlet, run::TemperatureUnit::Kelvin);
        QCOMPARE(kelvin.from, 293.2);
        QCOMPARE(kelvin.to, 370.9);
        QCOMPARE(run::inputRange(run::StudyVariable::Pressure, run::TemperatureUnit::Celsius).from,
                 1.0);
        QCOMPARE(run::inputRange(run::StudyVariable::Level, run::TemperatureUnit::Celsius).to,
                 147.0);
        QCOMPARE(run::inputRange(run::StudyVariable::Rotameter, run::TemperatureUnit::Celsius).from,
                 3.0);
    }

    // Every reading of the scale is tried: the ends of what answers, its holes and its islands
    // are found to the reading, though the first pass missed them all; the sentence names each
    // stretch.
    void stretchesFoundToTheReading_data() {
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<QList<double>>("stretches"); // from, to of each answering stretch
        QTest::addColumn<double>("nearestTo25");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("inner band")
            << QByteArray("[ $r -ge 8 ] && [ $r -le 17 ]") << QList<double>{8, 17} << 17.0
            << QStringLiteral("El modelo responde con este caso base de 8 a 17.");
        QTest::newRow("from the bottom")
            << QByteArray("[ $r -le 11 ]") << QList<double>{3, 11} << 11.0
            << QStringLiteral("El modelo responde con este caso base de 3 a 11.");
        QTest::newRow("one reading, between two of the first pass")
            << QByteArray("[ $r -eq 26 ]") << QList<double>{26, 26} << 26.0
            << QStringLiteral("El modelo responde con este caso base en 26.");
        QTest::newRow("a hole of two readings inside the band")
            << QByteArray("[ $r -ge 5 ] && [ $r -le 28 ] && [ $r -ne 24 ] && [ $r -ne 25 ]")
            << QList<double>{5, 23, 26, 28} << 26.0
            << QStringLiteral("El modelo responde con este caso base en 2 tramos separados: de 5 "
                              "a 23 y de 26 a 28; entre ellos no responde.");
        QTest::newRow("islands the first pass steps over")
            << QByteArray("[ $r -eq 4 ] || { [ $r -ge 10 ] && [ $r -le 11 ]; } || [ $r -eq 19 ]")
            << QList<double>{4, 4, 10, 11, 19, 19} << 19.0
            << QStringLiteral("El modelo responde con este caso base en 3 tramos separados: en "
                              "4, de 10 a 11 y en 19; entre ellos no responde.");
        QTest::newRow("nothing answers: said only once every reading was tried")
            << QByteArray("false") << QList<double>{} << -1.0
            << QStringLiteral("Con este caso base el modelo no responde en ningún valor de la "
                              "variable (se probaron los 28 de su escala).");
    }
    void stretchesFoundToTheReading() {
        QFETCH(QByteArray, condition);
        QFETCH(QList<double>, stretches);
        QFETCH(double, nearestTo25);
        QFETCH(QString, sentence);
        QTemporaryDir dir;
        answersWhen(dir, condition);
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Rotameter;
        plan.points = 5; // 3, 10, 16, 23, 30
        plan.timeLimitMs = 60000;
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY(result.complete);
        QList<double> found;
        for (const run::ValueRange& r : result.answeringStretches())
            found << r.from << r.to;
        QCOMPARE(found, stretches);
        if (nearestTo25 < 0)
            QVERIFY(!result.nearestAnswering(25));
        else
            QCOMPARE(*result.nearestAnswering(25), nearestTo25);
        QCOMPARE(run::scanText(result, QLocale::c()), sentence);
        // Every whole reading once, ascending.
        QList<double> readings;
        for (int r = 3; r <= 30; ++r)
            readings << r;
        QCOMPARE(result.values, readings);
        QCOMPARE(result.scaleSize, 28);
        QCOMPARE(result.values.size(), result.answered.size());
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
    }

    // With the real engine, on base cases whose answers have holes or islands, or that a run
    // refused: what the scan found is what running every value of the scale gives.
    void realEngineAgainstEveryValue_data() {
        QTest::addColumn<run::StudyVariable>("variable");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("rotameter");
        QTest::newRow("T1 at 5 psig, top reading: islands above 75 ºC")
            << run::StudyVariable::Inlet << 5.0 << 25.0 << 30.0;
        QTest::newRow("pressure at the top reading: a hole of one half psig")
            << run::StudyVariable::Pressure << 10.0 << 25.0 << 30.0;
        QTest::newRow("pressure around a refused run (T1 20, reading 28)")
            << run::StudyVariable::Pressure << 10.0 << 20.0 << 28.0;
        QTest::newRow("rotameter at T1 45 ºC, 5 psig")
            << run::StudyVariable::Rotameter << 5.0 << 45.0 << 12.0;
    }
    void realEngineAgainstEveryValue() {
        QFETCH(run::StudyVariable, variable);
        QFETCH(double, pressure);
        QFETCH(double, t1);
        QFETCH(double, rotameter);
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.base.pamb = 697.3;
        plan.base.pressure = pressure;
        plan.base.t1 = t1;
        plan.base.rotameter = rotameter;
        plan.variable = variable;
        plan.timeLimitMs = 120000;
        const run::ScanResult result = run::scanRange(QStringLiteral(TERVAL_APP_DIR), plan);
        QVERIFY(result.complete);
        // Every value of the scale, each run on its own.
        const QList<double> scale =
            run::scanScale(run::inputRange(variable, plan.base.unit), run::grainOf(variable));
        QList<run::RunInput> inputs;
        for (double v : scale) {
            run::RunInput input = plan.base;
            run::setVariedValue(input, variable, v);
            inputs << input;
        }
        run::Study every(QStringLiteral(TERVAL_APP_DIR));
        every.setIgnoreTrace(true);
        QSignalSpy finished(&every, &run::Study::finished);
        every.start(inputs);
        QVERIFY(finished.wait(120000));
        QList<bool> answered;
        for (const run::StudyPoint& point : every.points())
            answered << point.outcome.ok();
        QCOMPARE(result.values, scale);
        QCOMPARE(result.answered, answered);
    }

    // A scan cut short says what it tried and that it may have missed holes; it never says that
    // nothing answers.
    void sentenceOfAScanCutShort() {
        run::ScanResult result;
        result.scaleSize = 779;
        result.values = {20, 39.4, 58.9, 78.3, 97.8};
        result.answered = {false, true, true, false, false};
        QCOMPARE(run::scanText(result, QLocale(QLocale::Spanish, QLocale::Spain)),
                 QStringLiteral("Entre los valores probados, el modelo responde con este caso base "
                                "de 39,4 a 58,9; la búsqueda se cortó por falta de tiempo (se "
                                "probaron 5 de los 779 valores de su escala): puede haber huecos "
                                "o tramos sin ver."));
        result.answered = {false, false, false, false, false};
        QCOMPARE(run::scanText(result, QLocale::c()),
                 QStringLiteral("La búsqueda se cortó por falta de tiempo (se probaron 5 de los "
                                "779 valores de su escala) y en ninguno respondió el modelo."));
        QCOMPARE(run::scanText(run::ScanResult(), QLocale::c()), QString());
        // Many islands: their span and the widest.
        result.complete = true;
        result.scaleSize = 10;
        result.values = {20, 21, 22, 23, 24, 25, 26};
        result.answered = {true, false, true, false, true, false, true};
        QCOMPARE(run::scanText(result, QLocale::c()),
                 QStringLiteral("El modelo responde con este caso base en 4 tramos separados: en "
                                "20, en 22, en 24 y en 26; entre ellos no responde."));
        result.values << 27 << 28 << 29;
        result.answered << false << true << true;
        QCOMPARE(run::scanText(result, QLocale::c()),
                 QStringLiteral("El modelo responde con este caso base en 5 tramos separados: "
                                "entre 20 y 29, el mayor de 28 a 29; entre ellos no responde."));
    }

    // Of two answering values equally close to the one asked for, the lower is named.
    void nearestOfTwoEquallyClose() {
        run::ScanResult result;
        result.values = {20, 24, 25, 26, 30};
        result.answered = {true, true, false, true, false};
        QCOMPARE(*result.nearestAnswering(25), 24.0);
        QCOMPARE(*result.nearestAnswering(22), 20.0);
        QCOMPARE(*result.nearestAnswering(29), 26.0);
    }

    // A range asked for off the grain: only the whole readings inside it are tried.
    void valuesStayInsideTheRangeAsked() {
        QTemporaryDir dir;
        answersWhen(dir, "true");
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Rotameter;
        plan.range = run::ValueRange{3.5, 9.5};
        plan.points = 3;
        plan.timeLimitMs = 60000;
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY(result.complete);
        QCOMPARE(result.values, (QList<double>{4, 5, 6, 7, 8, 9}));
        QCOMPARE(result.answeredCount(), 6);
    }

    void nothingAnswers() {
        QTemporaryDir dir;
        answersWhen(dir, "false");
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Rotameter;
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY(result.complete);
        QVERIFY(!result.answeringRange());
        QVERIFY(!result.nearestAnswering(12));
        QCOMPARE(result.answeredCount(), 0);
        QCOMPARE(result.values.size(), 28);
    }

    // An engine that never ends cannot hold the scan beyond its time: it comes back incomplete,
    // with the engines stopped and their directories gone.
    void boundedInTime() {
        QTemporaryDir dir;
        QVERIFY(standInEngine(dir, "exec sleep 60"));
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Pressure;
        plan.timeLimitMs = 700;
        QElapsedTimer clock;
        clock.start();
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.complete);
        QVERIFY(!result.answeringRange());
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
    }

    void cancelEndsAtOnce() {
        QTemporaryDir dir;
        QVERIFY(standInEngine(dir, "exec sleep 60"));
        run::RangeScan scan(dir.path());
        QSignalSpy finished(&scan, &run::RangeScan::finished);
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.timeLimitMs = 60000;
        scan.start(plan);
        QVERIFY(scan.isRunning());
        scan.cancel();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!scan.isRunning());
        QVERIFY(!scan.result().complete);
    }

    // With the real engine: every value the scan tried answered exactly when a run by hand
    // answers, and the range of the inlet temperature at the design point with the rotameter at
    // its top lies where the model is known to answer (not at 20 ºC, from 25 ºC up to 95 ºC and
    // beyond).
    void realEngineAtTheDesignPoint() {
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.base.rotameter = 30; // where cold water has no answer
        plan.variable = run::StudyVariable::Inlet;
        plan.timeLimitMs = 60000;
        const run::ScanResult result = run::scanRange(QStringLiteral(TERVAL_APP_DIR), plan);
        QVERIFY(result.complete);
        const std::optional<run::ValueRange> range = result.answeringRange();
        QVERIFY(range);
        QVERIFY2(range->from > 20 && range->from <= 25 && range->to >= 95,
                 qPrintable(QStringLiteral("%1 to %2").arg(range->from).arg(range->to)));
        for (int i = 0; i < result.values.size(); ++i) {
            run::RunInput input = plan.base;
            input.t1 = result.values[i];
            run::Results results;
            QVERIFY2((singleRun(input, &results) == 0) == result.answered[i],
                     qPrintable(QString::number(result.values[i])));
        }
    }
};

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
