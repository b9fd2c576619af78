/*
 * Shows several session files side by side and saves the comparison as CSV or PDF. Both tables and
 * both exports are worked out from one list, sessions_, which addFiles fills and clear empties; a
 * change to that list has to be followed by showTables, which rebuilds the tables, the label of
 * files and the state of the export buttons. addFiles reads the files, puts their sessions in the
 * list and has the whole list run again with the engine before it is shown. The exports return
 * their problem as text, and the methods that ask for a path show it.
 */
#include "session/comparewindow.h"

#include "common/dialogs.h"
#include "main/form1.h"
#include "session/csvmenu.h"
#include "session/sessionreport.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Rebuilds the table from nothing: clear() deletes the old items with their colours and tooltips,
// so no mark of earlier contents is left on a cell. The table owns the new items. A row shorter
// than the header leaves cells without an item, for which table->item() gives null.
void fill(QTableWidget* table, const QStringList& header, const QList<QStringList>& rows) {
    table->clear();
    table->setColumnCount(header.size());
    table->setRowCount(rows.size());
    table->setHorizontalHeaderLabels(header);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            // Without ItemIsEditable a cell can be selected but not typed in, so the tables cannot
            // drift from the sessions they show.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(r, c, item);
        }
    table->resizeColumnsToContents();
}

// Marks the cells of the runs' table: a run whose file holds other results, or that the engine
// refuses now, and a T4 left out of the comparison.
void markRuns(QTableWidget* table, const QList<session::GroupSession>& sessions) {
    // The marks rest on the layout of the comparison's columns: the last two are the engine's
    // check and the T4 mark, so with 20 columns the check is column 18. fill must have run first
    // with the same sessions, since the items coloured here are taken to exist.
    const QStringList header = session::comparisonHeader();
    const int checkColumn = header.size() - 2;
    // quantityColumn counts from the start of a session's own columns; the two put before them
    // here shift each by two, so its column 5 is column 7 of this table.
    const int first = 2; // "Grupo", "Nº"
    // The table row runs on from one session to the next while i starts again: after a first
    // session of 3 runs, run 0 of the second is row 3. This needs comparisonRows to give one row a
    // run, in the order of the sessions.
    int r = 0;
    for (const session::GroupSession& s : sessions)
        for (int i = 0; i < s.rows.size(); ++i, ++r) {
            const session::RunCheck check = s.check(i);
            const bool wrong = check.state == session::RunCheck::State::Differs ||
                               check.state == session::RunCheck::State::Refused;
            if (wrong)
                table->item(r, checkColumn)->setBackground(QColor(255, 205, 205));
            // Only the simulated value of a quantity that differs is coloured; its measured value
            // and deviation keep their look.
            for (int q : check.differing) {
                QTableWidgetItem* cell =
                    table->item(r, first + session::quantityColumn(q, session::Cell::Simulated));
                cell->setBackground(QColor(255, 205, 205));
                cell->setToolTip(QStringLiteral("El archivo de la sesión tiene otro valor; la "
                                                "comparación toma el que da el modelo ahora."));
            }
            // This comes after the red marks, so where a T4 both differs and is left out, the
            // orange and its note replace the red ones in the simulated cell.
            if (session::t4LeftOut(s, i))
                for (const session::Cell kind :
                     {session::Cell::Simulated, session::Cell::Deviation}) {
                    QTableWidgetItem* cell =
                        table->item(r, first + session::quantityColumn(session::T4, kind));
                    cell->setBackground(QColor(255, 215, 150));
                    cell->setToolTip(session::t4LeftOutNote());
                }
        }
}

// The file to save the comparison to, suggested in the documents folder under today's date;
// empty when the user cancels.
QString askSavePath(QWidget* parent, const QString& suffix, const QString& filter) {
    // The ISO form of the date has hyphens and no slashes, so it can stand in a file name, and
    // files of several days sort by day.
    const QString name = QStringLiteral("comparacion-sesiones-%1.%2")
                             .arg(QDate::currentDate().toString(Qt::ISODate), suffix);
    return dialogs::saveFileName(
        parent, QString(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name),
        filter);
}

} // namespace

