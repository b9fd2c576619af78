#pragma once

#include "barometer.h"

#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <optional>

namespace Ui {
class Form1;
}
class Dialog;
class QLabel;
class QListWidget;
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
    QString startDirectory() const { return startDirectory_; }
    int pressCount() const { return pressCount_; }
    bool isRunning() const { return engine_ != nullptr; }

    // The longest the run waits for the engine before it stops it (20 s unless changed).
    void setEngineTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runSimulation();
    bool correctPressure();
    void levelTextChanged(const QString& text);
    void levelBarChanged(int position);
    void openRotameter();
    void showResult(int which);
    void updateClock();

    void fileMenuOpening();
    void saveResults();
    void editMenuOpening();

    void warn(const QString& text);
    void startEngine();
    void engineFinished(int exitCode, QProcess::ExitStatus status);
    void engineFailedToStart();
    void engineTimedOut();
    void endRun(const QString& failure);
    void stopEngine();
    bool writeRunInput(const QStringList& fields);
    EditBoxes editBoxes() const;

    std::unique_ptr<Ui::Form1> ui;
    QString startDirectory_;
    QString loadError_;
    run::CorrectionTables tables_;
    qint16 pressCount_ = 0;

    // Last results, always in ºC; T2 to T5 are empty before the first run.
    std::optional<double> t2_, t3_, t4_, t5_;
    double t6_ = 0;

    QPointer<Dialog> rotameter_;
    QProcess* engine_ = nullptr;
    QTimer engineTimer_;
    bool engineTimedOut_ = false;
    int timeLimitMs_ = 20000;

    QLabel* panelMessage_ = nullptr;
    QLabel* panelNumLock_ = nullptr;
    QLabel* panelDate_ = nullptr;
    QLabel* panelTime_ = nullptr;
    QTimer clock_;
};
