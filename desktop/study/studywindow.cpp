#include "study/studywindow.h"

#include "common/dialogs.h"
#include "common/plotting.h"
#include "core/quantities.h"
#include "core/study.h"
#include "main/form1.h"
#include "main/unitlists.h"
#include "run/flow.h"
#include "run/numbers.h"
#include "session/sessionwindow.h"
#include "ui_studywindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace {

// The variables a study can vary, as the list offers them, each with a range that suits it, in
// its unit (T1 in ºC), and a step.
struct Sweep {
    run::StudyVariable variable;
    const char* caption;
    double from, to, step;
};
const Sweep kSweeps[] = {
    {run::StudyVariable::Inlet, "T1, entrada del agua", 20, 95, 2.5},
    {run::StudyVariable::Pressure, "Presión de operación", 2, 40, 2},
    {run::StudyVariable::Level, "Nivel de los tubos", 10, 140, 10},
    {run::StudyVariable::Rotameter, "Rotámetro", 3, 30, 1},
};

const Sweep& sweepOf(run::StudyVariable variable) {
    for (const Sweep& s : kSweeps)
        if (s.variable == variable)
            return s;
    return kSweeps[0];
}

// The check box that shows an output on the plot: "chk" and the output's name.
QCheckBox* outputBox(const QWidget* window, int output) {
    return window->findChild<QCheckBox*>(
        QStringLiteral("chk%1").arg(QLatin1String(core::kOutputs[output].name)));
}

const int kFirstResultColumn = 4; // after the varied value, the method and the two flows
const int kT4Output = 2;          // T4 among the outputs
const int kResultColumns = core::kOutputCount; // then how the condenser was solved
// The colour of a T4 that is the saturation temperature for want of superheating.
const QColor kT4Mark(230, 150, 20);
// The colour of the mark of a point whose condenser was solved directly.
const QColor kDirectMark(90, 90, 90);

// The seven outputs of a point, temperatures in `unit`; NaN for a point without results.
QVector<double> outputs(const run::StudyPoint& point, run::TemperatureUnit unit) {
    if (!point.outcome.ok() || !point.outcome.results)
        return QVector<double>(7, std::numeric_limits<double>::quiet_NaN());
    const run::Results& r = *point.outcome.results;
    QVector<double> values;
    for (double t : {r.t2, r.t3, r.t4, r.t5, r.t6})
        values.append(run::shownTemperature(t, unit));
    values << r.flowEvap << r.flowCond;
    return values;
}

// The step or the number of points a practice asks for in the study of its variable.
void showPracticeStudy(Ui::StudyWindow* ui, const std::optional<run::Practice>& practice,
                       run::StudyVariable variable, run::TemperatureUnit unit) {
    if (!practice || practice->vary != variable)
        return;
    if (const std::optional<double> step = run::practiceStudyStep(*practice, unit)) {
        ui->txtPaso->setText(run::shownNumber(*step, QLocale()));
        ui->optPaso->setChecked(true);
    } else if (practice->studyPoints) {
        ui->spnPuntos->setValue(*practice->studyPoints);
        ui->optPuntos->setChecked(true);
    }
}

} // namespace

