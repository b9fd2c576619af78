#include "Form1.h"

#include "Dialog.h"
#include "alerts.h"
#include "drawing.h"
#include "editcommands.h"
#include "fittext.h"
#include "frmAbout.h"
#include "numbers.h"
#include "numlock.h"
#include "resultsfile.h"
#include "twips.h"
#include "ui_Form1.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStringDecoder>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kWarningTitle = QStringLiteral("AVISO");
const QString kNotStarted = QStringLiteral("Caudal");
const QString kRunInputFile = QStringLiteral("PASS.txt");

// The range of the cooling-water inlet temperature the engine's tables cover, ºC.
const double kMinInlet = 20, kMaxInlet = 97.84;

// Designed place of the tube picture, twips.
const int kTubosLeft = 2400, kTubosWidth = 1515, kTubosTop = 2475;

// The characters the numeric boxes take: Backspace, "+", ",", "-", "." and the digits.
bool acceptedCharacter(QChar c) {
    return c == QLatin1Char('\b') || c == QLatin1Char('+') || c == QLatin1Char(',') ||
           c == QLatin1Char('-') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// What the engine's exit codes mean to the student.
QString exitText(int code) {
    switch (code) {
    case 2:
        return QStringLiteral("El programa de simulación no pudo leer los datos de entrada "
                              "(PASS.txt).");
    case 3:
        return QStringLiteral("El programa de simulación no pudo abrir una de sus tablas de "
                              "propiedades.");
    case 4:
        return QStringLiteral("La simulación no convergió para estas condiciones.");
    case 5:
        return QStringLiteral("La simulación dio un valor que no es un número válido para estas "
                              "condiciones.");
    case 6:
        return QStringLiteral("El programa de simulación no pudo crear el fichero de "
                              "resultados (resultados.txt).");
    case 7:
        return QStringLiteral("El condensador no tiene solución física para estas condiciones.");
    default:
        return QStringLiteral("El programa de simulación terminó con el código de error %1.")
            .arg(code);
    }
}

// The engine's standard error, as readable text: UTF-8 when it is valid UTF-8, else Latin-1.
QString engineMessage(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

struct Results {
    double t2, t3, t4, t5, t6, flowEvap, flowCond;
};

// The numbers at the start of one tab-separated line of the results file.
bool numbersOf(const QByteArray& line, int count, double* out) {
    const QList<QByteArray> fields = line.split('\t');
    int n = 0;
    for (const QByteArray& f : fields) {
        if (f.trimmed().isEmpty())
            continue;
        if (n == count)
            break;
        bool ok = false;
        const double v = f.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out[n++] = v;
    }
    return n == count;
}

// Reads the results file's lines 3, 5, 9 and 11; returns why it could not.
QString readResults(const QString& path, Results* results) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("El programa de simulación terminó, pero no se encontró el fichero "
                              "de resultados (resultados.txt).");
    QList<QByteArray> lines = file.readAll().split('\n');
    double inputs[4], ambient[2], temperatures[5], flows[2];
    const bool complete = lines.size() >= 11 && numbersOf(lines[2], 4, inputs) &&
                          numbersOf(lines[4], 2, ambient) && numbersOf(lines[8], 5, temperatures) &&
                          numbersOf(lines[10], 2, flows);
    if (!complete)
        return QStringLiteral("El fichero de resultados (resultados.txt) está incompleto o no "
                              "tiene la forma esperada.");
    *results = {temperatures[0], temperatures[1], temperatures[2], temperatures[3],
                temperatures[4], flows[0],        flows[1]};
    return QString();
}

} // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Styled on the client area only, so that the rotameter dialog keeps its own look.
    QFile style(QStringLiteral(":/Form1.qss"));
    if (style.open(QIODevice::ReadOnly))
        ui->centralwidget->setStyleSheet(QString::fromUtf8(style.readAll()));
    ui->StatusBar->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid rgb(160, 160, 160); padding: 0px 3px; }"));
    ui->inter->load(unitDrawing(0));
    ui->Tubos->load(QStringLiteral(":/images/tubos.svg"));
    ui->CommandRot->setIcon(rotameterIcon(3));

    // Status bar: message, Num Lock, date, time.
    panelMessage_ = new QLabel(this);
    panelMessage_->setObjectName(QStringLiteral("sbrMensaje"));
    panelNumLock_ = new QLabel(this);
    panelNumLock_->setObjectName(QStringLiteral("sbrNumLock"));
    panelDate_ = new QLabel(this);
    panelDate_->setObjectName(QStringLiteral("sbrFecha"));
    panelTime_ = new QLabel(this);
    panelTime_->setObjectName(QStringLiteral("sbrHora"));
    // The message panel takes what the three fixed panels leave (about 9825 twips).
    ui->StatusBar->addWidget(panelMessage_, 1);
    for (QLabel* panel : {panelNumLock_, panelDate_, panelTime_}) {
        panel->setFixedWidth(twipsToPixels(1440));
        panel->setAlignment(Qt::AlignCenter);
        ui->StatusBar->addPermanentWidget(panel);
    }
    ui->StatusBar->setSizeGripEnabled(false);
    updateClock();
    connect(&clock_, &QTimer::timeout, this, &Form1::updateClock);
    clock_.start(1000);

    setFixedSize(sizeHint());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    // Menus: the entries' states are set each time their menu opens.
    connect(ui->mnuArchivo, &QMenu::aboutToShow, this, &Form1::fileMenuOpening);
    connect(ui->mnuGC, &QAction::triggered, this, &Form1::saveResults);
    connect(ui->mnuImprimir, &QAction::triggered, this,
            [this] { printResults(this, startDirectory_); });
    connect(ui->mnuSalir, &QAction::triggered, this, &QWidget::close);
    connect(ui->mnuEdicion, &QMenu::aboutToShow, this, &Form1::editMenuOpening);
    connect(ui->mnuCortar, &QAction::triggered, this, [this] { cutText(editBoxes()); });
    connect(ui->mnuCopiar, &QAction::triggered, this, [this] { copyText(editBoxes()); });
    connect(ui->mnuPegar, &QAction::triggered, this, [this] { pasteText(editBoxes()); });
    connect(ui->mnuAcercaDe, &QAction::triggered, this, [this] { frmAbout::showAbout(this); });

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
    connect(ui->CommandRot, &QPushButton::clicked, this, &Form1::openRotameter);
    connect(ui->Commpress, &QPushButton::clicked, this, &Form1::correctPressure);
    connect(ui->ComaCalcular, &QPushButton::clicked, this, &Form1::runSimulation);
    connect(&engineTimer_, &QTimer::timeout, this, &Form1::engineTimedOut);
    engineTimer_.setSingleShot(true);

    const QListWidget* resultLists[] = {ui->listT2, ui->listGradosT3, ui->ListT4, ui->listT5,
                                        ui->listT6};
    // A unit list shows one entry at a time; its arrows step through the three.
    for (QListWidget* list :
         {ui->listT2, ui->listGradosT3, ui->ListT4, ui->listT5, ui->listT6, ui->ListT1}) {
        const int height = list->viewport()->height();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSizeHint(QSize(list->viewport()->width(), height));
        // A list always has its unit: Ctrl+click or Ctrl+Space on the selected entry would
        // leave it without one while the box and the run still use the current entry.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [list] {
            if (list->selectedItems().isEmpty() && list->currentItem())
                list->currentItem()->setSelected(true);
        });
    }
    for (int i = 0; i < 5; ++i) {
        connect(resultLists[i], &QListWidget::currentRowChanged, this,
                [this, i] { showResult(i); });
        connect(resultLists[i], &QListWidget::itemClicked, this, [this, i] { showResult(i); });
    }

    // One blank, as the boxes have always started (Designer files drop it).
    ui->TextPress->setText(QStringLiteral(" "));
    ui->TextT1->setText(QStringLiteral(" "));

    // Window load.
    ui->Tubos->setGeometry(twipsToPixels(kTubosLeft), twipsToPixels(kTubosTop),
                           twipsToPixels(kTubosWidth), twipsToPixels(1));
    startDirectory_ = QDir::currentPath();
    loadError_ = run::loadCorrectionTables(startDirectory_, &tables_);
    for (QListWidget* list :
         {ui->listGradosT3, ui->listT2, ui->ListT1, ui->ListT4, ui->listT5, ui->listT6})
        list->setCurrentRow(1);
}

