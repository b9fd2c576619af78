#include "nearest.h"

#include "numbers.h"
#include "rangos.h"
#include "rundir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace run {

namespace {

// The words for an input in a sentence ("cambiando solo T1", "con la presión en ..."), and
// its unit.
QString inputOf(StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return QStringLiteral("T1");
    case StudyVariable::Pressure:
        return QStringLiteral("la presión");
    case StudyVariable::Level:
        return QStringLiteral("el nivel");
    case StudyVariable::Rotameter:
        break;
    }
    return QStringLiteral("la lectura del rotámetro");
}

QString unitOf(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet:
        return QStringLiteral(" ") + run::unitName(unit);
    case StudyVariable::Pressure:
        return QStringLiteral(" psig");
    case StudyVariable::Level:
        return QStringLiteral(" cm");
    case StudyVariable::Rotameter:
        break;
    }
    return QString();
}

// Where a side of the run's own value lies, in words.
QString sideWord(Side side) {
    return side == Side::Below ? QStringLiteral("por debajo") : QStringLiteral("por encima");
}

// A list of inputs as a sentence names them: "T1, la lectura del rotámetro o la presión".
QString either(const QStringList& inputs) {
    if (inputs.size() == 1)
        return inputs.first();
    return QStringList(inputs.mid(0, inputs.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" o ") + inputs.last();
}

// The values of the scale on one side of `own`, the nearest first.
QList<double> sideValues(const QList<double>& scale, double own, Side side) {
    QList<double> values;
    if (side == Side::Below) {
        for (auto it = scale.rbegin(); it != scale.rend(); ++it)
            if (*it < own)
                values.append(*it);
    } else {
        for (double v : scale)
            if (v > own)
                values.append(v);
    }
    return values;
}

} // namespace

QList<double> scaleValues(StudyVariable variable, TemperatureUnit unit) {
    QList<double> values;
    const double grain = grainOf(variable);
    if (variable == StudyVariable::Inlet) {
        // Whole tenths of a degree Celsius, counted as integers so that none drifts.
        const int from = int(std::ceil(RANGO_T1_MIN / grain - 1e-9));
        const int to = int(std::floor(RANGO_T1_MAX / grain + 1e-9));
        for (int i = from; i <= to; ++i)
            values.append(asSent(shownTemperature(i / 10.0, unit)));
        return values;
    }
    // The scan's ranges, but from the first step of the scale: 0.5 psig, 1 cm.
    const ValueRange range = inputRange(variable, unit);
    const double lowest = variable == StudyVariable::Rotameter ? range.from : grain;
    const double highest = range.to;
    const int from = int(std::ceil(lowest / grain - 1e-9));
    const int to = int(std::floor(highest / grain + 1e-9));
    for (int i = from; i <= to; ++i)
        values.append(asSent(i * grain));
    return values;
}

SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side) {
    const QList<double> values = sideValues(scaleValues(nearby.variable, base.unit),
                                            variedValue(base, nearby.variable), side);
    // A value tried matches a value of the scale to within a thousandth of the resolution.
    const double tolerance = grainOf(nearby.variable) * 1e-3;
    SideFinding finding;
    for (double v : values) {
        const ScanResult& scan = nearby.scan;
        const auto at = std::lower_bound(scan.values.begin(), scan.values.end(), v - tolerance);
        if (at == scan.values.end() || *at > v + tolerance) {
            finding.kind = SideFinding::Kind::CutShort;
            return finding;
        }
        finding.value = v;
        if (scan.answered.value(int(at - scan.values.begin()))) {
            finding.kind = SideFinding::Kind::Answers;
            return finding;
        }
    }
    finding.kind = values.isEmpty() ? SideFinding::Kind::NoValues : SideFinding::Kind::NoneAnswers;
    if (finding.kind == SideFinding::Kind::NoneAnswers)
        finding.value.reset();
    return finding;
}

