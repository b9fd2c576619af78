#include "main/form1.h"

#include "common/application.h"
#include "common/dialogs.h"
#include "main/dialog.h"
#include "main/drawing.h"
#include "main/editcommands.h"
#include "main/fittext.h"
#include "main/frmabout.h"
#include "main/numerickeys.h"
#include "main/numlock.h"
#include "main/resultsfile.h"
#include "main/twips.h"
#include "main/unitlists.h"
#include "run/checks.h"
#include "run/flow.h"
#include "run/numbers.h"
#include "salidas.h"
#include "ui_form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLockFile>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Designed place of the tube picture, twips.
const int kTubosLeft = 2400, kTubosWidth = 1515, kTubosTop = 2475;

} // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);
    inputsSaver_.setSingleShot(true);
    inputsSaver_.setInterval(1000);
    connect(&inputsSaver_, &QTimer::timeout, this, &Form1::saveRememberedInputs);
    // The unit lists' entries are the form's; each holds the unit its caption names.
    for (QComboBox* list : unitLists())
        bindUnitCaptions(list);
    setWindowTitle(QString::fromUtf8(applicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Styled on the client area only, so that the rotameter dialog keeps its own look.
    QFile style(QStringLiteral(":/Form1.qss"));
    if (style.open(QIODevice::ReadOnly))
        ui->centralwidget->setStyleSheet(QString::fromUtf8(style.readAll()));
    ui->inter->load(unitDrawing(0));
    ui->Tubos->load(QStringLiteral(":/images/tubos.svg"));
    ui->CommandRot->setIcon(rotameterIcon(3));
    setUpStatusBar();
    setFixedSize(sizeHint());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    connectMenus();
    connectInputs();

    // One blank, as the boxes have always started (Designer files drop it).
    ui->TextPress->setText(QStringLiteral(" "));
    ui->TextT1->setText(QStringLiteral(" "));

    // Window load.
    ui->Tubos->setGeometry(twipsToPixels(kTubosLeft), twipsToPixels(kTubosTop),
                           twipsToPixels(kTubosWidth), twipsToPixels(1));
    startDirectory_ = QDir::currentPath();
    directoryInUse_ = lockStartDirectory();
    loadError_ = run::loadCorrectionTables(startDirectory_, &tables_);
    // Without the property table the flow is shown in L/min only.
    run::loadWaterDensity(startDirectory_);
    for (QComboBox* list : unitLists())
        showUnit(list, run::TemperatureUnit::Celsius);
    showResults(std::nullopt);
}

QString Form1::lockStartDirectory() {
    // A lock file of a window that has ended (its process is gone) is taken over.
    directoryLock_ = std::make_unique<QLockFile>(
        QDir(startDirectory_).filePath(QStringLiteral("terval-simulator.lock")));
    directoryLock_->setStaleLockTime(0);
    if (directoryLock_->tryLock(0))
        return QString();
    // Where no lock can be made at all (a directory that cannot be written) the run says what
    // is wrong when it writes PASS.txt.
    if (directoryLock_->error() != QLockFile::LockFailedError)
        return QString();
    qint64 pid = 0;
    QString host, application;
    directoryLock_->getLockInfo(&pid, &host, &application);
    return QStringLiteral("Ya hay otra ventana del simulador abierta en el directorio %1 "
                          "(proceso %2). Dos ventanas en un mismo directorio escribirían el "
                          "mismo PASS.txt y leerían cada una los resultados de la otra.\n\n"
                          "Cierre la otra ventana o inicie el simulador en otro directorio.")
        .arg(QDir::toNativeSeparators(startDirectory_))
        .arg(pid);
}

Form1::~Form1() {
    stopEngine();
    saveRememberedInputs();
}

void Form1::setUpStatusBar() {
    ui->StatusBar->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid rgb(160, 160, 160); padding: 0px 3px; }"));
    // Message, Num Lock, date, time.
    panelMessage_ = new QLabel(this);
    panelMessage_->setObjectName(QStringLiteral("sbrMensaje"));
    // How the condenser of the results on show was solved, and whether T4 is marked.
    panelSolution_ = new QLabel(this);
    panelSolution_->setObjectName(QStringLiteral("sbrSolucion"));
    panelNumLock_ = new QLabel(this);
    panelNumLock_->setObjectName(QStringLiteral("sbrNumLock"));
    panelDate_ = new QLabel(this);
    panelDate_->setObjectName(QStringLiteral("sbrFecha"));
    panelTime_ = new QLabel(this);
    panelTime_->setObjectName(QStringLiteral("sbrHora"));
    // The message and solution panels share what the three fixed panels leave (about 9825
    // twips).
    ui->StatusBar->addWidget(panelMessage_, 1);
    ui->StatusBar->addWidget(panelSolution_, 2);
    for (QLabel* panel : {panelNumLock_, panelDate_, panelTime_}) {
        panel->setFixedWidth(twipsToPixels(1440));
        panel->setAlignment(Qt::AlignCenter);
        ui->StatusBar->addPermanentWidget(panel);
    }
    ui->StatusBar->setSizeGripEnabled(false);
    updateClock();
    connect(&clock_, &QTimer::timeout, this, &Form1::updateClock);
    clock_.start(1000);
}

