/*
 * Loads the correction tables from a directory and checks both the values read and the exact
 * Spanish message for each kind of wrong file. badTables_data supplies pairs of file contents,
 * made from the good fixtures or written inline, and badTables writes each pair to a fresh
 * temporary directory and loads it. An empty returned string means success, and a failed load must
 * leave the caller's tables untouched.
 */
#include "barometer.h"
#include "windowfixture.h"

#include <QtTest>

// Loading the barometer correction tables: what a wrong file gives.
class TestBarometer : public QObject {
    Q_OBJECT

    static QByteArray fixture(const char* name) {
        return readAll(QStringLiteral(TERVAL_SOURCE_DIR "/tests/frontend/fixtures/") +
                       QString::fromLatin1(name));
    }

private slots:
    void fixtureTablesLoad() {
        const QString dir = QStringLiteral(TERVAL_SOURCE_DIR "/tests/frontend/fixtures");
        run::CorrectionTables t;
        QCOMPARE(run::loadCorrectionTables(dir, &t), QString());
        // Indexes count from 1. Row 1 of T holds barometer readings and column 1 temperatures, so
        // T[16][5] is the correction at 34 ºC for column 5. L has readings in row 1 and
        // corrections in row 2.
        QCOMPARE(t.T[1][2], 680.0);
        QCOMPARE(t.T[16][1], 34.0);
        QCOMPARE(t.T[16][5], 4.10);
        QCOMPARE(t.L[1][4], 750.0);
        QCOMPARE(t.L[2][1], 1.66);
    }

    void badTables_data() {
        QTest::addColumn<QByteArray>("temperature");
        QTest::addColumn<QByteArray>("latitude");
        QTest::addColumn<QString>("error");
        const QByteArray t = fixture("temperatura.txt");
        const QByteArray l = fixture("latitud.txt");
        QTest::newRow("no temperature table")
            << QByteArray() << l << "No se pudo abrir la tabla de corrección temperatura.txt.";
        QTest::newRow("no latitude table")
            << t << QByteArray() << "No se pudo abrir la tabla de corrección latitud.txt.";
        QTest::newRow("short")
            << t << QByteArray("680 700 720 750\n1.66 1.73 1.81\n")
            << "La tabla de corrección latitud.txt tiene 7 números y debe tener 8.";
        QTest::newRow("not a number")
            << QByteArray(t).replace("2.85", "x2.85") << l
            << "La tabla de corrección temperatura.txt tiene un valor que no es un número: "
               "\"x2.85\".";
        // The comma separates numbers, so "1,66" reads as 1 and 66: 4 readings plus 5 corrections
        // make 9.
        QTest::newRow("decimal comma splits a number")
            << t << QByteArray("680 700 720 750\n1,66 1.73 1.81 1.89\n")
            << "La tabla de corrección latitud.txt tiene 9 números y debe tener 8.";
        QTest::newRow("temperatures out of order")
            << QByteArray(t).replace("\n27,", "\n25,") << l
            << "La tabla de corrección temperatura.txt no tiene sus claves en orden creciente o "
               "no cubre el rango de 20 a 34 ºC y de 680 a 740 mmHg.";
        // Eight rising numbers pass the count and the order, but 730 leaves readings up to 740
        // uncovered.
        QTest::newRow("readings stop short of 740")
            << t << QByteArray("680 700 720 730\n1.66 1.73 1.81 1.89\n")
            << "La tabla de corrección latitud.txt no tiene sus claves en orden creciente o no "
               "cubre el rango de 20 a 34 ºC y de 680 a 740 mmHg.";
    }
    void badTables() {
        QFETCH(QByteArray, temperature);
        QFETCH(QByteArray, latitude);
        QFETCH(QString, error);
        QTemporaryDir dir;
        for (const auto& [name, bytes] :
             {std::pair{"temperatura.txt", temperature}, std::pair{"latitud.txt", latitude}}) {
            // Empty bytes stand for a missing file, so nothing is created and the load fails on
            // opening.
            if (bytes.isEmpty())
                continue;
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        run::CorrectionTables t;
        // A marker that shows whether a failed load wrote into the tables.
        t.T[2][2] = -1;
        QCOMPARE(run::loadCorrectionTables(dir.path(), &t), error);
        QCOMPARE(t.T[2][2], -1.0); // left as it was
    }
};

QTEST_MAIN(TestBarometer)
#include "tst_barometer.moc"
