/*
 * Finds which values of an input the engine answers, by running a Study pass after pass. start()
 * sets up the core's search, startPass() runs the inputs it asks for, and passFinished() feeds the
 * answers back, then starts another pass or ends the scan. The deadline and cancel() merely cancel
 * the study, so they too reach the end through passFinished(). The free functions translate
 * results between Qt and core types.
 */
#include "run/scan.h"

#include "run/numbers.h"

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>

namespace run {

namespace {

std::string pointOf(const QLocale& locale) {
    return locale.decimalPoint().toStdString();
}

} // namespace

// ---- The result ---------------------------------------------------------------------------

core::ScanResult toCore(const ScanResult& result) {
    core::ScanResult r;
    r.values.assign(result.values.begin(), result.values.end());
    r.answered.assign(result.answered.begin(), result.answered.end());
    r.scaleSize = result.scaleSize;
    r.complete = result.complete;
    return r;
}

ScanResult fromCore(const core::ScanResult& result) {
    ScanResult r;
    r.values = QList<double>(result.values.begin(), result.values.end());
    r.answered = QList<bool>(result.answered.begin(), result.answered.end());
    r.scaleSize = result.scaleSize;
    r.complete = result.complete;
    return r;
}

// Like the two searches below, copies both lists into a core result at each call, so a caller in a
// loop should keep the answer.
std::optional<ValueRange> ScanResult::answeringRange() const {
    return toCore(*this).answeringRange();
}

std::optional<double> ScanResult::nearestAnswering(double value) const {
    return toCore(*this).nearestAnswering(value);
}

QList<ValueRange> ScanResult::answeringStretches() const {
    const std::vector<ValueRange> stretches = toCore(*this).answeringStretches();
    return QList<ValueRange>(stretches.begin(), stretches.end());
}

int ScanResult::answeredCount() const {
    return static_cast<int>(std::count(answered.begin(), answered.end(), true));
}

QList<double> scanScale(const ValueRange& range, double grain) {
    const std::vector<double> values = core::scanScale(range, grain);
    return QList<double>(values.begin(), values.end());
}

QString scanText(const ScanResult& result, const QLocale& locale) {
    return QString::fromStdString(core::scanText(toCore(result), pointOf(locale)));
}

// Only Ok and Failed say something about the value itself. A run that never finished, or ended in
// another way, is Unknown and must not count as a refusal.
core::Told toldBy(const StudyPoint& point) {
    if (!point.finished ||
        (point.outcome.outcome != Outcome::Ok && point.outcome.outcome != Outcome::Failed))
        return core::Told::Unknown;
    return point.outcome.ok() ? core::Told::Answered : core::Told::Refused;
}

// ---- The scan -----------------------------------------------------------------------------

RangeScan::RangeScan(const QString& dataDirectory, QObject* parent)
    : QObject(parent), study_(std::make_unique<Study>(dataDirectory)) {
    // Only whether each run answers counts.
    study_->setIgnoreTrace(true);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (running_)
            study_->cancel(); // its finished() ends the scan, incomplete
    });
    connect(study_.get(), &Study::finished, this, &RangeScan::passFinished);
}

RangeScan::~RangeScan() {
    // Cleared first, so that a finished() sent while the study is torn down is ignored; the study
    // goes here, while the other members still exist.
    running_ = false;
    study_.reset();
}

void RangeScan::setParallelRuns(int count) {
    study_->setParallelRuns(count);
}

void RangeScan::start(const ScanPlan& plan) {
    cancel();
    search_ = core::ScanSearch(plan);
    result_ = fromCore(search_.result());
    result_.complete = false; // not before finished()
    running_ = true;
    deadline_.start(search_.timeLimitMs());
    if (search_.ended) {
        // Put off to the event loop, so finished() comes after start() has returned even when
        // there is nothing to run.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    startPass();
}

// Each pass gets what is left of the whole scan's time: of 60000 ms with 45000 gone, 15000.
// remainingTime() gives 0 when overdue and -1 when the timer is not active, hence the floor of 1.
void RangeScan::startPass() {
    const std::vector<RunInput> inputs = search_.passInputs();
    // No engine may outlast the scan.
    study_->setTimeLimit(std::max(1, deadline_.remainingTime()));
    study_->start(QList<RunInput>(inputs.begin(), inputs.end()));
}

void RangeScan::passFinished() {
    if (!running_)
        return;
    // The answers carry no values, so the search can match them only by position: they stay in the
    // order of the study's points.
    std::vector<core::Told> told;
    for (const StudyPoint& point : study_->points())
        told.push_back(toldBy(point));
    search_.passEnded(told);
    result_ = fromCore(search_.result());
    if (search_.ended) {
        finish();
        return;
    }
    startPass();
}

void RangeScan::cancel() {
    if (!running_)
        return;
    study_->cancel();
}

// State and result are settled before the signal, so a slot may read result() or start another
// scan.
void RangeScan::finish() {
    running_ = false;
    deadline_.stop();
    result_ = fromCore(search_.result());
    emit finished();
}

ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan) {
    RangeScan scan(dataDirectory);
    QEventLoop loop;
    QObject::connect(&scan, &RangeScan::finished, &loop, &QEventLoop::quit);
    scan.start(plan);
    // Had the scan ended inside start(), quit() would have come before exec() and the loop would
    // wait for ever.
    if (scan.isRunning())
        loop.exec();
    return scan.result();
}

} // namespace run
