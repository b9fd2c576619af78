/*
 * Shows a lab session in a window, with its table of runs and its plots, and looks after the file
 * it is saved to. A successful calculation of the form is added to the session, whose signals
 * refresh the table model, the plots, the group line and the state line. A lock beside the session
 * file decides whether this window saves there, in another file or nowhere. Changing file follows
 * a fixed order: autosave off, lock, read, autosave on. Choosing a group goes the same way, since
 * a group has a session file of its own.
 */
#include "session/sessionwindow.h"

#include "common/dialogs.h"
#include "main/form1.h"
#include "run/flow.h"
#include "session/csvmenu.h"
#include "session/groupdialog.h"
#include "session/sessionplots.h"
#include "session/sessionreport.h"
#include "session/sessiontable.h"
#include "ui_sessionwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextDocument>
#include <algorithm>
#include <utility>

using session::LabSession;

namespace {

// One chooser for the whole program, made at the first call and empty until setGroupChooser fills
// it; while it is empty, chooseGroup shows the dialog. The reference lets setGroupChooser replace
// it in place.
SessionWindow::GroupChooser& groupChooser() {
    static SessionWindow::GroupChooser chooser;
    return chooser;
}

const QString kSessionFilter = QStringLiteral("Sesiones de laboratorio (*.json)");

QString documentsFile(const QString& name) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

QString datedName(const QString& suffix) {
    return QStringLiteral("sesion-laboratorio-%1.%2")
        .arg(QDate::currentDate().toString(Qt::ISODate), suffix);
}

// A name beside `path` for a file of the same session: "sesion-laboratorio-nueva-<time>.json".
QString besideName(const QString& path, const QString& word) {
    // completeBaseName cuts at the last dot, so "grupo.1.json" keeps "grupo.1" before the added
    // word and "json" at the end. The time keeps names made at different seconds apart.
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1-%2-%3.%4")
            .arg(info.completeBaseName(), word,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 info.suffix()));
}

} // namespace