void Form1::connectMenus() {
    // The entries' states are set each time their menu opens.
    connect(ui->mnuArchivo, &QMenu::aboutToShow, this, &Form1::fileMenuOpening);
    connect(ui->mnuAbrirPractica, &QAction::triggered, this, &Form1::choosePractice);
    connect(ui->mnuCerrarPractica, &QAction::triggered, this, &Form1::closePractice);
    connect(ui->mnuGC, &QAction::triggered, this, &Form1::saveResults);
    connect(ui->mnuImprimir, &QAction::triggered, this, &Form1::printResults);
    connect(ui->mnuSalir, &QAction::triggered, this, &QWidget::close);
    connect(ui->mnuEdicion, &QMenu::aboutToShow, this, &Form1::editMenuOpening);
    connect(ui->mnuCortar, &QAction::triggered, this, [this] { cutText(editBoxes()); });
    connect(ui->mnuCopiar, &QAction::triggered, this, [this] { copyText(editBoxes()); });
    connect(ui->mnuPegar, &QAction::triggered, this, [this] { pasteText(editBoxes()); });
    connect(ui->mnuAcercaDe, &QAction::triggered, this, [this] { frmAbout::showAbout(this); });
}

void Form1::connectInputs() {
    // The edit commands act on the box the precedence picks, whichever control has the focus,
    // so the three boxes keep their selections when they lose it. (This filter goes first: it
    // handles the focus loss itself.)
    for (QLineEdit* box : {ui->TextPress, ui->TextNivel, ui->TextT1})
        keepSelectionOnFocusOut(box);
    for (QLineEdit* box : {ui->TextT1, ui->TextNivel, ui->TextPamb, ui->TextPress, ui->TextTamb})
        box->installEventFilter(this);
    connect(ui->TextNivel, &QLineEdit::textChanged, this, &Form1::levelTextChanged);
    // The drawing tells the state at a glance: the gauge reads the pressure typed, the small
    // rotameter the reading in force.
    connect(ui->TextPress, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->inter->load(unitDrawing(run::leadingNumber(text)));
    });
    connect(ui->VSNivel, &QScrollBar::valueChanged, this, &Form1::levelBarChanged);
    // Every input of a run; the result unit lists only convert and are not among them.
    for (QLineEdit* box : {ui->TextPress, ui->TextNivel, ui->TextT1, ui->TextTamb, ui->TextPamb})
        connect(box, &QLineEdit::textChanged, this, &Form1::inputChanged);
    connect(ui->OpCOCO, &QRadioButton::toggled, this, &Form1::inputChanged);
    connect(ui->ListT1, &QComboBox::currentIndexChanged, this, &Form1::inputChanged);
    connect(ui->CommandRot, &QPushButton::clicked, this, &Form1::openRotameter);
    connect(ui->Commpress, &QPushButton::clicked, this, [this] { correctPressure(); });
    connect(ui->ComaCalcular, &QPushButton::clicked, this, &Form1::runSimulation);
    // The entry a unit list shows is the unit in force, however it was chosen.
    for (const ResultRow& row : resultRows())
        if (row.unit)
            connect(row.unit, &QComboBox::currentIndexChanged, this,
                    [this, row] { showResult(row); });
}