StudyWindow* StudyWindow::open(Form1* main) {
    StudyWindow* window = main->findChild<StudyWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        const std::optional<run::RunInput> base = main->checkedInput();
        if (!base)
            return nullptr;
        window = new StudyWindow(main);
        window->base_ = *base;
        window->showBaseCase();
        // The variable a practice asks to vary comes first.
        if (main->practice() && main->practice()->vary)
            window->ui->cmbVariable->setCurrentIndex(
                window->ui->cmbVariable->findData(QVariant::fromValue(*main->practice()->vary)));
        window->variableChanged();
        // On the main window's screen, centred, and no larger than the screen leaves room for.
        if (const QScreen* screen = main->screen()) {
            const QRect room = screen->availableGeometry();
            window->resize(window->size().boundedTo(room.size() * 0.95));
            window->move(room.center() - window->rect().center());
        }
    } else if (!window->study_->isRunning()) {
        window->takeBaseCase();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

StudyWindow::StudyWindow(Form1* main)
    : QWidget(main, Qt::Window), ui(std::make_unique<Ui::StudyWindow>()), main_(main),
      study_(std::make_unique<run::Study>(main->startDirectory())),
      scan_(std::make_unique<run::RangeScan>(main->startDirectory())) {
    ui->setupUi(this);
    rangeState_ = new QLabel(this);
    rangeState_->setObjectName(QStringLiteral("lblRango"));
    rangeState_->setWordWrap(true);
    rangeState_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rangeState_->installEventFilter(this);
    ui->layVariable->addWidget(rangeState_, ui->layVariable->rowCount(), 0, 1, 2);
    planNote_ = new QLabel(this);
    planNote_->setObjectName(QStringLiteral("lblPuntos"));
    planNote_->setWordWrap(true);
    planNote_->setVisible(false);
    planNote_->installEventFilter(this);
    ui->layVariable->addWidget(planNote_, ui->layVariable->rowCount(), 0, 1, 2);
    ui->txtPaso->setToolTip(QStringLiteral("Si el paso no divide el rango, el estudio acaba "
                                           "igualmente en \"Hasta\": el último intervalo es "
                                           "más corto."));
    across_ = new QComboBox(this);
    across_->setObjectName(QStringLiteral("cmbEjeX"));
    across_->addItem(QStringLiteral("la variable estudiada"),
                     QVariant::fromValue(run::FlowAxis::Input));
    across_->addItem(QStringLiteral("el caudal de agua (L/min)"),
                     QVariant::fromValue(run::FlowAxis::Litres));
    across_->addItem(QStringLiteral("el caudal de agua (kg/s)"),
                     QVariant::fromValue(run::FlowAxis::Kilograms));
    auto* acrossLabel = new QLabel(QStringLiteral("&Eje horizontal:"), this);
    acrossLabel->setObjectName(QStringLiteral("lblEjeX"));
    acrossLabel->setBuddy(across_);
    const int acrossRow = ui->layMostrar->rowCount();
    ui->layMostrar->addWidget(acrossLabel, acrossRow, 0, 1, 2);
    ui->layMostrar->addWidget(across_, acrossRow, 2, 1, 3);
    connect(across_, &QComboBox::currentIndexChanged, this, &StudyWindow::drawPlot);
    for (QLineEdit* box : {ui->txtDesde, ui->txtHasta, ui->txtPaso}) {
        connect(box, &QLineEdit::textEdited, this, [this] { rangeEdited_ = true; });
        connect(box, &QLineEdit::textChanged, this, &StudyWindow::showPlanNote);
    }
    connect(ui->optPaso, &QRadioButton::toggled, this, &StudyWindow::showPlanNote);
    connect(ui->spnPuntos, &QSpinBox::valueChanged, this, &StudyWindow::showPlanNote);
    connect(scan_.get(), &run::RangeScan::finished, this, &StudyWindow::scanFinished);
    // The methods and the units as run/ names them, each entry holding what it stands for.
    ui->cmbMetodo->addItem(run::methodName(run::Method::NewCorrelation),
                           QVariant::fromValue(run::StudyMethods::New));
    ui->cmbMetodo->addItem(run::methodName(run::Method::Literature),
                           QVariant::fromValue(run::StudyMethods::Literature));
    ui->cmbMetodo->addItem(QStringLiteral("Ambos métodos (dos series)"),
                           QVariant::fromValue(run::StudyMethods::Both));
    fillUnitList(ui->cmbUnidad);
    showUnit(ui->cmbUnidad, run::TemperatureUnit::Celsius);
    // The bar counts points once a study has started.
    ui->barProgreso->setTextVisible(false);
    plotting::setUp(ui->pltEstudio, QString(), QString());
    // Temperatures and flows, rising and falling, may fill any corner: the legend stands beside
    // the plot.
    plotting::putLegendBeside(ui->pltEstudio);
    ui->splEstudio->setStretchFactor(0, 1);
    ui->splEstudio->setStretchFactor(1, 1);

    for (const Sweep& s : kSweeps)
        ui->cmbVariable->addItem(QString::fromUtf8(s.caption), QVariant::fromValue(s.variable));
    // Another variable: the points of the earlier one go, so that the table's header and the
    // plot's axis name what they show.
    connect(ui->cmbVariable, &QComboBox::currentIndexChanged, this, [this] {
        if (!study_->isRunning() && variable_ != chosenVariable()) {
            study_->clear();
            studiedBase_.reset();
            sentState_->clear();
            variable_ = chosenVariable();
            fillTable();
        }
        variableChanged();
    });
    follow_.setSingleShot(true);
    follow_.setInterval(250);
    connect(&follow_, &QTimer::timeout, this, &StudyWindow::followMainWindow);
    // (A closed window follows nothing: it takes the base case again when it opens.)
    connect(main, &Form1::inputsChanged, this, [this] {
        if (isVisible())
            follow_.start();
    });
    connect(ui->optPaso, &QRadioButton::toggled, ui->txtPaso, &QWidget::setEnabled);
    connect(ui->optPuntos, &QRadioButton::toggled, ui->spnPuntos, &QWidget::setEnabled);
    connect(ui->btnTomarBase, &QPushButton::clicked, this, &StudyWindow::takeBaseCase);
    connect(ui->btnCalcular, &QPushButton::clicked, this, &StudyWindow::startStudy);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &StudyWindow::cancelStudy);
    connect(ui->cmbUnidad, &QComboBox::currentIndexChanged, this, &StudyWindow::fillTable);
    for (int output = 0; output < core::kOutputCount; ++output)
        connect(outputBox(this, output), &QCheckBox::toggled, this, &StudyWindow::drawPlot);
    connect(ui->btnGuardarCsv, &QPushButton::clicked, this, &StudyWindow::chooseCsvFile);
    connect(ui->btnCopiar, &QPushButton::clicked, this, &StudyWindow::copyTable);
    connect(ui->btnGuardarGrafico, &QPushButton::clicked, this, &StudyWindow::choosePlotFile);
    connect(ui->btnEnviarSesion, &QPushButton::clicked, this, &StudyWindow::sendToSession);
    sentState_ = new QLabel(this);
    sentState_->setObjectName(QStringLiteral("lblEnviado"));
    sentState_->setWordWrap(true);
    ui->layExportar->addWidget(sentState_);
    connect(study_.get(), &run::Study::pointFinished, this, &StudyWindow::pointFinished);
    connect(study_.get(), &run::Study::finished, this, &StudyWindow::studyFinished);
    redraw_.setSingleShot(true);
    redraw_.setInterval(150);
    connect(&redraw_, &QTimer::timeout, this, &StudyWindow::drawPlot);

    // The study window closes with the main window.
    main->installEventFilter(this);
    fillTable();
}

