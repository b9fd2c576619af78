/*
 * Runs a series of simulations that vary one operating condition around a base case, and shows
 * them as a table and a plot that can be exported. The base case comes from the main window
 * through checkedInput; startStudy turns it and the range typed here into a list of inputs for
 * run::Study, whose signals bring each finished point back to pointFinished and the end to
 * studyFinished. Table, plot and exports read the points from study_ and keep no copy of the
 * results. The varied quantity is remembered in variable_ when a study starts, so later changes in
 * the combo box don't relabel its points.
 */
#include "StudyWindow.h"

#include "Form1.h"
#include "alerts.h"
#include "plotting.h"
#include "run/numbers.h"
#include "ui_StudyWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace {

const QString kWarningTitle = QStringLiteral("AVISO");

// A range that suits each variable, in its unit (T1 in ºC), with its step.
struct Sweep {
    double from, to, step;
};
// Indexed by the position in cmbVariable, which startStudy also casts to run::StudyVariable: the
// three orders must agree.
const Sweep kSweeps[] = {{20, 95, 2.5}, {2, 40, 2}, {10, 140, 10}, {3, 30, 1}};

// The outputs the plot can show: their check boxes' names, in the order of the table.
const char* const kOutputs[] = {"chkT2", "chkT3",    "chkT4",   "chkT5",
                                "chkT6", "chkMevap", "chkMcond"};
// These positions tie together the table header, outputs(), the names in drawPlot and kOutputs. A
// new output has to be added to each of them at the same place, and the count raised with it.
const int kFirstResultColumn = 2; // after the varied value and the method
const int kT4Output = 2;          // T4 among the outputs
const int kResultColumns = 7;     // T2 to T6 and the two flows; then how the condenser was solved
// The colour of a T4 that is the saturation temperature for want of superheating.
const QColor kT4Mark(230, 150, 20);

// The seven outputs of a point, temperatures in `unit`; NaN for a point without results.
QVector<double> outputs(const run::StudyPoint& point, int unit) {
    // NaN keeps a failed or pending point in its series without a value: QCustomPlot interrupts
    // the line there instead of drawing a false zero. The size is 7 in both cases, which fillRow
    // relies on for its span.
    if (!point.outcome.ok() || !point.outcome.results)
        return QVector<double>(7, std::numeric_limits<double>::quiet_NaN());
    const run::Results& r = *point.outcome.results;
    QVector<double> values;
    // Only the temperatures are converted; the two flows that follow stay in kg/s whatever the
    // unit.
    for (double t : {r.t2, r.t3, r.t4, r.t5, r.t6})
        values.append(run::shownTemperature(t, unit));
    values << r.flowEvap << r.flowCond;
    return values;
}

} // namespace

