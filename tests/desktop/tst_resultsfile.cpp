/*
 * The tests here check how the results file is copied, decoded and printed, on a real file system
 * and with dialogs answered by script. Before each test a sample resultados.txt is written to one
 * temporary directory, which becomes the current one; output goes mostly to a second directory.
 * Tests then call the functions under test and compare returned text, recorded dialogs, file bytes
 * and directory listings. The printer check and the print dialog runner are global hooks shared by
 * the tests, so they are set before printing and cleared afterwards.
 */
#include "faultydisk.h"
#include "main/resultsfile.h"
#include "smalldisk.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// The shared sample, as the engine writes it: Windows-1252, CR LF, tabs, empty lines.
const QByteArray results = sampleResults();

// A failed check here returns from this helper, not from its caller: the test is marked as failed
// but carries on. Opening with WriteOnly truncates, so earlier content is replaced, and the bytes
// are flushed when the file closes at the end of the scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one in a comparison.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The three endings tell a page object from the page tree, whose type is "/Pages" and must not be
// counted. The search runs over the raw bytes, so an unreadable file gives 0.
int pdfPages(const QString& path) {
    const QByteArray pdf = readFile(path);
    return pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/");
}

} // namespace

// Both directories live as long as the test object, so their paths stay the same from test to test
// and whatever cleanup() does not delete is seen by the tests that follow.
class TestResultsFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir start;
    QTemporaryDir elsewhere;
    QString resultsPath() const { return start.filePath(QStringLiteral("resultados.txt")); }

