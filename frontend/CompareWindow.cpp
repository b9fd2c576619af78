/*
 * Keeps a list of sessions read from files and shows it as two tables, one of runs and one of mean
 * deviations. The list changes only in addFiles and clear, and both end in showTables, which
 * rebuilds the tables, the file line and the export buttons from it. The exports compute their
 * rows from the same list again, not from the table widgets. They return a problem as text without
 * showing it; askCsv and askReport ask for the path and show that text.
 */
#include "CompareWindow.h"

#include "Form1.h"
#include "csvmenu.h"
#include "dialogs.h"
#include "sessionreport.h"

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

// The sizes are set before the labels because setHorizontalHeaderLabels needs the columns to
// exist. The row count follows the new data, so a shorter list leaves no old rows behind. A row
// with fewer cells than the header leaves the rest of its line blank.
void fill(QTableWidget* table, const QStringList& header, const QList<QStringList>& rows) {
    table->clear();
    table->setColumnCount(header.size());
    table->setRowCount(rows.size());
    table->setHorizontalHeaderLabels(header);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // The table owns the item once setItem has taken it. The flags leave out
            // ItemIsEditable, so a cell can be selected but not typed over.
            auto* item = new QTableWidgetItem(rows[r][c]);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(r, c, item);
        }
    table->resizeColumnsToContents();
}

// The file to save the comparison to, suggested in the documents folder under today's date;
// empty when the user cancels.
QString askSavePath(QWidget* parent, const QString& suffix, const QString& filter) {
    // The ISO form puts the year first, so files saved on different days sort by date in a folder.
    const QString name = QStringLiteral("comparacion-sesiones-%1.%2")
                             .arg(QDate::currentDate().toString(Qt::ISODate), suffix);
    return dialogs::saveFileName(
        parent, QString(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name),
        filter);
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent; the parent still deletes it.
CompareWindow::CompareWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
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
    // Filled before the showTables call that ends the constructor, which goes through this list to
    // enable or disable the buttons.
    exports_ = {csv, pdf};
    // This button has no clicked connection: it opens a menu, and the dialect picked there arrives
    // in the callback.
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
                       "ejecuciones con valor medido)"),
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
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({420, 220});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(files_);
    layout->addWidget(splitter, 1);
    resize(1180, 720);
    // Comes last because it uses both tables, the label and the export buttons. With no sessions
    // yet it shows the hint to add files and disables the exports.
    showTables();
}

// The existing window is found among the form's direct children, so no pointer to it is kept.
// Closing it only hides it, as WA_DeleteOnClose is not set, and the next call shows it again with
// its sessions still listed.
CompareWindow* CompareWindow::open(Form1* form) {
    auto* window = form->findChild<CompareWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CompareWindow(form);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Files are told apart by canonical path, so one file reached through a link or a relative path is
// not listed twice. With A and B on show, adding B and C gives A, B read again in its old place,
// then C.
QString CompareWindow::addFiles(const QStringList& paths) {
    QStringList problems;
    for (const QString& path : paths) {
        session::GroupSession read;
        const QString problem = session::readSessionFile(path, &read);
        // A file that fails is skipped before the list is touched. If it was already on show, its
        // earlier reading stays.
        if (!problem.isEmpty()) {
            problems << problem;
            continue;
        }
        const QString canonical = QFileInfo(path).canonicalFilePath();
        bool replaced = false;
        for (session::GroupSession& shown : sessions_)
            if (QFileInfo(shown.path).canonicalFilePath() == canonical) {
                shown = read;
                replaced = true;
            }
        if (!replaced)
            sessions_ << read;
    }
    // Done before the warning, so the sessions that could be read are in the tables when the
    // message appears.
    showTables();
    if (problems.isEmpty())
        return QString();
    const QString message =
        QStringLiteral("No se pudieron leer estas sesiones; se comparan las demás.\n\n") +
        problems.join(QStringLiteral("\n"));
    warn(message);
    return message;
}

void CompareWindow::clear() {
    sessions_.clear();
    showTables();
}

// Rebuilds everything from sessions_, so it must run after each change to that list. The cell
// texts come from SessionTableModel::shown, which exportReport uses too, so the PDF's table of
// means reads like the one on screen.
void CompareWindow::showTables() {
    fill(runs_, session::comparisonHeader(),
         session::comparisonRows(sessions_, &session::SessionTableModel::shown));
    fill(means_, session::meansHeader(),
         session::meansRows(sessions_, &session::SessionTableModel::shown));
    QStringList names;
    // Both texts go in with one arg call, so a "%2" inside a label is not taken for a placeholder.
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

// Builds the whole report as one HTML string and lets QTextDocument lay it out. The means of all
// groups come first, then a section for each session. Labels, names, paths and cells are escaped,
// so a "<" or "&" in them prints as itself; the two session tables arrive as HTML and go in
// unchanged.
QString CompareWindow::exportReport(const QString& path) const {
    const auto shown = &session::SessionTableModel::shown;
    QString html =
        QStringLiteral("<h2>TERVAL SIMULATOR: comparación de sesiones</h2><p>Informe del %1; "
                       "%2 sesiones.</p><h3>Desviación absoluta media de cada grupo</h3>")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
            .arg(sessions_.size());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                           "cellpadding=\"2\" style=\"font-size: 8pt;\"><tr>");
    for (const QString& title : session::meansHeader())
        html += QStringLiteral("<th>%1</th>").arg(title.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const QStringList& row : session::meansRows(sessions_, shown)) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row)
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // Each heading forces a new page, so a group's part can be handed out separately: two sessions
    // give the page of means and at least two more.
    for (const session::GroupSession& s : sessions_) {
        html += QStringLiteral("<h3 style=\"page-break-before: always\">%1</h3>")
                    .arg(s.label().toHtmlEscaped());
        if (!s.group.students.isEmpty())
            html += QStringLiteral("<p><b>Alumnos:</b> %1</p>")
                        .arg(s.group.students.join(QStringLiteral(", ")).toHtmlEscaped());
        html += QStringLiteral("<p>Archivo: %1</p>")
                    .arg(QDir::toNativeSeparators(s.path).toHtmlEscaped());
        html += QStringLiteral("<h4>Condiciones y resultados simulados</h4>") +
                session::conditionsTableHtml(s.rows) +
                QStringLiteral("<h4>Valores medidos y desviaciones</h4>") +
                session::deviationsTableHtml(s.rows);
    }
    QTextDocument document;
    session::setReportPage(document);
    document.setHtml(html);
    return session::writeReportPdf(document, path);
}

// The dialog starts in the folder of the autosave file. Cancelling gives an empty list and leaves
// the comparison as it was.
void CompareWindow::chooseFiles() {
    const QString dataDirectory = QFileInfo(session::autosavePath()).absolutePath();
    const QStringList paths = dialogs::openFileNames(
        this, QStringLiteral("Sesiones de los grupos"), dataDirectory,
        QStringLiteral("Sesiones de laboratorio (*.json);;Todos los archivos (*)"));
    if (!paths.isEmpty())
        addFiles(paths);
}

// An empty path means the user cancelled, which ends the export without a message.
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
