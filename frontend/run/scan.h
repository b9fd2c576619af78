#pragma once

#include "study.h"

#include <QList>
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

// A quick scan: the values of one variable at which the model answers, the other conditions
// held at a base case.
struct ScanPlan {
    RunInput base;
    StudyVariable variable = StudyVariable::Inlet;
    std::optional<ValueRange> range; // where to look; the whole input range when not given
    int points = 16;                 // evenly spaced values of the first pass (at least 3)
    int refine = 7;                  // values tried between each end found and its neighbour
    int timeLimitMs = 5000;          // for the whole scan, every engine included
};

struct ScanResult {
    QList<double> values;  // every value tried, ascending
    QList<bool> answered;  // for each value: the engine gave results
    bool complete = false; // false when the time ran out (or the scan was cancelled) first

    // The lowest and the highest value that answered; nothing when none did. Values between
    // them may still have failed: the model's answers can have holes.
    std::optional<ValueRange> answeringRange() const;
    // The answering value closest to `value` (the lower one of two equally close); nothing
    // when none answered.
    std::optional<double> nearestAnswering(double value) const;
    int answeredCount() const;
};

// Runs a scan: a first pass of evenly spaced values over the range, then a second pass between
// the lowest and the highest answering value and their failing neighbours, to find the ends
// closer. The engines run in parallel (as many as the machine has cores) in run directories of
// their own, never in the start directory. Asynchronous: finished() comes once, also when the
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
    void startPass(const QList<double>& values);
    void finish(bool complete);

    std::unique_ptr<Study> study_;
    QTimer deadline_;
    ScanPlan plan_;
    ScanResult result_;
    int pass_ = 0;
    bool running_ = false;
};

// The same scan, waiting for its end (the caller's events are handled meanwhile).
ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan);

} // namespace run
