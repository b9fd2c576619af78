/*
 * Tells whether a run, a study or a single typed value keeps to the limits set for it, and words
 * the Spanish sentence when it does not. Both range checks end in firstOutside(), which takes the
 * run's value from valueIn(), the practice's limits from rangeIn(), compares them with inside()
 * and has demand() write the message. An empty string means there is nothing to report. T1 is the
 * one input with a choice of unit, so limits and study steps for it are converted to the caller's
 * unit before they are compared or shown. No state is kept between calls.
 */
#include "core/practice.h"

#include "core/barometer.h"
#include "core/checks.h"
#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// What a range message calls the input, and its unit.
std::string inputName(PracticeInput input) {
    switch (input) {
    case PracticeInput::Inlet:
        return "la temperatura de entrada del agua de enfriamiento (T1)";
    case PracticeInput::Pressure:
        return "la presión de entrada";
    case PracticeInput::Level:
        return "el nivel de los tubos";
    case PracticeInput::Rotameter:
        return "la lectura del rotámetro";
    case PracticeInput::AmbientTemperature:
        return "la temperatura ambiente";
    // The barometer leaves the switch and takes the return below it, so the function ends in a
    // return for whatever value it gets; the other switches here do the same.
    case PracticeInput::Barometer:
        break;
    }
    return "la lectura del barómetro";
}

std::string inputUnit(PracticeInput input, TemperatureUnit inletUnit) {
    switch (input) {
    case PracticeInput::Inlet:
        return unitName(inletUnit);
    case PracticeInput::Pressure:
        return "psig";
    case PracticeInput::Level:
        return "cm";
    case PracticeInput::Rotameter:
        return "GPM";
    case PracticeInput::AmbientTemperature:
        return "ºC";
    case PracticeInput::Barometer:
        break;
    }
    return "mmHg";
}

// Turns each line feed into a space, so that a message laid out over several lines reads as one.
std::string spaced(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The variable's number is the index, so the list must keep the order in which StudyVariable
// declares its values; a variable added there without an entry here would read past the end.
PracticeInput inputOfVariable(StudyVariable variable) {
    const PracticeInput inputs[] = {PracticeInput::Inlet, PracticeInput::Pressure,
                                    PracticeInput::Level, PracticeInput::Rotameter};
    return inputs[int(variable)];
}

// The practice's range of `input`, T1 in `unit`.
PracticeRange rangeIn(const PracticeBounds& practice, PracticeInput input, TemperatureUnit unit) {
    // An input the practice does not bound yields 0 to 0, which looks like a real range: callers
    // must know beforehand that the input has one.
    const auto found = practice.ranges.find(input);
    PracticeRange range = found == practice.ranges.end() ? PracticeRange() : found->second;
    // T1 goes through ºC to the wanted unit, one end at a time: 20 to 30 ºC becomes 68 to 86 ºF.
    if (input == PracticeInput::Inlet && unit != practice.inletUnit) {
        const auto convert = [&](double v) {
            RunInput in;
            in.t1 = v;
            in.unit = practice.inletUnit;
            return asSent(shownTemperature(inletCelsius(in), unit));
        };
        range = {convert(range.from), convert(range.to)};
    }
    return range;
}

// A value is inside a range given in its own unit; a value or a range that came through a
// conversion of units may be off by its rounding, which is no step outside.
bool inside(const PracticeRange& range, double value) {
    // The slack grows with the value but is at least 1e-9: about 8.6e-8 at 86, 1e-9 at 0.5. A NaN
    // fails both comparisons and counts as outside.
    const double slack = 1e-9 * std::max(1.0, std::fabs(value));
    return value >= range.from - slack && value <= range.to + slack;
}

// "La práctica «P» pide la presión de entrada entre 5 y 20 psig;\n" and the rest, or "fija ...
// en 10 psig" for a range of one value; T1 in `unit`.
std::string demand(const PracticeBounds& practice, PracticeInput input, TemperatureUnit unit,
                   const std::string& rest) {
    const PracticeRange range = rangeIn(practice, input, unit);
    const std::string name = inputUnit(input, unit);
    // Exact equality is enough here: two equal ends go through the same conversion and stay equal,
    // so a fixed value is still worded "fija" in another unit.
    const std::string asked =
        range.from == range.to
            ? "fija " + inputName(input) + " en " + quotedNumber(range.from) + " " + name
            : "pide " + inputName(input) + " entre " + quotedNumber(range.from) + " y " +
                  quotedNumber(range.to) + " " + name;
    return "La práctica «" + practice.title + "» " + asked + ";\n" + rest;
}

// The value of a practice input in a run; T1 in the run's unit.
double valueIn(PracticeInput input, const RunInput& run, double barometer) {
    // The barometer reading comes as its own argument because it is not taken from the run.
    switch (input) {
    case PracticeInput::Inlet:
        return run.t1;
    case PracticeInput::Pressure:
        return run.pressure;
    case PracticeInput::Level:
        return run.level;
    case PracticeInput::Rotameter:
        return run.rotameter;
    case PracticeInput::AmbientTemperature:
        return run.tamb;
    case PracticeInput::Barometer:
        break;
    }
    return barometer;
}

// The first range of the practice the run leaves, but `skipped`'s: the sentence, its end
// `uses` ("esta simulación usa") followed by the value, said in the unit the run gives T1 in.
std::string firstOutside(const PracticeBounds& practice, const RunInput& input, double barometer,
                         const std::string& uses,
                         std::optional<PracticeInput> skipped = std::nullopt) {
    // The map is ordered by PracticeInput, so with several ranges left the message is about the
    // earliest input in that enum, T1 before the pressure.
    for (const auto& [key, range] : practice.ranges) {
        // An empty `skipped` equals no key, so then no range is passed over.
        if (key == skipped)
            continue;
        const double value = valueIn(key, input, barometer);
        if (inside(rangeIn(practice, key, input.unit), value))
            continue;
        return demand(practice, key, input.unit,
                      uses + " " + quotedNumber(value) + " " + inputUnit(key, input.unit) + ".");
    }
    return std::string();
}

} // namespace