private slots:
    void init() {
        QVERIFY(start.isValid() && elsewhere.isValid());
        writeFile(resultsPath(), results);
        QVERIFY(QDir::setCurrent(start.path()));
        // With true, printing takes the way through the print dialog. Tests of the PDF way replace
        // this with a check that returns false, after init() has run.
        setPrinterCheck([] { return true; });
    }
    // This runs after a failed test too. It matters because some runners capture a test's local
    // variables by reference and must not outlive it.
    void cleanup() {
        setPrintDialogRunner({});
        setPrinterCheck({});
        // Only files are removed. A test that makes a folder, or a link to a device (not listed
        // without QDir::System), has to remove it itself.
        for (QDir dir : {QDir(start.path()), QDir(elsewhere.path())})
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
                dir.remove(name);
    }

    void saveAsCopiesAndRestoresStartDirectory_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("new name") << "copia.txt" << QByteArray();
        QTest::newRow("typed without extension") << "copia" << QByteArray();
        // Any of these 4096 + 7 = 4103 old bytes left behind would make the comparison of the
        // whole file fail.
        QTest::newRow("existing file replaced")
            << "viejo.txt" << QByteArray(4096, 'x').append("\r\nfin\r\n");
    }
    void saveAsCopiesAndRestoresStartDirectory() {
        QFETCH(QString, name);
        QFETCH(QByteArray, existing);
        const QString destination = elsewhere.filePath(name);
        if (!existing.isEmpty())
            writeFile(destination, existing);

        ScriptedDialogs scripted;
        scripted.choose(destination);
        // Changes the current directory while the dialog is open, as a file dialog may do. The
        // check further down then proves that saveResultsAs() goes back to the start directory.
        scripted.whileFileDialogOpen = [this] { QDir::setCurrent(elsewhere.path()); };
        QCOMPARE(saveResultsAs(nullptr, start.path()), QString());

        const dialogs::FileRequest& shown = scripted.lastFileRequest();
        QCOMPARE(shown.kind, dialogs::FileRequest::Kind::Save);
        QCOMPARE(shown.caption, QString());
        QCOMPARE(shown.filter, QStringLiteral("Archivos de texto (*.txt)"));
        QCOMPARE(shown.options, QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(readFile(destination), results);
        // Canonical paths are compared because a temporary directory may be reached through a
        // symbolic link, which the current directory reports resolved.
        QCOMPARE(QDir::current().canonicalPath(), QDir(start.path()).canonicalPath());
        // The listing holds exactly the typed name, so "copia" gets no extension added and no
        // helper file, hidden or not, stays behind.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void saveAsCancelledWritesNothing() {
        ScriptedDialogs scripted;
        scripted.cancel();
        // Cancelling returns the same empty text as a successful save. The count of requests and
        // the empty listing are what tell the two apart.
        QCOMPARE(saveResultsAs(nullptr, start.path()), QString());
        QCOMPARE(scripted.fileRequests.size(), 1);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir::current().canonicalPath(), QDir(start.path()).canonicalPath());
    }

    void copyOntoResultsFileItselfKeepsIt_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "resultados.txt";
        QTest::newRow("through a dot") << "./resultados.txt";
    }
    // Source and destination are one file, so truncating the destination first would destroy the
    // results. The row with the dot shows that comparing path texts is not enough to notice it.
    void copyOntoResultsFileItselfKeepsIt() {
        QFETCH(QString, spelling);
        QCOMPARE(copyResultsFile(start.path(), start.filePath(spelling)), QString());
        QCOMPARE(readFile(resultsPath()), results);
        QCOMPARE(QDir(start.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("resultados.txt")});
    }

    void copyFailuresAreReported() {
        // No results yet: a message, and an existing destination left as it was.
        const QString destination = elsewhere.filePath(QStringLiteral("copia.txt"));
        writeFile(destination, "anterior\r\n");
        QVERIFY(QFile::remove(resultsPath()));
        const QString missing = copyResultsFile(start.path(), destination);
        QVERIFY(missing.contains(QStringLiteral("resultados.txt")));
        QCOMPARE(readFile(destination), QByteArray("anterior\r\n"));

        // Destinations that cannot be written.
        writeFile(resultsPath(), results);
        const QString noFolder = elsewhere.filePath(QStringLiteral("no-existe/copia.txt"));
        const QString folder = elsewhere.filePath(QStringLiteral("carpeta"));
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("carpeta")));
        // The first target fails because its parent folder is missing, the second because a folder
        // already has that name.
        for (const QString& target : {noFolder, folder}) {
            const QString message = copyResultsFile(start.path(), target);
            QVERIFY2(message.startsWith(QStringLiteral("No se pudo guardar")), qPrintable(target));
        }
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(readFile(resultsPath()), results);
        // cleanup() deletes files only, and a folder left here would appear in the full listing
        // made by a later test.
        QDir(folder).removeRecursively();
    }

    void windows1252() {
        QCOMPARE(fromWindows1252("A\xBA\xF3\xE1\xE0\xE9\xF1"), QStringLiteral("Aºóáàéñ"));
        // Bytes 80 to 9F are where Windows-1252 differs from Latin-1: byte 80 is the euro sign,
        // not a control character.
        QCOMPARE(fromWindows1252("\x80\x85\x93\x94\x96\x99\x9F"), QStringLiteral("€…“”–™Ÿ"));
        // These two bytes have no character in Windows-1252 and are expected to keep their value
        // as code points.
        QCOMPARE(fromWindows1252("\x81\x9D"), QStringLiteral("\u0081\u009D"));
        // The length is given because the array would otherwise end at the zero byte, which has to
        // survive decoding.
        QCOMPARE(fromWindows1252(QByteArray("a\0b", 3)),
                 QString(QStringLiteral("a") + QChar(0) + 'b'));
    }

    void printedLinesAreAnEmptyLineAndTheFile() {
        // The file's 26 lines decoded, after the empty line.
        const QStringList printed = printedResultLines(start.path());
        // The empty line takes index 0, so printed[n] is line n of the file counted from 1, up to
        // printed[26].
        QCOMPARE(printed.size(), 1 + 26);
        QCOMPARE(printed[0], QString());
        QCOMPARE(printed[1], QStringLiteral("DATOS DE ENTRADA"));
        QCOMPARE(printed[2], QStringLiteral("Pop (psig)\tNL (cm)\t\tT1 (ºC)\t\tQrot (gpm)"));
        QCOMPARE(printed[6], QString());
        QCOMPARE(printed[9], QStringLiteral("33.59\t\t97.57\t\t109.82\t\t97.57\t\t30.00"));
        QCOMPARE(printed[19], QStringLiteral("Pamb= Presión ámbiente."));
        QCOMPARE(printed[26],
                 QStringLiteral("Mcond= Flujo màsico del fluido en los tubos del condensador."));

        // A last line without a line end is still a line; a file cut short prints what it has.
        writeFile(resultsPath(), "DATOS DE ENTRADA\r\nPop");
        // The list is in parentheses because the macro would otherwise take the commas inside the
        // braces as separators of its own arguments.
        QCOMPARE(
            printedResultLines(start.path()),
            (QStringList{QString(), QStringLiteral("DATOS DE ENTRADA"), QStringLiteral("Pop")}));

        writeFile(resultsPath(), QByteArray());
        // An empty file and a missing one give the same result, a single empty line, so the caller
        // cannot tell them apart from this list.
        QCOMPARE(printedResultLines(start.path()), QStringList{QString()});
        QVERIFY(QFile::remove(resultsPath()));
        QCOMPARE(printedResultLines(start.path()), QStringList{QString()});
    }

    void printGoesThroughTheDialog() {
        const QString pdf = elsewhere.filePath(QStringLiteral("impreso.pdf"));
        QString title;
        QPrintDialog::PrintDialogOptions options;
        // The runner stands in for the user at the dialog: it turns the dialog's own printer to a
        // PDF file and returns true for accepted. It stays set for the second print below.
        setPrintDialogRunner([&](QPrintDialog& dialog) {
            title = dialog.windowTitle();
            options = dialog.options();
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return true;
        });
        QVERIFY(printResults(nullptr, start.path()));
        QCOMPARE(title, QStringLiteral("Imprimir"));
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintToFile));
        QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QCOMPARE(pdfPages(pdf), 1);

        // Without a results file the job holds the empty line only, and is still ended.
        QVERIFY(QFile::remove(resultsPath()));
        // The first PDF is removed so that the page counted next can only come from the second
        // job.
        QVERIFY(QFile::remove(pdf));
        QVERIFY(printResults(nullptr, start.path()));
        QCOMPARE(pdfPages(pdf), 1);

        // Cancelled: nothing printed.
        QVERIFY(QFile::remove(pdf));
        // The printer is set up exactly as in the accepted case, so the missing file is due to the
        // returned false alone.
        setPrintDialogRunner([&](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return false;
        });
        QVERIFY(!printResults(nullptr, start.path()));
        QVERIFY(!QFile::exists(pdf));
    }

    // With no printer, the printout saved as a PDF goes through the whole-file writer: a
    // document that cannot be written whole leaves the earlier one as it was, and an "AVISO"
    // names it and says why.
    void printoutAsPdfNotWrittenKeepsTheEarlierFile_data() {
        QTest::addColumn<int>("fault"); // of the FaultyDisk, or -1 for a link to /dev/full
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("said");
        // Values must have exactly the type of their column, hence the int() cast and the LL
        // suffix: a plain 0 would be an int and not match qint64.
        QTest::newRow("disk full at once") << int(FaultyDisk::FullAtWrite) << 0LL << "lleno";
        QTest::newRow("disk full after 4 KiB, where a fragment was left")
            << int(FaultyDisk::FullAtWrite) << 4096LL << "lleno";
        QTest::newRow("disk full when synced") << int(FaultyDisk::FullAtSync) << 0LL << "lleno";
        QTest::newRow("error at close")
            << int(FaultyDisk::FailsAtClose) << 0LL << "falló la escritura";
        QTest::newRow("/dev/full, which takes no byte") << -1 << 0LL << "lleno";
    }
    void printoutAsPdfNotWrittenKeepsTheEarlierFile() {
        QFETCH(int, fault);
        QFETCH(qint64, room);
        QFETCH(QString, said);
        setPrinterCheck([] { return false; });
        const QString pdf = elsewhere.filePath(QStringLiteral("impreso.pdf"));
        if (fault < 0)
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), pdf));
        else
            writeFile(pdf, "impreso anterior");
        ScriptedDialogs scripted;
        scripted.choose(pdf);
        // Starts as true so that the false checked below has to come from printResults().
        bool printed = true;
        {
            // The fault is in force only within this block, so the checks that follow read the
            // disk without it. The row with the link makes no FaultyDisk, as its device refuses
            // the bytes by itself.
            std::optional<FaultyDisk> disk;
            if (fault >= 0)
                disk.emplace(FaultyDisk::Fault(fault), room);
            printed = printResults(nullptr, start.path());
        }
        QVERIFY(!printed);
        QCOMPARE(scripted.messages.size(), 1);
        const QString shown = scripted.lastText();
        QVERIFY2(shown.startsWith(QStringLiteral("No se pudo guardar el archivo %1: ")
                                      .arg(QDir::toNativeSeparators(pdf))),
                 qPrintable(shown));
        QVERIFY2(shown.contains(said), qPrintable(shown));
        // The link is left out here: it has no earlier document, and reading /dev/full gives zero
        // bytes without end.
        if (fault >= 0) {
            QVERIFY(shown.endsWith(QStringLiteral("el archivo anterior queda como estaba.")));
            QCOMPARE(readFile(pdf), QByteArray("impreso anterior"));
        }
        // QDir::System is needed to list a link to a device. One entry means that no partial or
        // helper file was left beside the document.
        QCOMPARE(
            QDir(elsewhere.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("impreso.pdf")});
        QVERIFY(QFile::remove(pdf));
    }

    // The same on a real full disk, a 256 KiB memory file system: the earlier document, agreed
    // to be replaced, stays whole.
    void printoutAsPdfOnAFullDisk() {
        const SmallDisk small(QStringLiteral("256k"));
        if (!small.mounted())
            QSKIP("no disk can be mounted here (that needs root); the faulty-disk cases stand");
        setPrinterCheck([] { return false; });
        const QString pdf = small.filePath(QStringLiteral("prev.pdf"));
        ScriptedDialogs scripted;
        // Agrees to the replacement asked for in the second print. The first print writes a new
        // file, so one question is expected in all.
        scripted.answerYes = true;
        scripted.choose(pdf);
        QVERIFY(printResults(nullptr, start.path()));
        const QByteArray earlier = readFile(pdf);
        // The end marker shows that the first document is complete, which makes it a sound
        // reference for the comparison after the failure.
        QVERIFY(earlier.trimmed().endsWith("%%EOF"));
        small.fill();
        // Typed without its extension: asked whether prev.pdf may be replaced, and agreed.
        scripted.choose(small.filePath(QStringLiteral("prev")));
        QVERIFY(!printResults(nullptr, start.path()));
        QCOMPARE(scripted.questions.size(), 1);
        QCOMPARE(scripted.messages.size(), 1);
        QVERIFY2(scripted.lastText().contains(QDir::toNativeSeparators(pdf)) &&
                     scripted.lastText().contains(QStringLiteral("lleno")),
                 qPrintable(scripted.lastText()));
        QCOMPARE(readFile(pdf), earlier);
        // Apart from the document there is just the file that fill() made, so the failed attempt
        // left nothing on the full disk.
        QCOMPARE(QDir(small.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("prev.pdf"), QStringLiteral("relleno")}));
    }

    // Printed first in the folder of temporary files: when that folder's disk fills up, the
    // document left there is cut short (with no word from the printer), and it is not written
    // over the earlier one.
    void printoutWithAFullScratchDisk() {
        const SmallDisk scratch(QStringLiteral("64k"));
        if (!scratch.mounted())
            QSKIP("no disk can be mounted here (that needs root)");
        scratch.fill(8192); // room for the scratch folder and the start of a document
        setPrinterCheck([] { return false; });
        const QString pdf = elsewhere.filePath(QStringLiteral("impreso.pdf"));
        writeFile(pdf, "impreso anterior");
        ScriptedDialogs scripted;
        scripted.choose(pdf);
        {
            // Temporary files go to the small disk only while printing; the destination itself is
            // on a disk with room, so the failure comes from the preparation and gets a different
            // message from a failed save.
            const TemporaryFilesIn temporary(scratch.path());
            QVERIFY(!printResults(nullptr, start.path()));
        }
        QCOMPARE(scripted.messages.size(), 1);
        QVERIFY2(scripted.lastText().startsWith(
                     QStringLiteral("No se pudo preparar el documento %1: no se puede escribir "
                                    "en la carpeta de archivos temporales")
                         .arg(QDir::toNativeSeparators(pdf))),
                 qPrintable(scripted.lastText()));
        QCOMPARE(readFile(pdf), QByteArray("impreso anterior"));
    }

    // Calls printLines() directly with its own printer and 300 lines, more than one page holds,
    // without the dialog or the results file.
    void longPrintGoesOnToNewPages() {
        const QString pdf = elsewhere.filePath(QStringLiteral("largo.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("línea %1").arg(i);
        printLines(printer, lines);
        // The printer still exists at this point, so the pages counted are those on disk once
        // printLines() has returned, not what its destructor might add.
        QVERIFY(pdfPages(pdf) > 1);
    }
};

QTEST_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
