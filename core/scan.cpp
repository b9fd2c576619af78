/*
 * Finds for which values of one input the model answers, the other inputs staying at a base case.
 * scanScale builds the values that may be tried, ScanSearch spreads a first pass evenly over them
 * and then halves the intervals left, and scanText words the result. The caller takes passInputs,
 * runs them and gives the answers to passEnded in the same order, pass after pass. What is known
 * so far lives in states, by index in the scale: -1 not tried, 0 refused, 1 answered.
 */
#include "scan.h"

#include "engine/interfaz/rangos.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace core {

double grainOf(StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return 0.1;
    case StudyVariable::Pressure:
        return 0.5;
    case StudyVariable::Level:
    case StudyVariable::Rotameter:
        break;
    }
    return 1;
}

std::vector<double> scanScale(const ValueRange& range, double grain) {
    std::vector<double> values;
    // Whole multiples of the grain, counted as integers so that none drifts.
    const long long from = std::llround(std::ceil(range.from / grain - 1e-9));
    // The 1e-9 absorbs the noise of the division: 0.3 / 0.1 comes out just under 3, and a bare
    // floor would lose the 0.3.
    const long long to = std::llround(std::floor(range.to / grain + 1e-9));
    // 3 * 0.1 is slightly more than 0.3 in binary; asSent brings it back to 0.3. A range holding
    // no multiple of the grain gives an empty list.
    for (long long i = from; i <= to; ++i)
        values.push_back(asSent(double(i) * grain));
    return values;
}

ValueRange inputRange(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet: {
        // Rounded inwards to the scan's grain, so that every value tried passes the T1 check.
        const double lo = shownTemperature(RANGO_T1_MIN, unit);
        const double hi = shownTemperature(RANGO_T1_MAX, unit);
        // The 10 matches the 0.1 of grainOf for the inlet, and the two must change together. A
        // lower limit of 5 ºC, for example, is 278.15 K and becomes 278.2.
        return {std::ceil(lo * 10 - 1e-9) / 10, std::floor(hi * 10 + 1e-9) / 10};
    }
    case StudyVariable::Pressure:
        return {1, RANGO_PRESION_MAX};
    case StudyVariable::Level:
        return {1, RANGO_NIVEL_MAX};
    case StudyVariable::Rotameter:
        break;
    }
    return {RANGO_ROTAMETRO_MIN, RANGO_ROTAMETRO_MAX};
}

double offeredStep(double span, StudyVariable variable) {
    const int points = 20;
    const double least = variable == StudyVariable::Rotameter ? 1 : 0.1;
    const double raw = std::fabs(span) / points;
    // Catches a zero span, whose logarithm is not finite, and, being written with a negation, a
    // NaN too.
    if (!(raw > 0))
        return least;
    // The step is rounded up to 1, 2, 2.5, 5 or 10 times a power of ten, so the span holds at most
    // about 20 steps: for 30, raw is 1.5 and the step 2.
    const double ten = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * ten >= raw)
            return std::max(least, m * ten);
    return std::max(least, 10 * ten);
}

// ---- The result ---------------------------------------------------------------------------

namespace {

bool answeredAt(const ScanResult& result, size_t i) {
    return i < result.answered.size() && result.answered[i];
}

} // namespace

std::optional<ValueRange> ScanResult::answeringRange() const {
    // The range may enclose values that did not answer; answeringStretches keeps those gaps apart.
    std::optional<ValueRange> range;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!answeredAt(*this, i))
            continue;
        if (!range)
            range = ValueRange{values[i], values[i]};
        range->from = std::min(range->from, values[i]);
        range->to = std::max(range->to, values[i]);
    }
    return range;
}

std::optional<double> ScanResult::nearestAnswering(double value) const {
    std::optional<double> nearest;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!answeredAt(*this, i))
            continue;
        const double distance = std::fabs(values[i] - value);
        // On a tie the lower value wins: with 10 and 12 answering, 11 gives 10.
        if (!nearest || distance < std::fabs(*nearest - value) ||
            (distance == std::fabs(*nearest - value) && values[i] < *nearest))
            nearest = values[i];
    }
    return nearest;
}

std::vector<ValueRange> ScanResult::answeringStretches() const {
    std::vector<ValueRange> stretches;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!answeredAt(*this, i))
            continue;
        // Neighbours are taken among the values tried, which must be in ascending order. With 5, 6
        // and 8 answered and 7 refused, the stretches are 5 to 6, and 8 alone.
        if (i > 0 && answeredAt(*this, i - 1))
            stretches.back().to = values[i];
        else
            stretches.push_back(ValueRange{values[i], values[i]});
    }
    return stretches;
}

int ScanResult::answeredCount() const {
    return static_cast<int>(std::count(answered.begin(), answered.end(), true));
}

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i)
        all += (i ? between : "") + parts[i];
    return all;
}

} // namespace