std::string practiceKey(PracticeInput input) {
    switch (input) {
    case PracticeInput::Inlet:
        return "t1";
    case PracticeInput::Pressure:
        return "presion";
    case PracticeInput::Level:
        return "nivel";
    case PracticeInput::Rotameter:
        return "rotametro";
    case PracticeInput::AmbientTemperature:
        return "tamb";
    case PracticeInput::Barometer:
        break;
    }
    return "barometro";
}

std::string conditionProblem(PracticeInput input, double value, TemperatureUnit inletUnit) {
    switch (input) {
    case PracticeInput::Inlet: {
        // inletProblem() takes the temperature in ºC, with the unit apart; a RunInput carries the
        // value through the conversion.
        RunInput in;
        in.t1 = value;
        in.unit = inletUnit;
        return inletProblem(inletCelsius(in), inletUnit);
    }
    case PracticeInput::Pressure:
        return pressureProblem(value);
    case PracticeInput::Level:
        return levelProblem(value);
    case PracticeInput::Rotameter:
        // A fraction inside the scale is refused too: 12.5 differs from its floor, 12. Both
        // failures share one sentence, which states both conditions.
        if (!rotameterProblem(value).empty() || value != std::floor(value))
            return "La lectura del rotámetro debe ser un número entero de 3 a 30.";
        return std::string();
    case PracticeInput::AmbientTemperature:
    case PracticeInput::Barometer:
        break;
    }
    const bool ambient = input == PracticeInput::AmbientTemperature;
    // Both ends are accepted, and a NaN is refused because its comparisons are false.
    if (ambient ? value >= kCorrectionTambMin && value <= kCorrectionTambMax
                : value >= kCorrectionPambMin && value <= kCorrectionPambMax)
        return std::string();
    return spaced(correctionRangeMessage());
}

std::optional<PracticeRange> practiceStudyRange(const PracticeBounds& practice,
                                                StudyVariable variable, TemperatureUnit unit) {
    const PracticeInput input = inputOfVariable(variable);
    // Without this test an unbounded variable would come back as the range 0 to 0.
    if (!practice.ranges.count(input))
        return std::nullopt;
    return rangeIn(practice, input, unit);
}

std::optional<double> practiceStudyStep(const PracticeBounds& practice, TemperatureUnit unit) {
    // A missing step stays missing, and a step of another variable, or of none named, is returned
    // as it stands.
    if (!practice.studyStep || practice.vary != StudyVariable::Inlet)
        return practice.studyStep;
    // A degree Fahrenheit is 5/9 of a kelvin or a degree Celsius.
    const auto size = [](TemperatureUnit u) {
        // Degree sizes in ninths of a kelvin.
        return u == TemperatureUnit::Fahrenheit ? 5.0 : 9.0;
    };
    // A step is a difference, so only the degree size counts, not the 32 ºF offset: 5 ºC gives 5 *
    // 9 / 5 = 9 ºF.
    return asSent(*practice.studyStep * size(practice.inletUnit) / size(unit));
}

std::string practiceRangeProblem(const PracticeBounds& practice, const RunInput& input,
                                 double barometer) {
    return firstOutside(practice, input, barometer, "esta simulación usa");
}

std::string practiceStudyProblem(const PracticeBounds& practice, const StudyPlan& plan,
                                 double barometer) {
    const PracticeInput varied = inputOfVariable(plan.variable);
    if (const std::optional<PracticeRange> range =
            practiceStudyRange(practice, plan.variable, plan.base.unit)) {
        // A study may run downwards, so the ends are sorted for the check, while the message
        // quotes them in the order typed. With both ends inside, every value between them is too.
        const double low = std::min(plan.from, plan.to), high = std::max(plan.from, plan.to);
        if (!inside(*range, low) || !inside(*range, high))
            return demand(practice, varied, plan.base.unit,
                          "este estudio va de " + quotedNumber(plan.from) + " a " +
                              quotedNumber(plan.to) + " " + inputUnit(varied, plan.base.unit) +
                              ".");
    }
    // The base case's own value of the varied input is left out: the study's range stands in for
    // it and was checked above.
    return firstOutside(practice, plan.base, barometer, "el caso base de este estudio usa", varied);
}

} // namespace core
