/*
 * Turns the runs of a session into one HTML document for the lab report and prints it as a PDF.
 * reportDocument joins the title, the group, the model paragraph, two tables, the notes and the
 * figures; both tables come from the same builder, given two lists of columns. The document's page
 * size and the PDF share one page layout, so the pages laid out are the pages printed. The PDF is
 * made in memory first, and the file at the target path is written once that has given data.
 */
#include "session/sessionreport.h"

#include "common/application.h"
#include "run/export.h"
#include "run/inputfile.h"
#include "session/sessiontable.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace session {

namespace {

// A4, landscape; the document is laid out on its paint area at 96 pixels an inch.
QPageLayout pageLayout() {
    // Margins of 12 mm on each side leave 273 × 186 mm of the 297 × 210 mm sheet. setReportPage
    // and writeReportPdf both take the layout from here; with two different ones the laid-out
    // pages would no longer match the paper.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

// `text` is plain text and is escaped here, so a "<" in it cannot open a tag. Tag and text go into
// one arg call: a "%1" inside the text is then not taken for a place to fill.
QString cell(const QString& text, bool header = false) {
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    return QStringLiteral("<%1>%2</%1>").arg(tag, text.toHtmlEscaped());
}

QString tableStart() {
    return QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"font-size: 7pt; border-collapse: collapse;\">");
}

QString headerRow(const QList<int>& columns) {
    QString html = QStringLiteral("<tr>") + cell(QStringLiteral("Nº"), true);
    for (int c : columns)
        html += cell(columnTitle(c), true);
    return html + QStringLiteral("</tr>");
}

// A simulated T4 that is the saturation temperature for want of superheating, and its
// deviation, carry this sign, explained below the table.
const QString t4Sign = QStringLiteral("*");

bool marksT4(const Row& row, int column) {
    return row.results.t4WithoutSuperheating() && (column == quantityColumn(T4, Cell::Simulated) ||
                                                   column == quantityColumn(T4, Cell::Deviation));
}

// One table of the report: the given columns of every run, large deviations in bold red, a T4
// without superheating marked as in the window; the date and the clock time each on one line.
QString runsTable(const QList<Row>& rows, const QList<int>& columns) {
    QString html = tableStart() + headerRow(columns);
    bool marked = false;
    for (int i = 0; i < rows.size(); ++i) {
        html += QStringLiteral("<tr>") + cell(QString::number(i + 1));
        for (int c : columns) {
            // Escaped before markup is added around it, since the cell goes into the row below
            // without another escape.
            QString text = cellText(rows[i], c, &SessionTableModel::shown).toHtmlEscaped();
            const int q = columnQuantity(c);
            const std::optional<double> d =
                q >= 0 && columnCell(c) == Cell::Deviation ? deviation(rows[i], q) : std::nullopt;
            if (d && isLarge(q, *d))
                text = QStringLiteral("<b><font color=\"#b00000\">%1</font></b>").arg(text);
            QString style;
            if (c == TimeColumn) {
                // The date over the clock time, neither broken.
                text.replace(QLatin1Char(' '), QStringLiteral("<br>"));
                style = QStringLiteral(" style=\"white-space: nowrap\"");
            }
            // A deviation of T4 can be large and marked at once: the sign then follows the red
            // text, and the background belongs to the cell. The time's style is not lost here, as
            // marksT4 holds for T4 columns alone. An empty text gets no sign and calls for no
            // note.
            if (marksT4(rows[i], c) && !text.isEmpty()) {
                text += t4Sign;
                style = QStringLiteral(" bgcolor=\"#ffd796\"");
                marked = true;
            }
            html += QStringLiteral("<td%1>%2</td>").arg(style, text);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    if (marked)
        html += QStringLiteral("<p style=\"font-size: 7pt\">%1 T4 sin sobrecalentamiento. %2</p>")
                    .arg(t4Sign, run::t4WithoutSuperheatingNote()
                                     .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                     .toHtmlEscaped());
    return html;
}

// Depends on the core's numbering: the columns from the time up to the first quantity are taken as
// one unbroken range, so a column the core places there appears in this table too.
QList<int> conditionsAndResults() {
    QList<int> columns;
    for (int c = TimeColumn; c < FirstQuantityColumn; ++c)
        columns << c;
    for (int q = 0; q < QuantityCount; ++q)
        columns << quantityColumn(q, Cell::Simulated);
    return columns;
}

QList<int> measuredAndDeviations() {
    QList<int> columns;
    for (int q = 0; q < QuantityCount; ++q)
        columns << quantityColumn(q, Cell::Measured) << quantityColumn(q, Cell::Deviation);
    return columns;
}

// The number is the run's place in the session, as in the tables, not a count of the notes: with
// notes on the second and fifth runs alone, the list says 2 and 5. A note of blanks counts as
// none, and without notes the heading is left out too.
QString notesList(const QList<Row>& rows) {
    QString html;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].note.trimmed().isEmpty())
            html += QStringLiteral("<li>Ejecución %1: %2</li>")
                        .arg(i + 1)
                        .arg(rows[i].note.toHtmlEscaped());
    return html.isEmpty() ? QString() : QStringLiteral("<h3>Notas</h3><ul>%1</ul>").arg(html);
}

} // namespace

