/*
 * Checks the limits of the four operating conditions, the wording of their messages and the order
 * in which a whole input is examined. Every check returns a message, and an empty one means the
 * value is accepted. The data functions build the rows and their matching tests run once per row,
 * while the message test compares complete texts, line breaks included.
 */
#include "checks.h"

#include <QtTest>
#include <functional>

// Lets a RunInput travel through a QVariant, which addColumn and QFETCH need for the "input"
// column.
Q_DECLARE_METATYPE(run::RunInput)

// The ranges of the operating conditions, as every caller checks them.
class TestChecks : public QObject {
    Q_OBJECT

    static std::function<QString(double)> check(const QString& quantity) {
        // The lambda fixes the call to one argument: inletProblem also takes a unit and a locale,
        // and their defaults are lost when a function is held in a std::function.
        if (quantity == QLatin1String("T1"))
            return [](double celsius) { return run::inletProblem(celsius); };
        if (quantity == QLatin1String("pressure"))
            return run::pressureProblem;
        if (quantity == QLatin1String("level"))
            return run::levelProblem;
        // Any other name ends here, so a misspelt quantity in a row would be tested against the
        // rotameter's limits.
        return run::rotameterProblem;
    }

private slots:
    void ranges_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        const double nan = qQNaN();
        // Values sit on and just beyond each limit. T1 and the rotameter accept both ends, while
        // pressure and level refuse 0 but accept their maximum. NaN must be refused too, although
        // it compares false with every limit, so a test for "below or above" alone would let it
        // through.
        const QList<std::tuple<const char*, double, bool>> cases = {
            {"T1", 20, true},           {"T1", 97.84, true},      {"T1", 19.99, false},
            {"T1", 97.85, false},       {"T1", nan, false},       {"pressure", 0, false},
            {"pressure", 1e-9, true},   {"pressure", 211, true},  {"pressure", 211.01, false},
            {"pressure", -5, false},    {"pressure", nan, false}, {"level", 0, false},
            {"level", 0.5, true},       {"level", 147, true},     {"level", 148, false},
            {"level", 99999, false},    {"rotameter", 3, true},   {"rotameter", 30, true},
            {"rotameter", 2.99, false}, {"rotameter", 31, false}, {"rotameter", nan, false}};
        for (const auto& [quantity, value, valid] : cases)
            QTest::addRow("%s %g", quantity, value) << quantity << value << valid;
    }
    void ranges() {
        QFETCH(QString, quantity);
        QFETCH(double, value);
        QFETCH(bool, valid);
        // Only acceptance is compared here; the wording is checked in
        // messagesNameTheQuantityAndItsRange.
        QCOMPARE(check(quantity)(value).isEmpty(), valid);
    }

    void messagesNameTheQuantityAndItsRange() {
        QCOMPARE(run::inletProblem(10), QStringLiteral("La temperatura de entrada de lintara\n"
                                                       " debe estar entre 20ºC y 97.84ºC"));
        // In the unit T1 is typed in, with the window's decimal separator.
        QCOMPARE(run::inletProblem(10, run::TemperatureUnit::Kelvin,
                                   QLocale(QLocale::Spanish, QLocale::Spain)),
                 QStringLiteral("La temperatura de entrada de lintara\n"
                                " debe estar entre 293,15 K y 370,99 K"));
        // The value is in ºC whatever the unit, which only shapes the message: 100 exceeds 97.84
        // ºC, though 100 ºF would be in range. The limits convert as 20 × 1.8 + 32 = 68 and 97.84
        // × 1.8 + 32 = 208.112.
        QCOMPARE(run::inletProblem(100, run::TemperatureUnit::Fahrenheit),
                 QStringLiteral("La temperatura de entrada de lintara\n"
                                " debe estar entre 68ºF y 208.112ºF"));
        QCOMPARE(run::pressureProblem(-1),
                 QStringLiteral("La presión de entrada debe ser mayor que 0 psig y no pasar de "
                                "211 psig."));
        QCOMPARE(run::levelProblem(200), QStringLiteral("El nivel de los tubos debe ser mayor que "
                                                        "0 cm y no pasar de 147 cm (la longitud "
                                                        "de los tubos)."));
        QCOMPARE(run::rotameterProblem(0),
                 QStringLiteral("La lectura del rotámetro debe estar entre 3 y 30 GPM."));
        // The message quotes the text without its surrounding spaces.
        QCOMPARE(
            run::numberProblem(QStringLiteral("Presión de entrada"), QStringLiteral(" 1.2.3 ")),
            QStringLiteral("La casilla «Presión de entrada» no tiene un número: \"1.2.3\".\n"
                           "Escriba un solo número, con punto o coma decimal."));
        // A box holding only spaces counts as empty and gets its own message.
        QCOMPARE(
            run::numberProblem(QStringLiteral("Temperatura ambiente (ºC)"), QStringLiteral(" ")),
            QStringLiteral("La casilla «Temperatura ambiente (ºC)» está vacía.\n"
                           "Escriba un número."));
    }

    // A whole input: the first problem in the order T1, pressure, level, rotameter; the inlet
    // temperature is checked in ºC whatever its unit.
    void wholeInput_data() {
        QTest::addColumn<run::RunInput>("input");
        QTest::addColumn<QString>("problem");
        // The default values of RunInput must themselves form a valid input, since the rows below
        // change only some fields.
        const run::RunInput good;
        QTest::newRow("good") << good << QString();
        run::RunInput kelvin = good;
        // Exactly the lower limit, 20 ºC, so the conversion back must not land below it. The 68 ºF
        // row tests the same point: (68 - 32) / 1.8 = 20.
        kelvin.t1 = 273.15 + 20;
        kelvin.unit = run::TemperatureUnit::Kelvin;
        QTest::newRow("293.15 K") << kelvin << QString();
        run::RunInput fahrenheit = good;
        fahrenheit.t1 = 68;
        fahrenheit.unit = run::TemperatureUnit::Fahrenheit;
        QTest::newRow("68 F") << fahrenheit << QString();
        // All four fields start out wrong and are put right one at a time, so each row reveals the
        // next problem in the order. Each row stores its own copy, so later changes do not reach
        // it.
        run::RunInput all = good;
        all.t1 = 298.15; // 298.15 ºC
        all.pressure = 0;
        all.level = 0;
        all.rotameter = 0;
        QTest::newRow("T1 first") << all
                                  << QStringLiteral("La temperatura de entrada de lintara\n"
                                                    " debe estar entre 20ºC y 97.84ºC");
        // The number stays and only the unit changes: 298.15 K is 25 ºC, which is valid, so the
        // pressure becomes the first problem.
        all.unit = run::TemperatureUnit::Kelvin;
        QTest::newRow("then the pressure") << all << run::pressureProblem(0);
        all.pressure = 10;
        QTest::newRow("then the level") << all << run::levelProblem(0);
        all.level = 73;
        QTest::newRow("then the rotameter") << all << run::rotameterProblem(0);
    }
    void wholeInput() {
        QFETCH(run::RunInput, input);
        QFETCH(QString, problem);
        QCOMPARE(run::inputProblem(input), problem);
    }
};

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
