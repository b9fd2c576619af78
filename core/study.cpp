/*
 * Plans the runs of a study that varies one input, and writes the resulting points as a table.
 * studyValues turns the plan's range into a list of values; studyInputs combines that list with
 * the chosen methods into checked inputs, and studyValuesNote reads the same list to tell the user
 * where it departs from what was asked. The engine is not called here: the points come back with
 * their outcomes, and studyHeader and studyRows lay them out in matching columns for studyCsv and
 * studyText. Problems are returned as Spanish sentences, an empty text meaning none.
 */
#include "study.h"

#include "checks.h"
#include "flow.h"
#include "numbers.h"
#include "quantities.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

// The values of a plan, or why there are none.
struct Values {
    // Filled only when `problem` stays empty, so the problem is to be looked at first.
    std::vector<double> values;
    std::string problem;
    bool shortLast = false; // a last value was added for `to`
};

// A count of points as a sentence says it.
std::string countText(double count) {
    // The count is kept as a double because a tiny step can make it larger than an int holds, or
    // infinite.
    return std::isfinite(count) ? shownResult(count, 0) : "inf";
}

// The values from `from` towards `to`; none, with the problem, when there are none or too many.
// A step that does not divide the range ends at `to` too, the last interval shorter; rotameter
// readings are whole numbers, as the dialog gives them, each value taken once.
Values studyValues(const StudyPlan& plan, int perValue) {
    Values out;
    const double span = plan.to - plan.from;
    // Finiteness is tested apart from zero because NaN compares unequal to 0; it also catches two
    // finite ends whose difference overflows.
    if (!std::isfinite(span) || span == 0) {
        out.problem = "Los valores inicial y final del estudio deben ser distintos.";
        return out;
    }
    // The limit is on runs, and each value is run once per method, so two methods halve the values
    // allowed.
    const int most = kMaxStudyPoints / perValue;
    double count = 0;
    bool added = false;
    if (plan.step) {
        // The sign of the step is ignored, the direction being that of the range. Written as
        // !(step > 0), the test below refuses NaN along with 0.
        const double step = std::fabs(*plan.step);
        if (!(step > 0) || !std::isfinite(step)) {
            out.problem = "El paso del estudio debe ser un número mayor que 0.";
            return out;
        }
        // A last value that falls short of `to` by rounding alone still counts.
        count = std::floor(std::fabs(span) / step * (1 + 1e-12)) + 1;
        // From 0 to 10 by 3, the count is 4 (0, 3, 6, 9) and 1 remains, so 10 is added as a fifth
        // value. The tolerance keeps a remainder due to rounding alone from adding a value almost
        // equal to the last.
        if (std::fabs(span) - step * (count - 1) > step * 1e-9)
            added = true;
    } else {
        count = plan.points;
        // The spacing is the range divided by the points less one, so a single point would divide
        // by zero.
        if (count < 2) {
            out.problem = "Un estudio necesita al menos 2 puntos.";
            return out;
        }
    }
    out.shortLast = added;
    if (added)
        count += 1;
    // Checked while still a double and with the added value included: converting a count too large
    // for an int would be undefined behaviour.
    if (count > most) {
        out.problem = perValue > 1
                          ? "Un estudio puede tener como mucho " + std::to_string(kMaxStudyPoints) +
                                " puntos (" + std::to_string(most) +
                                " por cada método); con estos valores serían " + countText(count) +
                                " por método."
                          : "Un estudio puede tener como mucho " + std::to_string(kMaxStudyPoints) +
                                " puntos; con estos valores serían " + countText(count) + ".";
        return out;
    }
    const int n = static_cast<int>(count);
    // Evenly spaced points are rounded to a thousandth of their spacing: 20 to 95 in 30 points
    // sends 22.586, not 22.5862068965517.
    const double grain = std::pow(10.0, std::floor(std::log10(std::fabs(span) / (n - 1))) - 3);
    // For 20 to 95 in 30 points the spacing is about 2.586, whose logarithm rounds down to 0, so
    // the grain is 10 to the power -3, that is 0.001. Each value is worked out from `from` and its
    // index, not from the one before, so rounding errors do not add up. Without a step, or when a
    // shorter interval was added, the last value is `to` itself.
    for (int i = 0; i < n; ++i) {
        double v;
        if (plan.step && !(added && i == n - 1))
            v = plan.from + std::copysign(std::fabs(*plan.step), span) * i;
        else if (i == n - 1)
            v = plan.to;
        else
            v = plan.from + std::round(span * i / (n - 1) / grain) * grain;
        // Rounding can make neighbours equal: 0 to 1 by 0.25 gives 0, 0, 1, 1, 1, of which 0 and 1
        // remain. The list may therefore be shorter than the count checked against the limit.
        if (plan.variable == StudyVariable::Rotameter)
            v = std::round(v);
        // Values are compared as the engine will receive them, so two that differ only in digits
        // lost on sending are run once.
        if (std::find(out.values.begin(), out.values.end(), asSent(v)) == out.values.end())
            out.values.push_back(asSent(v));
    }
    return out;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string joined(const Cells& parts, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? separator : "") + parts[i];
    return text;
}

