/*
 * Checks how run::parseNumber, run::leadingNumber and run::shownNumber turn text into numbers and
 * numbers into text. Qt Test calls a slot's _data partner first, then the slot once per row, and
 * QFETCH takes the columns by the name and type given to addColumn. The strict reader returns an
 * optional, so that a refusal differs from a true zero, while the leading reader gives 0 when the
 * text starts with no number. The last test changes the C locale of the whole process and puts it
 * back before comparing.
 */
#include "numbers.h"

#include <QtTest>
#include <clocale>
#include <optional>

// Columns and QFETCH find their types through Qt's metatype system; this makes the optional known
// there.
Q_DECLARE_METATYPE(std::optional<double>)

// The numbers of the boxes and of the window's shown results.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    // A box's whole text must be one number; a comma is a decimal separator like a point.
    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        // The refused result. It is a typed variable because a row's values must have exactly the
        // column's type, which std::nullopt has not.
        const std::optional<double> none;
        QTest::newRow("plain") << "25" << std::optional(25.0);
        QTest::newRow("point") << "33.7" << std::optional(33.7);
        QTest::newRow("comma") << "33,7" << std::optional(33.7);
        QTest::newRow("blanks around") << " \t25,5 \n" << std::optional(25.5);
        QTest::newRow("leading separator") << ",5" << std::optional(0.5);
        QTest::newRow("trailing separator") << "5." << std::optional(5.0);
        QTest::newRow("signs") << "-3,5" << std::optional(-3.5);
        QTest::newRow("plus") << "+4" << std::optional(4.0);
        QTest::newRow("exponent") << "1,5e2" << std::optional(150.0);
        QTest::newRow("signed exponent") << "15E-1" << std::optional(1.5);
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blank") << " " << none;
        QTest::newRow("two points") << "1.2.3" << none;
        QTest::newRow("point and comma") << "1.2,3" << none;
        QTest::newRow("several commas") << "3,4,5" << none;
        QTest::newRow("trailing sign") << "25-" << none;
        QTest::newRow("two signs") << "+-3" << none;
        QTest::newRow("bare exponent letter") << "1e" << none;
        QTest::newRow("blank inside") << "7 8" << none;
        // Digits may be absent on one side of the separator, as in ",5" and "5." above, but not on
        // both.
        QTest::newRow("lone separator") << "," << none;
        QTest::newRow("lone sign") << "-" << none;
        QTest::newRow("unit after the number") << "12 GPM" << none;
        // 1e999 lies beyond the largest double, about 1.8e308; the answer must be a refusal, not
        // infinity.
        QTest::newRow("overflow") << "1e999" << none;
        // C's strtod reads both "0x10" and "nan", so a parser that merely forwards to it fails
        // these two rows.
        QTest::newRow("hexadecimal") << "0x10" << none;
        QTest::newRow("not a number word") << "nan" << none;
    }
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        // Optionals are compared with ==, without the tolerance QCOMPARE grants plain doubles:
        // "33,7" must give the very double that 33.7 does.
        QCOMPARE(run::parseNumber(text), value);
    }

    // What the level box follows while it is typed: the number its text starts with.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal comma") << "50,7" << 50.7;
        // Blanks go even from inside the number, where parseNumber refuses "7 8".
        QTest::newRow("blanks removed") << "10 73" << 1073.0;
        QTest::newRow("second separator ends") << "1.2,3" << 1.2;
        // An exponent counts only with digits after it; otherwise the number ends before the
        // letter.
        QTest::newRow("bare exponent letter") << "7e" << 7.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("reading with unit") << "12 GPM" << 12.0;
        QTest::newRow("letters") << "Caudal" << 0.0;
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(run::leadingNumber(text), value);
    }

    // The text is plain decimal notation, with no exponent at either end of the scale and at most
    // fifteen significant digits.
    void shownNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // C formatting would keep the sign and show "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 122.0 << "122";
        QTest::newRow("trailing zeros dropped") << 45.10 << "45.1";
        // Binary fractions make such a sum inexact in its last bits; rounding to fifteen digits
        // keeps that out of the text.
        QTest::newRow("kelvin sum") << 45.67 + 273.15 << "318.82";
        QTest::newRow("small flow") << 0.0012345 << "0.0012345";
        QTest::newRow("tiny") << 1.5e-7 << "0.00000015";
        QTest::newRow("large") << 1.5e17 << "150000000000000000";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0.333333333333333";
    }
    void shownNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(run::shownNumber(value), text);
    }

    void shownNumberUsesTheLocaleSeparator() {
        QCOMPARE(run::shownNumber(673.25, QLocale(QLocale::Spanish, QLocale::Spain)),
                 QStringLiteral("673,25"));
    }

    // A window program runs under the user's C locale, whose decimal separator may be a comma;
    // neither reading nor showing a number depends on it.
    void independentOfTheCLocale() {
        // Called with a null locale, setlocale only reports the current one. The bytes are copied
        // because later calls may overwrite the string it returns.
        const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
        // A locale that is not installed gives null and changes nothing, so the skip has nothing
        // to restore.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
            !std::setlocale(LC_NUMERIC, "es_ES.UTF-8"))
            QSKIP("no C locale with a decimal comma installed");
        const std::optional<double> parsed = run::parseNumber(QStringLiteral("25.5"));
        const QString shown = run::shownNumber(25.5);
        // Restored before the comparisons: a failed QCOMPARE leaves the slot at once, and the
        // comma locale would stay on.
        std::setlocale(LC_NUMERIC, before.constData());
        QCOMPARE(parsed, std::optional(25.5));
        QCOMPARE(shown, QStringLiteral("25.5"));
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
