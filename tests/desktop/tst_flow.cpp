#include "run/flow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The water density table read from a directory, and the one the program's windows share (the
// flow itself is the core's tests).
class TestFlow : public QObject {
    Q_OBJECT

private slots:
    void sharedTable() {
        run::RunInput input; // 25 ºC, 12 GPM
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_APP_DIR)), QString());
        QVERIFY(run::waterDensity().isLoaded());
        QVERIFY(run::coolingFlow(input).kgPerSecond);
        QCOMPARE(run::flowLine(run::coolingFlow(input), QLocale(QLocale::Spanish, QLocale::Spain)),
                 QStringLiteral("52,2 L/min, 0,867 kg/s"));
        QVERIFY(!run::coolingFlow(input, run::WaterDensity()).kgPerSecond);
    }

    void missingFileNamed() {
        QTemporaryDir empty;
        run::WaterDensity density;
        QCOMPARE(density.load(QStringLiteral(TERVAL_APP_DIR)), QString());
        QCOMPARE(density.load(empty.path()),
                 QStringLiteral("No se pudo abrir la tabla de propiedades del agua %1.")
                     .arg(QDir::toNativeSeparators(empty.filePath(QStringLiteral("bd.txt")))));
        QVERIFY(!density.isLoaded());
    }
};

QTEST_GUILESS_MAIN(TestFlow)
#include "tst_flow.moc"
