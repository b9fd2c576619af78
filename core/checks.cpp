/*
 * Checks the values of a run and words the Spanish sentence for the first one refused. Small
 * functions compare one quantity each with its range, and inputProblem() puts them in order for a
 * whole input. checkForm() starts from the texts of the boxes instead: it looks for a missing unit
 * or datum, parses the boxes, runs inputProblem() on the numbers and last has correction() turn
 * the ambient readings into the pressure to send. The problem text must be tested before the
 * numbers are used.
 */
#include "checks.h"

#include "numbers.h"
#include "rangos.h"
#include "text.h"

#include <vector>

namespace core {

std::string inletProblem(double celsius, TemperatureUnit unit, const std::string& point) {
    // The range is compared in ºC whatever the unit, which only changes how the limits are shown.
    // NaN fails both comparisons and is refused.
    if (celsius >= RANGO_T1_MIN && celsius <= RANGO_T1_MAX)
        return "";
    // "20ºC", "68ºF", but "293,15 K".
    const std::string name = unitName(unit);
    // rfind(..., 0) == 0 asks whether the name starts with "º"; such a name joins the number, any
    // other gets a blank before it.
    const std::string suffix = name.rfind("º", 0) == 0 ? name : " " + name;
    auto end = [&](double c) { return shownNumber(shownTemperature(c, unit), point) + suffix; };
    return "La temperatura de entrada de lintara\n debe estar entre " + end(RANGO_T1_MIN) + " y " +
           end(RANGO_T1_MAX);
}

std::string pressureProblem(double psig) {
    // Unlike the inlet and rotameter ranges, this one leaves out its lower end: 0 is refused, the
    // upper limit accepted.
    if (psig > 0 && psig <= RANGO_PRESION_MAX)
        return "";
    return "La presión de entrada debe ser mayor que 0 psig y no pasar de " +
           shownNumber(RANGO_PRESION_MAX) + " psig.";
}

std::string levelProblem(double cm) {
    if (cm > 0 && cm <= RANGO_NIVEL_MAX)
        return "";
    return "El nivel de los tubos debe ser mayor que 0 cm y no pasar de " +
           shownNumber(RANGO_NIVEL_MAX) + " cm (la longitud de los tubos).";
}

std::string rotameterProblem(double reading) {
    if (reading >= RANGO_ROTAMETRO_MIN && reading <= RANGO_ROTAMETRO_MAX)
        return "";
    return "La lectura del rotámetro debe estar entre " + shownNumber(RANGO_ROTAMETRO_MIN) + " y " +
           shownNumber(RANGO_ROTAMETRO_MAX) + " GPM.";
}

std::string inputProblem(const RunInput& input, const std::string& point) {
    // The list builds all four texts before the loop starts; their order here decides which
    // problem is reported.
    for (const std::string& problem :
         {inletProblem(inletCelsius(input), input.unit, point), pressureProblem(input.pressure),
          levelProblem(input.level), rotameterProblem(input.rotameter)})
        if (!problem.empty())
            return problem;
    return "";
}

std::string missingDataProblem(bool pressure, bool level, bool rotameter) {
    std::vector<std::string> missing;
    if (pressure)
        missing.push_back("«Presión de entrada»");
    if (level)
        missing.push_back("«Nivel de los Tubos»");
    if (rotameter)
        missing.push_back("la lectura del rotámetro");
    std::string list = missing.empty() ? "" : missing[0];
    // The last item is joined with " y ", those before it with a comma: three items read "A, B y
    // C". With nothing missing the list stays empty.
    for (size_t i = 1; i < missing.size(); ++i)
        list += (i + 1 == missing.size() ? " y " : ", ") + missing[i];
    return "Faltan datos para la simulación: " + list + ".";
}

std::string numberProblem(const std::string& box, const std::string& text) {
    // The text is not parsed here: the caller has already found that it is not one number, and
    // this only chooses the wording.
    const std::string typed = trimmed(text);
    if (typed.empty())
        return "La casilla «" + box + "» está vacía.\nEscriba un número.";
    return "La casilla «" + box + "» no tiene un número: \"" + typed +
           "\".\nEscriba un solo número, con punto o coma decimal.";
}

std::string rotameterTextProblem(const std::string& text) {
    const std::optional<double> typed = parseNumber(text);
    return typed ? rotameterProblem(*typed) : numberProblem(kRotameterCaption, text);
}

Correction correction(const std::string& tambText, const std::string& pambText,
                      const CorrectionTables& tables, const std::string& point) {
    Correction c;
    const std::optional<double> tamb = parseNumber(tambText);
    if (!tamb) {
        c.problem = numberProblem(kAmbientTemperatureCaption, tambText);
        return c;
    }
    const std::optional<double> pamb = parseNumber(pambText);
    if (!pamb) {
        c.problem = numberProblem(kAmbientPressureCaption, pambText);
        return c;
    }
    // Reached only with both numbers read. When any step refuses, tamb and corrected keep their 0,
    // so `problem` must be looked at first.
    const std::optional<double> corrected = correctedPressure(tables, *tamb, *pamb);
    if (!corrected) {
        c.problem = correctionProblem(*tamb, *pamb, point);
        return c;
    }
    c.tamb = *tamb;
    c.corrected = *corrected;
    return c;
}

FormCheck checkForm(const FormBoxes& boxes, const CorrectionTables& tables,
                    const std::string& point) {
    FormCheck checked;
    // Filled step by step through this reference, so a refused form can come back with `input`
    // partly set.
    RunInput& input = checked.input;
    if (!boxes.unit) {
        checked.problem = "Indique la unidad de la temperatura\nde entrada de lintara";
        return checked;
    }
    input.unit = *boxes.unit;
    // A box holding "0" is reported here as missing and does not reach the range checks.
    const bool noPressure = leadingNumber(boxes.pressure) == 0;
    const bool noLevel = leadingNumber(boxes.level) == 0;
    if (noPressure || noLevel || !boxes.rotameter) {
        checked.problem = missingDataProblem(noPressure, noLevel, !boxes.rotameter);
        return checked;
    }
    // The inlet range is checked on the number the text starts with, as it always was; then
    // every box must hold one number, and only then do the ranges apply.
    input.t1 = leadingNumber(boxes.t1);
    checked.problem = inletProblem(inletCelsius(input), input.unit, point);
    if (!checked.problem.empty())
        return checked;
    // `read` and `into` run in parallel: box i is parsed into field i. T1 is read again, so "25
    // abc", whose leading 25 may pass the range above, is refused here.
    const std::pair<const std::string*, const char*> read[] = {{&boxes.t1, kInletCaption},
                                                               {&boxes.pressure, kPressureCaption},
                                                               {&boxes.level, kLevelCaption}};
    double* const into[] = {&input.t1, &input.pressure, &input.level};
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<double> value = parseNumber(*read[i].first);
        if (!value) {
            checked.problem = numberProblem(read[i].second, *read[i].first);
            return checked;
        }
        *into[i] = *value;
    }
    input.rotameter = *boxes.rotameter;
    input.method = boxes.method;
    checked.problem = inputProblem(input, point);
    if (!checked.problem.empty())
        return checked;
    // Without a correction for these ambient values there is no ambient pressure to send.
    const Correction c = correction(boxes.tamb, boxes.pamb, tables, point);
    if (!c.problem.empty()) {
        checked.problem = c.problem;
        checked.correctionRefused = true;
        return checked;
    }
    // pamb takes the corrected reading, not the number typed in the box.
    input.tamb = c.tamb;
    input.pamb = c.corrected;
    return checked;
}

} // namespace core