QString nearbyText(const RunInput& base, const QList<Nearby>& found) {
    using Kind = SideFinding::Kind;
    const QLocale locale;
    QStringList answering, silent, untried, cut;
    for (const Nearby& n : found) {
        const QString unit = unitOf(n.variable, base.unit);
        const auto shown = [&](double v) { return shownNumber(v, locale) + unit; };
        const double own = variedValue(base, n.variable);
        const SideFinding below = sideFinding(base, n, Side::Below);
        const SideFinding above = sideFinding(base, n, Side::Above);
        if (below.kind == Kind::Answers && above.kind == Kind::Answers) {
            answering << QStringLiteral("con %1 en %2 por debajo o en %3 por encima")
                             .arg(inputOf(n.variable), shown(*below.value), shown(*above.value));
        } else if (below.kind == Kind::Answers || above.kind == Kind::Answers) {
            const Side yes = below.kind == Kind::Answers ? Side::Below : Side::Above;
            const SideFinding& answers = yes == Side::Below ? below : above;
            const SideFinding& other = yes == Side::Below ? above : below;
            const QString otherSide = sideWord(yes == Side::Below ? Side::Above : Side::Below);
            QString clause = QStringLiteral("con %1 en %2 %3")
                                 .arg(inputOf(n.variable), shown(*answers.value), sideWord(yes));
            if (other.kind == Kind::NoneAnswers)
                clause += QStringLiteral(" (%1, en ningún valor)").arg(otherSide);
            else if (other.kind == Kind::CutShort && other.value)
                clause += QStringLiteral(" (%1, en ningún valor hasta %2: ahí la búsqueda se "
                                         "cortó por falta de tiempo)")
                              .arg(otherSide, shown(*other.value));
            else if (other.kind == Kind::CutShort)
                clause += QStringLiteral(" (%1, la búsqueda se cortó por falta de tiempo antes "
                                         "de probar ningún valor)")
                              .arg(otherSide);
            answering << clause;
        } else if (below.kind != Kind::CutShort && above.kind != Kind::CutShort) {
            silent << inputOf(n.variable);
        } else {
            // The values known not to answer: from the run's own outwards as far as each side
            // was tried, the whole side where it was.
            const QList<double> scale = scaleValues(n.variable, base.unit);
            const auto end = [&](const SideFinding& f, double whole) {
                return f.kind == Kind::NoneAnswers ? whole : f.value.value_or(own);
            };
            const double from = std::min(own, end(below, scale.first()));
            const double to = std::max(own, end(above, scale.last()));
            if (from == to)
                untried << inputOf(n.variable);
            else
                cut << QStringLiteral("Cambiando solo %1, el modelo no responde de %2 a %3; la "
                                      "búsqueda se cortó por falta de tiempo antes de probar el "
                                      "resto de su escala.")
                           .arg(inputOf(n.variable), shownNumber(from, locale), shown(to));
        }
    }
    QStringList sentences;
    if (!answering.isEmpty())
        sentences << QStringLiteral("Con estas condiciones, cambiando un solo dato, el modelo "
                                    "responde, lo más cerca de esta corrida, ") +
                         answering.join(QStringLiteral("; ")) + QStringLiteral(".");
    if (!silent.isEmpty())
        sentences << QStringLiteral("Cambiando solo %1, el modelo no responde en ningún valor de "
                                    "su escala.")
                         .arg(either(silent));
    sentences << cut;
    if (!untried.isEmpty())
        sentences << QStringLiteral("Cambiando solo %1, la búsqueda se cortó por falta de tiempo "
                                    "antes de probar ningún valor.")
                         .arg(either(untried));
    return sentences.join(QLatin1Char(' '));
}

// ---- The search ---------------------------------------------------------------------------

// One side of one input: its values from the run's own outwards, how many were given to the
// engines, and whether one of those answered (the values beyond it are not needed).
struct NearbyConditions::Front {
    int input = 0; // in found_
    QList<double> values;
    int next = 0;
    bool answered = false;

    bool needsMore() const { return !answered && next < values.size(); }
};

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
    fronts_.clear();
    frontOfPoint_.clear();
    found_.clear();
    inFlight_ = 0;
    running_ = true;
    // Without the engine and its tables no run could answer: nothing is found, and nothing said.
    const QDir data(dataDirectory_);
    bool ready = QFileInfo(enginePath(dataDirectory_)).isExecutable();
    for (const QString& table : RunDirectory::tableNames())
        ready = ready && data.exists(table);
    if (!ready) {
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    for (StudyVariable variable : kConditionsNearby) {
        const int input = int(found_.size());
        found_.append({variable, ScanResult()});
        const QList<double> scale = scaleValues(variable, base.unit);
        for (Side side : {Side::Below, Side::Above}) {
            Front front;
            front.input = input;
            front.values = sideValues(scale, variedValue(base, variable), side);
            fronts_.push_back(front);
        }
    }
    deadline_.start(std::max(1, timeLimitMs_));
    study_->setTimeLimit(std::max(1, timeLimitMs_));
    const QList<RunInput> first = nextInputs(study_->parallelRuns());
    if (first.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    study_->start(first);
}

// The next `count` values to run: each from the side that has had the fewest given so far,
// among the sides that have neither answered nor ended.
QList<RunInput> NearbyConditions::nextInputs(int count) {
    QList<RunInput> inputs;
    while (int(inputs.size()) < count) {
        Front* least = nullptr;
        for (Front& front : fronts_)
            if (front.needsMore() && (!least || front.next < least->next))
                least = &front;
        if (!least)
            break;
        RunInput input = base_;
        setVariedValue(input, found_[least->input].variable, least->values[least->next++]);
        inputs.append(input);
        frontOfPoint_.append(int(least - fronts_.data()));
        ++inFlight_;
    }
    return inputs;
}

void NearbyConditions::pointFinished(int index) {
    if (!running_)
        return;
    --inFlight_;
    const StudyPoint& point = study_->points()[index];
    // Only a run that answered or that the engine ended with an exit code tells of its value;
    // one stopped, not started or crashed is not counted, and gets no successor.
    if (point.outcome.outcome != Outcome::Ok && point.outcome.outcome != Outcome::Failed)
        return;
    Front& front = fronts_[size_t(frontOfPoint_[index])];
    ScanResult& scan = found_[front.input].scan;
    const double value = variedValue(point.input, found_[front.input].variable);
    const auto at = std::lower_bound(scan.values.begin(), scan.values.end(), value);
    const int i = int(at - scan.values.begin());
    scan.values.insert(i, value);
    scan.answered.insert(i, point.outcome.ok());
    if (point.outcome.ok())
        front.answered = true;
    // The engines kept busy while values are wanted; the study ends once none is.
    study_->setTimeLimit(std::max(1, deadline_.remainingTime()));
    const QList<RunInput> more = nextInputs(study_->parallelRuns() - inFlight_);
    if (!more.isEmpty())
        study_->add(more);
}

void NearbyConditions::finish() {
    running_ = false;
    deadline_.stop();
    for (Nearby& n : found_)
        n.scan.complete = sideFinding(base_, n, Side::Below).kind != SideFinding::Kind::CutShort &&
                          sideFinding(base_, n, Side::Above).kind != SideFinding::Kind::CutShort;
    emit finished();
}

} // namespace run
