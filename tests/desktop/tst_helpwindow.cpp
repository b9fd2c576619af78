// The manual: its window, its index and the links of its pages.
#include "common/toolwindows.h"
#include "help/helpwindow.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>

namespace {

// A page that cannot be opened gives an empty string rather than an error, so callers see it as a
// page without links or anchors.
QString pageText(const QString& page) {
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Plain text search, not HTML parsing: the attribute must be in lower case with double quotes and
// no spaces around the equals sign. For the anchor "x" either name="x" or id="x" will do.
bool hasAnchor(const QString& page, const QString& anchor) {
    const QString text = pageText(page);
    return text.contains(QStringLiteral("name=\"%1\"").arg(anchor)) ||
           text.contains(QStringLiteral("id=\"%1\"").arg(anchor));
}

} // namespace

// The tests compare three views of the manual: the list from HelpWindow::pages(), the files under
// :/help, and the widgets of a live window, found by object name.
class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    // The main window's tool windows keep their files apart from the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this after each test function, even one that a failed check ended early.
    // Windows shown with a null parent are deleted here, so the next showPage(nullptr) does not
    // get one left on another page.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<HelpWindow*>(w))
                delete w;
    }

    void opensOnItsIndex() {
        HelpWindow* window = HelpWindow::showPage(nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->currentPage(), QStringLiteral("index.html"));
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Manual del simulador")));
        QVERIFY(!window->isModal());

        const auto index = window->findChild<QListWidget*>(QStringLiteral("lstIndice"));
        QVERIFY(index);
        QCOMPARE(index->count(), HelpWindow::pages().size());
        QCOMPARE(index->currentRow(), 0);
        for (int row = 0; row < index->count(); ++row)
            QVERIFY2(!index->item(row)->text().isEmpty(), qPrintable(HelpWindow::pages()[row]));
    }

    // The main window's "Ayuda > Manual del simulador" (F1) opens the manual on its index.
    void opensFromTheMainWindow() {
        // Declared before the form, so it is destroyed after it.
        StartDirectory start;
        Form1 form;
        connectToolWindows(&form);
        const auto entry = form.findChild<QAction*>(QStringLiteral("mnuManual"));
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F1));
        entry->trigger();
        // Found as a descendant of the form, so it is destroyed with the form when the function
        // ends.
        const auto window = form.findChild<HelpWindow*>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->currentPage(), QStringLiteral("index.html"));
    }

    // Every page of the resource is in the index, and has a title.
    void everyPageIsIndexed() {
        const QStringList pages = HelpWindow::pages();
        const QStringList files =
            QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
        // entryList gives an empty list for a missing directory, and the loop below would then
        // pass without checking anything.
        QVERIFY(files.size() > 5);
        for (const QString& file : files) {
            QVERIFY2(pages.contains(file), qPrintable(file + " is not in the index"));
            QVERIFY2(!HelpWindow::pageTitle(file).isEmpty(), qPrintable(file));
        }
        // The loop showed that pages holds every file; equal sizes then rule out repeated entries
        // and entries without a file.
        QCOMPARE(pages.size(), files.size());
    }

    // Every href and src of every page points to a resource that exists (and an anchor that
    // the page holds); images load.
    void everyLinkResolves() {
        HelpWindow window;
        const auto browser = window.findChild<QTextBrowser*>(QStringLiteral("txtManual"));
        QVERIFY(browser);
        static const QRegularExpression link(QStringLiteral("(href|src)=\"([^\"]*)\""));
        int links = 0;
        for (const QString& page : HelpWindow::pages()) {
            // The base includes the page name so that a bare fragment resolves too: "#x" in
            // metodos.html becomes qrc:/help/metodos.html#x.
            const QUrl base(QStringLiteral("qrc:/help/") + page);
            for (const QRegularExpressionMatch& m : link.globalMatch(pageText(page))) {
                const QUrl url = base.resolved(QUrl(m.captured(2)));
                const QString where = page + QStringLiteral(": ") + m.captured(2);
                // An absolute link keeps its own scheme through resolved(), so one that leads out
                // of the resources stops here.
                QCOMPARE(url.scheme(), QStringLiteral("qrc"));
                // The path carries no fragment: qrc:/help/metodos.html#x is looked up as
                // :/help/metodos.html.
                QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(where));
                if (url.hasFragment())
                    QVERIFY2(hasAnchor(url.fileName(), url.fragment()), qPrintable(where));
                if (m.captured(1) == QLatin1String("src")) {
                    // Loaded through the manual's own browser; data that does not decode gives a
                    // null image.
                    const QByteArray bytes =
                        browser->loadResource(QTextDocument::ImageResource, url).toByteArray();
                    QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(where));
                }
                ++links;
            }
        }
        // Unreadable pages or a pattern that matches nothing would leave the loops with no checks
        // to fail.
        QVERIFY(links > 20);
    }

    // One window: a page asked for later shows in the same window, and the index follows the
    // browser, by a link or by the index itself.
    void oneWindowThatOpensAGivenPage() {
        HelpWindow* first = HelpWindow::showPage(nullptr);
        HelpWindow* again = HelpWindow::showPage(nullptr, QStringLiteral("responde.html"));
        QCOMPARE(again, first);
        QCOMPARE(again->currentPage(), QStringLiteral("responde.html"));
        QVERIFY(again->windowTitle().startsWith(QStringLiteral("¿Cuándo responde el modelo?")));

        const auto index = again->findChild<QListWidget*>(QStringLiteral("lstIndice"));
        const auto browser = again->findChild<QTextBrowser*>(QStringLiteral("txtManual"));
        QCOMPARE(index->currentItem()->text(), QStringLiteral("¿Cuándo responde el modelo?"));

        browser->setSource(QUrl(QStringLiteral("qrc:/help/metodos.html")));
        QCOMPARE(index->currentItem()->text(), HelpWindow::pageTitle("metodos.html"));
        // Rows follow the order of pages(), so a page's position there is its row.
        index->setCurrentRow(HelpWindow::pages().indexOf("tablas.html"));
        QCOMPARE(again->currentPage(), QStringLiteral("tablas.html"));
        // The history is now responde, metodos, tablas; one step back reaches metodos only if the
        // choice in the index was recorded as well.
        browser->backward();
        QCOMPARE(again->currentPage(), QStringLiteral("metodos.html"));

        again->close(); // discarded: the next one is new
        // The deletion may wait for the event loop, so this polls, and it compares only the
        // pointer's value because the window may already be gone.
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(again) < 0);
        HelpWindow* fresh = HelpWindow::showPage(nullptr, QStringLiteral("estudio.html#x"));
        // The fragment is not part of the current page's name.
        QCOMPARE(fresh->currentPage(), QStringLiteral("estudio.html"));
    }
};

// Supplies main() with the QApplication that widgets need.
QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