void Form1::warn(const QString& text) {
    if (quietProblem_) {
        if (quietProblem_->isEmpty())
            *quietProblem_ = text;
        return;
    }
    dialogs::warning(this, text);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A menu shortcut (Ctrl+X, Ctrl+C, Ctrl+V) belongs to the menu while its entry is
        // enabled, not to the box that has the focus: the edit commands pick their box by
        // precedence. While the entry is disabled the key reaches the box as a typed control
        // character, which the filter below refuses.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed)
                return true;
        return QMainWindow::eventFilter(watched, event);
    }
    if (refusedKeystroke(event))
        return true;
    // Enter in a numeric box presses "CALCULAR!!!!".
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui->ComaCalcular->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the window presses the default button, or the button that has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused ? focused : ui->ComaCalcular)->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    stopEngine();
    saveRememberedInputs();
    if (rotameter_)
        rotameter_->close();
    // The About window belongs to the main window and closes with it.
    for (frmAbout* about : findChildren<frmAbout*>())
        about->close();
    QMainWindow::closeEvent(event);
}

void Form1::updateClock() {
    const std::optional<bool> numLock = numLockOn();
    panelNumLock_->setText(numLock.value_or(false) ? QStringLiteral("NÚM") : QString());
    const QLocale locale(QLocale::Spanish, QLocale::Spain); // Spanish, like the whole window
    panelDate_->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    panelTime_->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

// ---- Results --------------------------------------------------------------------------------

QList<QComboBox*> Form1::unitLists() const {
    return {ui->ListT1, ui->listT2, ui->listGradosT3, ui->ListT4, ui->listT5, ui->listT6};
}

QList<Form1::ResultRow> Form1::resultRows() const {
    using R = run::Results;
    // Temperatures with 2 decimals, flows with 7, as the results file writes them.
    return {
        {ui->lblT2, ui->listT2, &R::t2, 2},          {ui->lblT3, ui->listGradosT3, &R::t3, 2},
        {ui->lblT4, ui->ListT4, &R::t4, 2},          {ui->lblT5, ui->listT5, &R::t5, 2},
        {ui->lblT6, ui->listT6, &R::t6, 2},          {ui->lblFlujoEvap, nullptr, &R::flowEvap, 7},
        {ui->lblFlujoCond, nullptr, &R::flowCond, 7}};
}

void Form1::showResult(const ResultRow& row) {
    // Temperatures are held in ºC and shown in the unit their list shows; no results, no number.
    if (!results_) {
        showFitted(row.box, QString());
        if (row.box == ui->lblT4)
            markT4();
        return;
    }
    const double value = (*results_).*row.value;
    std::optional<double> shown = value;
    if (row.unit) {
        // A list that names no unit shows no number.
        const std::optional<run::TemperatureUnit> unit = listedUnit(row.unit);
        shown = unit ? std::optional(run::shownTemperature(value, *unit)) : std::nullopt;
    }
    showFitted(row.box, shown ? run::shownResult(*shown, row.decimals, QLocale()) : QString());
    if (row.box == ui->lblT4)
        markT4();
}

void Form1::showResults(const std::optional<run::Results>& results) {
    results_ = results;
    for (const ResultRow& row : resultRows())
        showResult(row);
    showSolution();
    markResultsStale(false);
}

void Form1::markT4() {
    // A T4 that is the saturation temperature by the engine's rule shows in another colour, with
    // the reason on its tooltip.
    const bool marked = results_ && results_->t4WithoutSuperheating();
    ui->lblT4->setProperty("sinSobrecalentamiento", marked);
    ui->lblT4->style()->unpolish(ui->lblT4);
    ui->lblT4->style()->polish(ui->lblT4);
    if (marked) {
        const QString whole = ui->lblT4->toolTip();
        ui->lblT4->setToolTip(run::t4WithoutSuperheatingNote() +
                              (whole.isEmpty() ? QString() : QStringLiteral("\n\n") + whole));
    }
}

void Form1::showSolution() {
    if (!results_) {
        panelSolution_->clear();
        panelSolution_->setToolTip(QString());
        return;
    }
    const run::SolutionText said = run::solutionText(*results_);
    panelSolution_->setText(said.text);
    panelSolution_->setToolTip(said.tooltip);
}

void Form1::showFlow() {
    // The flow the reading stands for, in units a report uses, at the T1 of the boxes.
    if (!rotameterReading_) {
        ui->lblCaudal->clear();
        return;
    }
    const run::FlowNote note =
        run::flowNote(*rotameterReading_, listedUnit(ui->ListT1), ui->TextT1->text(), QLocale());
    ui->lblCaudal->setText(note.text);
    ui->lblCaudal->setToolTip(note.tooltip);
}

void Form1::inputChanged() {
    showFlow();
    emit inputsChanged();
    if (engine_)
        inputChangedDuringRun_ = true;
    if (results_)
        markResultsStale(true);
}

void Form1::markResultsStale(bool stale) {
    // Dimmed, and said in the status bar: these numbers do not answer the inputs on show.
    stale = stale && results_.has_value();
    if (stale == resultsStale_)
        return;
    resultsStale_ = stale;
    for (const ResultRow& row : resultRows()) {
        row.box->setProperty("anterior", stale);
        row.box->style()->unpolish(row.box);
        row.box->style()->polish(row.box);
    }
    if (stale)
        panelMessage_->setText(
            QStringLiteral("Resultados de la corrida anterior: pulse CALCULAR!!!!"));
}

// ---- File and edit menus ------------------------------------------------------------------

void Form1::fileMenuOpening() {
    // There is something to save or print once "CALCULAR!!!!" has been pressed.
    const bool pressed = pressCount_ >= 1;
    ui->mnuGC->setEnabled(pressed);
    ui->mnuImprimir->setEnabled(pressed);
    ui->mnuCerrarPractica->setEnabled(practice_.has_value());
}

bool Form1::hasResults(const QString& refusal) {
    // Only the results on show are handed on: never a results file of an earlier run.
    if (!results_)
        warn(refusal);
    return results_.has_value();
}

void Form1::saveResults() {
    if (!hasResults(QStringLiteral("No hay resultados de la última simulación que guardar.")))
        return;
    const QString failure = saveResultsAs(this, startDirectory_);
    if (!failure.isEmpty())
        warn(failure);
}

void Form1::printResults() {
    if (hasResults(QStringLiteral("No hay resultados de la última simulación que imprimir.")))
        ::printResults(this, startDirectory_);
}

EditBoxes Form1::editBoxes() const {
    return {ui->TextPress, ui->TextNivel, ui->TextT1};
}

void Form1::editMenuOpening() {
    const EditMenuState state = editMenuState(editBoxes());
    ui->mnuCortar->setEnabled(state.cut);
    ui->mnuCopiar->setEnabled(state.copy);
    ui->mnuPegar->setEnabled(state.paste);
}

// ---- Operating-condition inputs -----------------------------------------------------------

void Form1::levelTextChanged(const QString& text) {
    // An emptied box stays empty, and the bar and the tubes where they were: the run then says
    // that data are missing.
    if (text.isEmpty())
        return;
    QScrollBar* bar = ui->VSNivel;
    const double v = run::leadingNumber(text);
    if (v > bar->maximum()) {
        // The bar shows full tubes, but the text stays as typed: the run refuses a level
        // longer than the tubes instead of taking another one.
        const QSignalBlocker quiet(bar);
        bar->setValue(bar->minimum());
        showTubes(bar->maximum());
        return;
    }
    // A level below 1 cm keeps the bar at its bottom end.
    const double position = std::clamp(bar->maximum() - std::floor(v) + 1, double(bar->minimum()),
                                       double(bar->maximum()));
    bar->setValue(static_cast<int>(position));
}

void Form1::levelBarChanged(int position) {
    const int level = ui->VSNivel->maximum() - position + 1;
    ui->TextNivel->setText(QString::number(level));
    showTubes(level);
}

void Form1::showTubes(double level) {
    const core::TubesLiquid liquid = core::tubesLiquid(level);
    ui->Tubos->setGeometry(twipsToPixels(kTubosLeft), twipsToPixels(liquid.top),
                           twipsToPixels(kTubosWidth), twipsToPixels(liquid.height));
}

void Form1::openRotameter() {
    if (!rotameter_) {
        rotameter_ = new Dialog(this);
        // It opens at the reading in force, so that "Aceptar" never changes it unasked.
        if (rotameterReading_)
            rotameter_->setReading(*rotameterReading_);
        connect(rotameter_, &Dialog::readingAccepted, this, &Form1::setRotameterReading);
    }
    if (rotameter_->isVisible()) {
        rotameter_->raise();
        rotameter_->activateWindow();
    } else {
        rotameter_->show();
    }
}

void Form1::setRotameterReading(double reading) {
    const bool changed = rotameterReading_ != reading;
    rotameterReading_ = reading;
    // A new reading is a changed input (which shows its flow); the same one shows it again.
    if (changed)
        inputChanged();
    else
        showFlow();
    ui->Label9->setText(run::shownNumber(reading, QLocale()) + QStringLiteral(" GPM"));
    ui->CommandRot->setIcon(rotameterIcon(reading));
}

// ---- Ambient pressure correction ----------------------------------------------------------

std::optional<double> Form1::correctPressure(double* ambientTemperature) {
    const run::Correction c =
        run::correction(ui->TextTamb->text(), ui->TextPamb->text(), tables_, QLocale());
    if (!c.problem.isEmpty()) {
        // A refused correction leaves no earlier corrected value beside these ambient values.
        ui->TextPambc->clear();
        warn(c.problem);
        return std::nullopt;
    }
    ui->TextPambc->setText(run::shownNumber(c.corrected, QLocale()));
    if (ambientTemperature)
        *ambientTemperature = c.tamb;
    return c.corrected;
}

// ---- The run ------------------------------------------------------------------------------

std::optional<run::RunInput> Form1::checkedInput() {
    run::FormBoxes boxes;
    boxes.t1 = ui->TextT1->text();
    boxes.pressure = ui->TextPress->text();
    boxes.level = ui->TextNivel->text();
    boxes.tamb = ui->TextTamb->text();
    boxes.pamb = ui->TextPamb->text();
    boxes.unit = listedUnit(ui->ListT1);
    boxes.rotameter = rotameterReading_;
    boxes.method = ui->OpCOCO->isChecked() ? run::Method::NewCorrelation : run::Method::Literature;
    const run::FormCheck checked = run::checkForm(boxes, tables_, QLocale());
    if (!checked.problem.isEmpty()) {
        // Without a correction for these ambient values there is no ambient pressure to send,
        // nor an earlier corrected value to show beside them.
        if (checked.correctionRefused)
            ui->TextPambc->clear();
        warn(checked.problem);
        return std::nullopt;
    }
    ui->TextPambc->setText(run::shownNumber(checked.input.pamb, QLocale()));
    return checked.input;
}

std::optional<Form1::PracticeRun> Form1::practiceRunOf(const run::RunInput& input) const {
    if (!practice_)
        return std::nullopt;
    const double barometer = run::parseNumber(ui->TextPamb->text()).value_or(0);
    return PracticeRun{practice_->title, practice_->checksum,
                       run::practiceRangeProblem(*practice_, input, barometer).isEmpty()};
}

std::optional<run::RunInput> Form1::quietlyCheckedInput(QString* problem) {
    problem->clear();
    quietProblem_ = problem;
    const std::optional<run::RunInput> input = checkedInput();
    quietProblem_ = nullptr;
    return input;
}

void Form1::runSimulation() {
    if (engine_)
        return;
    if (pressCount_ < std::numeric_limits<qint16>::max())
        ++pressCount_;
    const std::optional<run::RunInput> input = checkedInput();
    if (!input)
        return;
    const double barometer = run::parseNumber(ui->TextPamb->text()).value_or(0);
    std::optional<PracticeRun> practiceRun;
    if (practice_) {
        const QString outside = run::practiceRangeProblem(*practice_, *input, barometer);
        // A practice that lets a group leave its ranges runs it, marked as outside.
        if (!outside.isEmpty() && !practice_->mayLeaveRanges) {
            warn(outside);
            return;
        }
        practiceRun = PracticeRun{practice_->title, practice_->checksum, outside.isEmpty()};
    }
    rememberInputs(*input);
    const QString failure = run::writePassFile(startDirectory_, *input);
    if (!failure.isEmpty()) {
        warn(failure);
        return;
    }
    // The results file of an earlier run must not pass for this run's.
    QFile earlier(QDir(startDirectory_).filePath(QString::fromLatin1(ARCHIVO_RESULTADOS)));
    if (earlier.exists() && !earlier.remove()) {
        warn(QStringLiteral("No se pudo borrar el fichero de resultados de la simulación "
                            "anterior (%1).")
                 .arg(QDir::toNativeSeparators(earlier.fileName())));
        return;
    }
    runInput_ = *input;
    runPractice_ = practiceRun;
    inputChangedDuringRun_ = false;
    panelMessage_->setText(QStringLiteral("Calculando..."));
    ui->ComaCalcular->setEnabled(false);
    ui->Commpress->setEnabled(false);
    startEngine();
}

void Form1::startEngine() {
    engine_ = new run::EngineRun(run::enginePath(startDirectory_), startDirectory_, this);
    engine_->setTimeLimit(timeLimitMs_);
    engine_->expectInput(runInput_);
    // Kept beside the results, so that a run that did not converge can be looked into.
    engine_->setKeepTrace(true);
    connect(engine_, &run::EngineRun::finished, this, &Form1::endRun);
    engine_->start();
}

void Form1::endRun(const run::RunOutcome& outcome) {
    engine_->deleteLater();
    engine_ = nullptr;
    ui->ComaCalcular->setEnabled(true);
    ui->Commpress->setEnabled(true);
    // A run without valid results leaves no earlier run's numbers on show.
    showResults(outcome.results);
    panelMessage_->setText(!outcome.ok() ? QString()
                           : runPractice_ && !runPractice_->inside
                               ? QStringLiteral("Listo!!!! (fuera de los rangos de la práctica)")
                               : QStringLiteral("Listo!!!!"));
    markResultsStale(inputChangedDuringRun_);
    if (outcome.ok()) {
        emit runSucceeded(runInput_, *outcome.results);
    } else {
        emit runFailed(runInput_, outcome);
        if (outcome.outcome == run::Outcome::Failed && outcome.exitCode == SALIDA_SIN_SOLUCION)
            lookForAnswersNearby(outcome.message());
        else
            warn(outcome.message());
    }
}

void Form1::lookForAnswersNearby(const QString& message) {
    // Where the model does answer with one input changed, found by a short scan (the warning and
    // the buttons wait for it).
    ui->ComaCalcular->setEnabled(false);
    ui->Commpress->setEnabled(false);
    const QString searching =
        QStringLiteral("Buscando condiciones cercanas en las que el modelo responde...");
    panelMessage_->setText(searching);
    nearby_ = new run::NearbyConditions(startDirectory_, this);
    nearby_->setTimeLimit(nearbyTimeLimitMs_);
    connect(nearby_, &run::NearbyConditions::finished, this, [this, message, searching] {
        const QString nearby = nearby_->text();
        nearby_->deleteLater();
        nearby_ = nullptr;
        ui->ComaCalcular->setEnabled(true);
        ui->Commpress->setEnabled(true);
        if (panelMessage_->text() == searching)
            panelMessage_->clear();
        warn(nearby.isEmpty() ? message : message + QStringLiteral("\n\n") + nearby);
    });
    nearby_->start(runInput_);
}

void Form1::stopEngine() {
    // Deleting the run stops the engine without a word, and the scans after a refused run.
    delete engine_;
    engine_ = nullptr;
    delete nearby_;
    nearby_ = nullptr;
}

// ---- Practices and remembered inputs --------------------------------------------------------

namespace {

const char* const kResultUnitKeys[] = {"T2", "T3", "T4", "T5", "T6"};

} // namespace

void Form1::setConditions(const run::Conditions& c) {
    if (c.unit)
        showUnit(ui->ListT1, *c.unit);
    const std::pair<QLineEdit*, const std::optional<double>*> boxes[] = {
        {ui->TextT1, &c.t1},
        {ui->TextPress, &c.pressure},
        {ui->TextNivel, &c.level},
        {ui->TextTamb, &c.tamb},
        {ui->TextPamb, &c.barometer}};
    for (const auto& [box, value] : boxes)
        if (*value)
            box->setText(run::shownNumber(**value, QLocale()));
    if (c.rotameter)
        setRotameterReading(*c.rotameter);
    if (c.method)
        (*c.method == run::Method::NewCorrelation ? ui->OpCOCO : ui->OpEqBi)->setChecked(true);
    if (c.tamb || c.barometer)
        correctPressure();
}

void Form1::choosePractice() {
    const QString path =
        dialogs::openFileName(this, QStringLiteral("Abrir práctica"), startDirectory_,
                              QStringLiteral("Prácticas (*.json);;Todos los ficheros (*)"));
    if (!path.isEmpty())
        openPractice(path);
}

bool Form1::openPractice(const QString& path) {
    run::Practice practice;
    if (const QString problem = run::readPractice(path, &practice); !problem.isEmpty()) {
        warn(QStringLiteral("No se puede abrir la práctica %1:\n%2")
                 .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), problem));
        return false;
    }
    practice_ = practice;
    practicePath_ = QFileInfo(path).absoluteFilePath();
    setConditions(practice.conditions);
    setWindowTitle(
        QStringLiteral("%1 — %2").arg(QString::fromUtf8(applicationTitle), practice.title));
    rememberPractice();
    return true;
}

