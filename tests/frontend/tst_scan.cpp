#include "enginefixture.h"
#include "rundir.h"
#include "runinput.h"
#include "scan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

    // The ends of what answers are found to the reading, the first pass having missed them.
    void endsFoundBySecondPass_data() {
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("nearestTo25");
        QTest::newRow("inner band")
            << QByteArray("[ $r -ge 8 ] && [ $r -le 17 ]") << 8.0 << 17.0 << 17.0;
        QTest::newRow("from the bottom") << QByteArray("[ $r -le 11 ]") << 3.0 << 11.0 << 11.0;
        QTest::newRow("one reading") << QByteArray("[ $r -eq 26 ]") << 26.0 << 26.0 << 26.0;
        // A hole inside the band is not taken for an end.
        QTest::newRow("with a hole")
            << QByteArray("[ $r -ge 5 ] && [ $r -le 28 ] && [ $r -ne 24 ] && [ $r -ne 25 ]") << 5.0
            << 28.0 << 26.0;
    }
    void endsFoundBySecondPass() {
        QFETCH(QByteArray, condition);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, nearestTo25);
        QTemporaryDir dir;
        answersWhen(dir, condition);
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Rotameter;
        plan.points = 8;
        plan.refine = 4;
        plan.timeLimitMs = 60000;
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY(result.complete);
        QVERIFY(result.answeringRange());
        QCOMPARE(result.answeringRange()->from, from);
        QCOMPARE(result.answeringRange()->to, to);
        QCOMPARE(*result.nearestAnswering(25), nearestTo25);
        // Only whole readings, each once, ascending; fewer than the whole scale's 28.
        for (int i = 0; i < result.values.size(); ++i) {
            QCOMPARE(result.values[i], std::round(result.values[i]));
            if (i > 0)
                QVERIFY(result.values[i - 1] < result.values[i]);
        }
        QVERIFY(result.values.size() < 28);
        QCOMPARE(result.values.size(), result.answered.size());
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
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

    // A range asked for off the grain: the readings tried are whole where they can be, and
    // never outside it.
    void valuesStayInsideTheRangeAsked() {
        QTemporaryDir dir;
        answersWhen(dir, "true");
        run::ScanPlan plan;
        plan.base = designPoint();
        plan.variable = run::StudyVariable::Rotameter;
        plan.range = run::ValueRange{3.5, 29.5};
        plan.points = 6;
        plan.timeLimitMs = 60000;
        const run::ScanResult result = run::scanRange(dir.path(), plan);
        QVERIFY(result.complete);
        QCOMPARE(result.values, (QList<double>{4, 9, 14, 19, 24, 29.5}));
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
        QVERIFY(!result.values.isEmpty());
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
