#include "faultydisk.h"
#include "main/form1.h"
#include "main/frmabout.h"
#include "main/resultsfile.h"
#include "windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

QClipboard* clipboard() {
    return QGuiApplication::clipboard();
}

// The text of a printout read back by pdftotext, as its lines with something on them, blanks
// and tabs collapsed, and the ligature glyph that the printer's font may put for "fl" written
// as the two letters. Empty when there is no pdftotext or the file cannot be read.
QStringList printedLines(const QString& pdf) {
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (reader.isEmpty())
        return {};
    QProcess p;
    p.start(reader, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList lines;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line = line.simplified().replace(QChar(0xFB02), QStringLiteral("fl"));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}
} // namespace

// The File, Edit and Help menus of the main window, used as the user uses them: through the
// menu bar and the shortcuts.
class TestMenus : public WindowTest {
    Q_OBJECT

    QLineEdit* box(const char* name) { return control<QLineEdit>(*w, name); }
    QAction* entry(const char* name) { return control<QAction>(*w, name); }
    QMenu* menu(const char* name) { return control<QMenu>(*w, name); }

    // Opens a menu by a click on its title in the menu bar.
    void openMenu(QMenu* m) {
        QMenuBar* bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
        QTRY_VERIFY(m->isVisible());
    }
    // The enabled states of the entries once the menu has opened; the menu is closed again.
    QList<bool> statesOnOpening(const char* menuName, const QList<const char*>& entries) {
        QMenu* m = menu(menuName);
        openMenu(m);
        QList<bool> states;
        for (const char* name : entries)
            states << entry(name)->isEnabled();
        m->close();
        return states;
    }
    // Chooses an entry with the mouse from its opened menu. A disabled entry does nothing.
    void choose(const char* menuName, const char* entryName) {
        QMenu* m = menu(menuName);
        openMenu(m);
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(entry(entryName)).center());
        if (m->isVisible())
            m->close();
    }
    // Presses "CALCULAR!!!!" with the start values: the input check stops the run.
    void pressCalculate() {
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        QVERIFY(scripted->lastText().startsWith(QStringLiteral("Faltan datos para la simulación")));
        scripted->messages.clear();
    }
    // Selects text in a box as a user does: the box takes the focus, then the selection.
    static void select(QLineEdit* b, int start, int length) {
        b->setFocus(Qt::MouseFocusReason);
        b->setSelection(start, length);
    }