// Qt::Window gives it a frame of its own although it has a parent; the parent still owns it and
// deletes it.
CompareWindow::CompareWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), dataDirectory_(QCoreApplication::applicationDirPath()) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Comparar sesiones"));
    auto* add = new QPushButton(QStringLiteral("&Añadir sesiones..."), this);
    add->setObjectName(QStringLiteral("btnAnadir"));
    auto* clear = new QPushButton(QStringLiteral("&Vaciar"), this);
    clear->setObjectName(QStringLiteral("btnVaciar"));
    auto* csv = new QPushButton(QStringLiteral("Exportar C&SV"), this);
    csv->setObjectName(QStringLiteral("btnCsv"));
    auto* pdf = new QPushButton(QStringLiteral("Informe &PDF..."), this);
    pdf->setObjectName(QStringLiteral("btnPdf"));
    // Kept together so that showTables can turn both off while there is nothing to export.
    exports_ = {csv, pdf};
    // A button with a menu opens it when pressed, so this one has no clicked connection; the entry
    // chosen calls askCsv with its dialect.
    csv->setMenu(csvDialectMenu(this, [this](run::CsvDialect d) { askCsv(d); }));
    connect(add, &QPushButton::clicked, this, &CompareWindow::chooseFiles);
    connect(clear, &QPushButton::clicked, this, &CompareWindow::clear);
    connect(pdf, &QPushButton::clicked, this, &CompareWindow::askReport);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(csv);
    buttons->addWidget(pdf);

    files_ = new QLabel(this);
    files_->setObjectName(QStringLiteral("lblArchivos"));
    files_->setWordWrap(true);
    files_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    runs_ = new QTableWidget(this);
    runs_->setObjectName(QStringLiteral("tblEjecuciones"));
    means_ = new QTableWidget(this);
    means_->setObjectName(QStringLiteral("tblMedias"));
    for (QTableWidget* t : {runs_, means_}) {
        t->setAlternatingRowColors(true);
        t->setWordWrap(false);
        t->verticalHeader()->hide();
    }
    auto* meansTitle = new QLabel(
        QStringLiteral("<b>Desviación absoluta media de cada grupo</b> (|simulado − medido|, en K "
                       "para las temperaturas y en % del valor medido para los flujos, sobre las "
                       "ejecuciones con valor medido, con los valores que da el modelo al "
                       "ejecutarlas de nuevo; n: cuántos valores entran en cada media)"),
        this);
    meansTitle->setWordWrap(true);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(meansTitle);
    lowerLayout->addWidget(means_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(runs_);
    splitter->addWidget(lower);
    // Neither table can be dragged down to nothing, where a user might take it for missing.
    splitter->setChildrenCollapsible(false);
    // These act as shares, not fixed heights: the splitter divides the height it gets in the
    // proportion 420 to 220.
    splitter->setSizes({420, 220});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(files_);
    layout->addWidget(splitter, 1);
    resize(1180, 720);
    // Puts the window in its empty state, with headers, the hint and the exports turned off. It
    // uses runs_, means_, files_ and exports_, so it has to come after all four are set.
    showTables();
}

