/*
 * Finds the values of one variable at which the model answers, by running batches of engine runs
 * through a single Study and choosing each batch from the answers before it. start() lays out the
 * scale and sends a first pass; each end of the study brings control to passFinished(), which
 * records the answers, then either sends the next pass through startPass() or ends in finish().
 * state_ runs parallel to scale_, and pending_ ties the study's points back to scale indices. The
 * deadline and cancel() both work by cancelling the study. The functions outside the class give
 * the scale, its bounds and the Spanish sentence about a result.
 */
#include "scan.h"

#include "numbers.h"
#include "rangos.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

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

QList<double> scanScale(const ValueRange& range, double grain) {
    QList<double> values;
    // Whole multiples of the grain, counted as integers so that none drifts.
    const long long from = std::llround(std::ceil(range.from / grain - 1e-9));
    // The 1e-9 absorbs the error of the division: 0.3 / 0.1 gives 2.9999999999999996, and a bare
    // floor would lose the value 0.3. A range holding no multiple leaves from above to, and the
    // list empty.
    const long long to = std::llround(std::floor(range.to / grain + 1e-9));
    for (long long i = from; i <= to; ++i)
        values.append(asSent(double(i) * grain));
    return values;
}

ValueRange inputRange(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet: {
        // Rounded inwards to the scan's grain, so that every value tried passes the T1 check.
        const double lo = shownTemperature(RANGO_T1_MIN, unit);
        const double hi = shownTemperature(RANGO_T1_MAX, unit);
        // A lower bound of 32.04 becomes 32.1 and an upper one of 99.96 becomes 99.9. The slack
        // keeps a bound already on a tenth from being pushed a whole tenth inwards.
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
        // value() gives false past the end of the list, so a value without a recorded answer
        // counts as not answered.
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
        // Of answers at 4 and 6, a request for 5 gets 4: the tie test picks the lower one whatever
        // the order of the list.
        if (!nearest || distance < std::fabs(*nearest - value) ||
            (distance == std::fabs(*nearest - value) && values[i] < *nearest))
            nearest = values[i];
    }
    return nearest;
}

QList<ValueRange> ScanResult::answeringStretches() const {
    QList<ValueRange> stretches;
    for (int i = 0; i < values.size(); ++i) {
        if (!answered.value(i))
            continue;
        // Neighbours are those in the list of tried values, so in an unfinished scan a stretch may
        // span values not tried. An answer just before this one has already opened a stretch,
        // hence last() exists. Values 1 to 5 of which only 3 failed give 1 to 2 and 4 to 5.
        if (i > 0 && answered.value(i - 1))
            stretches.last().to = values[i];
        else
            stretches.append(ValueRange{values[i], values[i]});
    }
    return stretches;
}

int ScanResult::answeredCount() const {
    return static_cast<int>(std::count(answered.begin(), answered.end(), true));
}

QString scanText(const ScanResult& result, const QLocale& locale) {
    if (result.values.isEmpty())
        return QString();
    const QList<ValueRange> stretches = result.answeringStretches();
    QStringList each;
    for (const ValueRange& r : stretches)
        each << (r.from == r.to ? QStringLiteral("en %1").arg(shownNumber(r.from, locale))
                                : QStringLiteral("de %1 a %2")
                                      .arg(shownNumber(r.from, locale), shownNumber(r.to, locale)));
    // More than a few stretches: their span and the widest of them.
    const int kListed = 4;
    QString where;
    // With no stretch, value(0) gives an empty text; the sentences below test for that case before
    // they use it.
    if (each.size() <= 1) {
        where = each.value(0);
    } else if (each.size() <= kListed) {
        where = QStringList(each.mid(0, each.size() - 1)).join(QStringLiteral(", ")) +
                QStringLiteral(" y ") + each.last();
    } else {
        int widest = 0;
        // The strict comparison keeps the first of equally wide stretches: widths 2, 5 and 5
        // choose the second. The index also serves for `each`, which holds one text per stretch in
        // the same order.
        for (int i = 1; i < stretches.size(); ++i)
            if (stretches[i].to - stretches[i].from > stretches[widest].to - stretches[widest].from)
                widest = i;
        where = QStringLiteral("entre %1 y %2, el mayor %3")
                    .arg(shownNumber(stretches.first().from, locale),
                         shownNumber(stretches.last().to, locale), each[widest]);
    }
    if (result.complete) {
        if (stretches.isEmpty())
            return QStringLiteral("Con este caso base el modelo no responde en ningún valor de la "
                                  "variable (se probaron los %1 de su escala).")
                .arg(result.scaleSize);
        if (stretches.size() == 1)
            return QStringLiteral("El modelo responde con este caso base %1.").arg(where);
        return QStringLiteral("El modelo responde con este caso base en %1 tramos separados: %2; "
                              "entre ellos no responde.")
            .arg(stretches.size())
            .arg(where);
    }
    const QString tried = QStringLiteral("se probaron %1 de los %2 valores de su escala")
                              .arg(result.values.size())
                              .arg(result.scaleSize);
    if (stretches.isEmpty())
        return QStringLiteral("La búsqueda se cortó por falta de tiempo (%1) y en ninguno "
                              "respondió el modelo.")
            .arg(tried);
    return QStringLiteral("Entre los valores probados, el modelo responde con este caso base "
                          "%1; la búsqueda se cortó por falta de tiempo (%2): puede haber huecos "
                          "o tramos sin ver.")
        .arg(where, tried);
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
    // One signal serves both a pass that ran to its end and a cancelled one; passFinished() tells
    // them apart by the outcomes of the points.
    connect(study_.get(), &Study::finished, this, &RangeScan::passFinished);
}