StudyWindow::~StudyWindow() = default;

bool StudyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_ && event->type() == QEvent::Close)
        close();
    if ((watched == rangeState_ || watched == planNote_) && event->type() == QEvent::Resize)
        keepWrappedLines();
    return QWidget::eventFilter(watched, event);
}

void StudyWindow::closeEvent(QCloseEvent* event) {
    // No engine runs on, and no run directory stays, once the window is closed: nor does a
    // scan start afterwards for a change of the main window or the end of the study.
    follow_.stop();
    followLater_ = false;
    scanAfterStudy_ = false;
    cancelStudy();
    stopRangeScan();
    QWidget::closeEvent(event);
}

void StudyWindow::warn(const QString& text) {
    dialogs::warning(this, text);
}

run::TemperatureUnit StudyWindow::displayUnit() const {
    return listedUnit(ui->cmbUnidad).value_or(run::TemperatureUnit::Celsius);
}

// ---- The plan -----------------------------------------------------------------------------

namespace {

// Whether a study of `variable` from base case `a` is one from `b`: the same values sent but
// the one the study varies, and the evaporator's method, which the study chooses for itself.
bool sameStudy(const run::RunInput& a, const run::RunInput& b, run::StudyVariable variable) {
    QStringList x = run::passFields(a), y = run::passFields(b);
    const int varied[] = {0, 3, 4, 5}; // T1, pressure, level, rotameter in PASS.txt
    const int method = 6;
    for (QStringList* fields : {&x, &y}) {
        (*fields)[varied[int(variable)]].clear();
        (*fields)[method].clear();
    }
    return x == y;
}

} // namespace

bool StudyWindow::takeBaseCase() {
    const std::optional<run::RunInput> base = main_->checkedInput();
    if (!base)
        return false;
    applyBaseCase(*base);
    return true;
}

// The main window's inputs changed: the base case follows them (checked as "Calcular" checks
// them, but without a box), or the panel says why there is none. A study under way keeps its
// own; the window follows once it has ended.
void StudyWindow::followMainWindow() {
    if (study_->isRunning()) {
        followLater_ = true;
        return;
    }
    QString problem;
    const std::optional<run::RunInput> base = main_->quietlyCheckedInput(&problem);
    if (base) {
        applyBaseCase(*base);
        return;
    }
    baseShown_ = false;
    stopRangeScan();
    showRangeState(QString());
    ui->lblBase->setText(QStringLiteral("La ventana principal no tiene ahora un caso que se "
                                        "pueda calcular:\n%1")
                             .arg(problem));
}

void StudyWindow::applyBaseCase(const run::RunInput& base) {
    const bool unitChanged = base.unit != base_.unit;
    const bool changed = unitChanged || run::passFields(base) != run::passFields(base_);
    const bool wasShown = baseShown_;
    base_ = base;
    showBaseCase();
    // Another base case answers over another range: the boxes offer it again unless a range was
    // typed by hand, and the line under them says where it answers (not while a study is being
    // started from the boxes as they are: it says so once the study has ended).
    if (starting_)
        return;
    if (unitChanged || (changed && !rangeEdited_))
        variableChanged();
    else if (changed || !wasShown)
        scanRange();
}

void StudyWindow::showBaseCase() {
    baseShown_ = true;
    const QLocale locale;
    auto n = [&locale](double v) { return run::shownNumber(v, locale); };
    ui->lblBase->setText(QStringLiteral("T1: %1 %2    Tamb: %3 ºC\n"
                                        "Pamb corregida: %4 mmHg\n"
                                        "Presión: %5 psig    Nivel: %6 cm\n"
                                        "Rotámetro: %7 GPM\n"
                                        "Evaporador: %8")
                             .arg(n(base_.t1), run::unitName(base_.unit), n(base_.tamb),
                                  n(base_.pamb), n(base_.pressure), n(base_.level),
                                  n(base_.rotameter), run::methodName(base_.method)));
    // An empty table's header names T1 in the base case's unit.
    if (study_->points().isEmpty())
        fillTable();
    else if (studiedBase_ && !sameStudy(*studiedBase_, base_, variable_))
        ui->lblBase->setText(ui->lblBase->text() +
                             QStringLiteral("\n\nLa tabla y la gráfica son del caso base con el "
                                            "que se pulsó Calcular, no de este: pulse Calcular "
                                            "para estudiarlo."));
}

