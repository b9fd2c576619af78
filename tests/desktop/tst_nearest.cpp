// The search for the nearest conditions at which the model answers, around a refused run: with
// the real engine against every value of each scale, bounded in time, and going outwards from
// the run's own values. (The sentence and the scales are checked against the table the web
// page's tests read too, in tst_sharedcases.)
#include "enginefixture.h"
#include "run/nearest.h"
#include "run/runinput.h"
#include "run/study.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

namespace {

// Refused runs of the engine, with the reason each is here.
struct RefusedCase {
    const char* why;
    double t1, tamb, pamb, pressure, level, rotameter;
    run::Method method;
    run::TemperatureUnit unit;

    run::RunInput input() const {
        return {t1, tamb, pamb, pressure, level, rotameter, method, unit};
    }
};

const RefusedCase kRefused[] = {
    {"cold water near the rotameter's top: T1 from above, the pressure from below", 20, 25, 697.3,
     10, 73, 28, run::Method::NewCorrelation, run::TemperatureUnit::Celsius},
    {"answers in islands on both sides of T1 and of the reading", 41.77, 20.8, 687.4, 6.0, 105.7,
     20.36, run::Method::NewCorrelation, run::TemperatureUnit::Celsius},
    {"islands of T1 close to the run's own, at 5 psig", 45, 25, 697.3, 5, 73, 27,
     run::Method::NewCorrelation, run::TemperatureUnit::Celsius},
    {"T1 in K, the lowest reading", 343.15, 25, 697.3, 10, 73, 3, run::Method::NewCorrelation,
     run::TemperatureUnit::Kelvin},
};

// The search around `base`, waited for.
QList<run::Nearby> search(const QString& directory, const run::RunInput& base, int timeLimitMs,
                          int parallel, QString* text) {
    run::NearbyConditions nearby(directory);
    nearby.setTimeLimit(timeLimitMs);
    nearby.setParallelRuns(parallel);
    QEventLoop loop;
    QObject::connect(&nearby, &run::NearbyConditions::finished, &loop, &QEventLoop::quit);
    nearby.start(base);
    if (nearby.isRunning())
        loop.exec();
    *text = nearby.text();
    return nearby.found();
}

// Every value of the input's scale run with the engine, the others as in `base`.
run::ScanResult everyValue(const run::RunInput& base, run::StudyVariable variable) {
    run::ScanResult scan;
    QList<run::RunInput> inputs;
    for (double v : run::scaleValues(variable, base.unit)) {
        run::RunInput input = base;
        run::setVariedValue(input, variable, v);
        inputs << input;
        scan.values << v;
    }
    run::Study study(QStringLiteral(TERVAL_APP_DIR));
    study.setIgnoreTrace(true);
    QEventLoop loop;
    QObject::connect(&study, &run::Study::finished, &loop, &QEventLoop::quit);
    study.start(inputs);
    loop.exec();
    for (const run::StudyPoint& point : study.points()) {
        if (point.outcome.outcome != run::Outcome::Ok &&
            point.outcome.outcome != run::Outcome::Failed)
            qFatal("a run of the whole scale ended without telling");
        scan.answered << point.outcome.ok();
    }
    scan.complete = true;
    return scan;
}

} // namespace

