#pragma once

#include "core/runinput.h"
#include "core/variable.h"

#include <optional>
#include <string>
#include <vector>

// The range scan: which values of one condition a scan tries, pass by pass, until every value
// of the condition's scale at its resolution is known, and the sentence of what it found. What
// runs the engines (processes or workers, time limits) is the face's: it runs each pass the
// plan gives and tells it what each run told.
namespace core {

// The finest difference between two values a scan tries, in the variable's unit (a tenth of a
// degree for T1): rotameter readings and levels are whole numbers, as the dialog and the scroll
// bar give them.
double grainOf(StudyVariable variable);

// The whole range the checks accept for a variable, in its unit (T1 in the unit given).
// Bounds that the checks exclude (a pressure or a level of 0) are replaced by the smallest
// value a scan tries: 1 psig, 1 cm.
struct ValueRange {
    double from = 0, to = 0;
};
ValueRange inputRange(StudyVariable variable, TemperatureUnit unit);

// The values of a scan's scale in a range, ascending: the multiples of the grain inside it.
std::vector<double> scanScale(const ValueRange& range, double grain);

// What a scan learnt.
struct ScanResult {
    std::vector<double> values; // every value tried, ascending
    std::vector<bool> answered; // for each value: the engine gave results
    int scaleSize = 0;          // how many values the scale holds in the range looked at
    bool complete = false;      // every one of them was tried (false: the time ran out, or the
                                // scan was cancelled, first)

    // The lowest and the highest value that answered; nothing when none did. Values between
    // them may still have failed: the model's answers can have holes.
    std::optional<ValueRange> answeringRange() const;
    // The stretches of values tried one after another that all answered, ascending: once the
    // scan is complete, the model's islands of answers at the scale's resolution.
    std::vector<ValueRange> answeringStretches() const;
    // The answering value closest to `value` (the lower one of two equally close); nothing
    // when none answered.
    std::optional<double> nearestAnswering(double value) const;
    int answeredCount() const;
};

// The sentence the study window shows for a scan: where the model answers at the base case (one
// stretch, or each of its islands), that it answers nowhere (only when every value of the scale
// was tried), and, for a scan cut short, how many values it tried. Numbers written with the
// decimal separator `point`; empty when nothing was tried.
std::string scanText(const ScanResult& result, const std::string& point = ".");

// The step a study is offered over `span`, a stretch a scan found: one that reads well for about
// 20 points (1, 2, 2.5 or 5 times a power of ten), never below the least the variable's boxes
// take (a whole reading for the rotameter, a tenth otherwise).
double offeredStep(double span, StudyVariable variable);

// What one run tells of its value: only a run that answered, or that the engine ended with an
// exit code, tells anything; one stopped, cut by a time bound, not started or crashed does not.
enum class Told { Answered, Refused, Unknown };

// The time bound of a whole scan, unless set.
inline constexpr int kScanTimeLimitMs = 5000;

// A scan: the values of one variable at which the model answers, the other conditions held at
// a base case.
struct ScanPlan {
    RunInput base;
    StudyVariable variable = StudyVariable::Inlet;
    std::optional<ValueRange> range;    // where to look; the whole input range when not given
    int points = 16;                    // evenly spaced values of the first pass (at least 3)
    int timeLimitMs = kScanTimeLimitMs; // for the whole scan, every engine included
};

// The values a scan tries: a first pass of evenly spaced values over the range, both ends
// included, then passes that halve, first, every interval between two neighbouring values tried
// of which one answered and the other did not (so that each end is found to the scale's
// resolution), and once there is none, every interval between neighbours still holding untried
// values (so that holes and islands between the first pass's values are found too), until every
// value was tried. A pass in which a run told nothing ends the scan, incomplete: never guessed.
struct ScanSearch {
    explicit ScanSearch(const ScanPlan& plan = ScanPlan());

    // The plan as it runs: at least 3 points, the whole input range when none was given.
    ScanPlan plan;
    std::vector<double> scale;       // the values the scan may try
    std::vector<signed char> states; // for each: not tried (-1), refused (0), answered (1)
    std::vector<int> pass;           // the scale's index of each value of the pass to run
    bool ended = false;
    bool complete = false; // when ended: every value of the scale was tried

    // The time bound of the whole scan, in milliseconds.
    int timeLimitMs() const;
    // The inputs of the pass to run, in its order; none once the scan has ended.
    std::vector<RunInput> passInputs() const;
    // What each run of the pass told, in its order: the scan takes the next pass, or ends.
    void passEnded(const std::vector<Told>& told);
    // What the values tried so far show.
    ScanResult result() const;
};

} // namespace core