void StudyWindow::variableChanged() {
    const run::StudyVariable variable = chosenVariable();
    Sweep sweep = sweepOf(variable);
    if (variable == run::StudyVariable::Inlet) {
        // T1 in the unit the main window shows it in.
        auto inUnit = [this](double celsius) { return run::shownTemperature(celsius, base_.unit); };
        sweep.from = inUnit(sweep.from);
        sweep.to = inUnit(sweep.to);
        if (base_.unit == run::TemperatureUnit::Fahrenheit)
            sweep.step = sweep.step * 9 / 5;
    }
    const QLocale locale;
    ui->txtDesde->setText(run::shownNumber(sweep.from, locale));
    ui->txtHasta->setText(run::shownNumber(sweep.to, locale));
    ui->txtPaso->setText(run::shownNumber(sweep.step, locale));
    showPracticeStudy(ui.get(), main_->practice(), variable, base_.unit);
    rangeEdited_ = false;
    scanRange();
    const QString title = run::variableTitle(variable, base_.unit);
    const QString unit = title.mid(title.lastIndexOf(QLatin1Char('(')));
    ui->lblDesde->setText(QStringLiteral("&Desde %1:").arg(unit));
    ui->lblHasta->setText(QStringLiteral("&Hasta %1:").arg(unit));
}

void StudyWindow::scanRange(bool offer) {
    offerScanned_ = offer;
    // The default range is where the model answers at this base case; the whole range of the
    // variable stands in the boxes meanwhile.
    stopRangeScan();
    if (!baseShown_)
        return;
    run::ScanPlan plan;
    plan.base = base_;
    plan.variable = chosenVariable();
    plan.timeLimitMs = rangeTimeLimitMs_;
    showRangeState(QStringLiteral("Buscando el rango en que responde el modelo..."));
    scan_->start(plan);
}

// A scan given up here says nothing: what it found so far belongs to a base case or a variable
// no longer asked about, or would change the range just as a study starts from the boxes.
void StudyWindow::stopRangeScan() {
    if (!scan_->isRunning())
        return;
    {
        const QSignalBlocker quiet(scan_.get());
        scan_->cancel();
    }
    showRangeState(QString());
}

void StudyWindow::showRangeState(const QString& text) {
    rangeState_->setText(text);
    keepWrappedLines();
}

// The window's least height counts a wrapped label's lines only when told them: without this
// a sentence's last lines are cut off when the window is no taller than its contents.
void StudyWindow::keepWrappedLines() {
    for (QLabel* label : {rangeState_, planNote_}) {
        const int height = label->text().isEmpty() ? 0 : label->heightForWidth(label->width());
        if (label->minimumHeight() != height)
            label->setMinimumHeight(height);
    }
}

void StudyWindow::scanFinished() {
    const run::ScanResult& result = scan_->result();
    const QLocale locale;
    showRangeState(run::scanText(result, locale));
    const std::optional<run::ValueRange> range = result.answeringRange();
    if (!range)
        return;
    const run::StudyVariable variable = scan_->plan().variable;
    if (rangeEdited_ || !offerScanned_ || range->from == range->to)
        return;
    // A practice's range of this variable bounds the one offered.
    double from = range->from, to = range->to;
    if (const std::optional<run::Practice>& practice = main_->practice()) {
        if (const std::optional<run::PracticeRange> bounds =
                run::practiceStudyRange(*practice, variable, base_.unit)) {
            from = std::max(from, bounds->from);
            to = std::min(to, bounds->to);
            if (!(from < to))
                return;
        }
    }
    ui->txtDesde->setText(run::shownNumber(from, locale));
    ui->txtHasta->setText(run::shownNumber(to, locale));
    ui->txtPaso->setText(run::shownNumber(run::offeredStep(to - from, variable), locale));
    showPracticeStudy(ui.get(), main_->practice(), variable, base_.unit);
}

// The plan the boxes describe, from the base case: an empty text, else the "AVISO" that names
// the box that holds no number.
QString StudyWindow::boxesPlan(run::StudyPlan* plan) const {
    plan->base = base_;
    plan->variable = chosenVariable();
    plan->methods = ui->cmbMetodo->currentData().value<run::StudyMethods>();
    struct Box {
        QLineEdit* box;
        QString name;
        double* value;
    } boxes[] = {{ui->txtDesde, QStringLiteral("Desde"), &plan->from},
                 {ui->txtHasta, QStringLiteral("Hasta"), &plan->to}};
    for (const Box& b : boxes) {
        const std::optional<double> value = run::parseNumber(b.box->text());
        if (!value)
            return QString::fromStdString(
                core::studyBoxProblem(b.name.toStdString(), b.box->text().toStdString()));
        *b.value = *value;
    }
    if (ui->optPaso->isChecked()) {
        plan->step = run::parseNumber(ui->txtPaso->text());
        if (!plan->step)
            return QString::fromStdString(
                core::studyBoxProblem("Paso", ui->txtPaso->text().toStdString()));
    } else {
        plan->points = ui->spnPuntos->value();
    }
    return QString();
}

// Under the boxes, where the points differ from what they ask: a last interval shorter than the
// step, or the whole readings a rotameter study takes.
void StudyWindow::showPlanNote() {
    run::StudyPlan plan;
    const QString note =
        boxesPlan(&plan).isEmpty() ? run::studyValuesNote(plan, QLocale()) : QString();
    planNote_->setText(note);
    planNote_->setVisible(!note.isEmpty());
    keepWrappedLines();
}