RangeScan::~RangeScan() {
    // Lowered first, so that passFinished() would return at once if called during the teardown.
    // Resetting the study here waits for its lanes' threads to end while the scan's other members
    // still exist.
    running_ = false;
    study_.reset();
}

void RangeScan::setParallelRuns(int count) {
    study_->setParallelRuns(count);
}

void RangeScan::start(const ScanPlan& plan) {
    // A pass under way ends here, with its own finished(), before the plan and the result are
    // replaced.
    cancel();
    plan_ = plan;
    // At least 3 points also keeps the divisor points - 1 of the first pass from being zero.
    plan_.points = std::max(3, plan_.points);
    if (!plan_.range)
        plan_.range = inputRange(plan_.variable, plan_.base.unit);
    scale_ = scanScale(*plan_.range, grainOf(plan_.variable));
    state_ = QList<signed char>(scale_.size(), -1);
    result_ = ScanResult();
    result_.scaleSize = int(scale_.size());
    running_ = true;
    deadline_.start(std::max(1, plan_.timeLimitMs));
    // The first pass: evenly spaced over the scale, both ends included.
    QList<int> first;
    const int last = int(scale_.size()) - 1;
    for (int i = 0; i < plan_.points && last >= 0; ++i) {
        // With 101 values and 16 points the indices go 0, 7, 13 and so on up to 100. On a scale
        // shorter than the number of points several i round to the same index, which is kept once.
        const int index = int(std::lround(double(last) * i / (plan_.points - 1)));
        if (!first.contains(index))
            first.append(index);
    }
    if (first.isEmpty()) {
        // An empty scale counts as complete, with nothing tried. The end is put off to the event
        // loop so that finished() comes after start() has returned, as it does when there are
        // runs.
        QTimer::singleShot(0, this, [this] { finish(true); });
        return;
    }
    startPass(first);
}

void RangeScan::startPass(const QList<int>& indices) {
    // Point i of the study will belong to scale_[indices[i]], so the inputs must be added in this
    // same order.
    pending_ = indices;
    QList<RunInput> inputs;
    for (int index : indices) {
        RunInput input = plan_.base;
        setVariedValue(input, plan_.variable, scale_[index]);
        inputs.append(input);
    }
    // No engine may outlast the scan.
    study_->setTimeLimit(std::max(1, deadline_.remainingTime()));
    // This may run inside the study's own finished(). The study has by then stopped running, so
    // its start() cancels nothing and just replaces the points of the earlier pass.
    study_->start(inputs);
}

void RangeScan::passFinished() {
    if (!running_)
        return;
    // Only a run that answered, or that the engine ended with an exit code, tells of its value;
    // one stopped or cut by the time bound leaves the scan incomplete, never guessed.
    bool cut = false;
    const QList<StudyPoint>& points = study_->points();
    for (int i = 0; i < points.size() && i < pending_.size(); ++i) {
        const RunOutcome& outcome = points[i].outcome;
        if (!points[i].finished ||
            (outcome.outcome != Outcome::Ok && outcome.outcome != Outcome::Failed)) {
            cut = true;
            continue;
        }
        state_[pending_[i]] = outcome.ok() ? 1 : 0;
    }
    pending_.clear();
    // Rebuilt from state_ after each pass, since later passes fill in values between earlier ones;
    // walking the scale keeps the result ascending.
    result_.values.clear();
    result_.answered.clear();
    QList<int> tried;
    for (int i = 0; i < scale_.size(); ++i)
        if (state_[i] >= 0) {
            tried.append(i);
            result_.values.append(scale_[i]);
            result_.answered.append(state_[i] == 1);
        }
    // Checked after the rebuild, so the answers that did arrive in a cut pass stay in the result.
    if (cut) {
        finish(false);
        return;
    }
    // Halve every interval between an answer and a refusal first; then every other one that
    // still holds values not tried.
    QList<int> across, within;
    for (int k = 1; k < tried.size(); ++k) {
        const int a = tried[k - 1], b = tried[k];
        // Only a gap of at least 2 has an untried index inside; for 4 and 5 the midpoint would be
        // 4 again, without end. With indices 0, 7 and 13 answering yes, no, no, 3 goes to across
        // and 10 to within, and only 3 is run next.
        if (b - a > 1)
            (state_[a] != state_[b] ? across : within).append((a + b) / 2);
    }
    const QList<int> next = across.isEmpty() ? within : across;
    // The first pass tried both ends of the scale, so when no gap is left between neighbours every
    // value has been tried.
    if (next.isEmpty()) {
        finish(int(tried.size()) == int(scale_.size()));
        return;
    }
    startPass(next);
}

void RangeScan::cancel() {
    if (!running_)
        return;
    // With a pass under way, the study emits finished() within this call, so the scan has ended as
    // incomplete by the time it returns.
    study_->cancel();
}

void RangeScan::finish(bool complete) {
    running_ = false;
    pending_.clear();
    deadline_.stop();
    result_.complete = complete;
    // Emitted last: a handler finds the result settled and running_ down, and may start another
    // scan.
    emit finished();
}

ScanResult scanRange(const QString& dataDirectory, const ScanPlan& plan) {
    RangeScan scan(dataDirectory);
    QEventLoop loop;
    QObject::connect(&scan, &RangeScan::finished, &loop, &QEventLoop::quit);
    scan.start(plan);
    // Had the scan already ended, its finished() would be past and the loop would never quit.
    if (scan.isRunning())
        loop.exec();
    return scan.result();
}

} // namespace run
