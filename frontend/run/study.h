#pragma once

#include "core/variable.h"
#include "engine.h"
#include "export.h"
#include "rundir.h"
#include "runinput.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace run {

// The condition a study varies, and its value in an input: the core's (core/variable.h).
using core::setVariedValue;
using core::StudyVariable;
using core::variedValue;

// The evaporator methods a study runs: one of them, or both as two series.
enum class StudyMethods { New, Literature, Both };

// What a study runs: the base case, the varied condition over a range, and the methods.
struct StudyPlan {
    RunInput base; // its pamb is the corrected barometer reading
    StudyVariable variable = StudyVariable::Inlet;
    double from = 20, to = 95;  // in the unit of the variable (T1 in the unit of base.unit)
    std::optional<double> step; // the step between two points; else `points` evenly spaced
    int points = 30;
    StudyMethods methods = StudyMethods::New;
};

// The most points a study runs (values times methods).
const int kMaxStudyPoints = 500;

// The inputs of every run of the plan into *inputs, in order: each value from `from` towards
// `to` (with a step, `to` itself the last even where the step does not divide the range; whole
// readings for the rotameter), with the new correlation first where both methods run. An empty text
// on success, else the Spanish sentence of the "AVISO", with its numbers written as `locale` writes
// them, when the plan cannot be run (no step or too many points, or a value outside the range of
// the main window's checks); *inputs is then empty.
QString studyInputs(const StudyPlan& plan, const QLocale& locale, QList<RunInput>* inputs);
// Where the values of a plan differ from what its boxes ask, in sentences for the window and the
// command line: a step that does not divide the range still ends at `to`, the last interval
// shorter; a rotameter study takes whole readings, as the rotameter's scale shows them (which
// ones are named). Empty when neither applies, or when the plan cannot be run.
QString studyValuesNote(const StudyPlan& plan, const QLocale& locale);

// Its name and unit for a column or an axis, for example "T1 (ºC)" or "Presión (psig)".
QString variableTitle(StudyVariable variable, TemperatureUnit unit);

// One point of a study: what PASS.txt received and how the run ended.
struct StudyPoint {
    RunInput input;
    bool finished = false; // false: not run yet, or never run because the study was cancelled
    RunOutcome outcome;
};

// Runs the points of a study, each as one ordinary run of the engine in a run directory of the
// study's own, as many at once as the machine has cores. Each engine at once is a lane: a thread
// of its own that takes the next point, writes its PASS.txt, starts the engine and reads what it
// left, so that the thread driving the study (the window's) only takes in the outcomes and no
// engine waits on it to be started. A lane's directory serves one point after another while
// their runs end by themselves (the engine removes the earlier run's results before it reads
// PASS.txt); every one is removed when the study ends. Asynchronous: pointFinished() for each
// point as it ends, then finished() once (also after cancel()).
class Study : public QObject {
    Q_OBJECT
public:
    // `dataDirectory` holds kalvex and the property tables.
    explicit Study(const QString& dataDirectory, QObject* parent = nullptr);
    ~Study() override; // stops running engines and removes their run directories

    // The time limit of each point started from now on.
    void setTimeLimit(int milliseconds);
    // How many engines run at once (at least 1); the machine's cores unless set.
    void setParallelRuns(int count) { parallel_ = count < 1 ? 1 : count; }
    int parallelRuns() const { return parallel_; }
    // The engines' traces thrown away unread (EngineRun::setIgnoreTrace).
    void setIgnoreTrace(bool ignore);

    void start(const QList<RunInput>& inputs);
    // Adds points to a study under way (also from a handler of pointFinished()), run after
    // those already given; nothing once the study has ended.
    void add(const QList<RunInput>& inputs);
    // Stops the running engines at once; the points finished so far keep their results.
    void cancel();
    // Forgets every point (a study under way is cancelled first).
    void clear();
    bool isRunning() const { return running_; }

    const QList<StudyPoint>& points() const { return points_; }
    int finishedCount() const { return finished_; }

signals:
    void pointFinished(int index);
    void finished();

private:
    struct Queue;
    class Lane;
    void pointDone(int generation, int index, const run::RunOutcome& outcome);
    void stopLanes();

    QString dataDirectory_;
    int parallel_;
    QList<StudyPoint> points_;
    int finished_ = 0;
    bool running_ = false;
    int generation_ = 0; // counts the studies started: outcomes of an earlier one are dropped
    std::shared_ptr<Queue> queue_; // the points still to run, shared with the lanes
    std::vector<std::unique_ptr<Lane>> lanes_;
};

// The table of a study as it is exported: a header naming each column and its unit, then one
// row per point: the eight PASS.txt values, T2 to T6 in `unit`, the two flows of the results
// file, the state ("ok", or the reason in words), then the cooling-water flow of the reading in
// L/min and kg/s (four significant digits; kg/s empty without the density table), how the
// condenser was solved ("iterativa" or "directa") and whether T4 is the saturation temperature
// for want of superheating ("sí" or "no"); a point without results leaves T2 to the flows and
// the last two empty. `number` writes each number.
QStringList studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit);
// The titles of the seven result columns: T2 to T6 in `unit`, then the two flows.
QStringList resultHeader(TemperatureUnit unit);
QString pointState(const StudyPoint& point);
QList<QStringList> studyRows(const QList<StudyPoint>& points, TemperatureUnit unit,
                             const std::function<QString(double)>& number);
// The same as a CSV document of the dialect.
QByteArray studyCsv(const QList<StudyPoint>& points, TemperatureUnit unit, CsvDialect dialect);

} // namespace run