// Gives each main window a single study window, found again among its direct children. Returns
// null only when a new window is needed and the main window's input is refused; an existing window
// is shown even if its base case could not be refreshed.
StudyWindow* StudyWindow::open(Form1* main) {
    StudyWindow* window = main->findChild<StudyWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        // Checked before the window is built, so that refused input leaves no half-filled window
        // behind as a child.
        const std::optional<run::RunInput> base = main->checkedInput();
        if (!base)
            return nullptr;
        window = new StudyWindow(main);
        // The constructor doesn't fill the base case or the range boxes. base_ must be set before
        // these two calls, since both read it.
        window->base_ = *base;
        window->showBaseCase();
        window->variableChanged();
        // On the main window's screen, centred, and no larger than the screen leaves room for.
        if (const QScreen* screen = main->screen()) {
            const QRect room = screen->availableGeometry();
            // Shrinks only where needed, to at most 95 % of the free area in each direction. The
            // move comes after the resize because it centres by the final size.
            window->resize(window->size().boundedTo(room.size() * 0.95));
            window->move(room.center() - window->rect().center());
        }
    } else if (!window->study_->isRunning()) {
        // During a study the base case is left alone, since the headings of the table and the plot
        // take the unit of T1 from base_.
        window->takeBaseCase();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// The window is a child of the main window, which therefore owns it, yet the Qt::Window flag makes
// it a window of its own. The study is given the start directory the main window recorded when it
// was created.
StudyWindow::StudyWindow(Form1* main)
    : QWidget(main, Qt::Window), ui(std::make_unique<Ui::StudyWindow>()), main_(main),
      study_(std::make_unique<run::Study>(main->startDirectory())) {
    ui->setupUi(this);
    // Selected before the signal is connected below, so fillTable isn't run from here but once, at
    // the end of the constructor.
    ui->cmbUnidad->setCurrentIndex(1);
    // The bar counts points once a study has started.
    ui->barProgreso->setTextVisible(false);
    plotting::setUp(ui->grafico, QString(), QString());
    // The temperatures rise to the right: the legend keeps to the lower right corner.
    ui->grafico->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    ui->divisor->setStretchFactor(0, 1);
    ui->divisor->setStretchFactor(1, 1);

    connect(ui->cmbVariable, &QComboBox::currentIndexChanged, this, &StudyWindow::variableChanged);
    connect(ui->optPaso, &QRadioButton::toggled, ui->txtPaso, &QWidget::setEnabled);
    connect(ui->optPuntos, &QRadioButton::toggled, ui->spnPuntos, &QWidget::setEnabled);
    connect(ui->btnTomarBase, &QPushButton::clicked, this, &StudyWindow::takeBaseCase);
    connect(ui->btnCalcular, &QPushButton::clicked, this, &StudyWindow::startStudy);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &StudyWindow::cancelStudy);
    connect(ui->cmbUnidad, &QComboBox::currentIndexChanged, this, &StudyWindow::fillTable);
    // The boxes are looked up by object name: one renamed in the form without changing kOutputs
    // would be a null pointer here and in drawPlot.
    for (const char* name : kOutputs)
        connect(findChild<QCheckBox*>(QString::fromLatin1(name)), &QCheckBox::toggled, this,
                &StudyWindow::drawPlot);
    connect(ui->btnGuardarCsv, &QPushButton::clicked, this, &StudyWindow::chooseCsvFile);
    connect(ui->btnCopiar, &QPushButton::clicked, this, &StudyWindow::copyTable);
    connect(ui->btnGuardarGrafico, &QPushButton::clicked, this, &StudyWindow::choosePlotFile);
    connect(study_.get(), &run::Study::pointFinished, this, &StudyWindow::pointFinished);
    connect(study_.get(), &run::Study::finished, this, &StudyWindow::studyFinished);
    // With single shot, one timeout serves the points that finished while the timer ran, and it
    // stays quiet until pointFinished starts it again.
    redraw_.setSingleShot(true);
    redraw_.setInterval(150);
    connect(&redraw_, &QTimer::timeout, this, &StudyWindow::drawPlot);

    // The study window closes with the main window.
    main->installEventFilter(this);
    fillTable();
}

StudyWindow::~StudyWindow() = default;

// The filter sees the event before the main window does and only reacts to it: passing it on to
// the base class leaves the main window free to handle its own closing.
bool StudyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_ && event->type() == QEvent::Close)
        close();
    return QWidget::eventFilter(watched, event);
}

void StudyWindow::closeEvent(QCloseEvent* event) {
    // No engine runs on, and no run directory stays, once the window is closed.
    cancelStudy();
    QWidget::closeEvent(event);
}

void StudyWindow::warn(const QString& text) {
    alerts::message(this, QMessageBox::Information, kWarningTitle, text);
}

// Unit codes count from 1 while the combo box counts from 0: the entry the constructor selects,
// index 1, is unit 2.
int StudyWindow::displayUnit() const {
    return ui->cmbUnidad->currentIndex() + 1;
}

// ---- The plan -----------------------------------------------------------------------------

bool StudyWindow::takeBaseCase() {
    const std::optional<run::RunInput> base = main_->checkedInput();
    if (!base)
        return false;
    // Compared before base_ is overwritten. A new unit makes the typed limits meaningless, so the
    // range is reset to the defaults; with the same unit, what the user typed is kept.
    const bool unitChanged = base->unit != base_.unit;
    base_ = *base;
    showBaseCase();
    if (unitChanged)
        variableChanged();
    return true;
}

void StudyWindow::showBaseCase() {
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
}