QString conditionsTableHtml(const QList<Row>& rows) {
    return runsTable(rows, conditionsAndResults());
}

QString deviationsTableHtml(const QList<Row>& rows) {
    return runsTable(rows, measuredAndDeviations());
}

QString modelParagraph(const QList<Row>& rows) {
    std::vector<core::SessionRow> table;
    for (const Row& row : rows)
        table.push_back(tableRow(row));
    return run::fromCoreText(core::modelParagraph(table, core::ReportFace::Desktop));
}

std::unique_ptr<QTextDocument> reportDocument(const QList<Row>& rows,
                                              const QList<SessionPlots::Figure>& figures,
                                              const Group& group) {
    // Two figures fit on a page.
    const int figureWidth = 620;
    auto document = std::make_unique<QTextDocument>();
    setReportPage(*document);
    QString html =
        QStringLiteral("<h2>TERVAL SIMULATOR: sesión de laboratorio</h2>"
                       "<p>Informe del %1; %2 ejecuciones.</p>")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
            .arg(rows.size());
    if (!group.isEmpty()) {
        html += QStringLiteral("<p><b>Grupo:</b> %1").arg(group.name.toHtmlEscaped());
        if (!group.students.isEmpty())
            html += QStringLiteral("<br><b>Alumnos:</b> %1")
                        .arg(group.students.join(QStringLiteral(", ")).toHtmlEscaped());
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("<p>%1</p>").arg(modelParagraph(rows).toHtmlEscaped());
    html += QStringLiteral("<h3>Condiciones y resultados simulados</h3>") +
            runsTable(rows, conditionsAndResults());
    html += QStringLiteral("<h3>Valores medidos y desviaciones</h3>"
                           "<p>Desviación = simulado − medido: en K para las temperaturas y en % "
                           "del valor medido para los flujos. En rojo, las desviaciones grandes "
                           "(más de %1 K o del %2 %).</p>")
                .arg(largeTemperatureDeviation)
                .arg(largeFlowDeviation) +
            runsTable(rows, measuredAndDeviations());
    html += notesList(rows);
    for (int i = 0; i < figures.size(); ++i) {
        const QString name = QStringLiteral("figura%1.png").arg(i + 1);
        // The image is stored in the document under the same name that the src below uses, so it
        // is found there and needs no file on disk.
        document->addResource(QTextDocument::ImageResource, QUrl(name), figures[i].image);
        // The figures begin on a page of their own, two to a page, each with its caption below.
        const QSize size = figures[i].image.size();
        // The height follows the image's proportions in whole pixels: 2000 × 925 gives 620 × 286,
        // so two figures take 572 of the page's 703 or so and leave room for captions. An image
        // without size gets height 0 instead of a division by zero.
        html +=
            QStringLiteral("<p%1><img src=\"%2\" width=\"%3\" height=\"%4\"><br>"
                           "<b>Figura %5.</b> %6</p>")
                .arg(i == 0 ? QStringLiteral(" style=\"page-break-before: always\"") : QString(),
                     name)
                .arg(figureWidth)
                .arg(size.isEmpty() ? 0 : figureWidth * size.height() / size.width())
                .arg(i + 1)
                .arg(figures[i].title.toHtmlEscaped());
    }
    document->setHtml(html);
    return document;
}

void setReportPage(QTextDocument& document) {
    // Inches times 96 gives the layout's pixels: 273 × 186 mm is about 10.75 × 7.32 inches, so
    // about 1032 × 703. With an explicit page size, print() keeps these pages and scales them to
    // the paper.
    document.setPageSize(pageLayout().paintRect(QPageLayout::Inch).size() * 96);
}

QString writeReportPdf(QTextDocument& document, const QString& path) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer before the buffer is read, so what is tested and saved
        // is its finished output.
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Sesión de laboratorio"));
        writer.setCreator(QString::fromUtf8(applicationTitle));
        writer.setPageLayout(pageLayout());
        document.print(&writer);
    }
    if (buffer.data().isEmpty())
        return QStringLiteral("No se pudo preparar el informe en PDF.");
    return run::saveFileWhole(path, buffer.data());
}

} // namespace session
