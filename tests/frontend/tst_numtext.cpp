/*
 * Checks the global numericValue and shownNumber against tables of expected results, one call per
 * row. numericValue drops blanks, tabs and line ends, then reads the number the text starts with,
 * or gives 0 when there is none; a comma ends the number here. shownNumber goes the other way,
 * into plain decimal text of at most fifteen significant digits, with the separator of the locale
 * passed to it.
 */
#include "numtext.h"

#include <QtTest>

class TestNumText : public QObject {
    Q_OBJECT
private slots:
    void numericValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blank") << " " << 0.0;
        QTest::newRow("plain") << "25" << 25.0;
        QTest::newRow("decimal") << "97.84" << 97.84;
        QTest::newRow("comma ends the number") << "25,5" << 25.0;
        QTest::newRow("blanks removed") << "10 73" << 1073.0;
        // Removing the tab, the line feed and the carriage return joins the digits into 12.
        QTest::newRow("tabs and line ends removed") << "\t1\n2\r" << 12.0;
        QTest::newRow("sign") << "-3.5" << -3.5;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("second point ends") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1.5e2" << 150.0;
        QTest::newRow("bare exponent letter") << "7e" << 7.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("letters") << "Caudal" << 0.0;
        QTest::newRow("reading with unit") << "12 GPM" << 12.0;
        // Too large for a double, so it reads 0, the same as text without a number.
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void numericValue() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The leading :: is needed: inside the class the bare name finds this slot, which takes no
        // arguments.
        QCOMPARE(::numericValue(text), value);
    }

    void shownNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 122.0 << "122";
        QTest::newRow("trailing zeros dropped") << 45.10 << "45.1";
        QTest::newRow("kelvin sum") << 45.67 + 273.15 << "318.82";
        // 9.0 / 5.0 has no exact binary form, yet 50 ºC must still show as a whole 122.
        QTest::newRow("fahrenheit") << 50 * (9.0 / 5.0) + 32 << "122";
        QTest::newRow("small flow") << 0.0012345 << "0.0012345";
        QTest::newRow("tiny") << 1.5e-7 << "0.00000015";
        QTest::newRow("large") << 1.5e17 << "150000000000000000";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0.333333333333333";
    }
    void shownNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::shownNumber(value), text);
    }

    void shownNumberUsesTheLocaleSeparator() {
        // 673.25 is exact in binary, so only the separator is at stake.
        QCOMPARE(::shownNumber(673.25, QLocale(QLocale::Spanish, QLocale::Spain)),
                 QStringLiteral("673,25"));
    }
};

QTEST_GUILESS_MAIN(TestNumText)
#include "tst_numtext.moc"