bool StudyWindow::startStudy() {
    if (study_->isRunning())
        return false;
    // The base case is the main window's as it is now.
    starting_ = true;
    const bool taken = takeBaseCase();
    starting_ = false;
    if (!taken)
        return false;
    // The line under the boxes speaks of the base case and the variable of its scan: another
    // one's is found again once the study has ended.
    const run::ScanPlan& scanned = scan_->plan();
    if (scan_->isRunning() || scanned.variable != chosenVariable() ||
        scanned.base.unit != base_.unit ||
        run::passFields(scanned.base) != run::passFields(base_)) {
        stopRangeScan();
        showRangeState(QString());
        scanAfterStudy_ = true;
    }
    run::StudyPlan plan;
    if (const QString problem = boxesPlan(&plan); !problem.isEmpty()) {
        warn(problem);
        return false;
    }
    // A study, as a run, keeps to the practice's ranges.
    if (const QString outside = main_->practiceStudyProblem(plan); !outside.isEmpty()) {
        warn(outside);
        return false;
    }
    QList<run::RunInput> inputs;
    if (const QString problem = run::studyInputs(plan, QLocale(), &inputs); !problem.isEmpty()) {
        warn(problem);
        return false;
    }
    variable_ = plan.variable;
    studiedBase_ = base_;
    pointPractice_.clear();
    for (const run::RunInput& input : inputs) {
        std::optional<session::RunPractice> practice;
        if (const std::optional<Form1::PracticeRun> made = main_->practiceRunOf(input))
            practice = session::RunPractice{made->title, made->checksum, made->inside};
        pointPractice_ << practice;
    }
    study_->setTimeLimit(main_->engineTimeLimit());
    ui->cmbVariable->setEnabled(false);
    ui->btnCalcular->setEnabled(false);
    sentState_->clear();
    ui->btnTomarBase->setEnabled(false);
    ui->btnCancelar->setEnabled(true);
    ui->barProgreso->setRange(0, inputs.size());
    ui->barProgreso->setTextVisible(true);
    ui->barProgreso->setValue(0);
    study_->start(inputs);
    showProgress();
    fillTable();
    return true;
}

void StudyWindow::cancelStudy() {
    study_->cancel();
}

void StudyWindow::showProgress() {
    int unanswered = 0;
    for (const run::StudyPoint& p : study_->points())
        if (p.finished && !p.outcome.ok())
            ++unanswered;
    ui->barProgreso->setValue(study_->finishedCount());
    ui->barProgreso->setFormat(QStringLiteral("%1 de %2 puntos, %3 sin solución")
                                   .arg(study_->finishedCount())
                                   .arg(study_->points().size())
                                   .arg(unanswered));
}

void StudyWindow::pointFinished(int index) {
    showProgress();
    fillRow(index);
    // The first point shows at once; later ones are drawn together a little later, so that
    // redrawing the plot never holds up the engines waiting to be started.
    if (study_->finishedCount() == 1)
        drawPlot();
    else if (!redraw_.isActive())
        redraw_.start();
}

void StudyWindow::studyFinished() {
    redraw_.stop();
    showProgress();
    ui->btnCalcular->setEnabled(true);
    ui->btnTomarBase->setEnabled(true);
    ui->btnCancelar->setEnabled(false);
    ui->cmbVariable->setEnabled(true);
    fillTable();
    if (followLater_) {
        followLater_ = false;
        followMainWindow();
    }
    if (scanAfterStudy_ && baseShown_ && !scan_->isRunning()) {
        // The boxes keep the range the study ran.
        scanAfterStudy_ = false;
        scanRange(false);
    }
}

// ---- Table and plot -----------------------------------------------------------------------

void StudyWindow::fillTable() {
    const QStringList header =
        QStringList{run::variableTitle(variable_, studiedBase().unit), QStringLiteral("Método"),
                    QStringLiteral("Caudal (L/min)"), QStringLiteral("Caudal (kg/s)")} +
        run::resultHeader(displayUnit()) + QStringList{QStringLiteral("Solución")};
    QTableWidget* table = ui->tblPuntos;
    table->clearSpans();
    table->setColumnCount(header.size());
    table->setHorizontalHeaderLabels(header);
    table->setRowCount(study_->points().size());
    // The method's column only where both run.
    const QList<run::StudyPoint>& points = study_->points();
    table->setColumnHidden(1, std::all_of(points.begin(), points.end(), [&](const auto& p) {
                               return p.input.method == points.first().input.method;
                           }));
    for (int row = 0; row < table->rowCount(); ++row)
        fillRow(row);
    // Fitted once here, not at every cell: a header that follows its contents measures the whole
    // column again for each cell set.
    table->resizeColumnsToContents();
    drawPlot();
}

