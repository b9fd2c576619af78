#include "flow.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// The cooling-water flow a rotameter reading stands for, against hand computations from the
// calibration (gpm = reading × 1.171 − 0.2806; 0.00379 m³ a gallon) and the density rows of the
// installed bd.txt (24 ºC 997.2994, 26 ºC 996.7872, 60 ºC 983.2106, 62 ºC 982.1701 kg/m³).
class TestFlow : public QObject {
    Q_OBJECT

    static bool near(double a, double b) { return std::fabs(a - b) <= 2e-6 * std::fabs(b); }

private slots:
    void initTestCase() {
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_APP_DIR)), QString());
    }

    void handComputed_data() {
        QTest::addColumn<double>("t1");
        QTest::addColumn<run::TemperatureUnit>("unit");
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("litres");
        QTest::addColumn<double>("kg");
        // 13.7714 gpm, 52.193606 L/min; 997.0433 kg/m³ halfway between 24 and 26 ºC.
        QTest::newRow("25 ºC, 12")
            << 25.0 << run::TemperatureUnit::Celsius << 12.0 << 52.193606 << 0.8673214;
        QTest::newRow("77 ºF, 12")
            << 77.0 << run::TemperatureUnit::Fahrenheit << 12.0 << 52.193606 << 0.8673214;
        // 34.8494 gpm, 132.079226 L/min; 982.69035 kg/m³ halfway between 60 and 62 ºC.
        QTest::newRow("61 ºC, 30")
            << 61.0 << run::TemperatureUnit::Celsius << 30.0 << 132.079226 << 2.1632163;
        QTest::newRow("334.15 K, 30")
            << 334.15 << run::TemperatureUnit::Kelvin << 30.0 << 132.079226 << 2.1632163;
    }
    void handComputed() {
        QFETCH(double, t1);
        QFETCH(run::TemperatureUnit, unit);
        QFETCH(double, reading);
        QFETCH(double, litres);
        QFETCH(double, kg);
        run::RunInput input;
        input.t1 = t1;
        input.unit = unit;
        input.rotameter = reading;
        const run::CoolingFlow flow = run::coolingFlow(input);
        QVERIFY2(near(flow.litresPerMinute, litres),
                 qPrintable(QString::number(flow.litresPerMinute, 'g', 10)));
        QVERIFY(flow.kgPerSecond);
        QVERIFY2(near(*flow.kgPerSecond, kg),
                 qPrintable(QString::number(*flow.kgPerSecond, 'g', 10)));
    }

    // Without a T1 the checks accept, or without the table, only the volume flow is known.
    void massFlowNeedsTheDensity() {
        run::RunInput input;
        input.t1 = 10;
        QVERIFY(!run::coolingFlow(input).kgPerSecond);
        input.t1 = 25;
        QVERIFY(!run::coolingFlow(input, run::WaterDensity()).kgPerSecond);
        QVERIFY(near(run::coolingFlow(input, run::WaterDensity()).litresPerMinute, 52.193606));
        QTemporaryDir empty;
        run::WaterDensity density;
        QVERIFY(density.load(empty.path()).contains(QStringLiteral("bd.txt")));
        QVERIFY(!density.isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestFlow)
#include "tst_flow.moc"