// Writes the default range of the chosen variable over whatever the boxes held. It also runs when
// the unit of the base case changes.
void StudyWindow::variableChanged() {
    const int v = ui->cmbVariable->currentIndex();
    Sweep sweep = kSweeps[v];
    if (v == 0) {
        // T1 in the unit the main window shows it in.
        auto inUnit = [this](double celsius) { return run::shownTemperature(celsius, base_.unit); };
        // The limits are temperatures and go through the full conversion, but the step is a
        // difference and takes only the factor: 2.5 becomes 2.5 * 9 / 5 = 4.5 in unit 3, with no
        // offset added.
        sweep = {inUnit(sweep.from), inUnit(sweep.to),
                 base_.unit == 3 ? sweep.step * 9 / 5 : sweep.step};
    }
    const QLocale locale;
    ui->txtDesde->setText(run::shownNumber(sweep.from, locale));
    ui->txtHasta->setText(run::shownNumber(sweep.to, locale));
    ui->txtPaso->setText(run::shownNumber(sweep.step, locale));
    const QString title = run::variableTitle(static_cast<run::StudyVariable>(v), base_.unit);
    // Takes the unit from the end of the title, brackets included: a title ending in "(ºC)" gives
    // "(ºC)". The last bracket is sought so that an earlier one in the title does no harm.
    const QString unit = title.mid(title.lastIndexOf(QLatin1Char('(')));
    ui->lblDesde->setText(QStringLiteral("&Desde %1:").arg(unit));
    ui->lblHasta->setText(QStringLiteral("&Hasta %1:").arg(unit));
}

// Reads the plan from the boxes and starts the engines. Returns false, with nothing changed, if a
// study is already running or a value is refused; in the latter case the user is told why.
bool StudyWindow::startStudy() {
    if (study_->isRunning())
        return false;
    run::StudyPlan plan;
    plan.base = base_;
    plan.variable = static_cast<run::StudyVariable>(ui->cmbVariable->currentIndex());
    plan.methods = static_cast<run::StudyMethods>(ui->cmbMetodo->currentIndex());
    // Each entry pairs a box with the name used in its warning and the plan's field it fills, so
    // both limits share one check. The pointers refer to the local plan and must not outlive it.
    struct Box {
        QLineEdit* box;
        QString name;
        double* value;
    } boxes[] = {{ui->txtDesde, QStringLiteral("Desde"), &plan.from},
                 {ui->txtHasta, QStringLiteral("Hasta"), &plan.to}};
    for (const Box& b : boxes) {
        const std::optional<double> value = run::parseNumber(b.box->text());
        if (!value) {
            warn(QStringLiteral("El valor de \"%1\" no es un número: \"%2\".")
                     .arg(b.name, b.box->text()));
            return false;
        }
        *b.value = *value;
    }
    // Only the option chosen is read: text left in the disabled step box can't stop a study
    // planned by number of points.
    if (ui->optPaso->isChecked()) {
        plan.step = run::parseNumber(ui->txtPaso->text());
        if (!plan.step) {
            warn(QStringLiteral("El valor de \"Paso\" no es un número: \"%1\".")
                     .arg(ui->txtPaso->text()));
            return false;
        }
    } else {
        plan.points = ui->spnPuntos->value();
    }
    QString problem;
    const QList<run::RunInput> inputs = run::studyInputs(plan, &problem);
    if (!problem.isEmpty()) {
        warn(problem);
        return false;
    }
    // Set only once the plan is accepted: until then the table still shows the previous study and
    // needs its own variable.
    variable_ = plan.variable;
    study_->setTimeLimit(main_->engineTimeLimit());
    // Put in this state before the start, so that studyFinished, which reverses it, can't be
    // overtaken by these lines.
    ui->btnCalcular->setEnabled(false);
    ui->btnTomarBase->setEnabled(false);
    ui->btnCancelar->setEnabled(true);
    ui->barProgreso->setRange(0, inputs.size());
    ui->barProgreso->setTextVisible(true);
    ui->barProgreso->setValue(0);
    study_->start(inputs);
    // Comes after the start because the number of rows is taken from the study's points.
    fillTable();
    return true;
}

void StudyWindow::cancelStudy() {
    study_->cancel();
}

void StudyWindow::pointFinished(int index) {
    ui->barProgreso->setValue(study_->finishedCount());
    fillRow(index);
    // The first point shows at once; later ones are drawn together a little later, so that
    // redrawing the plot never holds up the engines waiting to be started.
    if (study_->finishedCount() == 1)
        drawPlot();
    else if (!redraw_.isActive())
        redraw_.start();
}

void StudyWindow::studyFinished() {
    // fillTable draws the plot itself, so a drawing still pending would only repeat the work.
    redraw_.stop();
    ui->btnCalcular->setEnabled(true);
    ui->btnTomarBase->setEnabled(true);
    ui->btnCancelar->setEnabled(false);
    fillTable();
}

// ---- Table and plot -----------------------------------------------------------------------

