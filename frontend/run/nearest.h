#pragma once

#include "runinput.h"
#include "scan.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace run {

// The inputs that, changed alone, can give the condenser an answer: T1, the steam pressure
// (it sets the shell-side correlation) and the rotameter reading. The level and the method act
// on the evaporator only.
const StudyVariable kConditionsNearby[] = {StudyVariable::Inlet, StudyVariable::Rotameter,
                                           StudyVariable::Pressure};

// What the scans of one refused run found: for each input scanned in time, where the model
// answers with only that input changed.
struct Nearby {
    StudyVariable variable;
    ScanResult scan;
};

// The sentence for the refused run's "AVISO": for each input whose scan ended in time, the
// range of values that answer and the one nearest to the run's own; that none does where no
// value answered. Empty when no scan ended in time.
QString nearbyText(const RunInput& base, const QList<Nearby>& found);

// Quick scans of T1, the pressure and the rotameter reading around a run the model did not
// answer, all at once and within one time bound (2 s unless set): an input whose scan does not
// end in time is left out. Asynchronous: finished() comes once.
class NearbyConditions : public QObject {
    Q_OBJECT
public:
    explicit NearbyConditions(const QString& dataDirectory, QObject* parent = nullptr);
    ~NearbyConditions() override;

    void setTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    void start(const RunInput& base);
    bool isRunning() const { return running_ > 0; }
    // The sentence of nearbyText() for what was found.
    QString text() const { return nearbyText(base_, found_); }

signals:
    void finished();

private:
    void scanFinished(int index);

    QString dataDirectory_;
    int timeLimitMs_ = 2000;
    RunInput base_;
    std::vector<std::unique_ptr<RangeScan>> scans_;
    QList<Nearby> found_;
    int running_ = 0;
};

} // namespace run
