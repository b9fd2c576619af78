/*
 * Looks for the values nearest to a run's own at which the model answers when one input alone is
 * changed, and puts the result into Spanish sentences. NearbySearch lays out two fronts for each
 * input, one below and one above the run's own value; next() hands out points from them and
 * pointEnded() records each outcome in the input's scan, kept in ascending order. sideFinding()
 * then reads a scan outwards from the run's value, and both finish() and nearbyText() rest on its
 * verdict. finish() belongs after the last pointEnded(), since it judges only what has been
 * recorded by then.
 */
#include "nearest.h"

#include "engine/interfaz/rangos.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// The words for an input in a sentence ("cambiando solo T1", "con la presión en ..."), and
// its unit.
std::string inputOf(StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return "T1";
    case StudyVariable::Pressure:
        return "la presión";
    case StudyVariable::Level:
        return "el nivel";
    case StudyVariable::Rotameter:
        break;
    }
    return "la lectura del rotámetro";
}

// Each unit brings its own leading blank, so callers append it straight to the number; the
// rotameter's reading has none and gets an empty text.
std::string unitOf(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet:
        return " " + unitName(unit);
    case StudyVariable::Pressure:
        return " psig";
    case StudyVariable::Level:
        return " cm";
    case StudyVariable::Rotameter:
        break;
    }
    return "";
}

// Where a side of the run's own value lies, in words.
std::string sideWord(Side side) {
    return side == Side::Below ? "por debajo" : "por encima";
}

// Joins only the first `count` parts, which lets either() hold back the last one for its " o ";
// `count` must not exceed the size of `parts`.
std::string joined(const std::vector<std::string>& parts, size_t count, const char* between) {
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += (i ? between : "") + parts[i];
    return all;
}

// A list of inputs as a sentence names them: "T1, la lectura del rotámetro o la presión".
std::string either(const std::vector<std::string>& inputs) {
    // The list must hold at least one input: nearbyText() checks for empty before calling, as
    // front() and size() - 1 have no meaning on an empty list.
    if (inputs.size() == 1)
        return inputs.front();
    return joined(inputs, inputs.size() - 1, ", ") + " o " + inputs.back();
}

// The values of the scale on one side of `own`, the nearest first.
std::vector<double> sideValues(const std::vector<double>& scale, double own, Side side) {
    // Relies on `scale` being in ascending order. The run's own value is left out of both sides,
    // so a run at the end of the scale gets an empty list on that side.
    std::vector<double> values;
    if (side == Side::Below) {
        for (auto it = scale.rbegin(); it != scale.rend(); ++it)
            if (*it < own)
                values.push_back(*it);
    } else {
        for (double v : scale)
            if (v > own)
                values.push_back(v);
    }
    return values;
}

} // namespace

std::vector<double> scaleValues(StudyVariable variable, TemperatureUnit unit) {
    std::vector<double> values;
    const double grain = grainOf(variable);
    if (variable == StudyVariable::Inlet) {
        // Whole tenths of a degree Celsius, counted as integers so that none drifts.
        const int from = int(std::ceil(RANGO_T1_MIN / grain - 1e-9));
        // The 1e-9 keeps an end of the range that rounding would lose: 0.3 / 0.1 gives
        // 2.9999999999999996, whose floor would be 2 instead of 3. The loop's division by 10 has
        // to agree with the grain used here.
        const int to = int(std::floor(RANGO_T1_MAX / grain + 1e-9));
        for (int i = from; i <= to; ++i)
            values.push_back(asSent(shownTemperature(i / 10.0, unit)));
        return values;
    }
    // The scan's ranges, but from the first step of the scale: 0.5 psig, 1 cm.
    const ValueRange range = inputRange(variable, unit);
    const double lowest = variable == StudyVariable::Rotameter ? range.from : grain;
    const double highest = range.to;
    const int from = int(std::ceil(lowest / grain - 1e-9));
    const int to = int(std::floor(highest / grain + 1e-9));
    // Each value is a multiple of the grain, not a running sum, so rounding errors do not pile up
    // along the scale.
    for (int i = from; i <= to; ++i)
        values.push_back(asSent(i * grain));
    return values;
}

