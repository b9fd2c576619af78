#pragma once

#include "session/labsession.h"
#include "session/sessionplots.h"

#include <QList>
#include <QString>
#include <memory>

class QTextDocument;

namespace session {

// The paragraph that says what the simulated numbers come from: the model, the property
// formulation of its tables and the evaporator methods of the runs.
QString modelParagraph(const QList<Row>& rows);

// The summary for the lab report: the conditions and results of every run, the measured values
// and deviations, the notes, the plots and what the model is.
// The group, when the session has one, is named on the first page.
std::unique_ptr<QTextDocument> reportDocument(const QList<Row>& rows,
                                              const QList<SessionPlots::Figure>& figures,
                                              const Group& group = {});

// The report's two tables of runs as HTML: the conditions and simulated results, and the
// measured values with their deviations (large ones in bold red).
QString conditionsTableHtml(const QList<Row>& rows);
QString deviationsTableHtml(const QList<Row>& rows);

// Lays a document out on the report's page: A4, landscape, at 96 pixels an inch.
void setReportPage(QTextDocument& document);

// Writes the document as a PDF (A4, landscape) to `path`, replacing an existing file whole or
// not at all; an empty text on success, else a Spanish sentence.
QString writeReportPdf(QTextDocument& document, const QString& path);

} // namespace session
