#include "study.h"

#include "flow.h"
#include "salidas.h"

#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <deque>
#include <utility>

namespace run {

// ---- The plan -----------------------------------------------------------------------------

namespace {

std::string pointOf(const QLocale& locale) {
    return locale.decimalPoint().toStdString();
}

} // namespace

QString variableTitle(StudyVariable variable, TemperatureUnit unit) {
    return QString::fromStdString(core::variableTitle(variable, unit));
}

QString studyValuesNote(const StudyPlan& plan, const QLocale& locale) {
    return QString::fromStdString(core::studyValuesNote(plan, pointOf(locale)));
}

QString studyInputs(const StudyPlan& plan, const QLocale& locale, QList<RunInput>* inputs) {
    std::vector<RunInput> planned;
    const std::string problem = core::studyInputs(plan, &planned, pointOf(locale));
    *inputs = QList<RunInput>(planned.begin(), planned.end());
    return QString::fromStdString(problem);
}

// ---- The runs -----------------------------------------------------------------------------

namespace {

// Whether the run leaves its directory as a run that went well leaves it: the engine ended by
// itself with its results, or with an exit code that says nothing about the directory.
bool directoryReusable(const RunOutcome& outcome) {
    return outcome.outcome == Outcome::Ok ||
           (outcome.outcome == Outcome::Failed && outcome.exitCode != SALIDA_RESULTADOS);
}

} // namespace

// The points no lane has taken yet, and how each is to run.
struct Study::Queue {
    QMutex mutex;
    std::deque<std::pair<int, RunInput>> points; // the point's index in the study, its input
    std::atomic<int> timeLimitMs{20000};
    std::atomic<bool> ignoreTrace{false};
};

// A thread of its own that runs one point after another: as soon as its engine has ended it
// takes the next point from the queue, and hands each outcome to the study's thread.
class Study::Lane {
public:
    Lane(Study* study, int generation, std::shared_ptr<Queue> queue, const QString& data)
        : worker_(new Worker(study, generation, std::move(queue), data)) {
        worker_->moveToThread(&thread_);
        thread_.start();
    }
    // Stops the engine running and removes the directory; the thread ends.
    ~Lane() {
        worker_->deleteLater(); // as the thread ends, in it
        thread_.quit();
        thread_.wait();
    }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    // Takes the next point unless its engine is running.
    void wake() {
        QMetaObject::invokeMethod(
            worker_, [w = worker_] { w->next(); }, Qt::QueuedConnection);
    }

private:
    // Lives in the lane's thread. The engine goes before its directory (members are destroyed
    // in reverse order), so the directory is removed once nothing runs in it.
    class Worker : public QObject {
    public:
        Worker(Study* study, int generation, std::shared_ptr<Queue> queue, const QString& data)
            : study_(study), generation_(generation), queue_(std::move(queue)), data_(data) {}

        void next() {
            // A run that ends while it is being started comes back here; the loop goes on.
            if (taking_)
                return;
            taking_ = true;
            while (!engine_) {
                int index = -1;
                RunInput input;
                {
                    const QMutexLocker lock(&queue_->mutex);
                    if (queue_->points.empty())
                        break;
                    index = queue_->points.front().first;
                    input = queue_->points.front().second;
                    queue_->points.pop_front();
                }
                // The directory an earlier point left as the engine left it serves this one:
                // the engine removes the results of the earlier run before it reads PASS.txt.
                if (!directory_)
                    directory_ = std::make_unique<RunDirectory>(data_);
                QString failure = directory_->error();
                if (failure.isEmpty())
                    failure = writeRunPassFile(directory_->path(), input);
                if (!failure.isEmpty()) {
                    directory_.reset();
                    RunOutcome outcome;
                    outcome.engineMessage = failure;
                    report(index, outcome);
                    continue;
                }
                engine_ = std::make_unique<EngineRun>(enginePath(data_), directory_->path());
                engine_->setTimeLimit(queue_->timeLimitMs);
                engine_->setIgnoreTrace(queue_->ignoreTrace);
                connect(engine_.get(), &EngineRun::finished, this,
                        [this, index](const RunOutcome& outcome) { ended(index, outcome); });
                engine_->start();
            }
            taking_ = false;
        }

    private:
        void ended(int index, const RunOutcome& outcome) {
            // The engine's object goes once this signal has returned.
            engine_.release()->deleteLater();
            if (!directoryReusable(outcome))
                directory_.reset();
            report(index, outcome);
            next();
        }
        void report(int index, const RunOutcome& outcome) {
            QMetaObject::invokeMethod(
                study_,
                [study = study_, generation = generation_, index, outcome] {
                    study->pointDone(generation, index, outcome);
                },
                Qt::QueuedConnection);
        }

