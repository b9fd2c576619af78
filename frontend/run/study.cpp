#include "study.h"

#include "checks.h"
#include "core/quantities.h"
#include "flow.h"
#include "numbers.h"
#include "salidas.h"

#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <utility>

namespace run {

// ---- The plan -----------------------------------------------------------------------------

namespace {

double* variedField(RunInput& input, StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return &input.t1;
    case StudyVariable::Pressure:
        return &input.pressure;
    case StudyVariable::Level:
        return &input.level;
    case StudyVariable::Rotameter:
        break;
    }
    return &input.rotameter;
}

// The values from `from` towards `to`; empty with *problem set when there are none or too many.
// A step that does not divide the range ends at `to` too, the last interval shorter; rotameter
// readings are whole numbers, as the dialog gives them, each value taken once. *shortLast tells
// whether a last value was added for `to`.
QList<double> studyValues(const StudyPlan& plan, int perValue, QString* problem,
                          bool* shortLast = nullptr) {
    const double span = plan.to - plan.from;
    if (!std::isfinite(span) || span == 0) {
        *problem = QStringLiteral("Los valores inicial y final del estudio deben ser distintos.");
        return {};
    }
    const int most = kMaxStudyPoints / perValue;
    double count = 0;
    bool added = false;
    if (plan.step) {
        const double step = std::fabs(*plan.step);
        if (!(step > 0) || !std::isfinite(step)) {
            *problem = QStringLiteral("El paso del estudio debe ser un número mayor que 0.");
            return {};
        }
        // A last value that falls short of `to` by rounding alone still counts.
        count = std::floor(std::fabs(span) / step * (1 + 1e-12)) + 1;
        if (std::fabs(span) - step * (count - 1) > step * 1e-9)
            added = true;
    } else {
        count = plan.points;
        if (count < 2) {
            *problem = QStringLiteral("Un estudio necesita al menos 2 puntos.");
            return {};
        }
    }
    if (shortLast)
        *shortLast = added;
    if (added)
        count += 1;
    if (count > most) {
        *problem = perValue > 1 ? QStringLiteral("Un estudio puede tener como mucho %1 puntos "
                                                 "(%2 por cada método); con estos valores "
                                                 "serían %3 por método.")
                                      .arg(kMaxStudyPoints)
                                      .arg(most)
                                      .arg(count, 0, 'f', 0)
                                : QStringLiteral("Un estudio puede tener como mucho %1 puntos; "
                                                 "con estos valores serían %2.")
                                      .arg(kMaxStudyPoints)
                                      .arg(count, 0, 'f', 0);
        return {};
    }
    QList<double> values;
    const int n = static_cast<int>(count);
    // Evenly spaced points are rounded to a thousandth of their spacing: 20 to 95 in 30 points
    // sends 22.586, not 22.5862068965517.
    const double grain = std::pow(10.0, std::floor(std::log10(std::fabs(span) / (n - 1))) - 3);
    for (int i = 0; i < n; ++i) {
        double v;
        if (plan.step && !(added && i == n - 1))
            v = plan.from + std::copysign(std::fabs(*plan.step), span) * i;
        else if (i == n - 1)
            v = plan.to;
        else
            v = plan.from + std::round(span * i / (n - 1) / grain) * grain;
        if (plan.variable == StudyVariable::Rotameter)
            v = std::round(v);
        if (!values.contains(asSent(v)))
            values.append(asSent(v));
    }
    return values;
}

} // namespace

double variedValue(const RunInput& input, StudyVariable variable) {
    RunInput copy = input;
    return *variedField(copy, variable);
}

void setVariedValue(RunInput& input, StudyVariable variable, double value) {
    *variedField(input, variable) = value;
}

QString variableTitle(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet:
        return QStringLiteral("T1 (%1)").arg(run::unitName(unit));
    case StudyVariable::Pressure:
        return QStringLiteral("Presión de operación (psig)");
    case StudyVariable::Level:
        return QStringLiteral("Nivel (cm)");
    case StudyVariable::Rotameter:
        break;
    }
    return QStringLiteral("Rotámetro (GPM)");
}

QString studyValuesNote(const StudyPlan& plan, const QLocale& locale) {
    QString problem;
    bool shortLast = false;
    const QList<double> values = studyValues(plan, 1, &problem, &shortLast);
    if (!problem.isEmpty() || values.size() < 2)
        return QString();
    QStringList notes;
    if (shortLast)
        notes << QStringLiteral("El paso %1 no divide el rango: el estudio acaba en %2 y su "
                                "último intervalo, de %3 a %2, es más corto.")
                     .arg(shownNumber(std::fabs(*plan.step), locale),
                          shownNumber(values.last(), locale),
                          shownNumber(values[values.size() - 2], locale));
    bool rounded = false;
    if (plan.variable == StudyVariable::Rotameter) {
        QString unused;
        StudyPlan exact = plan;
        exact.variable = StudyVariable::Level; // the same values, not rounded
        rounded = studyValues(exact, 1, &unused) != values;
    }
    if (rounded) {
        QStringList readings;
        for (double v : values)
            readings << shownNumber(v, locale);
        notes << QStringLiteral("El rotámetro solo marca lecturas enteras: el estudio usa las "
                                "lecturas %1 y %2.")
                     .arg(readings.mid(0, readings.size() - 1).join(QStringLiteral(", ")),
                          readings.last());
    }
    return notes.join(QLatin1Char(' '));
}

