#pragma once

#include "core/study.h"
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

// The plan of a study, its values and their note: the core's (core/study.h), with their texts as
// QString and their numbers as a QLocale writes them here.
using core::kMaxStudyPoints;
using core::setVariedValue;
using core::StudyMethods;
using core::StudyPlan;
using core::StudyVariable;
using core::variedValue;

// The inputs of every run of the plan into *inputs, in order (see core::studyInputs); an empty
// text on success, else the Spanish sentence of the "AVISO", with its numbers written as
// `locale` writes them; *inputs is then empty.
QString studyInputs(const StudyPlan& plan, const QLocale& locale, QList<RunInput>* inputs);
// Where the values of a plan differ from what its boxes ask (see core::studyValuesNote).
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

// The table of a study as it is exported (see core::studyHeader and core::studyRows), its
// cooling-water flows with the density table loaded (waterDensity()). `number` writes each
// number (a CSV dialect's, or the window's), and with its decimal separator the quantities.
QStringList studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit);
// The titles of the seven result columns: T2 to T6 in `unit`, then the two flows.
QStringList resultHeader(TemperatureUnit unit);
QString pointState(const StudyPoint& point);
QList<QStringList> studyRows(const QList<StudyPoint>& points, TemperatureUnit unit,
                             const std::function<QString(double)>& number);
// The same as a CSV document of the dialect.
QByteArray studyCsv(const QList<StudyPoint>& points, TemperatureUnit unit, CsvDialect dialect);

} // namespace run