SessionWindow::SessionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::SessionWindow>()) {
    ui->setupUi(this);
    model_ = new session::SessionTableModel(&session_, this);
    ui->tblCorridas->setModel(model_);
    // Columns as wide as their titles and numbers, again whenever the runs are others (once the
    // window shows them), and wider when a run added needs it.
    ui->tblCorridas->horizontalHeader()->setMinimumSectionSize(62);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        columnsToFit_ = true;
        if (isVisible())
            fitColumns();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (columnsToFit_)
                    return;
                // Columns grow and never shrink here, so those the user has widened stay. The note
                // is left out: its width is fixed in fitColumns, and a long note must not push the
                // table wide.
                for (int c = 0; c < session::ColumnCount; ++c)
                    for (int r = first; r <= last && c != session::NoteColumn; ++r)
                        if (const int width =
                                ui->tblCorridas->sizeHintForIndex(model_->index(r, c)).width();
                            width > ui->tblCorridas->columnWidth(c))
                            ui->tblCorridas->setColumnWidth(c, width);
            });
    fitColumns();
    ui->tblCorridas->setWordWrap(false);
    ui->tblCorridas->setEditTriggers(QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    plots_ = new session::SessionPlots(ui->pagParidadT, ui->pagParidadM, ui->pagDesviaciones,
                                       ui->pagCaudalT, ui->pagCaudalM);
    // What the plots against the flow have across, beside the tabs.
    auto* across = new QComboBox(this);
    across->setObjectName(QStringLiteral("cmbEjeX"));
    across->addItem(QStringLiteral("Frente a la lectura del rotámetro"),
                    QVariant::fromValue(run::FlowAxis::Input));
    across->addItem(QStringLiteral("Frente al caudal (L/min)"),
                    QVariant::fromValue(run::FlowAxis::Litres));
    across->addItem(QStringLiteral("Frente al caudal (kg/s)"),
                    QVariant::fromValue(run::FlowAxis::Kilograms));
    ui->tabGraficos->setCornerWidget(across);
    // Connected after the items are in, as adding the first one makes it current and would call
    // setAcross. No call is needed for it: SessionPlots starts with the same axis, Input.
    connect(across, &QComboBox::currentIndexChanged, this,
            [this, across] { plots_->setAcross(across->currentData().value<run::FlowAxis>()); });
    ui->splSesion->setSizes({430, 300});

    ui->lblAyuda->setText(
        QStringLiteral("Cada cálculo del simulador que da resultados añade una fila. Escriba en "
                       "las columnas amarillas los valores medidos en el equipo (ºC y kg/s; "
                       "coma o punto decimal). Diferencias: simulado − medido, en K para las "
                       "temperaturas y en % del valor medido para los flujos; se marcan en "
                       "rojo las mayores de %1 K o del %2 %.")
            .arg(session::largeTemperatureDeviation)
            .arg(session::largeFlowDeviation));

    connect(ui->btnGrupo, &QPushButton::clicked, this, &SessionWindow::chooseGroup);
    connect(ui->btnNueva, &QPushButton::clicked, this, &SessionWindow::newSession);
    connect(ui->btnAbrir, &QPushButton::clicked, this, &SessionWindow::openSession);
    connect(ui->btnGuardar, &QPushButton::clicked, this, &SessionWindow::saveSessionAs);
    connect(ui->btnBorrar, &QPushButton::clicked, this, &SessionWindow::deleteSelectedRuns);
    connect(ui->btnCopiar, &QPushButton::clicked, this, &SessionWindow::copyTable);
    connect(ui->btnPdf, &QPushButton::clicked, this, &SessionWindow::askReport);
    ui->btnCsv->setMenu(csvDialectMenu(this, [this](run::CsvDialect d) { askCsv(d); }));
    auto* deleteKey = new QShortcut(QKeySequence::Delete, ui->tblCorridas);
    // Delete removes runs while the table itself has the focus. While a cell is being edited the
    // focus is in the editor, a child of the table, and the key deletes characters there instead.
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &SessionWindow::deleteSelectedRuns);

    connect(model_, &session::SessionTableModel::invalidMeasurement, this, &SessionWindow::warn);
    connect(&session_, &LabSession::runAdded, this, [this] { runAdded_ = true; });
    connect(&session_, &LabSession::changed, this, &SessionWindow::sessionChanged);
    connect(&session_, &LabSession::autosaveFailed, this, &SessionWindow::warnAutosaveFailed);
    connect(&session_, &LabSession::autosaved, this, &SessionWindow::showAutosaveState);
    sessionChanged();
}

SessionWindow::~SessionWindow() {
    // A value still being typed when the program ends is kept too (without a message, were it
    // not a number): moving off the cell hands it to the session, which saves it.
    disconnect(model_, &session::SessionTableModel::invalidMeasurement, this, &SessionWindow::warn);
    ui->tblCorridas->setCurrentIndex(QModelIndex());
    // What waits is written while the session file is still this window's.
    session_.disconnect(this);
    session_.saveNow();
    // SessionPlots is not a QObject and has no parent to delete it.
    delete plots_;
}

void SessionWindow::fitColumns() {
    // With the flag cleared, a run added from now on may widen its columns by itself. The note
    // gets a fixed width after the resize, which would otherwise make it as wide as its contents.
    columnsToFit_ = false;
    ui->tblCorridas->resizeColumnsToContents();
    ui->tblCorridas->setColumnWidth(session::NoteColumn, 260);
}

void SessionWindow::showEvent(QShowEvent* event) {
    if (columnsToFit_)
        fitColumns();
    QWidget::showEvent(event);
}