// The parent's list of children is the only record of the window: an empty name matches any
// CompareWindow directly under the form. Closing the window only hides it, so the sessions added
// before are there when it is opened again.
CompareWindow* CompareWindow::open(Form1* form) {
    auto* window = form->findChild<CompareWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CompareWindow(form);
    // Set at each opening, since the form's directory may be another by now. Sessions already
    // shown keep their results until the next addFiles runs the list again.
    window->setDataDirectory(form->startDirectory());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString CompareWindow::addFiles(const QStringList& paths) {
    QStringList problems;
    for (const QString& path : session::distinctFiles(paths)) {
        session::GroupSession read;
        const QString problem = session::readSessionFile(path, &read);
        if (!problem.isEmpty()) {
            problems << problem;
            continue;
        }
        // The canonical path resolves links and "..", so one file reached by two paths counts as
        // the same. A shown file deleted since has an empty canonical path and does not match one
        // that still exists.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        bool replaced = false;
        for (session::GroupSession& shown : sessions_)
            if (QFileInfo(shown.path).canonicalFilePath() == canonical) {
                // Assigned in place, so that a file read again keeps its position among the
                // groups.
                shown = read;
                replaced = true;
            }
        if (!replaced)
            sessions_ << read;
    }
    files_->setText(QStringLiteral("Ejecutando de nuevo las ejecuciones de las sesiones con el "
                                   "modelo..."));
    // Should events be handled during the run, the disabled window keeps its buttons from changing
    // the list that recheckSessions works on.
    setEnabled(false);
    // Override cursors are stacked: each one set needs its own restore, so there must be no return
    // between the two calls.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole list goes in, not just the sessions added now, so that those shown earlier are
    // also checked against the present dataDirectory_.
    const QString unchecked = session::recheckSessions(&sessions_, dataDirectory_);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // Done before the warning, so the message appears over finished tables; it also replaces the
    // progress text in files_.
    showTables();
    QString message;
    if (!problems.isEmpty())
        message = QStringLiteral("No se pudieron leer estas sesiones; se comparan las demás.\n\n") +
                  problems.join(QStringLiteral("\n"));
    // Both problems can happen in one call and share one message; the blank line goes between them
    // only when the first part is there.
    if (!unchecked.isEmpty())
        message += (message.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                   QStringLiteral("No se pudieron ejecutar de nuevo las ejecuciones (%1): se "
                                  "comparan los resultados guardados en los archivos, sin "
                                  "comprobar.")
                       .arg(unchecked);
    if (!message.isEmpty())
        warn(message);
    return message;
}

void CompareWindow::clear() {
    sessions_.clear();
    showTables();
}

// fill has to come before markRuns, because its clear() would delete the marks. One number format
// serves both tables.
void CompareWindow::showTables() {
    const session::FixedText number = session::fixedText(QLocale());
    fill(runs_, session::comparisonHeader(), session::comparisonRows(sessions_, number));
    markRuns(runs_, sessions_);
    fill(means_, session::meansHeader(), session::meansRows(sessions_, number));
    QStringList names;
    for (const session::GroupSession& s : sessions_)
        names << QStringLiteral("%1 (%2)").arg(s.label(), QDir::toNativeSeparators(s.path));
    files_->setText(names.isEmpty()
                        ? QStringLiteral("Añada los archivos de sesión de los grupos (se leen, "
                                         "nunca se modifican).")
                        : QStringLiteral("Sesiones: ") + names.join(QStringLiteral("; ")));
    for (QPushButton* b : exports_)
        b->setEnabled(!sessions_.isEmpty());
}

QString CompareWindow::exportCsv(const QString& path, run::CsvDialect dialect) const {
    return run::saveFileWhole(path, session::comparisonCsv(sessions_, dialect));
}

namespace {

// An HTML table of the chosen columns of `rows`, titled by `header`; a number or a time is
// never broken across lines, only the texts of the columns `wrapped`.
QString htmlTable(const QStringList& header, const QList<QStringList>& rows,
                  const QList<int>& columns, const QList<int>& wrapped = {}) {
    QString html = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"2\" style=\"font-size: 7pt;\"><tr>");
    for (int c : columns)
        html += QStringLiteral("<th>%1</th>").arg(header[c].toHtmlEscaped());
    html += QStringLiteral("</tr>");
    // A column that a row lacks gives an empty cell, so later cells stay under their headers. The
    // header is indexed directly, so each entry of `columns` must exist in it. Texts are escaped
    // because notes and names may hold "<" or "&".
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html +=
                (wrapped.contains(c) ? QStringLiteral("<td>%1</td>")
                                     : QStringLiteral("<td style=\"white-space: nowrap\">%1</td>"))
                    .arg(row.value(c).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// For the table that keeps its full width: allColumns(3) gives 0, 1, 2.
QList<int> allColumns(int count) {
    QList<int> columns;
    for (int c = 0; c < count; ++c)
        columns << c;
    return columns;
}

} // namespace

// Builds the report as HTML from the same header and rows as the window, picking columns by index,
// and leaves it to writeReportPdf to make the file and word any failure. The means come first,
// then a section for each session.
QString CompareWindow::exportReport(const QString& path) const {
    const session::FixedText number = session::fixedText(QLocale());
    const QStringList meansHeader = session::meansHeader();
    QString html =
        QStringLiteral("<h2>TERVAL SIMULATOR: comparación de sesiones</h2><p>Informe del %1; "
                       "%2 sesiones. Cada ejecución se ha ejecutado de nuevo con el modelo: las "
                       "desviaciones y las medias usan los valores que da ahora; n es el número "
                       "de valores de cada media. Un T4 sin sobrecalentamiento (la temperatura "
                       "de saturación a la presión ambiente, por no haber sobrecalentamiento en "
                       "el modelo) no se compara con el T4 medido y queda fuera de las "
                       "medias.</p><h3>Desviación absoluta media de cada grupo</h3>")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
            .arg(sessions_.size());
    html += htmlTable(meansHeader, session::meansRows(sessions_, number),
                      allColumns(meansHeader.size()));
    // Three tables a group: the conditions and simulated values, the measured values and
    // deviations with the note, and what the engine said of each run run again with the T4
    // mark.
    const QStringList header = session::comparisonHeader();
    const int first = 2; // "Grupo", "Nº"
    const int checkColumn = int(header.size()) - 2, markColumn = checkColumn + 1;
    // Both lists begin with column 1, the run's number, by which a reader matches the rows of a
    // group's tables. Column 0, the group, is left out because the heading above names it.
    QList<int> conditions = {1}, measured = {1};
    for (int c = session::TimeColumn; c < session::FirstQuantityColumn; ++c)
        conditions << first + c;
    // A quantity adds one column to the first table and two to the second: with seven quantities,
    // `measured` ends with 1 + 14 + 1 = 16 columns.
    for (int q = 0; q < session::QuantityCount; ++q) {
        conditions << first + session::quantityColumn(q, session::Cell::Simulated);
        measured << first + session::quantityColumn(q, session::Cell::Measured)
                 << first + session::quantityColumn(q, session::Cell::Deviation);
    }
    conditions << first + session::SolutionColumn;
    measured << first + session::NoteColumn;
    // The condenser's solution is one word ("iterativa", "directa"): never broken either.
    const QList<int> texts = {first + session::MethodColumn, checkColumn, markColumn,
                              first + session::NoteColumn};
    // Each group starts on a new page, so its part can be handed out by itself. Its rows come from
    // a list of that one session, so they hold no other group's runs.
    for (const session::GroupSession& s : sessions_) {
        html += QStringLiteral("<h3 style=\"page-break-before: always\">%1</h3>")
                    .arg(s.label().toHtmlEscaped());
        if (!s.group.students.isEmpty())
            html += QStringLiteral("<p><b>Alumnos:</b> %1</p>")
                        .arg(s.group.students.join(QStringLiteral(", ")).toHtmlEscaped());
        html += QStringLiteral("<p>Archivo: %1</p>")
                    .arg(QDir::toNativeSeparators(s.path).toHtmlEscaped());
        const QList<QStringList> rows = session::comparisonRows({s}, number);
        html += QStringLiteral("<h4>Condiciones y resultados simulados (del modelo, ahora)</h4>") +
                htmlTable(header, rows, conditions, texts) +
                QStringLiteral("<h4>Valores medidos y desviaciones</h4>") +
                htmlTable(header, rows, measured, texts) +
                QStringLiteral("<h4>Comprobación con el modelo</h4>") +
                htmlTable(header, rows, {1, checkColumn, markColumn}, texts);
    }
    QTextDocument document;
    session::setReportPage(document);
    document.setHtml(html);
    return session::writeReportPdf(document, path);
}

// The dialog opens where the program keeps its own session files. This local dataDirectory is not
// the member dataDirectory_, which is the engine's. The text addFiles returns can be dropped, as
// it has already been shown.
void CompareWindow::chooseFiles() {
    const QString dataDirectory = QFileInfo(session::autosavePath()).absolutePath();
    const QStringList paths = dialogs::openFileNames(
        this, QStringLiteral("Sesiones de los grupos"), dataDirectory,
        QStringLiteral("Sesiones de laboratorio (*.json);;Todos los archivos (*)"));
    if (!paths.isEmpty())
        addFiles(paths);
}

// An empty path means the user cancelled, which ends without a message; askReport does the same.
void CompareWindow::askCsv(run::CsvDialect dialect) {
    const QString path =
        askSavePath(this, QStringLiteral("csv"), QStringLiteral("Archivos CSV (*.csv)"));
    if (path.isEmpty())
        return;
    if (const QString problem = exportCsv(path, dialect); !problem.isEmpty())
        warn(problem);
}

void CompareWindow::askReport() {
    const QString path =
        askSavePath(this, QStringLiteral("pdf"), QStringLiteral("Documentos PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (const QString problem = exportReport(path); !problem.isEmpty())
        warn(problem);
}

void CompareWindow::warn(const QString& text) {
    dialogs::warning(this, text);
}