void StudyWindow::fillTable() {
    const QStringList header =
        QStringList{run::variableTitle(variable_, base_.unit), QStringLiteral("Método")} +
        run::resultHeader(displayUnit()) + QStringList{QStringLiteral("Solución")};
    QTableWidget* table = ui->tblPuntos;
    // Spans belong to positions, not to cells: those of the previous study would otherwise hide
    // results in the new one.
    table->clearSpans();
    table->setColumnCount(header.size());
    table->setHorizontalHeaderLabels(header);
    table->setRowCount(study_->points().size());
    // The method's column only where both run.
    const QList<run::StudyPoint>& points = study_->points();
    // Without points all_of is true and never calls the test, so first() isn't reached on an empty
    // list and the column is hidden.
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
    // Each call puts a new item in the cell and the table deletes the old one. Colours, tooltips
    // and alignments are lost with it, so they have to be set after this call.
    auto set = [table, row](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    };
    set(0, run::shownNumber(run::variedValue(point.input, variable_), locale));
    set(1, point.input.method == 1 ? QStringLiteral("nueva") : QStringLiteral("bibliográfica"));
    table->item(row, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QVector<double> values = outputs(point, displayUnit());
    if (point.outcome.ok()) {
        // The test avoids asking Qt for a 1 by 1 span where there is none, which it answers with a
        // warning.
        if (table->columnSpan(row, kFirstResultColumn) > 1)
            table->setSpan(row, kFirstResultColumn, 1, 1);
        for (int i = 0; i < values.size(); ++i)
            set(kFirstResultColumn + i, run::shownNumber(values[i], locale));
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

// Draws the plot afresh from the study's points: one series for each ticked output and method,
// plus the rings of markT4. The old graphs go first, so nothing here depends on the previous
// drawing.
void StudyWindow::drawPlot() {
    QCustomPlot* plot = ui->grafico;
    plot->clearGraphs();
    const int unit = displayUnit();
    plot->xAxis->setLabel(run::variableTitle(variable_, base_.unit));
    plot->yAxis->setLabel(QStringLiteral("Temperatura (%1)").arg(run::unitName(unit)));
    plot->yAxis2->setLabel(QStringLiteral("Flujo másico (kg/s)"));
    const QStringList names = {
        QStringLiteral("T2"), QStringLiteral("T3"),    QStringLiteral("T4"),   QStringLiteral("T5"),
        QStringLiteral("T6"), QStringLiteral("Mevap"), QStringLiteral("Mcond")};
    QList<int> methods;
    for (const run::StudyPoint& p : study_->points())
        if (!methods.contains(p.input.method))
            methods.append(p.input.method);
    bool flows = false;
    for (int output = 0; output < names.size(); ++output) {
        if (!findChild<QCheckBox*>(QString::fromLatin1(kOutputs[output]))->isChecked())
            continue;
        for (int method : methods) {
            QVector<double> x, y;
            for (const run::StudyPoint& p : study_->points()) {
                if (p.input.method != method)
                    continue;
                x.append(run::variedValue(p.input, variable_));
                y.append(outputs(p, unit)[output]);
            }
            QString name = names[output];
            if (methods.size() > 1)
                name += method == 1 ? QStringLiteral(" (nueva)") : QStringLiteral(" (bibliog.)");
            // One colour per output; the literature equations dashed, with other markers.
            QCPGraph* g = plotting::addSeries(plot, name, x, y, output + (method == 1 ? 0 : 8));
            if (method != 1) {
                QPen pen = g->pen();
                pen.setStyle(Qt::DashLine);
                g->setPen(pen);
            }
            // Outputs 5 and 6 are the flows; in kg/s they would be flattened on the temperature
            // axis, so they use the right-hand one.
            if (output >= 5) {
                g->setValueAxis(plot->yAxis2);
                flows = true;
            }
            // Called after the series is added, so that the rings are drawn on top of its line.
            if (output == kT4Output)
                markT4(method, methods.size() > 1);
        }
    }
    plot->yAxis2->setVisible(flows);
    plot->legend->setVisible(plot->graphCount() > 0);
    fitAxes();
    plot->replot();
}

// The points of the method's T4 series that are the saturation temperature for want of
// superheating, ringed, as one more entry of the legend.
void StudyWindow::markT4(int method, bool bothMethods) {
    QVector<double> x, y;
    for (const run::StudyPoint& p : study_->points())
        if (p.input.method == method && p.outcome.ok() && p.outcome.results &&
            p.outcome.results->t4WithoutSuperheating()) {
            x.append(run::variedValue(p.input, variable_));
            y.append(outputs(p, displayUnit())[kT4Output]);
        }
    // Without this, a study with no such points would still get an entry in the legend.
    if (x.isEmpty())
        return;
    QCPGraph* g = ui->grafico->addGraph();
    QString name = QStringLiteral("T4 sin sobrecalentamiento");
    if (bothMethods)
        name += method == 1 ? QStringLiteral(" (nueva)") : QStringLiteral(" (bibliog.)");
    g->setName(name);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kT4Mark, 2), Qt::NoBrush, 13));
    g->setData(x, y);
}