        Study* study_;
        int generation_;
        std::shared_ptr<Queue> queue_;
        QString data_;
        bool taking_ = false;
        std::unique_ptr<RunDirectory> directory_;
        std::unique_ptr<EngineRun> engine_;
    };

    QThread thread_;
    Worker* worker_;
};

Study::Study(const QString& dataDirectory, QObject* parent)
    : QObject(parent), dataDirectory_(dataDirectory),
      parallel_(std::max(1, QThread::idealThreadCount())), queue_(std::make_shared<Queue>()) {}

Study::~Study() {
    stopLanes();
}

void Study::setTimeLimit(int milliseconds) {
    queue_->timeLimitMs = milliseconds;
}

void Study::setIgnoreTrace(bool ignore) {
    queue_->ignoreTrace = ignore;
}

void Study::start(const QList<RunInput>& inputs) {
    cancel();
    points_.clear();
    finished_ = 0;
    ++generation_;
    running_ = true;
    add(inputs);
}

void Study::add(const QList<RunInput>& inputs) {
    if (!running_)
        return;
    {
        const QMutexLocker lock(&queue_->mutex);
        for (const RunInput& input : inputs) {
            queue_->points.emplace_back(int(points_.size()), input);
            points_.append(StudyPoint{input, false, RunOutcome()});
        }
    }
    // As many lanes as points still to run, up to the engines allowed at once.
    const size_t wanted = size_t(std::min<qsizetype>(parallel_, points_.size() - finished_));
    while (lanes_.size() < wanted)
        lanes_.push_back(std::make_unique<Lane>(this, generation_, queue_, dataDirectory_));
    for (const std::unique_ptr<Lane>& lane : lanes_)
        lane->wake();
    if (finished_ == points_.size()) {
        running_ = false;
        stopLanes();
        emit finished();
    }
}

void Study::pointDone(int generation, int index, const RunOutcome& outcome) {
    if (generation != generation_ || !running_)
        return;
    points_[index].finished = true;
    points_[index].outcome = outcome;
    ++finished_;
    emit pointFinished(index);
    if (running_ && generation == generation_ && finished_ == points_.size()) {
        running_ = false;
        stopLanes();
        emit finished();
    }
}

// Each engine is stopped at once, and its run directory removed after it.
void Study::stopLanes() {
    {
        const QMutexLocker lock(&queue_->mutex);
        queue_->points.clear();
    }
    lanes_.clear();
}

void Study::cancel() {
    if (!running_)
        return;
    running_ = false;
    stopLanes();
    for (StudyPoint& point : points_)
        if (!point.finished)
            point.outcome.outcome = Outcome::Cancelled;
    emit finished();
}

void Study::clear() {
    cancel();
    points_.clear();
    finished_ = 0;
    ++generation_; // an outcome still on its way belongs to the points cleared
}

// ---- The table ----------------------------------------------------------------------------

namespace {

QStringList fromCore(const core::Cells& cells) {
    QStringList list;
    list.reserve(qsizetype(cells.size()));
    for (const std::string& cell : cells)
        list << QString::fromStdString(cell);
    return list;
}

core::StudyPoint toCore(const StudyPoint& point) {
    return {point.input, point.finished, run::toCore(point.outcome)};
}

std::vector<core::StudyPoint> toCore(const QList<StudyPoint>& points) {
    std::vector<core::StudyPoint> all;
    all.reserve(size_t(points.size()));
    for (const StudyPoint& point : points)
        all.push_back(toCore(point));
    return all;
}

} // namespace

QStringList resultHeader(TemperatureUnit unit) {
    return fromCore(core::resultHeader(unit));
}

QStringList studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit) {
    return fromCore(core::studyHeader(t1Unit, unit));
}

QString pointState(const StudyPoint& point) {
    return QString::fromStdString(core::pointState(toCore(point)));
}

QList<QStringList> studyRows(const QList<StudyPoint>& points, TemperatureUnit unit,
                             const std::function<QString(double)>& number) {
    // The separator `number` writes between the digits of "0.5".
    const QString half = number(0.5);
    const std::string point = half.mid(1, half.size() - 2).toStdString();
    QList<QStringList> rows;
    for (const core::Cells& row : core::studyRows(toCore(points), unit, waterDensity(), point))
        rows << fromCore(row);
    return rows;
}

QByteArray studyCsv(const QList<StudyPoint>& points, TemperatureUnit unit, CsvDialect dialect) {
    return QByteArray::fromStdString(core::studyCsv(toCore(points), unit, dialect, waterDensity()));
}

} // namespace run
