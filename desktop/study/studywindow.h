#pragma once

#include "run/export.h"
#include "run/scan.h"
#include "run/study.h"
#include "session/labsession.h"

#include <QPointF>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <memory>

namespace Ui {
class StudyWindow;
}
class Form1;
class QCPAxis;
class QComboBox;
class QLabel;

// "Estudio paramétrico": the main window's conditions as a base case, one of them varied over a
// range, every point run by the engine, the points in a table and a plot, and their export.
class StudyWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the one study window of the main window, taking its conditions as the base case.
    // When they do not pass the main window's checks, its "AVISO" is shown and a window not yet
    // open stays closed; the window is returned otherwise.
    static StudyWindow* open(Form1* main);
    ~StudyWindow() override;

    // Reads the base case from the main window again; false (after its "AVISO") when the main
    // window's conditions do not pass its checks.
    bool takeBaseCase();
    const run::RunInput& baseCase() const { return base_; }

    // Starts the study the window's boxes describe; false (after an "AVISO") when they do not
    // describe one.
    bool startStudy();
    void cancelStudy();
    const run::Study& study() const { return *study_; }
    // The quick scan that finds the default range of the variable chosen.
    const run::RangeScan& rangeScan() const { return *scan_; }
    // The time the scans that follow may take (5 s unless set).
    void setRangeTimeLimit(int milliseconds) { rangeTimeLimitMs_ = milliseconds; }

    // The plot saved for a report: at the width of an A4 page at 300 dpi, with a title naming
    // the conditions held fixed.
    QString savePlot(const QString& path) const;
    QString plotTitle() const;

    // The table as the export writes it, in the unit the window shows temperatures in.
    QByteArray csv(run::CsvDialect dialect) const;
    QString saveCsv(const QString& path, run::CsvDialect dialect) const;
    QString tableText() const;

    // "Enviar a la sesión": the points chosen in the table (every one when none is) that have
    // results, each added to the lab session as a run with its conditions and results; the
    // points sent are counted, those without results are left out, both said in the bar.
    int sendToSession();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StudyWindow(Form1* main);
    void variableChanged();
    void followMainWindow();
    void applyBaseCase(const run::RunInput& base);
    QString boxesPlan(run::StudyPlan* plan) const;
    void showPlanNote();
    // Scans where the model answers at the base case; `offer`: its range goes into the boxes
    // unless one was typed.
    void scanRange(bool offer = true);
    void scanFinished();
    void showRangeState(const QString& text);
    void stopRangeScan();
    void keepWrappedLines();
    void showProgress();
    double acrossValue(const run::StudyPoint& point) const;
    QString acrossTitle() const;
    void showBaseCase();
    run::TemperatureUnit displayUnit() const;
    void pointFinished(int index);
    void studyFinished();
    void fillRow(int row);
    void fillTable();
    void drawPlot();
    void markT4(run::Method method, bool bothMethods);
    void markDirect(const QVector<QPointF>& points, QCPAxis* axis, bool inLegend);
    void fitAxes();
    void chooseCsvFile();
    void copyTable();
    void choosePlotFile();
    QString askSavePath(const QString& title, const QStringList& filters, QString* chosen);
    void warn(const QString& text);
    // The conditions the table and the plot show: those of the study's points once it has
    // run (the base case may have been taken again since), else the base case.
    run::RunInput studiedBase() const;
    run::StudyVariable chosenVariable() const;

    std::unique_ptr<Ui::StudyWindow> ui;
    Form1* main_;
    run::RunInput base_;
    std::optional<run::RunInput> studiedBase_; // the base case of the points shown, if any
    std::unique_ptr<run::Study> study_;
    run::StudyVariable variable_ = run::StudyVariable::Inlet; // of the study shown
    // Under a practice, whether each point of the study shown lay inside its ranges, judged at
    // "Calcular" with the barometer reading the main window held then; none without a practice.
    QList<std::optional<session::RunPractice>> pointPractice_;
    QTimer redraw_;
    std::unique_ptr<run::RangeScan> scan_;
    QTimer follow_;            // the main window's inputs changed a moment ago
    bool starting_ = false;    // startStudy() is reading the base case
    bool baseShown_ = false;   // the panel shows base_ (not why the main window has none)
    bool followLater_ = false; // the main window changed during the study
    bool scanAfterStudy_ = false;
    int rangeTimeLimitMs_ = core::kScanTimeLimitMs;
    bool offerScanned_ = true; // the scan under way offers its range in the boxes // the range line
                               // is to be found again once the study ends
    bool rangeEdited_ = false; // "Desde", "Hasta" or "Paso" typed since the variable was chosen
    QLabel* rangeState_ = nullptr;
    QLabel* planNote_ = nullptr;
    QLabel* sentState_ = nullptr; // what "Enviar a la sesión" sent
    QComboBox* across_ = nullptr;
};