bool withResults(const StudyPoint& point) {
    // Both conditions are needed before the results are dereferenced, as studyRows does.
    return point.outcome.ok() && point.outcome.results;
}

} // namespace

std::string variableTitle(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet:
        return "T1 (" + unitName(unit) + ")";
    case StudyVariable::Pressure:
        return "Presión de operación (psig)";
    case StudyVariable::Level:
        return "Nivel (cm)";
    case StudyVariable::Rotameter:
        break;
    }
    return "Rotámetro (GPM)";
}

std::string studyValuesNote(const StudyPlan& plan, const std::string& point) {
    // The note concerns the values alone, so they are read as for one method; the limit on points
    // per method is left to studyInputs.
    const Values read = studyValues(plan, 1);
    const std::vector<double>& values = read.values;
    // A problem is reported by studyInputs, not here. Rotameter rounding may leave a single value,
    // and the sentences below need a last and a last but one.
    if (!read.problem.empty() || values.size() < 2)
        return std::string();
    Cells notes;
    // `shortLast` is set only for a plan with a step, so the step can be dereferenced. From 0 to
    // 10 by 3 the sentence names the interval from 9 to 10.
    if (read.shortLast)
        notes.push_back("El paso " + shownNumber(std::fabs(*plan.step), point) +
                        " no divide el rango: el estudio acaba en " +
                        shownNumber(values.back(), point) + " y su último intervalo, de " +
                        shownNumber(values[values.size() - 2], point) + " a " +
                        shownNumber(values.back(), point) + ", es más corto.");
    bool rounded = false;
    // The values are worked out again as if for another variable, which only turns the rounding
    // off. From 1 to 2 in 3 points the exact list is 1, 1.5, 2 and the readings are 1 and 2, so
    // the lists differ and the note is due.
    if (plan.variable == StudyVariable::Rotameter) {
        StudyPlan exact = plan;
        exact.variable = StudyVariable::Level; // the same values, not rounded
        rounded = studyValues(exact, 1).values != values;
    }
    if (rounded) {
        Cells readings;
        for (double v : values)
            readings.push_back(shownNumber(v, point));
        // The last reading is taken off so that "y" can join it to the others in place of a comma.
        const std::string last = readings.back();
        readings.pop_back();
        notes.push_back("El rotámetro solo marca lecturas enteras: el estudio usa las lecturas " +
                        joined(readings, ", ") + " y " + last + ".");
    }
    return joined(notes, " ");
}

std::string studyInputs(const StudyPlan& plan, std::vector<RunInput>* inputs,
                        const std::string& point) {
    // Emptied at once and filled only after every input has passed, so a refused study leaves the
    // caller no partial list.
    inputs->clear();
    std::vector<Method> methods;
    // Each test leaves out only the opposite choice, so a plan for both methods passes the two of
    // them and at least one method is always present.
    if (plan.methods != StudyMethods::Literature)
        methods.push_back(Method::NewCorrelation);
    if (plan.methods != StudyMethods::New)
        methods.push_back(Method::Literature);
    const Values read = studyValues(plan, static_cast<int>(methods.size()));
    if (!read.problem.empty())
        return read.problem;
    std::vector<RunInput> planned;
    // Values go outside and methods inside, so the runs of one value stay together: with 20 and 30
    // and both methods, 20 is run twice before 30.
    for (double value : read.values) {
        for (Method method : methods) {
            RunInput input = plan.base;
            setVariedValue(input, plan.variable, value);
            input.method = method;
            // The input is checked once the varied value and the method are in place; a single
            // refused value refuses the whole study.
            const std::string problem = inputProblem(input, point);
            if (!problem.empty())
                return problem;
            planned.push_back(input);
        }
    }
    *inputs = planned;
    return std::string();
}

std::string pointState(const StudyPoint& point) {
    if (point.outcome.ok())
        return "ok";
    // A point cancelled before it finished gives its reason instead of "pendiente", which would
    // suggest it is still to be run.
    if (!point.finished && point.outcome.outcome != Outcome::Cancelled)
        return "pendiente";
    return outcomeReason(point.outcome);
}