class TestNearest : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        useAsTemporaryDirectory(temp_);
    }

    // On each side of the run's own value, the value the search names is the nearest of the
    // whole scale at which the engine answers, and it says that none does only where none of
    // the scale does: the same sentence as every value of the three scales tried gives.
    void realEngineAgainstTheWholeScales_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kRefused)); ++i)
            QTest::newRow(kRefused[i].why) << i;
    }
    void realEngineAgainstTheWholeScales() {
        QFETCH(int, index);
        const run::RunInput base = kRefused[index].input();
        QString text;
        const QList<run::Nearby> found = search(QStringLiteral(TERVAL_APP_DIR), base, 120000,
                                                QThread::idealThreadCount(), &text);
        QCOMPARE(found.size(), 3);
        QList<run::Nearby> whole;
        for (const run::Nearby& n : found) {
            QVERIFY(n.scan.complete);
            const run::Nearby all{n.variable, everyValue(base, n.variable)};
            whole << all;
            // The nearest answering value below and above, by the whole scale.
            const double own = run::variedValue(base, n.variable);
            std::optional<double> below, above;
            for (int i = 0; i < all.scan.values.size(); ++i) {
                const double v = all.scan.values[i];
                if (!all.scan.answered[i])
                    continue;
                if (v < own)
                    below = v;
                else if (v > own && !above)
                    above = v;
            }
            const run::SideFinding b = run::sideFinding(base, n, run::Side::Below);
            const run::SideFinding a = run::sideFinding(base, n, run::Side::Above);
            const QString what = QStringLiteral("input %1: below %2, above %3")
                                     .arg(int(n.variable))
                                     .arg(below ? QString::number(*below) : QStringLiteral("-"))
                                     .arg(above ? QString::number(*above) : QStringLiteral("-"));
            QVERIFY2(b.kind == (below ? run::SideFinding::Kind::Answers
                                : own > all.scan.values.first()
                                    ? run::SideFinding::Kind::NoneAnswers
                                    : run::SideFinding::Kind::NoValues),
                     qPrintable(what));
            QVERIFY2(b.value == below, qPrintable(what));
            QVERIFY2(a.kind == (above                          ? run::SideFinding::Kind::Answers
                                : own < all.scan.values.last() ? run::SideFinding::Kind::NoneAnswers
                                                               : run::SideFinding::Kind::NoValues),
                     qPrintable(what));
            QVERIFY2(a.value == above, qPrintable(what));
        }
        QCOMPARE(text, run::nearbyText(base, whole));
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
    }

    // An engine that never ends cannot hold the search beyond its time: it ends with the
    // engines stopped and their directories gone, and says it was cut short.
    void boundedInTime() {
        QTemporaryDir dir;
        QVERIFY(standInEngine(dir, "exec sleep 60"));
        run::RunInput base;
        base.pamb = 695.3856;
        QElapsedTimer clock;
        clock.start();
        QString text;
        const QList<run::Nearby> found = search(dir.path(), base, 700, 3, &text);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        for (const run::Nearby& n : found)
            QVERIFY(!n.scan.complete && n.scan.values.isEmpty());
        QCOMPARE(text, QStringLiteral("Cambiando solo T1, la lectura del rotámetro o la presión, "
                                      "la búsqueda se cortó por falta de tiempo antes de probar "
                                      "ningún valor."));
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
    }

    // Only the values nearest to the run's own are run: on each side, from the run's own
    // outwards with none left out, and beyond the nearest answer no more than the engines that
    // were already at work.
    void outwardsFromTheRunsOwnValues() {
        QTemporaryDir dir;
        // T1 answers at 44.1 and from 46.5 up, the readings 25 and 29, the pressure from 9.5.
        QVERIFY(standInEngine(
            dir, "if awk '{ exit !($1 == 44.1 || $1 >= 46.5 || $6 == 25 || $6 == 29 || $4 >= "
                 "9.5) }' PASS.txt; then cp '" TERVAL_SOURCE_DIR
                 "/tests/desktop/fixtures/resultados.txt' resultados.txt; exit 0; fi\nexit 7"));
        run::RunInput base;
        base.t1 = 45;
        base.pamb = 695.3856;
        base.pressure = 5;
        base.rotameter = 27;
        const int parallel = 3;
        QString text;
        const QList<run::Nearby> found = search(dir.path(), base, 60000, parallel, &text);
        const std::map<run::StudyVariable, std::pair<std::optional<double>, double>> wanted = {
            {run::StudyVariable::Inlet, {44.1, 46.5}},
            {run::StudyVariable::Rotameter, {25, 29}},
            {run::StudyVariable::Pressure, {std::nullopt, 9.5}}};
        for (const run::Nearby& n : found) {
            QVERIFY(n.scan.complete);
            const QList<double> scale = run::scaleValues(n.variable, base.unit);
            const double own = run::variedValue(base, n.variable);
            for (run::Side side : {run::Side::Below, run::Side::Above}) {
                const run::SideFinding finding = run::sideFinding(base, n, side);
                const auto& [below, above] = wanted.at(n.variable);
                QCOMPARE(finding.value,
                         side == run::Side::Below ? below : std::optional<double>(above));
                QList<double> values, tried;
                for (double v : scale)
                    if (side == run::Side::Below ? v < own : v > own)
                        values << v;
                if (side == run::Side::Below)
                    std::reverse(values.begin(), values.end());
                for (double v : n.scan.values)
                    if (side == run::Side::Below ? v < own : v > own)
                        tried << v;
                const std::set<double> nearest(values.begin(), values.begin() + tried.size());
                QCOMPARE(std::set<double>(tried.begin(), tried.end()), nearest);
                const int needed = finding.kind == run::SideFinding::Kind::Answers
                                       ? int(values.indexOf(*finding.value)) + 1
                                       : int(values.size());
                QVERIFY2(tried.size() >= needed && tried.size() < needed + parallel,
                         qPrintable(
                             QStringLiteral("%1 tried, %2 needed").arg(tried.size()).arg(needed)));
            }
        }
        QVERIFY(runDirectoriesIn(temp_).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNearest)
#include "tst_nearest.moc"