Form1::~Form1() {
    stopEngine();
}

void Form1::warn(const QString& text) {
    alerts::message(this, QMessageBox::Information, kWarningTitle, text);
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
    if (event->type() == QEvent::InputMethod) {
        // Text composed by an input method (dead keys, compose, IMEs) is typed text too.
        const QString typed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!std::all_of(typed.begin(), typed.end(), acceptedCharacter)) {
            alerts::beep();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    // The numeric boxes take digits, signs, commas and points; Enter presses "CALCULAR!!!!";
    // any other typed character is refused with a beep.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ui->ComaCalcular->click();
        return true;
    }
    const QString text = key->text();
    // Keys that type nothing (arrows, Home, Delete, Tab...) are not characters.
    if (text.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab)
        return false;
    if (!std::all_of(text.begin(), text.end(), acceptedCharacter)) {
        alerts::beep();
        return true;
    }
    return false;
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

// ---- Result units -------------------------------------------------------------------------

void Form1::showResult(int which) {
    QListWidget* const lists[] = {ui->listT2, ui->listGradosT3, ui->ListT4, ui->listT5, ui->listT6};
    QLabel* const boxes[] = {ui->lblT2, ui->lblT3, ui->lblT4, ui->lblT5, ui->lblT6};
    const std::optional<double> stored[] = {t2_, t3_, t4_, t5_, t6_};
    const std::optional<double> t = stored[which];
    switch (lists[which]->currentRow()) {
    case 0:
        showFitted(boxes[which], run::shownNumber(t.value_or(0) + 273.15));
        break;
    case 1:
        showFitted(boxes[which], t ? run::shownNumber(*t) : QString());
        break;
    case 2:
        showFitted(boxes[which], run::shownNumber(t.value_or(0) * (9.0 / 5.0) + 32));
        break;
    default:
        break;
    }
}

// ---- File and edit menus ------------------------------------------------------------------

void Form1::fileMenuOpening() {
    // There is something to save or print once "CALCULAR!!!!" has been pressed.
    const bool pressed = pressCount_ >= 1;
    ui->mnuGC->setEnabled(pressed);
    ui->mnuImprimir->setEnabled(pressed);
}

void Form1::saveResults() {
    const QString failure = saveResultsAs(this, startDirectory_);
    if (!failure.isEmpty())
        warn(failure);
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
    if (text.isEmpty()) {
        ui->TextNivel->setText(QStringLiteral("1"));
        return;
    }
    QScrollBar* bar = ui->VSNivel;
    const double v = run::leadingNumber(text);
    if (v > bar->maximum()) {
        bar->setValue(bar->minimum());
        return;
    }
    // A level below 1 cm keeps the bar at its bottom end.
    const double position = std::clamp(bar->maximum() - std::floor(v) + 1, double(bar->minimum()),
                                       double(bar->maximum()));
    bar->setValue(static_cast<int>(position));
}

void Form1::levelBarChanged(int position) {
    ui->TextNivel->setText(QString::number(ui->VSNivel->maximum() - position + 1));
    const double level = run::leadingNumber(ui->TextNivel->text());
    // The liquid rises from the bottom of the tubes: 2820 twips high at 147 cm.
    const float height = static_cast<float>(level * 2820 / 147);
    const float top = static_cast<float>(5295 - level * 2835 / 147);
    ui->Tubos->setGeometry(twipsToPixels(kTubosLeft), twipsToPixels(top),
                           twipsToPixels(kTubosWidth), twipsToPixels(height));
}

void Form1::openRotameter() {
    if (!rotameter_) {
        rotameter_ = new Dialog(this);
        // It opens at the reading in force, so that "Aceptar" never changes it unasked.
        if (ui->Label9->text() != kNotStarted)
            rotameter_->setReading(static_cast<int>(run::leadingNumber(ui->Label9->text())));
        connect(rotameter_, &Dialog::readingAccepted, this, [this](const QString& reading) {
            ui->Label9->setText(reading + QStringLiteral(" GPM"));
            ui->CommandRot->setIcon(rotameterIcon(run::leadingNumber(reading)));
        });
    }
    if (rotameter_->isVisible()) {
        rotameter_->raise();
        rotameter_->activateWindow();
    } else {
        rotameter_->show();
    }
}

// ---- Ambient pressure correction ----------------------------------------------------------

bool Form1::correctPressure() {
    const double tamb = run::leadingNumber(ui->TextTamb->text());
    const double pamb = run::leadingNumber(ui->TextPamb->text());
    const std::optional<double> corrected = run::correctedPressure(tables_, tamb, pamb);
    if (!corrected) {
        warn(QStringLiteral("El rango en temperatura es de 20 a 34 ºC\n"
                            "y el de presión es de 680 a 740 mmHg"));
        return false;
    }
    ui->TextPambc->setText(run::shownNumber(*corrected, QLocale()));
    return true;
}

// ---- The run ------------------------------------------------------------------------------

void Form1::runSimulation() {
    if (engine_)
        return;
    if (pressCount_ < std::numeric_limits<qint16>::max())
        ++pressCount_;

    const QString rotameterCaption = ui->Label9->text();
    const double rotameter = run::leadingNumber(rotameterCaption);
    const double t1 = run::leadingNumber(ui->TextT1->text());
    const double tamb = run::leadingNumber(ui->TextTamb->text());
    const double pressure = run::leadingNumber(ui->TextPress->text());
    const double level = run::leadingNumber(ui->TextNivel->text());

    double t1Celsius = 0;
    int unitCode = 0;
    switch (ui->ListT1->currentRow()) {
    case 0:
        t1Celsius = t1 - 273.15;
        unitCode = 1;
        break;
    case 1:
        t1Celsius = t1;
        unitCode = 2;
        break;
    case 2:
        t1Celsius = (t1 - 32) * (5.0 / 9.0);
        unitCode = 3;
        break;
    default:
        warn(QStringLiteral("Indique la unidad de la temperatura\nde entrada de lintara"));
        return;
    }
    if (pressure == 0 || level == 0 || rotameterCaption == kNotStarted) {
        warn(QStringLiteral("Faltan datos para la simulación"));
        return;
    }
    if (!(t1Celsius >= kMinInlet && t1Celsius <= kMaxInlet)) {
        warn(QStringLiteral("La temperatura de entrada de lintara\n"
                            " debe estar entre 20ºC y 97.84ºC"));
        return;
    }
    const int method = ui->OpCOCO->isChecked() ? 1 : 0;

    // Without a correction for these ambient values there is no ambient pressure to send.
    if (!correctPressure())
        return;
    // TextPambc is written with the locale's decimal separator; read it back the same way.
    QString corrected = ui->TextPambc->text();
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        corrected.replace(point, QStringLiteral("."));
    const double ambientPressure = run::leadingNumber(corrected);

    // The engine gets the numbers the checks saw, not the raw texts.
    const QStringList fields = {
        run::shownNumber(t1),       run::shownNumber(tamb),   run::shownNumber(ambientPressure),
        run::shownNumber(pressure), run::shownNumber(level),  run::shownNumber(rotameter),
        QString::number(method),    QString::number(unitCode)};
    if (!writeRunInput(fields)) {
        warn(QStringLiteral("No se pudo escribir el fichero de datos de la simulación "
                            "(PASS.txt) en ") +
             QDir::toNativeSeparators(startDirectory_) + QStringLiteral("."));
        return;
    }

    panelMessage_->setText(QStringLiteral("Calculando..."));
    ui->ComaCalcular->setEnabled(false);
    ui->Commpress->setEnabled(false);
    startEngine();
}

bool Form1::writeRunInput(const QStringList& fields) {
    QString line;
    for (const QString& field : fields) {
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        if (!field.startsWith(QLatin1Char('-')))
            line += QLatin1Char(' ');
        line += field;
    }
    const QByteArray bytes = line.toLatin1() + "\r\n";
    QFile file(QDir(startDirectory_).filePath(kRunInputFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void Form1::startEngine() {
    QString program = QDir::toNativeSeparators(startDirectory_);
    if (!program.endsWith(QDir::separator()))
        program += QDir::separator();
    program += QStringLiteral("kalvex");
#ifdef Q_OS_WIN
    program += QStringLiteral(".exe");
#endif
    engine_ = new QProcess(this);
    engine_->setProgram(program);
    engine_->setWorkingDirectory(startDirectory_);
    engine_->setStandardInputFile(QProcess::nullDevice());
    // The trace is not shown; only the engine's error lines are.
    engine_->setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    engine_->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#endif
    connect(engine_, &QProcess::finished, this, &Form1::engineFinished);
    connect(engine_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            engineFailedToStart();
    });
    engineTimedOut_ = false;
    engineTimer_.start(timeLimitMs_);
    engine_->start();
}

void Form1::engineFailedToStart() {
    const QString program = engine_->program();
    endRun(QStringLiteral("No se pudo iniciar el programa de simulación (") + program +
           QStringLiteral(")."));
}

void Form1::engineTimedOut() {
    if (!engine_)
        return;
    engineTimedOut_ = true;
    engine_->kill();
}

void Form1::engineFinished(int exitCode, QProcess::ExitStatus status) {
    const QString engineSays = engineMessage(engine_->readAllStandardError());
    QString failure;
    if (engineTimedOut_) {
        failure = QStringLiteral("La simulación no terminó en %1 segundos y se detuvo.")
                      .arg(timeLimitMs_ / 1000.0);
    } else if (status == QProcess::CrashExit) {
        failure = QStringLiteral("El programa de simulación terminó de forma anormal.");
    } else if (exitCode != 0) {
        failure = exitText(exitCode);
    } else {
        Results r{};
        failure =
            readResults(QDir(startDirectory_).filePath(QString::fromLatin1(resultsFileName)), &r);
        if (failure.isEmpty()) {
            t2_ = r.t2;
            t3_ = r.t3;
            t4_ = r.t4;
            t5_ = r.t5;
            t6_ = r.t6;
            // Shown in ºC whatever the unit lists show; they convert when picked again.
            showFitted(ui->lblT2, run::shownNumber(r.t2));
            showFitted(ui->lblT3, run::shownNumber(r.t3));
            showFitted(ui->lblT4, run::shownNumber(r.t4));
            showFitted(ui->lblT5, run::shownNumber(r.t5));
            showFitted(ui->lblT6, run::shownNumber(r.t6));
            showFitted(ui->lblFlujoEvap, run::shownNumber(r.flowEvap));
            showFitted(ui->lblFlujoCond, run::shownNumber(r.flowCond));
        }
    }
    if (!failure.isEmpty() && !engineSays.isEmpty())
        failure += QStringLiteral("\n\n") + engineSays;
    endRun(failure);
}

void Form1::endRun(const QString& failure) {
    engineTimer_.stop();
    if (engine_) {
        engine_->disconnect(this);
        engine_->deleteLater();
        engine_ = nullptr;
    }
    ui->ComaCalcular->setEnabled(true);
    ui->Commpress->setEnabled(true);
    panelMessage_->setText(failure.isEmpty() ? QStringLiteral("Listo!!!!") : QString());
    if (!failure.isEmpty())
        warn(failure);
}

void Form1::stopEngine() {
    if (!engine_)
        return;
    engineTimer_.stop();
    engine_->disconnect(this);
    engine_->kill();
    engine_->waitForFinished(3000);
    delete engine_;
    engine_ = nullptr;
}