Cells resultHeader(TemperatureUnit unit) {
    Cells header;
    for (const Output& output : kOutputs)
        header.push_back(std::string(output.name) + " (" +
                         (output.kind == OutputKind::Temperature ? unitName(unit) : "kg/s") + ")");
    return header;
}

// `t1Unit` is the unit T1 was entered in and `unit` the one the results are shown in; they may
// differ. Titles and the cells of studyRows match by position alone, so a column has to be added
// at the same place in both.
Cells studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit) {
    // The two codes' columns say what each code stands for.
    Cells methods, units;
    for (Method method : kMethods)
        methods.push_back(std::to_string(methodCode(method)) + " " +
                          lowerAscii(methodName(method)));
    for (TemperatureUnit u : kTemperatureUnits)
        units.push_back(std::to_string(unitCode(u)) + " " + unitName(u));
    Cells header = {"T1 (" + unitName(t1Unit) + ")",
                    "Tamb (ºC)",
                    "Pamb corregida (mmHg)",
                    "Presión de operación (psig)",
                    "Nivel (cm)",
                    "Rotámetro (GPM)",
                    "Método (" + joined(methods, " / ") + ")",
                    "Unidad de T1 (" + joined(units, " / ") + ")"};
    for (const std::string& title : resultHeader(unit))
        header.push_back(title);
    // The flow the reading stands for comes last, so that the columns before keep their places.
    for (const char* title : {"Estado", "Caudal de agua (L/min)", "Caudal de agua (kg/s)",
                              "Solución del condensador (iterativa / directa)",
                              "T4 sin sobrecalentamiento (sí: T4 = T3)"})
        header.push_back(title);
    return header;
}

std::vector<Cells> studyRows(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                             const WaterDensity& density, const std::string& point) {
    std::vector<Cells> rows;
    for (const StudyPoint& p : points) {
        const RunInput& in = p.input;
        // These eight cells match the eight input titles of studyHeader; method and unit are
        // written as codes, which the titles explain.
        Cells row = {shownNumber(in.t1, point),
                     shownNumber(in.tamb, point),
                     shownNumber(in.pamb, point),
                     shownNumber(in.pressure, point),
                     shownNumber(in.level, point),
                     shownNumber(in.rotameter, point),
                     std::to_string(methodCode(in.method)),
                     std::to_string(unitCode(in.unit))};
        if (withResults(p)) {
            const Results& r = *p.outcome.results;
            // The five temperatures and then the two flows have to follow the order of kOutputs,
            // from which resultHeader takes the titles.
            for (double t : {r.t2, r.t3, r.t4, r.t5, r.t6})
                row.push_back(shownQuantity(shownTemperature(t, unit), Shown::Temperature, point));
            row.push_back(shownQuantity(r.flowEvap, Shown::MassFlow, point));
            row.push_back(shownQuantity(r.flowCond, Shown::MassFlow, point));
        } else {
            // Blanks fill the places of the outputs so that the state and the columns after it
            // stay under their titles.
            row.insert(row.end(), kOutputCount, std::string());
        }
        row.push_back(pointState(p));
        // The flow depends on the inputs alone, so points that failed or are still pending show it
        // too.
        const CoolingFlow flow = coolingFlow(in, density);
        row.push_back(shownQuantity(flow.litresPerMinute, Shown::FlowLitres, point));
        row.push_back(flow.kgPerSecond
                          ? shownQuantity(*flow.kgPerSecond, Shown::FlowKilograms, point)
                          : std::string());
        if (withResults(p)) {
            row.push_back(solutionName(p.outcome.results->solution));
            row.push_back(p.outcome.results->t4WithoutSuperheating() ? "sí" : "no");
        } else {
            // Two blanks, one for the condenser's solution and one for the T4 mark.
            row.insert(row.end(), 2, std::string());
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {

TemperatureUnit t1UnitOf(const std::vector<StudyPoint>& points) {
    // T1 has one title for the whole table, so the first point's unit is used; each row's unit
    // code still tells its own. Without points the title falls back to Celsius.
    return points.empty() ? TemperatureUnit::Celsius : points.front().input.unit;
}

} // namespace

std::string studyCsv(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                     CsvDialect dialect, const WaterDensity& density) {
    // The decimal separator is taken from the dialect, whereas studyText leaves its choice to the
    // caller.
    return csvDocument(studyHeader(t1UnitOf(points), unit),
                       studyRows(points, unit, density, csvPoint(dialect)), dialect);
}

std::string studyText(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                      const WaterDensity& density, const std::string& point) {
    return tabSeparatedText(studyHeader(t1UnitOf(points), unit),
                            studyRows(points, unit, density, point));
}

} // namespace core
