#pragma once

#include "archivos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

// The save dialog's one file type: the description "Archivos de texto " and the pattern *.txt.
inline constexpr char saveDialogFilter[] = "Archivos de texto (*.txt)";
inline constexpr char printDialogTitle[] = "Imprimir";
// With no printer the printout can be saved as a PDF document of this type.
inline constexpr char pdfDialogFilter[] = "Documentos PDF (*.pdf)";

// Copies resultados.txt of startDir, byte for byte, to destination, replacing a file of that
// name without a question. The copy is written to a temporary file beside the destination and
// renamed over it, so a failed copy leaves an existing destination as it was, and a copy onto
// resultados.txt itself leaves that file intact. Returns an empty text on success, otherwise
// the message for the "AVISO" box.
QString copyResultsFile(const QString& startDir, const QString& destination);

// "Guardar como...": asks for a file name in the save dialog (filter saveDialogFilter, no
// question before a file is replaced) and copies resultados.txt there; afterwards the start
// directory is the current directory again. Returns an empty text when the copy was saved or
// the dialog cancelled, otherwise the message for the "AVISO" box.
QString saveResultsAs(QWidget* parent, const QString& startDir);

// Windows-1252 text, as the engine writes it.
QString fromWindows1252(const QByteArray& bytes);

// What "&Imprimir" prints: one empty line, then the lines of resultados.txt exactly as read
// (decoded from Windows-1252, without their line ends). When the file cannot be read, only the
// empty line.
QStringList printedResultLines(const QString& startDir);

// Prints the lines one per printed line, in the printer's default font, starting a new page
// when one is full, and ends the document. A printer that cannot be opened prints nothing and
// gives false.
bool printLines(QPrinter& printer, const QStringList& lines);

// "&Imprimir": shows the print dialog (title "Imprimir", no page ranges, no print-to-file
// choice) and prints printedResultLines(startDir) on the chosen printer. With no printer
// installed it says so in an "AVISO" and offers to save the printout as a PDF document under a
// name chosen in the save dialog (".pdf" added to a name without an extension). The document is
// printed to a scratch file and written through run::saveFileWhole, so that an earlier file of
// that name is replaced whole or left as it was; one that cannot be written is reported in an
// "AVISO" that names it. Returns false when nothing was printed or saved.
bool printResults(QWidget* parent, const QString& startDir);

// Test seams of the printing (the file dialogs and message boxes are those of dialogs.h). Each
// setter returns the hook it replaces; an empty hook restores the platform's own.
// The print dialog, set up and not yet shown: returns true when the user accepts it.
using PrintDialogRunner = std::function<bool(QPrintDialog& dialog)>;
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);
// Whether a printer is installed.
using PrinterCheck = std::function<bool()>;
PrinterCheck setPrinterCheck(PrinterCheck check);
