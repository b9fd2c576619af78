/*
 * Turns a run's input values into Spanish warning sentences, an empty text standing for a valid
 * value. inputProblem() puts the four range checks in order and reports the first refusal, while
 * missingDataProblem() and numberProblem() word the cases where no usable number was given. No
 * state is kept between calls.
 */
#include "checks.h"

#include <QStringList>

#include "numbers.h"
#include "rangos.h"

namespace run {

// The comparison is made in ºC whatever the unit; only the limits in the message are converted.
// NaN fails both comparisons and is refused.
QString inletProblem(double celsius, TemperatureUnit unit, const QLocale& locale) {
    if (celsius >= RANGO_T1_MIN && celsius <= RANGO_T1_MAX)
        return QString();
    // "20ºC", "68ºF", but "293,15 K".
    const QString name = run::unitName(unit);
    const QString suffix = name.startsWith(QChar(0xBA)) ? name : QLatin1Char(' ') + name;
    auto end = [&](double c) { return shownNumber(shownTemperature(c, unit), locale) + suffix; };
    return QStringLiteral("La temperatura de entrada de lintara\n"
                          " debe estar entre %1 y %2")
        .arg(end(RANGO_T1_MIN), end(RANGO_T1_MAX));
}

// Zero is refused but the maximum itself accepted; NaN is refused too.
QString pressureProblem(double psig) {
    if (psig > 0 && psig <= RANGO_PRESION_MAX)
        return QString();
    return QStringLiteral("La presión de entrada debe ser mayor que 0 psig y no pasar de %1 psig.")
        .arg(shownNumber(RANGO_PRESION_MAX));
}

QString levelProblem(double cm) {
    if (cm > 0 && cm <= RANGO_NIVEL_MAX)
        return QString();
    return QStringLiteral("El nivel de los tubos debe ser mayor que 0 cm y no pasar de %1 cm "
                          "(la longitud de los tubos).")
        .arg(shownNumber(RANGO_NIVEL_MAX));
}

QString rotameterProblem(double reading) {
    if (reading >= RANGO_ROTAMETRO_MIN && reading <= RANGO_ROTAMETRO_MAX)
        return QString();
    return QStringLiteral("La lectura del rotámetro debe estar entre %1 y %2 GPM.")
        .arg(shownNumber(RANGO_ROTAMETRO_MIN), shownNumber(RANGO_ROTAMETRO_MAX));
}

QString inputProblem(const RunInput& input, const QLocale& locale) {
    // The list is built before the loop starts, so all four checks run even when the first
    // refuses; its order decides which sentence is returned.
    for (const QString& problem :
         {inletProblem(inletCelsius(input), input.unit, locale), pressureProblem(input.pressure),
          levelProblem(input.level), rotameterProblem(input.rotameter)})
        if (!problem.isEmpty())
            return problem;
    return QString();
}

QString missingDataProblem(bool pressure, bool level, bool rotameter) {
    QStringList missing;
    if (pressure)
        missing << QStringLiteral("«Presión de entrada»");
    if (level)
        missing << QStringLiteral("«Nivel de los Tubos»");
    if (rotameter)
        missing << QStringLiteral("la lectura del rotámetro");
    // value(0) gives an empty text when nothing is missing. Two items are joined by " y " alone,
    // three as "a, b y c".
    QString list = missing.value(0);
    if (missing.size() > 1)
        list = QStringList(missing.mid(0, missing.size() - 1)).join(QStringLiteral(", ")) +
               QStringLiteral(" y ") + missing.last();
    return QStringLiteral("Faltan datos para la simulación: %1.").arg(list);
}

QString numberProblem(const QString& box, const QString& text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("La casilla «%1» está vacía.\nEscriba un número.").arg(box);
    // Both texts go in through one arg() call, so a "%1" typed in the box is quoted as it stands.
    return QStringLiteral("La casilla «%1» no tiene un número: \"%2\".\n"
                          "Escriba un solo número, con punto o coma decimal.")
        .arg(box, text.trimmed());
}

} // namespace run
