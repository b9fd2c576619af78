// The range scan as the desktop runs it: with engines (stand-ins and the real one), bounded in
// time, cancelled. (The values it tries and its sentence: tests/core/test_scan.cpp.)
#include "enginefixture.h"
#include "run/rundir.h"
#include "run/runinput.h"
#include "run/scan.h"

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
                     "/tests/desktop/fixtures/resultados.txt' resultados.txt; exit 0; fi\n"
                     "exit 7"));
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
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
