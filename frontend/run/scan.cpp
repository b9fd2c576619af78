#include "scan.h"

#include "rangos.h"

#include <QEventLoop>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace run {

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

namespace {

// `count` values evenly spaced from `from` to `to`, both ends included, on the grain, inside
// the range and without repeats.
QList<double> spread(double from, double to, int count, double grain, const ValueRange& range) {
    QList<double> values;
    for (int i = 0; i < count; ++i) {
        const double exact = count == 1 ? from : from + (to - from) * i / (count - 1);
        double v = std::round(exact / grain) * grain;
        v = asSent(std::clamp(v, range.from, range.to));
        if (!values.contains(v))
            values.append(v);
    }
    return values;
}

} // namespace

ValueRange inputRange(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet: {
        // Rounded inwards to the scan's grain, so that every value tried passes the T1 check.
        const double lo = shownTemperature(RANGO_T1_MIN, unit);
        const double hi = shownTemperature(RANGO_T1_MAX, unit);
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

// ---- The result ---------------------------------------------------------------------------

std::optional<ValueRange> ScanResult::answeringRange() const {
    std::optional<ValueRange> range;
    for (int i = 0; i < values.size(); ++i) {
        if (!answered.value(i))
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
    for (int i = 0; i < values.size(); ++i) {
        if (!answered.value(i))
            continue;
        const double distance = std::fabs(values[i] - value);
        if (!nearest || distance < std::fabs(*nearest - value) ||
            (distance == std::fabs(*nearest - value) && values[i] < *nearest))
            nearest = values[i];
    }
    return nearest;
}

int ScanResult::answeredCount() const {
    return static_cast<int>(std::count(answered.begin(), answered.end(), true));
}

// ---- The scan -----------------------------------------------------------------------------

RangeScan::RangeScan(const QString& dataDirectory, QObject* parent)
    : QObject(parent), study_(std::make_unique<Study>(dataDirectory)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (running_)
            study_->cancel(); // its finished() ends the scan, incomplete
    });
    connect(study_.get(), &Study::finished, this, &RangeScan::passFinished);
}

RangeScan::~RangeScan() {
    running_ = false;
    study_.reset();
}

void RangeScan::setParallelRuns(int count) {
    study_->setParallelRuns(count);
}

void RangeScan::start(const ScanPlan& plan) {
    cancel();
    plan_ = plan;
    plan_.points = std::max(3, plan_.points);
    plan_.refine = std::max(0, plan_.refine);
    if (!plan_.range)
        plan_.range = inputRange(plan_.variable, plan_.base.unit);
    result_ = ScanResult();
    running_ = true;
    pass_ = 0;
    deadline_.start(std::max(1, plan_.timeLimitMs));
    const ValueRange& range = *plan_.range;
    startPass(spread(range.from, range.to, plan_.points, grainOf(plan_.variable), range));
}

void RangeScan::startPass(const QList<double>& values) {
    ++pass_;
    QList<RunInput> inputs;
    for (double value : values) {
        RunInput input = plan_.base;
        setVariedValue(input, plan_.variable, value);
        inputs.append(input);
    }
    // No engine may outlast the scan.
    study_->setTimeLimit(std::max(1, deadline_.remainingTime()));
    study_->start(inputs);
}

void RangeScan::passFinished() {
    if (!running_)
        return;
    bool cut = false;
    for (const StudyPoint& point : study_->points()) {
        if (!point.finished) {
            cut = true;
            continue;
        }
        const double value = variedValue(point.input, plan_.variable);
        result_.values.append(value);
        result_.answered.append(point.outcome.ok());
    }
    // Keep both lists in ascending order of the values.
    QList<int> order(result_.values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return result_.values[a] < result_.values[b]; });
    ScanResult sorted;
    for (int i : order) {
        sorted.values.append(result_.values[i]);
        sorted.answered.append(result_.answered[i]);
    }
    result_.values = sorted.values;
    result_.answered = sorted.answered;
    if (cut) {
        finish(false);
        return;
    }
    if (pass_ > 1 || plan_.refine == 0) {
        finish(true);
        return;
    }
    // Second pass: between each end of what answered and the failing value next to it.
    QList<double> more;
    const double grain = grainOf(plan_.variable);
    const auto between = [&](int inside, int outside) {
        if (outside < 0 || outside >= result_.values.size())
            return;
        const double a = result_.values[outside], b = result_.values[inside];
        for (double v : spread(a, b, plan_.refine + 2, grain, *plan_.range))
            if (v != a && v != b && !more.contains(v))
                more.append(v);
    };
    const auto first = std::find(result_.answered.begin(), result_.answered.end(), true);
    if (first != result_.answered.end()) {
        const int lo = static_cast<int>(first - result_.answered.begin());
        const int hi = static_cast<int>(result_.answered.lastIndexOf(true));
        between(lo, lo - 1);
        between(hi, hi + 1);
    }
    if (more.isEmpty()) {
        finish(true);
        return;
    }
    startPass(more);
}

void RangeScan::cancel() {
    if (!running_)
        return;
    study_->cancel();
}

void RangeScan::finish(bool complete) {
    running_ = false;
    deadline_.stop();
    result_.complete = complete;
    emit finished();
}

ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan) {
    RangeScan scan(dataDirectory);
    QEventLoop loop;
    QObject::connect(&scan, &RangeScan::finished, &loop, &QEventLoop::quit);
    scan.start(plan);
    if (scan.isRunning())
        loop.exec();
    return scan.result();
}

} // namespace run