void StudyWindow::fillRow(int row) {
    QTableWidget* table = ui->tblPuntos;
    const run::StudyPoint& point = study_->points().at(row);
    const QLocale locale;
    auto set = [table, row](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    };
    set(0, run::shownNumber(run::variedValue(point.input, variable_), locale));
    set(1, point.input.method == run::Method::NewCorrelation ? QStringLiteral("nueva")
                                                             : QStringLiteral("bibliográfica"));
    table->item(row, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const run::CoolingFlow flow = run::coolingFlow(point.input);
    set(2, run::shownQuantity(flow.litresPerMinute, run::Shown::FlowLitres, locale));
    set(3, flow.kgPerSecond
               ? run::shownQuantity(*flow.kgPerSecond, run::Shown::FlowKilograms, locale)
               : QString());
    const QVector<double> values = outputs(point, displayUnit());
    if (point.outcome.ok()) {
        if (table->columnSpan(row, kFirstResultColumn) > 1)
            table->setSpan(row, kFirstResultColumn, 1, 1);
        // With the decimals of the results file: 2 for a temperature, 7 for a flow.
        for (int i = 0; i < values.size(); ++i)
            set(kFirstResultColumn + i,
                run::shownQuantity(values[i],
                                   i < 5 ? run::Shown::Temperature : run::Shown::MassFlow, locale));
        const run::Results& r = *point.outcome.results;
        if (r.t4WithoutSuperheating()) {
            QTableWidgetItem* t4 = table->item(row, kFirstResultColumn + kT4Output);
            t4->setBackground(kT4Mark);
            t4->setToolTip(run::t4WithoutSuperheatingNote());
        }
        set(kFirstResultColumn + kResultColumns, run::solutionName(r.solution));
        table->item(row, kFirstResultColumn + kResultColumns)
            ->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    // A point without results shows why, across the result columns: never a number.
    for (int i = 1; i <= kResultColumns; ++i)
        table->setItem(row, kFirstResultColumn + i, nullptr);
    set(kFirstResultColumn, run::pointState(point));
    table->item(row, kFirstResultColumn)->setTextAlignment(Qt::AlignCenter);
    table->item(row, kFirstResultColumn)->setForeground(QColor(150, 0, 0));
    // The whole message, as the main window would show it, when the pointer rests on it.
    if (point.finished)
        table->item(row, kFirstResultColumn)->setToolTip(point.outcome.message());
    // (A point still to run takes no span: hundreds of spans slow the table down.)
    if (point.finished || point.outcome.outcome == run::Outcome::Cancelled)
        if (table->columnSpan(row, kFirstResultColumn) == 1)
            table->setSpan(row, kFirstResultColumn, 1, values.size());
}

void StudyWindow::drawPlot() {
    QCustomPlot* plot = ui->pltEstudio;
    plot->clearGraphs();
    const run::TemperatureUnit unit = displayUnit();
    plot->xAxis->setLabel(acrossTitle());
    plot->yAxis->setLabel(QStringLiteral("Temperatura (%1)").arg(run::unitName(unit)));
    plot->yAxis2->setLabel(QStringLiteral("Flujo másico (kg/s)"));
    QList<run::Method> methods;
    for (const run::StudyPoint& p : study_->points())
        if (!methods.contains(p.input.method))
            methods.append(p.input.method);
    bool flows = false, temperatures = false;
    // The points whose condenser was solved directly, against each axis.
    QVector<QPointF> directTemperatures, directFlows;
    for (int output = 0; output < core::kOutputCount; ++output) {
        if (!outputBox(this, output)->isChecked())
            continue;
        for (run::Method method : methods) {
            const bool newCorrelation = method == run::Method::NewCorrelation;
            const bool flow = core::kOutputs[output].kind == core::OutputKind::MassFlow;
            QVector<double> x, y;
            // Two neighbours solved differently are not joined: the line breaks between them.
            std::optional<run::Solution> previous;
            for (const run::StudyPoint& p : study_->points()) {
                if (p.input.method != method)
                    continue;
                const double across = acrossValue(p);
                const double value = outputs(p, unit)[output];
                const std::optional<run::Solution> solution =
                    p.outcome.ok() && p.outcome.results
                        ? std::optional<run::Solution>(p.outcome.results->solution)
                        : std::nullopt;
                if (solution && previous && *solution != *previous) {
                    x.append((x.last() + across) / 2);
                    y.append(std::numeric_limits<double>::quiet_NaN());
                }
                previous = solution;
                x.append(across);
                y.append(value);
                if (solution == run::Solution::Direct)
                    (flow ? directFlows : directTemperatures).append({across, value});
            }
            QString name = QLatin1String(core::kOutputs[output].name);
            if (methods.size() > 1)
                name += newCorrelation ? QStringLiteral(" (nueva)") : QStringLiteral(" (bibliog.)");
            // One colour per output; the literature equations dashed, with other markers.
            QCPGraph* g = plotting::addSeries(plot, name, x, y, output + (newCorrelation ? 0 : 8));
            if (!newCorrelation) {
                QPen pen = g->pen();
                pen.setStyle(Qt::DashLine);
                g->setPen(pen);
            }
            if (flow) {
                g->setValueAxis(plot->yAxis2);
                flows = true;
            } else {
                temperatures = true;
            }
            if (output == kT4Output)
                markT4(method, methods.size() > 1);
        }
    }
    markDirect(directTemperatures, plot->yAxis, true);
    markDirect(directFlows, plot->yAxis2, directTemperatures.isEmpty());
    // An axis only for what is drawn against it (the temperatures' on an empty plot).
    plot->yAxis2->setVisible(flows);
    plot->yAxis->setVisible(temperatures || !flows);
    plot->legend->setVisible(plot->graphCount() > 0);
    fitAxes();
    plot->replot();
}

// The points whose condenser was solved directly (its iterative loops found no solution),
// squared, as one entry of the legend: where the line breaks beside them, the solution changes.
void StudyWindow::markDirect(const QVector<QPointF>& points, QCPAxis* axis, bool inLegend) {
    if (points.isEmpty())
        return;
    QCPGraph* g = ui->pltEstudio->addGraph(ui->pltEstudio->xAxis, axis);
    g->setName(QStringLiteral("Condensador: solución directa"));
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(kDirectMark, 1.5), Qt::NoBrush, 11));
    QVector<double> x, y;
    for (const QPointF& p : points) {
        x.append(p.x());
        y.append(p.y());
    }
    g->setData(x, y);
    if (!inLegend)
        g->removeFromLegend();
}