// One window for each form: a second call finds the child made by the first and returns it without
// connecting again, which would handle each run twice. The form is the parent and deletes the
// window. The saved session is read before the form's signal is connected, so new runs come after
// those restored.
SessionWindow* SessionWindow::attach(Form1* form) {
    if (auto* existing = form->findChild<SessionWindow*>())
        return existing;
    auto* window = new SessionWindow(form);
    window->restoreFrom(session::autosavePath());
    connect(form, &Form1::runSucceeded, window,
            [window, form](const run::RunInput& input, const run::Results& results) {
                // Enter pressed twice on the same boxes runs them again, but adds no second row.
                if (!window->session_.repeatsLastRun(input)) {
                    window->addRun(input, results);
                    return;
                }
                if (auto* bar = form->findChild<QLabel*>(QStringLiteral("sbrMensaje")))
                    bar->setText(
                        QStringLiteral("Listo!!!! Igual que la ejecución anterior: no se añade "
                                       "a la sesión."));
            });
    if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuSesion")))
        connect(entry, &QAction::triggered, window, [window] {
            window->show();
            window->raise();
            window->activateWindow();
            // The group is asked for when its session starts: at the first opening after the
            // program starts, so that the next group on this computer does not carry on in the
            // session of the one before.
            if (!window->groupAsked_)
                window->chooseGroup();
        });
    return window;
}

// Makes `path` this window's session file. The autosave is switched off before the rows are
// touched, as those in memory may belong to another file or be emptied on the way, and is switched
// on again once the rows fit the file it names. sessionFile_ keeps the path asked for even when
// the runs are saved elsewhere; useGroup compares with it to see that the group is already open.
void SessionWindow::restoreFrom(const QString& path) {
    sessionFile_ = path;
    session_.setAutosaveFile(QString());
    autosaveProblem_.clear();
    if (!lockSessionFile(path)) {
        // Another window of the simulator (from another start directory) saves into this file:
        // this one keeps its runs in a file of its own, so that neither overwrites the other's.
        const QString own = besideName(path, QStringLiteral("otra-ventana"));
        // The runs in memory belong to the session shown before, so the window starts empty. Then
        // a file of its own is locked; if that fails too, the session is left without an autosave
        // file.
        session_.replaceRows({});
        if (lockSessionFile(own)) {
            session_.setAutosaveFile(own);
            autosaveProblem_ =
                QStringLiteral("La sesión de %1 está abierta en otra ventana del simulador; las "
                               "ejecuciones de esta ventana se guardan automáticamente en %2.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(own));
        } else {
            autosaveProblem_ =
                QStringLiteral("La sesión de %1 está abierta en otra ventana del simulador, y "
                               "esta ventana no guarda sus ejecuciones automáticamente: "
                               "guárdelas con «Guardar como...».")
                    .arg(QDir::toNativeSeparators(path));
        }
        showAutosaveState();
        return;
    }
    const QString problem = QFile::exists(path) ? session_.openFrom(path) : QString();
    // The autosave gets its file after the reading, or after the user has said what to do with one
    // that could not be read, so that the file is not overwritten before.
    session_.setAutosaveFile(problem.isEmpty() ? path : keepUnreadFile(path, problem));
    showAutosaveState();
}

// Takes the lock of a session file for this window, giving up the one it held; false when a
// window of another running simulator holds it. A lock left by a program that has ended is
// taken over.
bool SessionWindow::lockSessionFile(const QString& path) {
    if (path.isEmpty()) {
        sessionLock_.reset();
        return true;
    }
    const QString lockName = path + QStringLiteral(".lock");
    // Asking for the same lock again must not fail: a second QLockFile on this name would find the
    // first one's file and report it as taken.
    if (sessionLock_ && sessionLock_->isLocked() && sessionLock_->fileName() == lockName)
        return true; // this window's own
    // The user's data directory is made at the first start: the lock goes beside the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockName);
    // By default Qt takes a lock older than 30 seconds for stale even when its owner still runs,
    // and a session stays open far longer. With 0 the age no longer counts; a lock is then stale
    // when its process has ended.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) {
        sessionLock_.reset();
        return false;
    }
    // A lock that cannot even be written (a read-only directory) does not stop the session: the
    // save itself then reports what fails.
    sessionLock_ = std::move(lock);
    return true;
}