void Form1::closePractice() {
    practice_.reset();
    practicePath_.clear();
    setWindowTitle(QString::fromUtf8(applicationTitle));
    rememberPractice();
}

namespace {

const QString kPracticeGroup = QStringLiteral("practica");

} // namespace

void Form1::rememberPractice() {
    if (!settings_)
        return;
    QSettings& s = *settings_;
    s.remove(kPracticeGroup);
    if (practice_) {
        s.beginGroup(kPracticeGroup);
        s.setValue(QStringLiteral("fichero"), practicePath_);
        s.setValue(QStringLiteral("titulo"), practice_->title);
        s.setValue(QStringLiteral("sha256"), practice_->checksum);
        s.endGroup();
    }
    s.sync();
}

void Form1::recallPractice() {
    if (!settings_)
        return;
    QSettings& s = *settings_;
    s.beginGroup(kPracticeGroup);
    const QString path = s.value(QStringLiteral("fichero")).toString();
    const QString title = s.value(QStringLiteral("titulo")).toString();
    const QString checksum = s.value(QStringLiteral("sha256")).toString();
    s.endGroup();
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("La práctica «%1», abierta la última vez, ya no está en %2.\n"
                            "El simulador se abre sin práctica; ábrala de nuevo con "
                            "«Archivo > Abrir práctica...».")
                 .arg(title, shown));
        closePractice();
        return;
    }
    if (!openPractice(path)) {
        closePractice();
        return;
    }
    if (practice_->checksum != checksum)
        warn(QStringLiteral("La práctica «%1», abierta la última vez, ha cambiado desde "
                            "entonces (%2).\nSe usa tal como está ahora: «%3».")
                 .arg(title, shown, practice_->title));
}