std::string scanText(const ScanResult& result, const std::string& point) {
    if (result.values.empty())
        return "";
    const auto n = [&](double v) { return shownNumber(v, point); };
    const std::vector<ValueRange> stretches = result.answeringStretches();
    std::vector<std::string> each;
    for (const ValueRange& r : stretches)
        each.push_back(r.from == r.to ? "en " + n(r.from) : "de " + n(r.from) + " a " + n(r.to));
    // More than a few stretches: their span and the widest of them.
    const size_t kListed = 4;
    std::string where;
    if (each.size() <= 1) {
        where = each.empty() ? "" : each[0];
    } else if (each.size() <= kListed) {
        where = joined(std::vector<std::string>(each.begin(), each.end() - 1), ", ") + " y " +
                each.back();
    } else {
        // The first stretch wins a tie, as only a wider one replaces it.
        size_t widest = 0;
        for (size_t i = 1; i < stretches.size(); ++i)
            if (stretches[i].to - stretches[i].from > stretches[widest].to - stretches[widest].from)
                widest = i;
        where = "entre " + n(stretches.front().from) + " y " + n(stretches.back().to) +
                ", el mayor " + each[widest];
    }
    // Only a complete scan allows the statement that the model does not answer between stretches;
    // a cut one gives how many values were tried and warns of gaps.
    if (result.complete) {
        if (stretches.empty())
            return "Con este caso base el modelo no responde en ningún valor de la variable (se "
                   "probaron los " +
                   std::to_string(result.scaleSize) + " de su escala).";
        if (stretches.size() == 1)
            return "El modelo responde con este caso base " + where + ".";
        return "El modelo responde con este caso base en " + std::to_string(stretches.size()) +
               " tramos separados: " + where + "; entre ellos no responde.";
    }
    const std::string tried = "se probaron " + std::to_string(result.values.size()) + " de los " +
                              std::to_string(result.scaleSize) + " valores de su escala";
    if (stretches.empty())
        return "La búsqueda se cortó por falta de tiempo (" + tried +
               ") y en ninguno respondió el modelo.";
    return "Entre los valores probados, el modelo responde con este caso base " + where +
           "; la búsqueda se cortó por falta de tiempo (" + tried +
           "): puede haber huecos o tramos sin ver.";
}

// ---- The plan -----------------------------------------------------------------------------

ScanSearch::ScanSearch(const ScanPlan& asked) : plan(asked) {
    // At least 3 points keep the divisor points - 1 below away from zero.
    plan.points = std::max(3, plan.points);
    if (!plan.range)
        plan.range = inputRange(plan.variable, plan.base.unit);
    scale = scanScale(*plan.range, grainOf(plan.variable));
    states.assign(scale.size(), -1);
    // The first pass: evenly spaced over the scale, both ends included.
    const int last = int(scale.size()) - 1;
    // With 101 values and 5 points the indexes are 0, 25, 50, 75 and 100. With two values they
    // round to 0, 0, 1, 1 and 1, hence the check for repeats.
    for (int i = 0; i < plan.points && last >= 0; ++i) {
        const int index = int(std::lround(double(last) * i / (plan.points - 1)));
        if (std::find(pass.begin(), pass.end(), index) == pass.end())
            pass.push_back(index);
    }
    // An empty scale leaves nothing to try, so the search is over from the start.
    if (pass.empty())
        ended = complete = true;
}

int ScanSearch::timeLimitMs() const {
    return std::max(1, plan.timeLimitMs);
}

std::vector<RunInput> ScanSearch::passInputs() const {
    std::vector<RunInput> inputs;
    // The inputs keep the order of pass, by which passEnded matches each answer to its value.
    for (int index : pass) {
        RunInput input = plan.base;
        setVariedValue(input, plan.variable, scale[size_t(index)]);
        inputs.push_back(input);
    }
    return inputs;
}

void ScanSearch::passEnded(const std::vector<Told>& told) {
    if (ended)
        return;
    bool cut = false;
    for (size_t i = 0; i < told.size() && i < pass.size(); ++i) {
        // Unknown leaves the value untried and ends the search after this pass; the answers that
        // did arrive are still kept.
        if (told[i] == Told::Unknown)
            cut = true;
        else
            states[size_t(pass[i])] = told[i] == Told::Answered ? 1 : 0;
    }
    pass.clear();
    if (cut) {
        ended = true;
        return;
    }
    // Halve every interval between an answer and a refusal first; then every other one that
    // still holds values not tried.
    std::vector<int> tried, across, within;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] >= 0)
            tried.push_back(int(i));
    for (size_t k = 1; k < tried.size(); ++k) {
        const int a = tried[k - 1], b = tried[k];
        // A gap above 1 means the midpoint lies strictly between two tried indexes and is new.
        // With 0 refused and 25 and 50 answered, the next pass tries only 12; the 37 waits until
        // no change between answers has untried values inside.
        if (b - a > 1)
            (states[size_t(a)] != states[size_t(b)] ? across : within).push_back((a + b) / 2);
    }
    const std::vector<int> next = across.empty() ? within : across;
    if (next.empty()) {
        ended = true;
        complete = tried.size() == scale.size();
        return;
    }
    pass = next;
}

ScanResult ScanSearch::result() const {
    ScanResult result;
    result.scaleSize = int(scale.size());
    // Going up the scale puts the values in the ascending order answeringStretches needs, each
    // flag at its value's index. Before the search has ended, complete comes out false.
    for (size_t i = 0; i < scale.size(); ++i)
        if (states[i] >= 0) {
            result.values.push_back(scale[i]);
            result.answered.push_back(states[i] == 1);
        }
    result.complete = ended && complete;
    return result;
}

} // namespace core
