#pragma once

#include "run/barometer.h"
#include "run/enginerun.h"
#include "run/nearest.h"
#include "run/practice.h"
#include "run/runinput.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>

namespace Ui {
class Form1;
}
class Dialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QLockFile;
class QSettings;
struct EditBoxes;

// The main window, drawn as the schematic of the unit: the operating conditions are typed at
// the instruments, "CALCULAR!!!!" runs the engine and the results appear where the unit's
// thermometers and flow meters stand.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // Loads the window: the start directory is the current directory at this moment.
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Empty when the correction tables loaded; otherwise why they did not (the window is then
    // not usable and the program should end).
    QString loadError() const { return loadError_; }
    // Empty when this window holds its start directory; otherwise why another window there
    // keeps it from running (the program should say so and end). Two windows in one directory
    // would write the same PASS.txt and read each other's results.
    QString directoryInUse() const { return directoryInUse_; }
    QString startDirectory() const { return startDirectory_; }
    int pressCount() const { return pressCount_; }
    // A run under way, or the short scan after a run the model did not answer.
    bool isRunning() const { return engine_ != nullptr || nearby_ != nullptr; }

    // The longest the run waits for the engine before it stops it (20 s unless changed).
    void setEngineTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    int engineTimeLimit() const { return timeLimitMs_; }
    // The time the scans after a refused run may take (2 s unless set).
    void setNearbyTimeLimit(int milliseconds) { nearbyTimeLimitMs_ = milliseconds; }

    // The checks of "CALCULAR!!!!" on the boxes as they are, in its order and with its
    // messages, the barometer correction included (which shows its result in the window): the
    // eight values of PASS.txt, or nothing once an "AVISO" has been shown. The press counter is
    // not raised.
    std::optional<run::RunInput> checkedInput();
    // The same checks without a box: the "AVISO" they would show goes to *problem.
    std::optional<run::RunInput> quietlyCheckedInput(QString* problem);

    // Fills the input boxes with the conditions given; the others keep what they hold. A
    // barometer reading or an ambient temperature is corrected as "Corregir!!!" corrects it.
    void setConditions(const run::Conditions& conditions);

    // Opens a practice file: its conditions fill the inputs, its title goes into the window's
    // caption, and from then on a run outside its ranges is refused with an "AVISO" that names
    // the range. A file that is not a practice is refused with an "AVISO" saying what is wrong;
    // the window then keeps its inputs and an earlier practice. False when refused.
    bool openPractice(const QString& path);
    const std::optional<run::Practice>& practice() const { return practice_; }
    // Leaves the practice: the caption loses its title, runs are no longer held to its ranges,
    // and the next start opens without it ("Archivo > Cerrar práctica").
    void closePractice();
    // Opens the practice open when the window last closed (remembered in the settings, with
    // the SHA-256 of its file), its conditions in the boxes (recallInputs() then puts back
    // those of the last run); says so plainly when its file is gone (the window then opens
    // without a practice) or has changed since (it opens as it is now).
    void recallPractice();
    // Why a study of `plan` leaves the practice's ranges (run::practiceStudyProblem, with the
    // barometer reading of the window); empty without a practice, inside its ranges, or when
    // the practice lets a group leave them.
    QString practiceStudyProblem(const run::StudyPlan& plan) const;

    // The practice of the last run that reached the engine: its title, the SHA-256 of its
    // file and whether the run lay inside its ranges; none when no practice was open.
    struct PracticeRun {
        QString title, checksum;
        bool inside = true;
    };
    const std::optional<PracticeRun>& runPractice() const { return runPractice_; }
    // The same for a run of `input` made elsewhere now (a study's point), with the barometer
    // reading the window holds; none when no practice is open.
    std::optional<PracticeRun> practiceRunOf(const run::RunInput& input) const;

    // Where the inputs, units and method of every run that passed the checks are remembered
    // (none unless set); recallInputs() fills the window with the last of them. They are
    // written when they change, at most once a second, and whenever the window closes or its
    // settings are set again (saveRememberedInputs() writes what waits at once).
    void setSettings(QSettings* settings);
    void recallInputs();
    void saveRememberedInputs();

signals:
    // An input of a run changed (a box, the rotameter reading, the method or the inlet unit).
    void inputsChanged();
    // The end of every run of the window that reached the engine.
    void runSucceeded(const run::RunInput& input, const run::Results& results);
    void runFailed(const run::RunInput& input, const run::RunOutcome& outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One result box: its unit list (none for the flows) and its value in the results.
    struct ResultRow {
        QLabel* box;
        QComboBox* unit;
        double run::Results::*value;
        int decimals; // as resultados.txt writes it
    };
    QList<ResultRow> resultRows() const;
    QList<QComboBox*> unitLists() const; // the inlet's, then the five results'
    void showResult(const ResultRow& row);
    void showResults(const std::optional<run::Results>& results);
    void markT4();
    void showSolution();
    void inputChanged();
    void showFlow();
    void markResultsStale(bool stale);

    QString lockStartDirectory();
    void runSimulation();
    std::optional<double> correctPressure(double* ambientTemperature = nullptr);
    void levelTextChanged(const QString& text);
    void levelBarChanged(int position);
    void showTubes(double level);
    void openRotameter();
    void setRotameterReading(double reading);
    void choosePractice();
    void rememberPractice();
    void rememberInputs(const run::RunInput& input);
    void updateClock();
    void setUpStatusBar();
    void connectMenus();
    void connectInputs();

    void fileMenuOpening();
    bool hasResults(const QString& refusal);
    void saveResults();
    void printResults();
    void editMenuOpening();

    void warn(const QString& text);
    void startEngine();
    void endRun(const run::RunOutcome& outcome);
    void lookForAnswersNearby(const QString& message);
    void stopEngine();
    EditBoxes editBoxes() const;

    std::unique_ptr<Ui::Form1> ui;
    QString startDirectory_;
    QString loadError_;
    QString directoryInUse_;
    std::unique_ptr<QLockFile> directoryLock_;
    run::CorrectionTables tables_;
    qint16 pressCount_ = 0;

    // The results on show, always in ºC; none before the first run and after a failed one.
    std::optional<run::Results> results_;
    // The results on show belong to earlier inputs: an input changed after their run (or while
    // it ran).
    bool resultsStale_ = false;
    bool inputChangedDuringRun_ = false;
    run::RunInput runInput_; // the input of the run under way

    // The rotameter reading in force (GPM); none until one is taken in the dialog.
    std::optional<double> rotameterReading_;
    std::optional<run::Practice> practice_;
    QString practicePath_;
    std::optional<PracticeRun> runPractice_;
    QSettings* settings_ = nullptr;
    // The remembered inputs of the last run that passed the checks, not yet written, and the
    // timer that writes them a second after they changed.
    QList<std::pair<QString, QVariant>> unsavedInputs_;
    QList<std::pair<QString, QVariant>> savedInputs_;
    QTimer inputsSaver_;

    QPointer<Dialog> rotameter_;
    run::EngineRun* engine_ = nullptr;        // the run under way
    run::NearbyConditions* nearby_ = nullptr; // where a refused run's model answers nearby
    int nearbyTimeLimitMs_ = core::kNearbyTimeLimitMs;
    int timeLimitMs_ = 20000;

    // Where warn() puts its text instead of showing it, during quietlyCheckedInput().
    QString* quietProblem_ = nullptr;

    QLabel* panelMessage_ = nullptr;
    QLabel* panelSolution_ = nullptr;
    QLabel* panelNumLock_ = nullptr;
    QLabel* panelDate_ = nullptr;
    QLabel* panelTime_ = nullptr;
    QTimer clock_;
};