QString Form1::practiceStudyProblem(const run::StudyPlan& plan) const {
    if (!practice_ || practice_->mayLeaveRanges)
        return QString();
    return run::practiceStudyProblem(*practice_, plan,
                                     run::parseNumber(ui->TextPamb->text()).value_or(0));
}

void Form1::rememberInputs(const run::RunInput& input) {
    if (!settings_)
        return;
    QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("t1"), input.t1},
        {QStringLiteral("unidad"), run::unitCode(input.unit)},
        {QStringLiteral("presion"), input.pressure},
        {QStringLiteral("nivel"), input.level},
        {QStringLiteral("rotametro"), input.rotameter},
        {QStringLiteral("tamb"), input.tamb},
        {QStringLiteral("barometro"), run::parseNumber(ui->TextPamb->text()).value_or(0)},
        {QStringLiteral("metodo"), run::methodCode(input.method)}};
    const QList<ResultRow> rows = resultRows();
    for (int i = 0; i < 5; ++i)
        if (const std::optional<run::TemperatureUnit> unit = listedUnit(rows[i].unit))
            values.append({QStringLiteral("unidad%1").arg(QLatin1String(kResultUnitKeys[i])),
                           run::unitCode(*unit)});
    // Written a second after the first change, so that a run waits on no disk and a series of
    // runs writes the file once a second at most.
    if (values == (unsavedInputs_.isEmpty() ? savedInputs_ : unsavedInputs_))
        return;
    unsavedInputs_ = values;
    if (!inputsSaver_.isActive())
        inputsSaver_.start();
}

