/*
 * Looks for conditions near a refused run where the model answers, by feeding the inputs
 * core::NearbySearch proposes to a Study. start() sends a first batch; pointFinished() reports an
 * ended point to search_, refreshes found_ and adds inputs while engines are free; finish() closes
 * the search and emits finished(). One deadline_ covers the whole search and cancels the study
 * when it expires. The free functions convert between the core's standard types and Qt's.
 */
#include "run/nearest.h"

#include "run/rundir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <algorithm>

namespace run {

namespace {

core::Nearby toCore(const Nearby& nearby) {
    return {nearby.variable, toCore(nearby.scan)};
}

} // namespace

QList<double> scaleValues(StudyVariable variable, TemperatureUnit unit) {
    const std::vector<double> values = core::scaleValues(variable, unit);
    return QList<double>(values.begin(), values.end());
}

SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side) {
    return core::sideFinding(base, toCore(nearby), side);
}

QString nearbyText(const RunInput& base, const QList<Nearby>& found) {
    std::vector<core::Nearby> each;
    for (const Nearby& n : found)
        each.push_back(toCore(n));
    return QString::fromStdString(
        core::nearbyText(base, each, QLocale().decimalPoint().toStdString()));
}

// ---- The search ---------------------------------------------------------------------------

NearbyConditions::NearbyConditions(const QString& dataDirectory, QObject* parent)
    : QObject(parent), dataDirectory_(dataDirectory),
      study_(std::make_unique<Study>(dataDirectory)) {
    // Only whether each run answers counts.
    study_->setIgnoreTrace(true);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (running_)
            study_->cancel(); // its finished() ends the search
    });
    connect(study_.get(), &Study::pointFinished, this, &NearbyConditions::pointFinished);
    connect(study_.get(), &Study::finished, this, [this] {
        if (running_)
            finish();
    });
}

NearbyConditions::~NearbyConditions() {
    // Cleared first, so the handlers ignore what the study may still signal. Left to member order,
    // study_ would be destroyed after search_ and found_, which those handlers use.
    running_ = false;
    study_.reset();
}

void NearbyConditions::setParallelRuns(int count) {
    study_->setParallelRuns(count);
}

void NearbyConditions::start(const RunInput& base) {
    if (running_)
        return;
    base_ = base;
    found_.clear();
    running_ = true;
    // Without the engine and its tables no run could answer: nothing is found, and nothing said.
    const QDir data(dataDirectory_);
    bool ready = QFileInfo(enginePath(dataDirectory_)).isExecutable();
    for (const QString& table : RunDirectory::tableNames())
        ready = ready && data.exists(table);
    if (!ready) {
        search_ = core::NearbySearch();
        search_.found.clear();
        // Deferred to the event loop, so finished() is not emitted inside start(); running_ stays
        // true until then.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    search_ = core::NearbySearch(base, timeLimitMs_);
    // found_ keeps the order of search_.found, because pointFinished() pairs the two lists by
    // index.
    for (const core::Nearby& n : search_.found)
        found_.append({n.variable, ScanResult()});
    deadline_.start(search_.timeLimitMs());
    study_->setTimeLimit(search_.timeLimitMs());
    const QList<RunInput> first = nextInputs(study_->parallelRuns());
    if (first.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    study_->start(first);
}

QList<RunInput> NearbyConditions::nextInputs(int count) {
    const std::vector<RunInput> inputs = search_.next(count);
    return QList<RunInput>(inputs.begin(), inputs.end());
}

void NearbyConditions::pointFinished(int index) {
    if (!running_)
        return;
    if (!search_.pointEnded(size_t(index), toldBy(study_->points()[index])))
        return;
    for (size_t i = 0; i < search_.found.size(); ++i)
        found_[qsizetype(i)].scan = fromCore(search_.found[i].scan);
    // The engines kept busy while values are wanted; the study ends once none is.
    study_->setTimeLimit(std::max(1, deadline_.remainingTime()));
    // Only the free places are filled: with 8 parallel runs and 5 in flight, 3 inputs are asked
    // for.
    const QList<RunInput> more = nextInputs(study_->parallelRuns() - search_.inFlight);
    if (!more.isEmpty())
        study_->add(more);
}

void NearbyConditions::finish() {
    running_ = false;
    deadline_.stop();
    search_.finish();
    found_.clear();
    for (const core::Nearby& n : search_.found)
        found_.append({n.variable, fromCore(n.scan)});
    // Emitted last, when isRunning() is already false and found() holds the final scans.
    emit finished();
}

} // namespace run
