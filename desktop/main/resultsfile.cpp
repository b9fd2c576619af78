#include "main/resultsfile.h"

#include "common/application.h"
#include "common/dialogs.h"
#include "run/export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextOption>

#include <utility>

namespace {

PrintDialogRunner& printDialogRunner() {
    static PrintDialogRunner runner;
    return runner;
}

PrinterCheck& printerCheck() {
    static PrinterCheck check;
    return check;
}

bool printerInstalled() {
    return printerCheck() ? printerCheck()() : !QPrinterInfo::availablePrinterNames().isEmpty();
}

// No printer: the printout goes to a PDF document if the user wants it.
bool savePrintoutAsPdf(QWidget* parent, const QString& startDir) {
    const QString title = QString::fromUtf8(printDialogTitle);
    if (!dialogs::offer(parent, QString::fromUtf8(warningTitle),
                        QStringLiteral("No hay ninguna impresora instalada en este equipo.\n"
                                       "¿Desea guardar la impresión como un documento PDF?"),
                        QStringLiteral("Guardar como PDF...")))
        return false;
    const QString caption = QStringLiteral("Guardar la impresión como PDF");
    QString name =
        dialogs::saveFileName(parent, caption, QString(), QString::fromUtf8(pdfDialogFilter));
    QDir::setCurrent(startDir);
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QStringLiteral(".pdf");
        if (!dialogs::mayReplace(parent, caption, name))
            return false;
    }
    // Printed whole to a scratch file first: the document chosen is then replaced in one step
    // or, when it cannot be written, left as it was.
    const QString failure = run::saveRendered(
        name, QStringLiteral("impresion.pdf"),
        QStringLiteral("No se pudo preparar el documento %1: no se puede escribir en la carpeta "
                       "de archivos temporales %2.")
            .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(QDir::tempPath())),
        [&](const QString& file) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setDocName(title);
            return printLines(printer, printedResultLines(startDir));
        });
    if (failure.isEmpty())
        return true;
    dialogs::warning(parent, failure);
    return false;
}

QString resultsPath(const QString& startDir) {
    return QDir(startDir).filePath(QString::fromLatin1(ARCHIVO_RESULTADOS));
}

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five bytes the code page leaves
// unassigned stand for the control characters of the same number, as Windows decodes them.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString copyResultsFile(const QString& startDir, const QString& destination) {
    QFile source(resultsPath(startDir));
    if (!source.exists())
        return QStringLiteral("No se pudo guardar: todavía no hay resultados (falta el archivo "
                              "resultados.txt).");
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo guardar: no se puede leer el archivo resultados.txt.");
    const QByteArray bytes = source.readAll();
    const bool readOk = source.error() == QFileDevice::NoError;
    source.close();
    if (!readOk)
        return QStringLiteral("No se pudo guardar: no se puede leer el archivo resultados.txt.");

    // Saving onto the results file itself: it already holds the copy.
    const QString sourcePath = QFileInfo(source).canonicalFilePath();
    if (!sourcePath.isEmpty() && QFileInfo(destination).canonicalFilePath() == sourcePath)
        return QString();

    // The whole source is in memory before the destination is touched, and the destination is
    // only replaced by the rename of a complete copy.
    return run::saveFileWhole(destination, bytes);
}

QString saveResultsAs(QWidget* parent, const QString& startDir) {
    const QString filter = QString::fromUtf8(saveDialogFilter);
    const QFileDialog::Options options = QFileDialog::DontConfirmOverwrite;
    const QString name =
        dialogs::saveFileName(parent, QString(), QString(), filter, nullptr, options);
    // The engine is started in the current directory, which a dialog may have moved.
    QDir::setCurrent(startDir);
    if (name.isEmpty())
        return QString();
    return copyResultsFile(startDir, name);
}

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            text.append(QChar(windows1252High[byte - 0x80]));
        else
            text.append(QChar(static_cast<char16_t>(byte)));
    }
    return text;
}

QStringList printedResultLines(const QString& startDir) {
    QStringList lines{QString()};
    QFile file(resultsPath(startDir));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QString text = fromWindows1252(file.readAll());
    if (text.isEmpty())
        return lines;
    QStringList fileLines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        fileLines.removeLast();
    for (QString& line : fileLines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines + fileLines;
}

bool printLines(QPrinter& printer, const QStringList& lines) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFontMetricsF metrics(painter.font(), &printer);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = printer.height();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tab stops every eight average characters. The layout takes the distance in pixels of
    // 96 to the inch, whatever the printer's resolution: given in the printer's own pixels,
    // the stops fall off the page and the file's columns with them.
    option.setTabStopDistance(8 * metrics.averageCharWidth() * 96 / printer.logicalDpiX());
    qreal top = 0;
    for (const QString& line : lines) {
        if (top > 0 && top + lineHeight > pageHeight) {
            printer.newPage();
            top = 0;
        }
        if (!line.isEmpty())
            painter.drawText(QRectF(0, top, printer.width(), lineHeight), line, option);
        top += lineHeight;
    }
    return painter.end();
}

bool printResults(QWidget* parent, const QString& startDir) {
    if (!printerInstalled())
        return savePrintoutAsPdf(parent, startDir);
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8(printDialogTitle));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    const bool accepted =
        printDialogRunner() ? printDialogRunner()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    printLines(printer, printedResultLines(startDir));
    return true;
}

PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner) {
    return std::exchange(printDialogRunner(), std::move(runner));
}

PrinterCheck setPrinterCheck(PrinterCheck check) {
    return std::exchange(printerCheck(), std::move(check));
}