void Form1::saveRememberedInputs() {
    inputsSaver_.stop();
    if (!settings_ || unsavedInputs_.isEmpty())
        return;
    QSettings& s = *settings_;
    s.beginGroup(QStringLiteral("entradas"));
    for (const auto& [key, value] : std::as_const(unsavedInputs_))
        s.setValue(key, value);
    s.endGroup();
    s.sync();
    savedInputs_ = unsavedInputs_;
    unsavedInputs_.clear();
}

void Form1::setSettings(QSettings* settings) {
    // What waits goes where it was meant to go.
    saveRememberedInputs();
    settings_ = settings;
    savedInputs_.clear();
}

void Form1::recallInputs() {
    if (!settings_)
        return;
    QSettings& s = *settings_;
    s.beginGroup(QStringLiteral("entradas"));
    // Only what a run could have sent: a value edited by hand into something else is left out.
    const auto code = [&s](const QString& key, auto of) -> decltype(of(0)) {
        bool ok = false;
        const int v = s.value(key).toInt(&ok);
        return ok ? of(v) : std::nullopt;
    };
    run::Conditions c;
    c.unit = code(QStringLiteral("unidad"), run::unitOfCode);
    c.method = code(QStringLiteral("metodo"), run::methodOfCode);
    const std::pair<run::PracticeInput, std::optional<double>*> values[] = {
        {run::PracticeInput::Inlet, &c.t1},
        {run::PracticeInput::Pressure, &c.pressure},
        {run::PracticeInput::Level, &c.level},
        {run::PracticeInput::Rotameter, &c.rotameter},
        {run::PracticeInput::AmbientTemperature, &c.tamb},
        {run::PracticeInput::Barometer, &c.barometer}};
    for (const auto& [input, value] : values) {
        bool ok = false;
        const double v = s.value(run::practiceKey(input)).toDouble(&ok);
        if (ok && run::conditionProblem(input, v, c.unit.value_or(run::TemperatureUnit::Celsius))
                      .isEmpty())
            *value = v;
    }
    if (!c.unit)
        c.t1.reset(); // a T1 without its unit would be read in another one
    const QList<ResultRow> rows = resultRows();
    for (int i = 0; i < 5; ++i)
        if (const std::optional<run::TemperatureUnit> unit = code(
                QStringLiteral("unidad%1").arg(QLatin1String(kResultUnitKeys[i])), run::unitOfCode))
            showUnit(rows[i].unit, *unit);
    s.endGroup();
    // The barometer is corrected only when both ambient values came back.
    if (!c.tamb || !c.barometer) {
        c.tamb.reset();
        c.barometer.reset();
    }
    setConditions(c);
}