// The points of the method's T4 series that are the saturation temperature for want of
// superheating, ringed, as one more entry of the legend.
void StudyWindow::markT4(run::Method method, bool bothMethods) {
    QVector<double> x, y;
    for (const run::StudyPoint& p : study_->points())
        if (p.input.method == method && p.outcome.ok() && p.outcome.results &&
            p.outcome.results->t4WithoutSuperheating()) {
            x.append(acrossValue(p));
            y.append(outputs(p, displayUnit())[kT4Output]);
        }
    if (x.isEmpty())
        return;
    QCPGraph* g = ui->pltEstudio->addGraph();
    QString name = QStringLiteral("T4 sin sobrecalentamiento");
    if (bothMethods)
        name += method == run::Method::NewCorrelation ? QStringLiteral(" (nueva)")
                                                      : QStringLiteral(" (bibliog.)");
    g->setName(name);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kT4Mark, 2), Qt::NoBrush, 13));
    g->setData(x, y);
}

void StudyWindow::fitAxes() {
    QCustomPlot* plot = ui->pltEstudio;
    plot->rescaleAxes();
    // A little room around the points, so that none sits on the frame.
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2})
        axis->scaleRange(1.08, axis->range().center());
    // Across, the whole range studied, points without results included.
    double low = qInf(), high = -qInf();
    for (const run::StudyPoint& p : study_->points()) {
        low = std::min(low, acrossValue(p));
        high = std::max(high, acrossValue(p));
    }
    if (low < high)
        plot->xAxis->setRange(low - (high - low) * 0.04, high + (high - low) * 0.04);
}

double StudyWindow::acrossValue(const run::StudyPoint& point) const {
    return run::flowAxisValue(across_->currentData().value<run::FlowAxis>(), point.input,
                              run::variedValue(point.input, variable_));
}

QString StudyWindow::acrossTitle() const {
    return run::flowAxisTitle(across_->currentData().value<run::FlowAxis>(),
                              run::variableTitle(variable_, studiedBase().unit));
}

run::StudyVariable StudyWindow::chosenVariable() const {
    return ui->cmbVariable->currentData().value<run::StudyVariable>();
}

run::RunInput StudyWindow::studiedBase() const {
    return study_->points().isEmpty() ? base_ : study_->points().first().input;
}

QString StudyWindow::plotTitle() const {
    // What the study varied, and every condition it held fixed.
    const QLocale locale;
    auto n = [&locale](double v) { return run::shownNumber(v, locale); };
    const run::RunInput base = studiedBase();
    QStringList fixed;
    if (variable_ != run::StudyVariable::Inlet)
        fixed << QStringLiteral("T1 %1 %2").arg(n(base.t1), run::unitName(base.unit));
    if (variable_ != run::StudyVariable::Pressure)
        fixed << QStringLiteral("%1 psig").arg(n(base.pressure));
    if (variable_ != run::StudyVariable::Level)
        fixed << QStringLiteral("nivel %1 cm").arg(n(base.level));
    if (variable_ != run::StudyVariable::Rotameter)
        fixed << QStringLiteral("rotámetro %1 GPM (%2)")
                     .arg(n(base.rotameter), run::flowLine(run::coolingFlow(base), locale));
    fixed << QStringLiteral("Tamb %1 ºC").arg(n(base.tamb))
          << QStringLiteral("Pamb %1 mmHg").arg(n(run::flowShown(base.pamb)));
    QList<run::Method> methods;
    for (const run::StudyPoint& p : study_->points())
        if (!methods.contains(p.input.method))
            methods << p.input.method;
    if (methods.size() == 1)
        fixed << run::methodName(methods.first()).toLower();
    const QString varied = run::variableTitle(variable_, base.unit);
    return QStringLiteral("Estudio de %1\n%2")
        .arg(varied.left(varied.lastIndexOf(QLatin1String(" ("))),
             fixed.join(QStringLiteral(", ")));
}

QString StudyWindow::savePlot(const QString& path) const {
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
               ? plotting::savePdf(ui->pltEstudio, path, plotTitle())
               : plotting::savePng(ui->pltEstudio, path, plotTitle());
}

// ---- Export -------------------------------------------------------------------------------