void StudyWindow::fitAxes() {
    QCustomPlot* plot = ui->grafico;
    plot->rescaleAxes();
    // A little room around the points, so that none sits on the frame.
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2})
        axis->scaleRange(1.08, axis->range().center());
    // Across, the whole range studied, points without results included.
    double low = qInf(), high = -qInf();
    for (const run::StudyPoint& p : study_->points()) {
        low = std::min(low, run::variedValue(p.input, variable_));
        high = std::max(high, run::variedValue(p.input, variable_));
    }
    // Adds 4 % of the width at each side: 20 to 95 is shown as 17 to 98. With no points low stays
    // above high, and with a single value they are equal; both cases keep the range set by
    // rescaleAxes.
    if (low < high)
        plot->xAxis->setRange(low - (high - low) * 0.04, high + (high - low) * 0.04);
}

// ---- Export -------------------------------------------------------------------------------

QByteArray StudyWindow::csv(run::CsvDialect dialect) const {
    return run::studyCsv(study_->points(), displayUnit(), dialect);
}

QString StudyWindow::saveCsv(const QString& path, run::CsvDialect dialect) const {
    return run::saveFileWhole(path, csv(dialect));
}

QString StudyWindow::tableText() const {
    // The points carry the unit they were run in, which may differ from base_ if a new base case
    // was taken since. Only an empty table falls back on base_.
    const int t1Unit =
        study_->points().isEmpty() ? base_.unit : study_->points().first().input.unit;
    const QLocale locale;
    return run::tabSeparatedText(
        run::studyHeader(t1Unit, displayUnit()),
        run::studyRows(study_->points(), displayUnit(),
                       [&locale](double v) { return run::shownNumber(v, locale); }));
}

void StudyWindow::chooseCsvFile() {
    const QString comma = QStringLiteral("CSV con punto y coma y coma decimal (*.csv)");
    const QString point = QStringLiteral("CSV con comas y punto decimal (*.csv)");
    // Goes in as the filter selected at first and comes back as the one the user chose. Both kinds
    // share the suffix "csv", so only this text tells the dialects apart.
    QString filter = comma;
    const QString path = askSavePath(QStringLiteral("Guardar tabla"), {comma, point}, &filter);
    if (path.isEmpty())
        return;
    const QString failure =
        saveCsv(path, filter == point ? run::CsvDialect::Point : run::CsvDialect::Comma);
    if (!failure.isEmpty())
        warn(failure);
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
    // The suffix decides the format, not the filter: askSavePath lets any offered suffix stand, so
    // "a.pdf" typed under the PNG filter is written as a PDF.
    const QString failure = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                ? plotting::savePdf(ui->grafico, path)
                                : plotting::savePng(ui->grafico, path);
    if (!failure.isEmpty())
        warn(failure);
}

// The file to save to, from the save dialog: empty when the user cancels. A name whose suffix
// is none of the kinds offered ("*.png", "*.pdf") gets the suffix of the kind chosen.
QString StudyWindow::askSavePath(const QString& title, const QStringList& filters,
                                 QString* chosen) {
    auto suffixOf = [](const QString& filter) {
        // Keeps what follows "*." and drops the closing bracket: "Imagen PNG (*.png)" gives "png".
        // This needs filters with a single pattern, placed at the very end.
        return filter.section(QStringLiteral("*."), 1).chopped(1);
    };
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    QString path = QFileDialog::getSaveFileName(
        this, title, QDir(folder).filePath(QStringLiteral("estudio.") + suffixOf(*chosen)),
        filters.join(QStringLiteral(";;")), chosen);
    QStringList offered;
    for (const QString& filter : filters)
        offered << suffixOf(filter);
    // An unknown suffix is taken as part of the name: "estudio.v2" under the PNG filter becomes
    // "estudio.v2.png", while "estudio.PNG" stays as typed.
    if (!path.isEmpty() && !offered.contains(QFileInfo(path).suffix().toLower()))
        path += QLatin1Char('.') + suffixOf(*chosen);
    return path;
}
