#pragma once

#include "study.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace run {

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

// A scan: the values of one variable at which the model answers, the other conditions held at
// a base case, every value of the variable's scale at its resolution (grainOf) tried unless the
// time runs out first.
struct ScanPlan {
    RunInput base;
    StudyVariable variable = StudyVariable::Inlet;
    std::optional<ValueRange> range; // where to look; the whole input range when not given
    int points = 16;                 // evenly spaced values of the first pass (at least 3)
    int timeLimitMs = 5000;          // for the whole scan, every engine included
};

struct ScanResult {
    QList<double> values;  // every value tried, ascending
    QList<bool> answered;  // for each value: the engine gave results
    int scaleSize = 0;     // how many values the scale holds in the range looked at
    bool complete = false; // every one of them was tried (false: the time ran out, or the scan
                           // was cancelled, first)

    // The lowest and the highest value that answered; nothing when none did. Values between
    // them may still have failed: the model's answers can have holes.
    std::optional<ValueRange> answeringRange() const;
    // The stretches of values tried one after another that all answered, ascending: once the
    // scan is complete, the model's islands of answers at the scale's resolution.
    QList<ValueRange> answeringStretches() const;
    // The answering value closest to `value` (the lower one of two equally close); nothing
    // when none answered.
    std::optional<double> nearestAnswering(double value) const;
    int answeredCount() const;
};

// The values of a scan's scale in a range, ascending: the multiples of the grain inside it.
QList<double> scanScale(const ValueRange& range, double grain);

// The sentence the study window shows for a scan: where the model answers at the base case (one
// stretch, or each of its islands), that it answers nowhere (only when every value of the scale
// was tried), and, for a scan cut short, how many values it tried. Numbers as `locale` writes
// them; empty when nothing was tried.
QString scanText(const ScanResult& result, const QLocale& locale);

// Runs a scan: a first pass of evenly spaced values over the range, then passes that halve,
// first, every interval between two neighbouring values tried of which one answered and the
// other did not (so that each end is found to the scale's resolution), and once there is none,
// every interval between neighbours still holding untried values (so that holes and islands
// between the first pass's values are found too), until every value was tried or the time
// runs out. The engines run in parallel (as many as the machine has cores) in run directories
// of their own, never in the start directory. Asynchronous: finished() comes once, also when the
// time runs out or after cancel(); result() then holds what was learnt.
class RangeScan : public QObject {
    Q_OBJECT
public:
    // `dataDirectory` holds kalvex and the property tables.
    explicit RangeScan(const QString& dataDirectory, QObject* parent = nullptr);
    ~RangeScan() override;

    void setParallelRuns(int count);
    void start(const ScanPlan& plan);
    void cancel();
    bool isRunning() const { return running_; }
    const ScanPlan& plan() const { return plan_; }
    const ScanResult& result() const { return result_; }

signals:
    void finished();

private:
    void passFinished();
    void startPass(const QList<int>& indices);
    void finish(bool complete);

    std::unique_ptr<Study> study_;
    QTimer deadline_;
    ScanPlan plan_;
    ScanResult result_;
    QList<double> scale_;      // the values the scan may try
    QList<signed char> state_; // for each: not tried (-1), refused (0), answered (1)
    QList<int> pending_;       // the scale's index of each point of the pass under way
    bool running_ = false;
};

// The same scan, waiting for its end (the caller's events are handled meanwhile).
ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan);

} // namespace run