// Walks the side from the nearest value outwards and stops at the first that answers or was never
// tried. `value` is then the answering one, or, when cut short, the last tried without an answer
// (empty if there was none). An untried value hides any answer beyond it: with 9.5 untried and 9
// answering below 10, the side is CutShort.
SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side) {
    const std::vector<double> values = sideValues(scaleValues(nearby.variable, base.unit),
                                                  variedValue(base, nearby.variable), side);
    // A value tried matches a value of the scale to within a thousandth of the resolution.
    const double tolerance = grainOf(nearby.variable) * 1e-3;
    const ScanResult& scan = nearby.scan;
    SideFinding finding;
    for (double v : values) {
        // The first tried value not below v - tolerance is the only candidate; if it lies past v +
        // tolerance, v was not tried. With a grain of 0.5, 3 matches from 2.9995 to 3.0005. The
        // search needs scan.values sorted.
        const auto at = std::lower_bound(scan.values.begin(), scan.values.end(), v - tolerance);
        if (at == scan.values.end() || *at > v + tolerance) {
            finding.kind = SideFinding::Kind::CutShort;
            return finding;
        }
        finding.value = v;
        const size_t i = size_t(at - scan.values.begin());
        if (i < scan.answered.size() && scan.answered[i]) {
            finding.kind = SideFinding::Kind::Answers;
            return finding;
        }
    }
    // Reaching this point means every value was tried without an answer, or there was none to try.
    // `value` still holds the last one tried, so it is cleared for NoneAnswers.
    finding.kind = values.empty() ? SideFinding::Kind::NoValues : SideFinding::Kind::NoneAnswers;
    if (finding.kind == SideFinding::Kind::NoneAnswers)
        finding.value.reset();
    return finding;
}

std::string nearbyText(const RunInput& base, const std::vector<Nearby>& found,
                       const std::string& point) {
    using Kind = SideFinding::Kind;
    // Each input ends up in exactly one of these lists, and the sentences come out in this same
    // order except that `cut` goes before `untried`.
    std::vector<std::string> answering, silent, untried, cut;
    for (const Nearby& n : found) {
        const std::string unit = unitOf(n.variable, base.unit);
        const auto shown = [&](double v) { return shownNumber(v, point) + unit; };
        const std::string input = inputOf(n.variable);
        const double own = variedValue(base, n.variable);
        const SideFinding below = sideFinding(base, n, Side::Below);
        const SideFinding above = sideFinding(base, n, Side::Above);
        if (below.kind == Kind::Answers && above.kind == Kind::Answers) {
            answering.push_back("con " + input + " en " + shown(*below.value) +
                                " por debajo o en " + shown(*above.value) + " por encima");
        } else if (below.kind == Kind::Answers || above.kind == Kind::Answers) {
            const Side yes = below.kind == Kind::Answers ? Side::Below : Side::Above;
            const SideFinding& answers = yes == Side::Below ? below : above;
            const SideFinding& other = yes == Side::Below ? above : below;
            const std::string otherSide = sideWord(yes == Side::Below ? Side::Above : Side::Below);
            std::string clause =
                "con " + input + " en " + shown(*answers.value) + " " + sideWord(yes);
            // A side with no values at all adds nothing to the clause.
            if (other.kind == Kind::NoneAnswers)
                clause += " (" + otherSide + ", en ningún valor)";
            else if (other.kind == Kind::CutShort && other.value)
                clause += " (" + otherSide + ", en ningún valor hasta " + shown(*other.value) +
                          ": ahí la búsqueda se cortó por falta de tiempo)";
            else if (other.kind == Kind::CutShort)
                clause += " (" + otherSide +
                          ", la búsqueda se cortó por falta de tiempo antes de probar ningún "
                          "valor)";
            answering.push_back(clause);
        } else if (below.kind != Kind::CutShort && above.kind != Kind::CutShort) {
            silent.push_back(input);
        } else {
            // The values known not to answer: from the run's own outwards as far as each side
            // was tried, the whole side where it was.
            const std::vector<double> scale = scaleValues(n.variable, base.unit);
            // A side without values falls back to the run's own value, like one cut before its
            // first point.
            const auto end = [&](const SideFinding& f, double whole) {
                return f.kind == Kind::NoneAnswers ? whole : f.value.value_or(own);
            };
            // With the run at 10, below cut after 9 and above cut before any value, the sentence
            // says from 9 to 10.
            const double from = std::min(own, end(below, scale.front()));
            const double to = std::max(own, end(above, scale.back()));
            // Exact equality is enough: when neither side got anywhere, both ends are copies of
            // `own`.
            if (from == to)
                untried.push_back(input);
            else
                cut.push_back("Cambiando solo " + input + ", el modelo no responde de " +
                              shownNumber(from, point) + " a " + shown(to) +
                              "; la búsqueda se cortó por falta de tiempo antes de probar el "
                              "resto de su escala.");
        }
    }
    std::vector<std::string> sentences;
    if (!answering.empty())
        sentences.push_back("Con estas condiciones, cambiando un solo dato, el modelo responde, lo "
                            "más cerca de esta corrida, " +
                            joined(answering, answering.size(), "; ") + ".");
    if (!silent.empty())
        sentences.push_back("Cambiando solo " + either(silent) +
                            ", el modelo no responde en ningún valor de su escala.");
    sentences.insert(sentences.end(), cut.begin(), cut.end());
    if (!untried.empty())
        sentences.push_back("Cambiando solo " + either(untried) +
                            ", la búsqueda se cortó por falta de tiempo antes de probar ningún "
                            "valor.");
    return joined(sentences, sentences.size(), " ");
}

