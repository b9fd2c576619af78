#pragma once

#include "core/nearest.h"
#include "run/runinput.h"
#include "run/scan.h"
#include "run/study.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace run {

// Where the model answers near a refused run, and its sentence: the core's (core/nearest.h),
// with QString and QList here.
using core::kConditionsNearby;
using core::Side;
using core::SideFinding;

// Every value of an input's scale at its resolution, ascending (core::scaleValues).
QList<double> scaleValues(StudyVariable variable, TemperatureUnit unit);

// What a search around one refused run tried for one input, the others held at the run's:
// each value of the input's scale that was tried, and whether the model answered there.
struct Nearby {
    StudyVariable variable;
    ScanResult scan; // complete: the search of this input ended by itself
};

// What the values tried tell of one side of the refused run's own value (core::sideFinding).
SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side);

// The sentence for the refused run's "AVISO" (core::nearbyText), numbers as the default locale
// writes them. Empty when nothing was found (no input).
QString nearbyText(const RunInput& base, const QList<Nearby>& found);

// The search around a run the model did not answer: the values of core::NearbySearch, all
// within one time bound (2 s unless set). The engines run in parallel (as many as the machine
// has cores) for the three inputs together, in run directories of their own. Asynchronous:
// finished() comes once.
class NearbyConditions : public QObject {
    Q_OBJECT
public:
    explicit NearbyConditions(const QString& dataDirectory, QObject* parent = nullptr);
    ~NearbyConditions() override;

    void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    void setParallelRuns(int count);
    void start(const RunInput& base);
    bool isRunning() const { return running_; }
    // What was tried, one entry per input of kConditionsNearby (none without the engine).
    const QList<Nearby>& found() const { return found_; }
    // The sentence of nearbyText() for what was found.
    QString text() const { return nearbyText(base_, found_); }

signals:
    void finished();

private:
    void pointFinished(int index);
    QList<RunInput> nextInputs(int count);
    void finish();

    QString dataDirectory_;
    int timeLimitMs_ = core::kNearbyTimeLimitMs;
    RunInput base_;
    std::unique_ptr<Study> study_;
    QTimer deadline_;
    core::NearbySearch search_;
    QList<Nearby> found_;
    bool running_ = false;
};

} // namespace run
