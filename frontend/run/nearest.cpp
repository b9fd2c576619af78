/*
 * Searches for single-input changes that would let a refused run answer, and words the outcome in
 * Spanish. start() launches one RangeScan per entry of kConditionsNearby, all side by side; each
 * stores its result in found_ as it ends, and the last one emits finished(). scans_ and found_
 * share their indices, and running_ counts the scans still out. The sentence is built from found_
 * when text() is called, so it is meaningful once finished() has come.
 */
#include "nearest.h"

#include "numbers.h"
#include "rundir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace run {

namespace {

// The words for the values of an input in a sentence ("para T1 de ..."), for the input itself
// ("cambiando solo T1"), and its unit.
QString valuesOf(StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return QStringLiteral("T1");
    case StudyVariable::Pressure:
        return QStringLiteral("presiones");
    case StudyVariable::Level:
        return QStringLiteral("niveles");
    case StudyVariable::Rotameter:
        break;
    }
    return QStringLiteral("lecturas del rotámetro");
}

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

// The unit carries its own leading blank so that it can follow a number directly; the rotameter
// reading has none and leaves no stray blank.
QString unitOf(StudyVariable variable, TemperatureUnit unit) {
    switch (variable) {
    case StudyVariable::Inlet:
        return QStringLiteral(" ") + unitName(unit);
    case StudyVariable::Pressure:
        return QStringLiteral(" psig");
    case StudyVariable::Level:
        return QStringLiteral(" cm");
    case StudyVariable::Rotameter:
        break;
    }
    return QString();
}

} // namespace

// Each entry goes one of three ways: a scan that did not complete is skipped without a word, one
// with no answering value joins `silent`, and the rest join `answering`. The two lists then become
// separate sentences.
QString nearbyText(const RunInput& base, const QList<Nearby>& found) {
    const QLocale locale;
    QStringList answering, silent;
    for (const Nearby& n : found) {
        if (!n.scan.complete)
            continue;
        const QString unit = unitOf(n.variable, base.unit);
        const std::optional<ValueRange> range = n.scan.answeringRange();
        // Nearest is measured from the value the refused run itself had for this input.
        const std::optional<double> nearest =
            n.scan.nearestAnswering(variedValue(base, n.variable));
        if (!range || !nearest) {
            silent << inputOf(n.variable);
            continue;
        }
        const QString words = valuesOf(n.variable);
        // A range of one value gets the short form, such as "para presiones = 12 psig", since "de
        // 12 a 12" with a nearest value would say the same thing three times.
        if (range->from == range->to)
            answering << QStringLiteral("para %1 = %2%3")
                             .arg(words, shownNumber(range->from, locale), unit);
        else
            answering << QStringLiteral("para %1 de %2 a %3%4 (el valor más cercano: %5%4)")
                             .arg(words, shownNumber(range->from, locale),
                                  shownNumber(range->to, locale), unit,
                                  shownNumber(*nearest, locale));
    }
    if (answering.isEmpty() && silent.isEmpty())
        return QString();
    QString text;
    if (!answering.isEmpty())
        text =
            QStringLiteral("Con estas condiciones, cambiando un solo dato, el modelo responde ") +
            answering.join(QStringLiteral("; ")) + QStringLiteral(".");
    if (!silent.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        // Three silent inputs read "T1, la lectura del rotámetro o la presión": commas between all
        // but the last, which follows " o ". A single one is used as it is, because the join would
        // otherwise begin with " o ".
        const QString inputs =
            silent.size() == 1
                ? silent.first()
                : QStringList(silent.mid(0, silent.size() - 1)).join(QStringLiteral(", ")) +
                      QStringLiteral(" o ") + silent.last();
        text += QStringLiteral("Cambiando solo %1, el modelo no responde en ningún valor de su "
                               "escala.")
                    .arg(inputs);
    }
    return text;
}

NearbyConditions::NearbyConditions(const QString& dataDirectory, QObject* parent)
    : QObject(parent), dataDirectory_(dataDirectory) {}

NearbyConditions::~NearbyConditions() = default;

// A call while scans are running is ignored and leaves them and their base untouched. Otherwise
// the results of the previous search are dropped first.
void NearbyConditions::start(const RunInput& base) {
    if (running_ > 0)
        return;
    base_ = base;
    scans_.clear();
    found_.clear();
    // Without the engine and its tables no run could answer: nothing is found, and nothing said.
    const QDir data(dataDirectory_);
    bool ready = QFileInfo(enginePath(dataDirectory_)).isExecutable();
    for (const QString& table : RunDirectory::tableNames())
        ready = ready && data.exists(table);
    if (!ready) {
        // running_ is set so that isRunning() holds until the timer fires. Emitting from the event
        // loop means finished() comes after start() has returned, as it does for a caller
        // expecting an asynchronous answer; with `this` as context, the call is dropped if the
        // object is destroyed first.
        running_ = 1;
        QTimer::singleShot(0, this, [this] {
            running_ = 0;
            emit finished();
        });
        return;
    }
    const int count = int(std::size(kConditionsNearby));
    // The machine's cores shared among the scans, which run side by side.
    const int parallel = std::max(1, QThread::idealThreadCount() / count);
    for (int i = 0; i < count; ++i) {
        found_.append({kConditionsNearby[i], ScanResult()});
        auto scan = std::make_unique<RangeScan>(dataDirectory_);
        // With three scans, eight cores give two parallel runs each; two cores divide to 0, which
        // the lower bound raises to 1.
        scan->setParallelRuns(parallel);
        // The index is captured by value, so each scan reports to its own entry of found_ whatever
        // order they end in.
        connect(scan.get(), &RangeScan::finished, this, [this, i] { scanFinished(i); });
        scans_.push_back(std::move(scan));
    }
    // The full count is set, and every entry made, before the first scan starts. Counting up while
    // starting could let an early finish reach zero and emit finished() with scans still to come.
    running_ = count;
    for (int i = 0; i < count; ++i) {
        ScanPlan plan;
        plan.base = base;
        plan.variable = kConditionsNearby[i];
        plan.points = 10;
        plan.refine = 3;
        // Each scan gets the whole limit, not a third of it, because they run at the same time.
        plan.timeLimitMs = timeLimitMs_;
        scans_[i]->start(plan);
    }
}

// The result is stored even when the scan ran out of time; nearbyText() leaves it out by its
// `complete` flag.
void NearbyConditions::scanFinished(int index) {
    found_[index].scan = scans_[index]->result();
    if (--running_ == 0)
        emit finished();
}

} // namespace run