// ---- The search ---------------------------------------------------------------------------

NearbySearch::NearbySearch(const RunInput& run, int timeLimitMs)
    : base(run), timeLimit(timeLimitMs) {
    for (StudyVariable variable : kConditionsNearby) {
        // Fronts refer to their input by index, as `found` is still growing here and a pointer
        // into it could be left dangling.
        const size_t input = found.size();
        found.push_back({variable, ScanResult()});
        const std::vector<double> scale = scaleValues(variable, base.unit);
        for (Side side : {Side::Below, Side::Above}) {
            Front front;
            front.input = input;
            front.side = side;
            front.values = sideValues(scale, variedValue(base, variable), side);
            fronts.push_back(front);
        }
    }
}

int NearbySearch::timeLimitMs() const {
    // A limit of zero or less becomes 1 ms.
    return std::max(1, timeLimit);
}

std::vector<RunInput> NearbySearch::next(int count) {
    std::vector<RunInput> inputs;
    while (int(inputs.size()) < count) {
        // The front that has advanced least goes first, the earlier one on a tie, so all move
        // outwards in step: two fresh fronts A and B that both need more give A's first, B's
        // first, then A's second. Fewer than `count` inputs come back when no front needs more.
        Front* least = nullptr;
        for (Front& front : fronts)
            if (front.needsMore() && (!least || front.next < least->next))
                least = &front;
        if (!least)
            break;
        // `next` moves on when the value is handed out, not when its outcome arrives, so a point
        // in flight is not given out twice.
        const double value = least->values[size_t(least->next++)];
        RunInput input = base;
        setVariedValue(input, found[least->input].variable, value);
        inputs.push_back(input);
        // The position in `points`, counted over all calls of next(), is the index pointEnded()
        // expects.
        points.push_back({size_t(least - fronts.data()), value});
        ++inFlight;
    }
    return inputs;
}

bool NearbySearch::pointEnded(size_t index, Told told) {
    // An Unknown outcome also ends the point, but leaves no trace in the scan, so sideFinding()
    // treats that value as untried.
    --inFlight;
    if (told == Told::Unknown || index >= points.size())
        return false;
    Front& front = fronts[points[index].front];
    ScanResult& scan = found[front.input].scan;
    const double value = points[index].value;
    // Points may end in any order, so each is inserted at its sorted place. The offset is taken
    // before the insertion, which invalidates `at`, and puts the flag at the same position in
    // `answered`.
    const auto at = std::lower_bound(scan.values.begin(), scan.values.end(), value);
    const auto i = at - scan.values.begin();
    scan.values.insert(at, value);
    scan.answered.insert(scan.answered.begin() + i, told == Told::Answered);
    if (told == Told::Answered)
        front.answered = true;
    return true;
}

void NearbySearch::finish() {
    // A side that answers, or has no values, counts as complete even if values farther out were
    // not tried.
    for (Nearby& n : found)
        n.scan.complete = sideFinding(base, n, Side::Below).kind != SideFinding::Kind::CutShort &&
                          sideFinding(base, n, Side::Above).kind != SideFinding::Kind::CutShort;
}

std::string NearbySearch::text(const std::string& point) const {
    return nearbyText(base, found, point);
}

} // namespace core
