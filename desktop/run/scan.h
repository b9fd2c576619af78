#pragma once

#include "core/scan.h"
#include "run/study.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace run {

// The values a scan tries and their sentence: the core's (core/scan.h), with QString and QList
// here.
using core::grainOf;
using core::inputRange;
using core::offeredStep;
using core::ScanPlan;
using core::ValueRange;

// What a scan learnt (core::ScanResult).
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
core::ScanResult toCore(const ScanResult& result);
ScanResult fromCore(const core::ScanResult& result);

// The values of a scan's scale in a range, ascending: the multiples of the grain inside it.
QList<double> scanScale(const ValueRange& range, double grain);

// The sentence the study window shows for a scan (core::scanText), numbers as `locale` writes
// them; empty when nothing was tried.
QString scanText(const ScanResult& result, const QLocale& locale);

// What a point of a study tells a scan of its value.
core::Told toldBy(const StudyPoint& point);

// Runs a scan: the passes of core::ScanSearch, until every value was tried or the time runs
// out. The engines run in parallel (as many as the machine has cores) in run directories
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
    const ScanPlan& plan() const { return search_.plan; }
    const ScanResult& result() const { return result_; }

signals:
    void finished();

private:
    void passFinished();
    void startPass();
    void finish();

    std::unique_ptr<Study> study_;
    QTimer deadline_;
    core::ScanSearch search_;
    ScanResult result_;
    bool running_ = false;
};

// The same scan, waiting for its end (the caller's events are handled meanwhile).
ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan);

} // namespace run