QByteArray StudyWindow::csv(run::CsvDialect dialect) const {
    return run::studyCsv(study_->points(), displayUnit(), dialect);
}

QString StudyWindow::saveCsv(const QString& path, run::CsvDialect dialect) const {
    return run::saveFileWhole(path, csv(dialect));
}

QString StudyWindow::tableText() const {
    const QLocale locale;
    return run::tabSeparatedText(
        run::studyHeader(studiedBase().unit, displayUnit()),
        run::studyRows(study_->points(), displayUnit(),
                       [&locale](double v) { return run::shownNumber(v, locale); }));
}

void StudyWindow::chooseCsvFile() {
    const QString comma = QStringLiteral("CSV con punto y coma y coma decimal (*.csv)");
    const QString point = QStringLiteral("CSV con comas y punto decimal (*.csv)");
    QString filter = comma;
    const QString path = askSavePath(QStringLiteral("Guardar tabla"), {comma, point}, &filter);
    if (path.isEmpty())
        return;
    const QString failure =
        saveCsv(path, filter == point ? run::CsvDialect::Point : run::CsvDialect::Comma);
    if (!failure.isEmpty())
        warn(failure);
}

int StudyWindow::sendToSession() {
    // The rows chosen in the table, or every row when none is.
    QList<int> chosen;
    for (const QModelIndex& index : ui->tblPuntos->selectionModel()->selectedRows())
        chosen << index.row();
    std::sort(chosen.begin(), chosen.end());
    if (chosen.isEmpty())
        for (int i = 0; i < study_->points().size(); ++i)
            chosen << i;
    QList<int> withResults;
    for (int i : chosen)
        if (study_->points().value(i).outcome.ok() && study_->points().value(i).outcome.results)
            withResults << i;
    if (withResults.isEmpty()) {
        warn(chosen.isEmpty() ? QStringLiteral("Todavía no hay un estudio que enviar a la sesión: "
                                               "pulse \"Calcular\".")
                              : QStringLiteral("Ninguno de esos puntos tiene resultados: no hay "
                                               "nada que enviar a la sesión."));
        return 0;
    }
    session::LabSession* lab = SessionWindow::attach(main_)->session();
    const QString note =
        QStringLiteral("Estudio de %1").arg(run::variableTitle(variable_, studiedBase().unit));
    int sent = 0;
    for (int i : withResults) {
        const run::StudyPoint& point = study_->points()[i];
        // Under a practice, each run says whether it lay inside its ranges, as a run of the
        // main window does.
        lab->addRun(point.input, *point.outcome.results, QDateTime::currentDateTime(),
                    pointPractice_.value(i));
        lab->setNote(int(lab->rows().size()) - 1, note);
        ++sent;
    }
    const int skipped = int(chosen.size() - withResults.size());
    // Which session: a group's, or the one without a group, which a group chosen later does
    // not show.
    const QString where =
        lab->group().isEmpty()
            ? QStringLiteral("la sesión de laboratorio sin grupo")
            : QStringLiteral("la sesión de laboratorio del grupo «%1»").arg(lab->group().name);
    QString text = sent == 1 ? QStringLiteral("Se envió 1 punto a %1.").arg(where)
                             : QStringLiteral("Se enviaron %1 puntos a %2.").arg(sent).arg(where);
    if (skipped > 0)
        text += skipped == 1
                    ? QStringLiteral(" 1 punto sin resultados no se envió.")
                    : QStringLiteral(" %1 puntos sin resultados no se enviaron.").arg(skipped);
    sentState_->setText(text);
    return sent;
}

void StudyWindow::copyTable() {
    QGuiApplication::clipboard()->setText(tableText());
}

void StudyWindow::choosePlotFile() {
    const QString png = QStringLiteral("Imagen PNG (*.png)");
    const QString pdf = QStringLiteral("Documento PDF (*.pdf)");
    QString filter = png;
    const QString path = askSavePath(QStringLiteral("Guardar gráfico"), {png, pdf}, &filter);
    if (path.isEmpty())
        return;
    const QString failure = savePlot(path);
    if (!failure.isEmpty())
        warn(failure);
}

// The file to save to, from the save dialog: empty when the user cancels. A name whose suffix
// is none of the kinds offered ("*.png", "*.pdf") gets the suffix of the kind chosen (after
// the dot it may end with); a file of that name is replaced only when the user agrees.
QString StudyWindow::askSavePath(const QString& title, const QStringList& filters,
                                 QString* chosen) {
    auto suffixOf = [](const QString& filter) {
        return filter.section(QStringLiteral("*."), 1).chopped(1);
    };
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    QString path = dialogs::saveFileName(
        this, title, QDir(folder).filePath(QStringLiteral("estudio.") + suffixOf(*chosen)),
        filters.join(QStringLiteral(";;")), chosen);
    QStringList offered;
    for (const QString& filter : filters)
        offered << suffixOf(filter);
    if (!path.isEmpty() && !offered.contains(QFileInfo(path).suffix().toLower())) {
        if (path.endsWith(QLatin1Char('.')))
            path.chop(1);
        path += QLatin1Char('.') + suffixOf(*chosen);
        if (!dialogs::mayReplace(this, title, path))
            return QString();
    }
    return path;
}
