/*
 * Checks how a results file is copied, decoded and printed. Around each test, Qt Test calls init
 * and cleanup, which put a known Windows-1252 file in one temporary directory and empty both
 * directories afterwards. Dialogs are replaced by functions that the tests install through
 * setters, so a test decides what the user "answers" and then looks at the bytes, directory
 * listings or PDF left behind. Those setters and the current directory are process-wide state, so
 * each test depends on init and cleanup resetting them.
 */
#include "resultsfile.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The head of a results file as the engine writes it: Windows-1252, CR LF, tabs, empty lines.
const QByteArray results = "DATOS DE ENTRADA\r\n"
                           "Pop (psig)\tNL (cm)\t\tT1 (\xBA"
                           "C)\t\tQrot (gpm)\r\n"
                           "10.000\t\t50.000\t\t25.00\t\t12.000\r\n"
                           "Tamb (\xBA"
                           "C)\tPamb(mmHg)\r\n"
                           "25.00\t\t700.00\r\n"
                           "\r\n"
                           "DATOS DE SALIDA\r\n"
                           "Mevap (Kg/s)\tMcond (Kg/s)\r\n"
                           "0.0123456\t0.0012345\r\n"
                           "\r\n"
                           "Pamb= Presi\xF3n \xE1mbiente.\r\n"
                           "Mcond= Flujo m\xE0sico del fluido en los tubos del condensador.\r\n";

// The same head after decoding and splitting: an empty entry for each blank line, and none for the
// CR LF that ends the last line.
const QStringList resultLines = {
    QStringLiteral("DATOS DE ENTRADA"),
    QStringLiteral("Pop (psig)\tNL (cm)\t\tT1 (ºC)\t\tQrot (gpm)"),
    QStringLiteral("10.000\t\t50.000\t\t25.00\t\t12.000"),
    QStringLiteral("Tamb (ºC)\tPamb(mmHg)"),
    QStringLiteral("25.00\t\t700.00"),
    QString(),
    QStringLiteral("DATOS DE SALIDA"),
    QStringLiteral("Mevap (Kg/s)\tMcond (Kg/s)"),
    QStringLiteral("0.0123456\t0.0012345"),
    QString(),
    QStringLiteral("Pamb= Presión ámbiente."),
    QStringLiteral("Mcond= Flujo màsico del fluido en los tubos del condensador.")};

// Replaces the whole content of an existing file. A failed check here returns from this helper
// only; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marker text keeps a missing file from comparing equal to an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Counts page objects by their type entry. The character after "Page" has to be matched as well,
// or the "/Type /Pages" tree node would be counted as a page. A missing file gives 0.
int pdfPages(const QString& path) {
    const QByteArray pdf = readFile(path);
    return pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/");
}

} // namespace

class TestResultsFile : public QObject {
    Q_OBJECT
private:
    // Both directories live as long as the test object, not for one test, which is why cleanup has
    // to empty them.
    QTemporaryDir start;
    QTemporaryDir elsewhere;
    QString resultsPath() const { return start.filePath(QStringLiteral("resultados.txt")); }

private slots:
    void init() {
        QVERIFY(start.isValid() && elsewhere.isValid());
        writeFile(resultsPath(), results);
        QVERIFY(QDir::setCurrent(start.path()));
        // Answers true whatever the machine has, so the print tests do not depend on an installed
        // printer.
        setPrinterCheck([] { return true; });
    }
    // The installed functions capture locals of the finished test by reference, so they are
    // dropped before the next test can reach them.
    void cleanup() {
        setSaveNameDialog({});
        setPrintDialogRunner({});
        setPrinterCheck({});
        // Removes files, hidden ones included, but no subdirectories; a test that makes a folder
        // has to remove it itself.
        for (QDir dir : {QDir(start.path()), QDir(elsewhere.path())})
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
                dir.remove(name);
    }

