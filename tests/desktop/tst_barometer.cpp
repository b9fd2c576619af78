#include "run/barometer.h"

#include <QTemporaryDir>
#include <QtTest>

// The barometer correction tables read from a directory: the files found by name and read as
// Latin-1 (the correction itself and what a wrong table gives are the core's tests).
class TestBarometer : public QObject {
    Q_OBJECT

private slots:
    void fixtureTablesLoad() {
        const QString dir = QStringLiteral(TERVAL_SOURCE_DIR "/tests/desktop/fixtures");
        run::CorrectionTables t;
        QCOMPARE(run::loadCorrectionTables(dir, &t), QString());
        QCOMPARE(t.T[1][2], 680.0);
        QCOMPARE(t.T[16][5], 4.10);
        QCOMPARE(t.L[2][1], 1.66);
    }

    void filesOfTheDirectory() {
        QTemporaryDir dir;
        run::CorrectionTables t;
        QCOMPARE(run::loadCorrectionTables(dir.path(), &t),
                 QStringLiteral("No se pudo abrir la tabla de corrección temperatura.txt."));
        QFile temperature(dir.filePath(QStringLiteral("temperatura.txt")));
        QVERIFY(temperature.open(QIODevice::WriteOnly));
        temperature.write("0 680 700 720 740\n20 2\xb0"
                          "22\n");
        temperature.close();
        // A byte of another alphabet quoted as the Latin-1 letter it stands for.
        QCOMPARE(run::loadCorrectionTables(dir.path(), &t),
                 QStringLiteral("La tabla de corrección temperatura.txt tiene un valor que no es "
                                "un número: \"2\u00b022\"."));
        QVERIFY(
            QFile::copy(QStringLiteral(TERVAL_SOURCE_DIR "/tests/desktop/fixtures/temperatura.txt"),
                        dir.filePath(QStringLiteral("temperatura.txt.bak"))));
        QVERIFY(temperature.remove());
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("temperatura.txt.bak")),
                              dir.filePath(QStringLiteral("temperatura.txt"))));
        QCOMPARE(run::loadCorrectionTables(dir.path(), &t),
                 QStringLiteral("No se pudo abrir la tabla de corrección latitud.txt."));
    }
};

QTEST_GUILESS_MAIN(TestBarometer)
#include "tst_barometer.moc"
