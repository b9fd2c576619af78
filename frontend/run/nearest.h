#pragma once

#include "runinput.h"
#include "scan.h"
#include "study.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace run {

// The inputs that, changed alone, can give the condenser an answer: T1, the steam pressure
// (it sets the shell-side correlation) and the rotameter reading. The level and the method act
// on the evaporator only.
const StudyVariable kConditionsNearby[] = {StudyVariable::Inlet, StudyVariable::Rotameter,
                                           StudyVariable::Pressure};

// Every value of an input's scale at its resolution, ascending: T1 from 20 to 97.8 ºC in
// tenths of a degree, shown in `unit` (the same temperatures whatever the unit: 68, 68.18 ...
// ºF), the pressure from 0.5 to 211 psig in half psig, the level from 1 to 147 cm and the
// rotameter reading from 3 to 30, in whole numbers.
QList<double> scaleValues(StudyVariable variable, TemperatureUnit unit);

// What a search around one refused run tried for one input, the others held at the run's:
// each value of the input's scale that was tried, and whether the model answered there.
struct Nearby {
    StudyVariable variable;
    ScanResult scan; // complete: the search of this input ended by itself
};

enum class Side { Below, Above };

// What the values tried tell of one side of the refused run's own value, at the resolution of
// the input's scale (values off the scale are not counted).
struct SideFinding {
    enum class Kind {
        NoValues,    // the scale has no value on this side
        Answers,     // `value` answers, and every value between it and the run's own was tried
                     // and did not
        NoneAnswers, // every value of the scale on this side was tried, and none answered
        CutShort,    // neither is known: every value from the run's own up to `value` (when
                     // one was tried) did not answer, the next was not tried
    };
    Kind kind = Kind::NoValues;
    std::optional<double> value;
};
SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side);

// The sentence for the refused run's "AVISO": for each input, the nearest value below and above
// the run's own at which the model answers; that none does where every value of its scale was
// tried without an answer; where the search was cut short, how far it got. Only what the values
// tried show is said. Empty when nothing was found (no input).
QString nearbyText(const RunInput& base, const QList<Nearby>& found);

// The search around a run the model did not answer: for T1, the rotameter reading and the
// pressure in turn, each changed alone, the values of its scale from the run's own outwards on
// both sides, until one answers or the scale ends; all within one time bound (2 s unless
// set). The engines run in parallel (as many as the machine has cores) for the three inputs
// together, in run directories of their own. Asynchronous: finished() comes once.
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
    struct Front;
    void pointFinished(int index);
    QList<RunInput> nextInputs(int count);
    void finish();

    QString dataDirectory_;
    int timeLimitMs_ = 2000;
    RunInput base_;
    std::unique_ptr<Study> study_;
    QTimer deadline_;
    std::vector<Front> fronts_;
    QList<int> frontOfPoint_; // for each point given to the study, its front
    int inFlight_ = 0;
    QList<Nearby> found_;
    bool running_ = false;
};

} // namespace run