private slots:
    void init() {
#ifndef Q_OS_UNIX
        for (const char* name :
             {"saveAs", "saveFailuresAreShown", "printing", "printingWithoutAPrinterOffersAPdf"})
            if (qstrcmp(QTest::currentTestFunction(), name) == 0)
                QSKIP("the stand-in engine of a run with results is a shell script");
#endif
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        clipboard()->setText(QStringLiteral("antes"));
        setPrinterCheck([] { return true; });
    }
    void cleanup() {
        setPrintDialogRunner({});
        setPrinterCheck({});
        closeWindow();
    }

    void fileMenuFollowsThePressCounter() {
        const QList<const char*> entries = {"mnuGC", "mnuImprimir", "mnuSalir"};
        QCOMPARE(statesOnOpening("mnuArchivo", entries), QList<bool>({false, false, true}));
        // Disabled, the entries do nothing.
        int printDialogs = 0;
        setPrintDialogRunner([&](QPrintDialog&) {
            ++printDialogs;
            return false;
        });
        choose("mnuArchivo", "mnuGC");
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->fileRequests.size(), 0);
        QCOMPARE(printDialogs, 0);

        // A press that an input check stopped counts too; with no results on show there is
        // nothing to hand on, whatever resultados.txt the start directory holds.
        QFile::copy(StartDirectory::fixture("resultados.txt"), dir->file("resultados.txt"));
        pressCalculate();
        QCOMPARE(statesOnOpening("mnuArchivo", entries), QList<bool>({true, true, true}));
        choose("mnuArchivo", "mnuGC");
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->fileRequests.size(), 0);
        QCOMPARE(printDialogs, 0);
        QCOMPARE(scripted->messages.size(), 2);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QVERIFY(scripted->messages[0].text.startsWith(QStringLiteral("No hay resultados")));
        QVERIFY(scripted->messages[1].text.startsWith(QStringLiteral("No hay resultados")));
    }

    void editMenuFollowsSelectionsAndClipboard() {
        const QList<const char*> entries = {"mnuCortar", "mnuCopiar", "mnuPegar"};
        QCOMPARE(statesOnOpening("mnuEdicion", entries), QList<bool>({false, false, true}));
        // A selection in a box that takes no part enables nothing.
        select(box("TextTamb"), 0, 2);
        select(box("TextPamb"), 0, 2);
        QCOMPARE(statesOnOpening("mnuEdicion", entries), QList<bool>({false, false, true}));
        // A selection in one of the three, kept while another box has the focus.
        select(box("TextT1"), 0, 1);
        box("TextTamb")->setFocus(Qt::MouseFocusReason);
        clipboard()->clear();
        QCOMPARE(statesOnOpening("mnuEdicion", entries), QList<bool>({true, true, false}));
    }

    // The box a command acts on, with selections in several boxes, through the menu entries and
    // through their shortcuts, while a box that takes no part holds the focus and a selection.
    void editPrecedence_data() {
        QTest::addColumn<QList<int>>("selections"); // start, length for TextPress, TextNivel,
                                                    // TextT1; -1 for none
        QTest::addColumn<QString>("command");       // entry name
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::addColumn<QStringList>("textsAfter"); // TextPress, TextNivel, TextT1, TextTamb
        const QList<int> all = {0, 2, 0, 1, 1, 1};
        const QList<int> nivelAndT1 = {-1, -1, 1, 1, 0, 2};
        const QList<int> none = {-1, -1, -1, -1, -1, -1};
        QTest::newRow("copy: TextNivel before TextT1")
            << nivelAndT1 << "mnuCopiar" << false << "2" << QStringList{"10.5", "42", "25", "25"};
        QTest::newRow("Ctrl+C: TextNivel before TextT1")
            << nivelAndT1 << "mnuCopiar" << true << "2" << QStringList{"10.5", "42", "25", "25"};
        QTest::newRow("cut: TextPress first")
            << all << "mnuCortar" << false << "10" << QStringList{".5", "42", "25", "25"};
        QTest::newRow("Ctrl+X: TextPress first")
            << all << "mnuCortar" << true << "10" << QStringList{".5", "42", "25", "25"};
        QTest::newRow("Ctrl+X: TextT1 alone")
            << QList<int>{-1, -1, -1, -1, 0, 1} << "mnuCortar" << true << "2"
            << QStringList{"10.5", "42", "5", "25"};
        QTest::newRow("paste: replaces TextNivel's selection")
            << nivelAndT1 << "mnuPegar" << false << "7" << QStringList{"10.5", "47", "25", "25"};
        QTest::newRow("Ctrl+V: TextT1's caret without selections")
            << none << "mnuPegar" << true << "7" << QStringList{"10.5", "42", "275", "25"};
        QTest::newRow("Ctrl+C without selections: empty clipboard")
            << none << "mnuCopiar" << true << "" << QStringList{"10.5", "42", "25", "25"};
        QTest::newRow("Ctrl+X without selections: no box changes")
            << none << "mnuCortar" << true << "" << QStringList{"10.5", "42", "25", "25"};
    }
    void editPrecedence() {
        QFETCH(QList<int>, selections);
        QFETCH(QString, command);
        QFETCH(bool, byShortcut);
        QFETCH(QString, clipboardAfter);
        QFETCH(QStringList, textsAfter);
        const QList<QLineEdit*> three = {box("TextPress"), box("TextNivel"), box("TextT1")};
        const QStringList start = {"10.5", "42", "25"};
        for (int i = 0; i < 3; ++i) {
            three[i]->setText(start[i]);
            three[i]->setCursorPosition(1);
        }
        // With every entry enabled, as after an opening of "&Edición" with selections: the
        // states are set only when the menu opens.
        select(three[2], 0, 1);
        QCOMPARE(statesOnOpening("mnuEdicion", {"mnuCortar", "mnuCopiar", "mnuPegar"}),
                 QList<bool>({true, true, true}));
        three[2]->setCursorPosition(1);
        for (int i = 0; i < 3; ++i)
            if (selections[2 * i] >= 0)
                select(three[i], selections[2 * i], selections[2 * i + 1]);
        QLineEdit* elsewhere = box("TextTamb");
        select(elsewhere, 0, 1);
        if (command == QLatin1String("mnuPegar"))
            clipboard()->setText(QStringLiteral("7"));

        if (byShortcut) {
            QTest::keySequence(elsewhere, entry(qPrintable(command))->shortcut());
        } else {
            choose("mnuEdicion", qPrintable(command));
        }
        QCOMPARE(clipboard()->text(), clipboardAfter);
        QCOMPARE(
            (QStringList{three[0]->text(), three[1]->text(), three[2]->text(), elsewhere->text()}),
            textsAfter);
        QCOMPARE(scripted->beeps, 0);
    }

    // Passing through a box with Tab makes no selection of its own: the commands then act on
    // the text the user selected, not on a box tabbed through earlier.
    void tabbingThroughABoxLeavesNoSelection() {
        QLineEdit* press = box("TextPress");
        QLineEdit* t1 = box("TextT1");
        press->setText(QStringLiteral("10"));
        t1->setText(QStringLiteral("25"));
        for (QLineEdit* b : {press, box("TextNivel"), t1, box("TextTamb")})
            b->setFocus(Qt::TabFocusReason);
        QCOMPARE(statesOnOpening("mnuEdicion", {"mnuCortar", "mnuCopiar"}),
                 QList<bool>({false, false}));
        select(t1, 1, 1);
        choose("mnuEdicion", "mnuCortar");
        QCOMPARE(clipboard()->text(), QStringLiteral("5"));
        QCOMPARE(press->text(), QStringLiteral("10"));
        QCOMPARE(t1->text(), QStringLiteral("2"));
        // A selection the user makes while the box has the focus is kept as before.
        press->setFocus(Qt::TabFocusReason);
        press->setSelection(0, 1);
        t1->setFocus(Qt::TabFocusReason);
        QCOMPARE(press->selectedText(), QStringLiteral("1"));
    }

    void disabledShortcutsLeaveTheBoxes() {
        // Opened without selections: "Cortar" and "&Copiar" are off.
        QCOMPARE(statesOnOpening("mnuEdicion", {"mnuCortar", "mnuCopiar"}),
                 QList<bool>({false, false}));
        QLineEdit* t1 = box("TextT1");
        t1->setText(QStringLiteral("25"));
        t1->setFocus(Qt::MouseFocusReason);
        t1->selectAll(); // after the opening: the state stays as set
        for (const auto key : {Qt::Key_X, Qt::Key_C})
            QTest::keyClick(t1, key, Qt::ControlModifier);
        QCOMPARE(t1->text(), QStringLiteral("25"));
        QCOMPARE(clipboard()->text(), QStringLiteral("antes"));
        QCOMPARE(scripted->beeps, 2); // refused as typed control characters
    }

    void pasteIsUnfilteredAndRunsTheLevelHandling() {
        // Characters the keystroke filter refuses go in without a beep.
        QLineEdit* press = box("TextPress");
        select(press, 0, 1);
        box("TextTamb")->setFocus(Qt::MouseFocusReason);
        clipboard()->setText(QStringLiteral("1a 5"));
        choose("mnuEdicion", "mnuPegar");
        QCOMPARE(press->text(), QStringLiteral("1a 5"));
        // A pasted level moves the scroll bar, which writes the level back as a whole number.
        QLineEdit* level = box("TextNivel");
        level->setText(QStringLiteral("73"));
        select(level, 1, 1);
        box("TextTamb")->setFocus(Qt::MouseFocusReason);
        clipboard()->setText(QStringLiteral("0 cm"));
        choose("mnuEdicion", "mnuPegar");
        QCOMPARE(control<QScrollBar>(*w, "VSNivel")->value(), 147 - 70 + 1);
        QCOMPARE(level->text(), QStringLiteral("70"));
        QCOMPARE(scripted->beeps, 0);
    }

    // "Guardar como..." from the menu: the copy, the start directory afterwards, and failures in
    // the window's own message box.
    // "Guardar como..." from the menu: the save dialog over the window, the results copied.
    // (The copy itself, the dialog's settings and the start directory are the results file's
    // own tests.)
    void saveAs() {
        QTemporaryDir other;
        const QString destination = other.filePath(QStringLiteral("copia"));
        runWithSampleResults();
        scripted->choose(destination);
        choose("mnuArchivo", "mnuGC");
        QCOMPARE(scripted->lastFileRequest().parent, w);
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(readAll(destination), sampleResults());
    }

    void saveFailuresAreShown() {
        QTemporaryDir other;
        runWithSampleResults();
        QString destination = other.filePath(QStringLiteral("copia.txt"));
        // The results file was removed since the run.
        QVERIFY(QFile::remove(dir->file(QStringLiteral("resultados.txt"))));
        scripted->choose(destination);
        choose("mnuArchivo", "mnuGC");
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(scripted->messages[0].icon, QMessageBox::Information);
        QVERIFY(scripted->lastText().contains(QStringLiteral("resultados.txt")));
        QVERIFY(!QFile::exists(destination));
        // A destination that cannot be written.
        QVERIFY(QFile::copy(StartDirectory::fixture("resultados.txt"),
                            dir->file(QStringLiteral("resultados.txt"))));
        destination = other.filePath(QStringLiteral("no-existe/copia.txt"));
        scripted->choose(destination);
        choose("mnuArchivo", "mnuGC");
        QCOMPARE(scripted->messages.size(), 2);
        QCOMPARE(scripted->messages[1].title, QStringLiteral("AVISO"));
        QVERIFY(scripted->lastText().contains(QDir::toNativeSeparators(destination)));
        // A full disk: the copy saved before stays byte for byte, and the warning names it.
        destination = other.filePath(QStringLiteral("copia.txt"));
        QFile earlier(destination);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("copia anterior");
        earlier.close();
        {
            const FaultyDisk disk(FaultyDisk::FullAtWrite, 40);
            scripted->choose(destination);
            choose("mnuArchivo", "mnuGC");
        }
        QCOMPARE(scripted->messages.size(), 3);
        QVERIFY2(scripted->lastText().contains(QDir::toNativeSeparators(destination)),
                 qPrintable(scripted->lastText()));
        QCOMPARE(readAll(destination), QByteArray("copia anterior"));
        // Cancelled: nothing written, nothing said.
        scripted->cancel();
        choose("mnuArchivo", "mnuGC");
        QCOMPARE(scripted->messages.size(), 3);
        QCOMPARE(readAll(dir->file(QStringLiteral("resultados.txt"))), sampleResults());
    }

    // "&Imprimir" from the menu, printed to a PDF file over the window: the file's lines and
    // nothing else. (The empty line in front, the dialog's settings and a missing file are the
    // results file's own tests.)
    void printing() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("no pdftotext to read the printout back");
        QTemporaryDir other;
        const QString pdf = other.filePath(QStringLiteral("impreso.pdf"));
        QWidget* parent = nullptr;
        setPrintDialogRunner([&](QPrintDialog& dialog) {
            parent = dialog.parentWidget();
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return true;
        });
        runWithSampleResults();
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(parent, w);
        QVERIFY(scripted->messages.isEmpty());
        QStringList expected;
        for (const QString& line : fromWindows1252(sampleResults()).split(QStringLiteral("\r\n")))
            if (!line.simplified().isEmpty())
                expected << line.simplified();
        QCOMPARE(expected.first(), QStringLiteral("DATOS DE ENTRADA"));
        QCOMPARE(expected.last(),
                 QStringLiteral("Mcond= Flujo màsico del fluido en los tubos del condensador."));
        QCOMPARE(printedLines(pdf), expected);
    }

    // With no printer, "&Imprimir" says so and offers the printout as a PDF document instead.
    void printingWithoutAPrinterOffersAPdf() {
        setPrinterCheck([] { return false; });
        int printDialogs = 0;
        setPrintDialogRunner([&](QPrintDialog&) {
            ++printDialogs;
            return true;
        });
        QTemporaryDir other;
        QString name = other.filePath(QStringLiteral("impreso"));
        runWithSampleResults();
        scripted->choose(name);
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->offers.size(), 1);
        QCOMPARE(scripted->offers[0].title, QStringLiteral("AVISO"));
        QVERIFY(scripted->offers[0].text.startsWith(QStringLiteral("No hay ninguna impresora")));
        QCOMPARE(scripted->lastFileRequest().filter, QStringLiteral("Documentos PDF (*.pdf)"));
        QCOMPARE(printDialogs, 0);
        // The same printout as on paper, in the file named, with its extension added.
        const QString pdf = name + QStringLiteral(".pdf");
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QStringList lines = printedLines(pdf);
            QCOMPARE(lines.value(0), QStringLiteral("DATOS DE ENTRADA"));
            QCOMPARE(
                lines.value(lines.size() - 1),
                QStringLiteral("Mcond= Flujo màsico del fluido en los tubos del condensador."));
        }
        QCOMPARE(QDir::currentPath(), dir->path());
        QVERIFY(scripted->messages.isEmpty());

        // A document that cannot be written is reported.
        name = other.filePath(QStringLiteral("no-existe/impreso.pdf"));
        scripted->choose(name);
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->messages.size(), 1);
        QVERIFY(scripted->lastText().contains(QDir::toNativeSeparators(name)));

        // Declined, or no name chosen: nothing is written and nothing more is said.
        QVERIFY(QFile::remove(pdf));
        scripted->takeOffers = false;
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->fileRequests.size(), 2); // declined: no save dialog
        scripted->takeOffers = true;
        scripted->cancel();
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->fileRequests.size(), 3);
        QCOMPARE(scripted->offers.size(), 4);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(scripted->messages.size(), 1);
    }

    // The PDF's name gets its extension after the dialog, which asked about the name without
    // it: a document of the whole name already there is replaced only when the user agrees.
    void printoutAsPdfReplacesADocumentOnlyWhenAgreed() {
        setPrinterCheck([] { return false; });
        QTemporaryDir other;
        const QString pdf = other.filePath(QStringLiteral("impreso.pdf"));
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("impreso anterior");
        earlier.close();
        runWithSampleResults();
        scripted->choose(other.filePath(QStringLiteral("impreso")));
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->questions.size(), 1);
        QCOMPARE(scripted->questions[0].title, QStringLiteral("Guardar la impresión como PDF"));
        QCOMPARE(scripted->questions[0].text,
                 QStringLiteral("impreso.pdf ya existe.\n¿Desea reemplazarlo?"));
        QCOMPARE(readAll(pdf), QByteArray("impreso anterior"));

        scripted->answerYes = true;
        scripted->choose(other.filePath(QStringLiteral("impreso")));
        choose("mnuArchivo", "mnuImprimir");
        QCOMPARE(scripted->questions.size(), 2);
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        QCOMPARE(QDir::currentPath(), dir->path());
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
    }

    void aboutOpensOneWindowOverTheMainWindow() {
        choose("mnuAyuda", "mnuAcercaDe");
        const QList<frmAbout*> open = w->findChildren<frmAbout*>();
        QCOMPARE(open.size(), 1);
        QPointer<frmAbout> about = open.first();
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowTitle(), QStringLiteral("Acerca de TERVAL SIMULATOR"));
        QCOMPARE(control<QLabel>(*about, "lblTitle")->text(), QStringLiteral("TERVAL SIMULATOR"));
        QCOMPARE(control<QLabel>(*about, "lblVersion")->text(), QStringLiteral("Versión 1.0.0"));
        QVERIFY(control<QLabel>(*about, "Label1")->text().contains(contactAddressLab));

        // Chosen again: the same window. The main window keeps working meanwhile.
        choose("mnuAyuda", "mnuAcercaDe");
        QCOMPARE(w->findChildren<frmAbout*>(), QList<frmAbout*>{about});
        pressCalculate();

        // Once closed, a new one.
        control<QPushButton>(*about, "cmdOK")->click();
        QTRY_VERIFY(!about);
        choose("mnuAyuda", "mnuAcercaDe");
        QCOMPARE(w->findChildren<frmAbout*>().size(), 1);
        QVERIFY(w->findChild<frmAbout*>()->isVisible());
    }

    void salirEndsTheProgram() {
        // With the About window open: no window is left, so the program ends.
        choose("mnuAyuda", "mnuAcercaDe");
        choose("mnuArchivo", "mnuSalir");
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