QString studyInputs(const StudyPlan& plan, const QLocale& locale, QList<RunInput>* inputs) {
    inputs->clear();
    QList<Method> methods;
    if (plan.methods != StudyMethods::Literature)
        methods.append(Method::NewCorrelation);
    if (plan.methods != StudyMethods::New)
        methods.append(Method::Literature);
    QString problem;
    const QList<double> values = studyValues(plan, methods.size(), &problem);
    if (!problem.isEmpty())
        return problem;
    QList<RunInput> planned;
    for (double value : values) {
        for (Method method : methods) {
            RunInput input = plan.base;
            *variedField(input, plan.variable) = value;
            input.method = method;
            problem = inputProblem(input, locale);
            if (!problem.isEmpty())
                return problem;
            planned.append(input);
        }
    }
    *inputs = planned;
    return QString();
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

QStringList resultHeader(TemperatureUnit unit) {
    QStringList header;
    for (const core::Output& output : core::kOutputs)
        header << QStringLiteral("%1 (%2)").arg(QLatin1String(output.name),
                                                output.kind == core::OutputKind::Temperature
                                                    ? run::unitName(unit)
                                                    : QStringLiteral("kg/s"));
    return header;
}

QStringList studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit) {
    // The two codes' columns say what each code stands for.
    QStringList methods, units;
    for (Method method : kMethods)
        methods << QStringLiteral("%1 %2")
                       .arg(methodCode(method))
                       .arg(run::methodName(method).toLower());
    for (TemperatureUnit u : kTemperatureUnits)
        units << QStringLiteral("%1 %2").arg(unitCode(u)).arg(run::unitName(u));
    QStringList header = {
        QStringLiteral("T1 (%1)").arg(run::unitName(t1Unit)),
        QStringLiteral("Tamb (ºC)"),
        QStringLiteral("Pamb corregida (mmHg)"),
        QStringLiteral("Presión de operación (psig)"),
        QStringLiteral("Nivel (cm)"),
        QStringLiteral("Rotámetro (GPM)"),
        QStringLiteral("Método (%1)").arg(methods.join(QStringLiteral(" / "))),
        QStringLiteral("Unidad de T1 (%1)").arg(units.join(QStringLiteral(" / ")))};
    // The flow the reading stands for comes last, so that the columns before keep their places.
    return header << resultHeader(unit) << QStringLiteral("Estado")
                  << QStringLiteral("Caudal de agua (L/min)")
                  << QStringLiteral("Caudal de agua (kg/s)")
                  << QStringLiteral("Solución del condensador (iterativa / directa)")
                  << QStringLiteral("T4 sin sobrecalentamiento (sí: T4 = T3)");
}

QString pointState(const StudyPoint& point) {
    if (point.outcome.ok())
        return QStringLiteral("ok");
    if (!point.finished && point.outcome.outcome != Outcome::Cancelled)
        return QStringLiteral("pendiente");
    return point.outcome.reason();
}

QList<QStringList> studyRows(const QList<StudyPoint>& points, TemperatureUnit unit,
                             const std::function<QString(double)>& number) {
    QList<QStringList> rows;
    for (const StudyPoint& point : points) {
        const RunInput& in = point.input;
        QStringList row = {number(in.t1),
                           number(in.tamb),
                           number(in.pamb),
                           number(in.pressure),
                           number(in.level),
                           number(in.rotameter),
                           QString::number(methodCode(in.method)),
                           QString::number(unitCode(in.unit))};
        if (point.outcome.ok() && point.outcome.results) {
            const Results& r = *point.outcome.results;
            for (double t : {r.t2, r.t3, r.t4, r.t5, r.t6})
                row.append(shownQuantity(shownTemperature(t, unit), Shown::Temperature, number));
            row << shownQuantity(r.flowEvap, Shown::MassFlow, number)
                << shownQuantity(r.flowCond, Shown::MassFlow, number);
        } else {
            for (int i = 0; i < 7; ++i)
                row.append(QString());
        }
        row.append(pointState(point));
        const CoolingFlow flow = coolingFlow(in);
        row << shownQuantity(flow.litresPerMinute, Shown::FlowLitres, number)
            << (flow.kgPerSecond ? shownQuantity(*flow.kgPerSecond, Shown::FlowKilograms, number)
                                 : QString());
        if (point.outcome.ok() && point.outcome.results)
            row << run::solutionName(point.outcome.results->solution)
                << (point.outcome.results->t4WithoutSuperheating() ? QStringLiteral("sí")
                                                                   : QStringLiteral("no"));
        else
            row << QString() << QString();
        rows.append(row);
    }
    return rows;
}

QByteArray studyCsv(const QList<StudyPoint>& points, TemperatureUnit unit, CsvDialect dialect) {
    const TemperatureUnit t1Unit =
        points.isEmpty() ? TemperatureUnit::Celsius : points.first().input.unit;
    return csvDocument(
        studyHeader(t1Unit, unit),
        studyRows(points, unit, [dialect](double v) { return csvNumber(v, dialect); }), dialect);
}

} // namespace run