    void saveAsCopiesAndRestoresStartDirectory_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("new name") << "copia.txt" << QByteArray();
        QTest::newRow("typed without extension") << "copia" << QByteArray();
        // 4103 bytes, far longer than the new content, so a copy that overwrote without truncating
        // would leave a tail and fail the comparison.
        QTest::newRow("existing file replaced")
            << "viejo.txt" << QByteArray(4096, 'x').append("\r\nfin\r\n");
    }
    void saveAsCopiesAndRestoresStartDirectory() {
        QFETCH(QString, name);
        QFETCH(QByteArray, existing);
        const QString destination = elsewhere.filePath(name);
        if (!existing.isEmpty())
            writeFile(destination, existing);

        QString shownFilter;
        QFileDialog::Options shownOptions;
        // Stands in for the save dialog: records what it was asked to show and returns the chosen
        // path.
        setSaveNameDialog([&](QWidget*, const QString& filter, QFileDialog::Options options) {
            shownFilter = filter;
            shownOptions = options;
            QDir::setCurrent(elsewhere.path()); // a dialog may move the current directory
            return destination;
        });
        QCOMPARE(saveResultsAs(nullptr, start.path()), QString());

        QCOMPARE(shownFilter, QStringLiteral("Archivos de texto (*.txt)"));
        // The dialog must be told not to ask about replacing a file; the "existing file replaced"
        // row expects the copy to go through.
        QVERIFY(shownOptions.testFlag(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(readFile(destination), results);
        // Canonical paths are compared because the temporary directory may be reached through a
        // symbolic link.
        QCOMPARE(QDir::current().canonicalPath(), QDir(start.path()).canonicalPath());
        // Exactly one file under the exact name: no extension added to "copia" and no temporary
        // file left, hidden or not.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void saveAsCancelledWritesNothing() {
        setSaveNameDialog([](QWidget*, const QString&, QFileDialog::Options) { return QString(); });
        // Cancelling returns the same empty string as success, so only the untouched directory
        // shows that nothing was saved.
        QCOMPARE(saveResultsAs(nullptr, start.path()), QString());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir::current().canonicalPath(), QDir(start.path()).canonicalPath());
    }

    void copyOntoResultsFileItselfKeepsIt_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "resultados.txt";
        QTest::newRow("through a dot") << "./resultados.txt";
    }
    // Source and destination are one file here. Opening the destination for writing before
    // noticing that would empty the results, and "./" defeats a plain comparison of the path
    // texts.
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
        // One target lies in a folder that does not exist, the other is itself a folder.
        for (const QString& target : {noFolder, folder}) {
            const QString message = copyResultsFile(start.path(), target);
            QVERIFY2(message.startsWith(QStringLiteral("No se pudo guardar")), qPrintable(target));
        }
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(readFile(resultsPath()), results);
        QDir(folder).removeRecursively();
    }

    void windows1252() {
        QCOMPARE(fromWindows1252("A\xBA\xF3\xE1\xE0\xE9\xF1"), QStringLiteral("Aºóáàéñ"));
        // Bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1: 0x80 is the euro sign,
        // U+20AC, not a control character.
        QCOMPARE(fromWindows1252("\x80\x85\x93\x94\x96\x99\x9F"), QStringLiteral("€…“”–™Ÿ"));
        // Windows-1252 assigns no character to these two bytes; they are expected as the code
        // points of the same value.
        QCOMPARE(fromWindows1252("\x81\x9D"), QStringLiteral("\u0081\u009D"));
        // The explicit length keeps the zero byte and the "b" after it; without it the array would
        // end at "a".
        QCOMPARE(fromWindows1252(QByteArray("a\0b", 3)),
                 QString(QStringLiteral("a") + QChar(0) + 'b'));
    }

    void printedLinesAreAnEmptyLineAndTheFile() {
        QCOMPARE(printedResultLines(start.path()), QStringList{QString()} + resultLines);

        // A last line without a line end is still a line; a file cut short prints what it has.
        writeFile(resultsPath(), "DATOS DE ENTRADA\r\nPop");
        QCOMPARE(
            printedResultLines(start.path()),
            (QStringList{QString(), QStringLiteral("DATOS DE ENTRADA"), QStringLiteral("Pop")}));

        writeFile(resultsPath(), QByteArray());
        // An empty file and a missing one give the same result, the single leading empty line.
        QCOMPARE(printedResultLines(start.path()), QStringList{QString()});
        QVERIFY(QFile::remove(resultsPath()));
        QCOMPARE(printedResultLines(start.path()), QStringList{QString()});
    }

    void printGoesThroughTheDialog() {
        const QString pdf = elsewhere.filePath(QStringLiteral("impreso.pdf"));
        QString title;
        QPrintDialog::PrintDialogOptions options;
        // Plays the user accepting the dialog, after sending the printer's output to a PDF that
        // can be examined.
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
        // The old PDF goes first, so that the page counted next comes from the second job.
        QVERIFY(QFile::remove(pdf));
        QVERIFY(printResults(nullptr, start.path()));
        QCOMPARE(pdfPages(pdf), 1);

        // Cancelled: nothing printed.
        QVERIFY(QFile::remove(pdf));
        // Output is still directed to the PDF, so a job printed despite the cancel would create
        // the file looked for below.
        setPrintDialogRunner([&](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return false;
        });
        QVERIFY(!printResults(nullptr, start.path()));
        QVERIFY(!QFile::exists(pdf));
    }

    void longPrintGoesOnToNewPages() {
        const QString pdf = elsewhere.filePath(QStringLiteral("largo.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("línea %1").arg(i);
        printLines(printer, lines);
        // Only "more than one" is checked, since the exact number depends on font and page size.
        QVERIFY(pdfPages(pdf) > 1);
    }
};

QTEST_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