// Returns the path the session is to be saved to. After a yes and a rename that succeeds it is the
// old path, now free. After a no, or when the rename fails, it is a new name beside it, and the
// file that could not be read stays under its own name. The rename is not tried after a no, as &&
// stops there.
QString SessionWindow::keepUnreadFile(const QString& path, const QString& problem) {
    const QString aside = besideName(path, QStringLiteral("no-leido"));
    const QString fresh = besideName(path, QStringLiteral("nueva"));
    if (ask(QStringLiteral("No se pudo recuperar la sesión de laboratorio guardada. %1\n\n"
                           "El archivo no se modificará sin su permiso. ¿Lo aparta con el nombre "
                           "%2 y empieza una sesión nueva en su lugar?\n\nSi responde «No», el "
                           "archivo queda como está y la sesión nueva se guarda automáticamente "
                           "en %3.")
                .arg(problem, QDir::toNativeSeparators(aside), QDir::toNativeSeparators(fresh))) &&
        QFile::rename(path, aside))
        return path;
    autosaveProblem_ = QStringLiteral("El archivo %1 no se pudo leer y se ha dejado como estaba; "
                                      "esta sesión se guarda automáticamente en %2.")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(fresh));
    return fresh;
}

bool SessionWindow::chooseGroup() {
    // Set before asking, so that cancelling counts too and the next opening of the window does not
    // ask again.
    groupAsked_ = true;
    QList<session::Group> known = session::knownGroups();
    // Counted before the practice's groups are appended, so that the dialog can tell the two kinds
    // apart: with 3 groups known and 2 named by the practice, one of them known already, the list
    // has 4, and the first 3 have a session.
    const int withSession = int(known.size());
    // The groups the open practice names are offered too, those without a session yet after
    // those with one.
    if (const auto* form = qobject_cast<const Form1*>(parentWidget()); form && form->practice())
        for (const run::PracticeGroup& named : form->practice()->groups) {
            // `known` grows in this loop, so a name the practice gives twice is added once.
            const bool has = std::any_of(known.begin(), known.end(), [&](const session::Group& g) {
                return session::sameGroupName(g.name, named.name);
            });
            if (!has)
                known << session::Group{named.name, named.students};
        }
    std::optional<session::Group> chosen;
    if (groupChooser()) {
        chosen = groupChooser()(this, known, session_.group());
    } else {
        GroupDialog dialog(known, session_.group(), this, withSession);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.group();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    useGroup(*chosen);
    return true;
}

void SessionWindow::useGroup(const session::Group& group) {
    const QString path = session::groupSessionPath(group.name);
    // The group's session already open stays as it is, also in a file other than the group's.
    if (sessionFile_ != path) {
        // restoreFrom reads nothing when the file is missing and leaves the rows as they are, so
        // without this step the runs of the group before would pass into the new group's file. The
        // autosave goes off first, or the emptied session could be written over the earlier
        // group's file.
        if (!QFile::exists(path)) {
            // A group new on this computer starts with an empty session.
            session_.setAutosaveFile(QString());
            session_.replaceRows({});
        }
        restoreFrom(path);
    }
    // A group that has its session already keeps it as it is when its name was typed another
    // way ("grupo a" for "Grupo A"): what was typed with it was meant for a new group. Its
    // students change only under its own name, as the dialog shows them.
    const session::Group& existing = session_.group();
    if (!existing.isEmpty() && session::sameGroupName(existing.name, group.name) &&
        existing.name != group.name) {
        showGroup();
        return;
    }
    session_.setGroup(group);
    showGroup();
}

void SessionWindow::showGroup() {
    const session::Group& group = session_.group();
    if (group.isEmpty()) {
        ui->lblGrupo->setText(QStringLiteral("Sesión sin grupo. Con «Sesión del grupo...» cada "
                                             "grupo guarda sus ejecuciones en una sesión propia."));
        return;
    }
    QString text = QStringLiteral("<b>Grupo:</b> %1").arg(group.name.toHtmlEscaped());
    if (!group.students.isEmpty())
        text += QStringLiteral(" &nbsp; <b>Alumnos:</b> %1")
                    .arg(group.students.join(QStringLiteral(", ")).toHtmlEscaped());
    ui->lblGrupo->setText(text);
}

void SessionWindow::addRun(const run::RunInput& input, const run::Results& results) {
    std::optional<session::RunPractice> practice;
    if (const auto* form = qobject_cast<const Form1*>(parent()); form && form->runPractice())
        practice = session::RunPractice{form->runPractice()->title, form->runPractice()->checksum,
                                        form->runPractice()->inside};
    session_.addRun(input, results, QDateTime::currentDateTime(), practice);
    ui->tblCorridas->scrollToBottom();
}

void SessionWindow::sessionChanged() {
    showAutosaveState();
    showGroup();
    // addRun needs the rows shown before and one more at the end, which is what runAdded
    // announces; after other changes the plots are given the full list. The exchange clears the
    // flag, or the next edit would be taken for a new run.
    if (std::exchange(runAdded_, false))
        plots_->addRun(session_.rows());
    else
        plots_->show(session_.rows());
    const bool any = !session_.rows().isEmpty();
    for (QPushButton* b : {ui->btnBorrar, ui->btnCopiar, ui->btnCsv, ui->btnPdf, ui->btnGuardar})
        b->setEnabled(any);
}

// The order decides what is said when several apply: a failed save first, then a session kept in a
// file other than the one expected or in none, then the file in use. With none of them the line is
// empty. The first two are in red.
void SessionWindow::showAutosaveState() {
    QString text;
    if (!session_.autosaveError().isEmpty())
        text = QStringLiteral("No se pudo guardar la sesión automáticamente: ") +
               session_.autosaveError();
    else if (!autosaveProblem_.isEmpty())
        text = autosaveProblem_;
    else if (!session_.autosaveFile().isEmpty())
        text = QStringLiteral("La sesión se guarda automáticamente en %1.")
                   .arg(QDir::toNativeSeparators(session_.autosaveFile()));
    const bool problem = !autosaveProblem_.isEmpty() || !session_.autosaveError().isEmpty();
    ui->lblEstado->setStyleSheet(problem ? QStringLiteral("color: rgb(170, 0, 0);") : QString());
    ui->lblEstado->setText(text);
}

void SessionWindow::warnAutosaveFailed(const QString& message) {
    // Said once, also when the window is closed; the bottom line keeps saying it.
    if (autosaveWarned_)
        return;
    autosaveWarned_ = true;
    warn(QStringLiteral("No se pudo guardar la sesión de laboratorio automáticamente. %1 Las "
                        "ejecuciones siguen en la ventana «Sesión de laboratorio»; puede "
                        "guardarlas con «Guardar como...».")
             .arg(message));
}

void SessionWindow::newSession() {
    if (!session_.rows().isEmpty() &&
        !ask(QStringLiteral("Se borrarán las %1 ejecuciones de la sesión actual. ¿Continuar?")
                 .arg(session_.rows().size())))
        return;
    // The rows alone are replaced here; sessionFile_, the lock and the autosave file are not
    // changed by this method.
    session_.replaceRows({});
}

void SessionWindow::openSession() {
    if (!session_.rows().isEmpty() &&
        !ask(QStringLiteral("La sesión abierta sustituirá a la actual (%1 ejecuciones). "
                            "¿Continuar?")
                 .arg(session_.rows().size())))
        return;
    const QString path = chooseFile(false, kSessionFilter, documentsFile(QString()));
    if (path.isEmpty())
        return;
    // Brings the runs of the chosen file into this window; sessionFile_ and the lock still belong
    // to the session file of before.
    const QString problem = session_.openFrom(path);
    if (!problem.isEmpty())
        warn(problem);
}

void SessionWindow::saveSessionAs() {
    const QString path =
        chooseFile(true, kSessionFilter, documentsFile(datedName(QStringLiteral("json"))));
    if (path.isEmpty())
        return;
    const QString problem = session_.saveTo(path);
    if (!problem.isEmpty())
        warn(problem);
}

void SessionWindow::deleteSelectedRuns() {
    QList<int> rows;
    // The selection holds cells, not rows: three cells of one run must give that run once. Without
    // a selection, the run of the current cell is taken.
    for (const QModelIndex& index : ui->tblCorridas->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    if (rows.isEmpty() && ui->tblCorridas->currentIndex().isValid())
        rows << ui->tblCorridas->currentIndex().row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    if (!ask(QStringLiteral("¿Borrar %1 de la sesión?").arg(session::runsPhrase(rows))))
        return;
    // From the last to the first, since a removal moves up the rows after it: of rows 1 and 3,
    // removing 1 first would turn 3 into 2.
    for (auto r = rows.crbegin(); r != rows.crend(); ++r)
        session_.removeRow(*r);
}

void SessionWindow::copyTable() {
    const QList<QStringList> cells =
        session::tableCells(session_.rows(), &session::SessionTableModel::shown);
    QApplication::clipboard()->setText(run::tabSeparatedText(session::columnTitles(), cells));
}

QString SessionWindow::exportCsv(const QString& path, run::CsvDialect dialect) {
    core::Session table;
    for (const session::Row& row : session_.rows())
        table.rows.push_back(session::tableRow(row));
    table.group = session::coreGroup(session_.group());
    return run::saveFileWhole(
        path, QByteArray::fromStdString(core::sessionCsv(table, dialect, run::waterDensity())));
}

QString SessionWindow::exportReport(const QString& path) {
    // The plots are laid out on 800 × 370 and drawn 2.5 times as large, 2000 × 925 pixels. The
    // report shows them 620 wide at 96 to the inch, about 6.5 inches, so the print has some 310
    // pixels to the inch.
    const std::unique_ptr<QTextDocument> document =
        session::reportDocument(session_.rows(), plots_->figures(800, 370, 2.5), session_.group());
    return session::writeReportPdf(*document, path);
}

void SessionWindow::askCsv(run::CsvDialect dialect) {
    const QString path = chooseFile(true, QStringLiteral("Archivos CSV (*.csv)"),
                                    documentsFile(datedName(QStringLiteral("csv"))));
    if (path.isEmpty())
        return;
    const QString problem = exportCsv(path, dialect);
    if (!problem.isEmpty())
        warn(problem);
}

void SessionWindow::askReport() {
    const QString path = chooseFile(true, QStringLiteral("Documentos PDF (*.pdf)"),
                                    documentsFile(datedName(QStringLiteral("pdf"))));
    if (path.isEmpty())
        return;
    const QString problem = exportReport(path);
    if (!problem.isEmpty())
        warn(problem);
}

QString SessionWindow::chooseFile(bool save, const QString& filter, const QString& suggested) {
    return save ? dialogs::saveFileName(this, QString(), suggested, filter)
                : dialogs::openFileName(this, QString(), suggested, filter);
}

bool SessionWindow::ask(const QString& text) {
    return dialogs::question(this, windowTitle(), text);
}

void SessionWindow::warn(const QString& text) {
    dialogs::warning(this, text);
}

// The chooser used until now is returned, so that the caller can put it back later; setting an
// empty one brings the dialog back.
SessionWindow::GroupChooser SessionWindow::setGroupChooser(GroupChooser chooser) {
    return std::exchange(groupChooser(), std::move(chooser));
}
