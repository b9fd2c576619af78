/*
 * Checks the About window and its system information button against the real widgets: the exact
 * texts, fixed size, single instance, closing by key, and the search for a system tool. The tests
 * share two pieces of global state, the About window that is open and the executable finder, and
 * the cleanup after each test resets both. The window is held through a QPointer, so its deletion
 * can be seen as a null pointer once deferred deletes are delivered. Message boxes are observed in
 * two ways: a real one is read from inside its own event loop, and in the last test scripted
 * dialogs record them without showing anything.
 */
#include "main/frmabout.h"
#include "main/sysinfo.h"
#include "scripteddialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The message box a click leaves open, read and dismissed from inside its event loop.
struct ShownBox {
    bool shown = false;
    QString title;
    QString text;
    // Starts as an icon the test does not expect, so a box that was never read cannot pass for one
    // with NoIcon.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
};

// The timer has to be queued before the click, because click() does not return while the modal box
// runs its event loop. That nested loop fires the timer, which copies the box's properties and
// accepts it, and only then does click() return with the result filled in.
ShownBox clickAndReadBox(QPushButton* button) {
    ShownBox box;
    QTimer::singleShot(0, [&box] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message)
            return;
        box.shown = true;
        box.title = message->windowTitle();
        box.text = message->text();
        box.icon = message->icon();
        box.buttons = message->standardButtons();
        message->accept();
    });
    button->click();
    return box;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private:
    QPointer<frmAbout> open() {
        QPointer<frmAbout> about = frmAbout::showAbout(nullptr);
        return about;
    }

    // close() only schedules the deletion, so the pending deferred deletes are delivered here
    // rather than at some later turn of the event loop. With a null argument it does just that,
    // for a window the test has already closed by other means.
    static void closeAndDispose(frmAbout* about) {
        if (about)
            about->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // Qt Test calls this after every test function, even a failed one. The finder must not outlive
    // its test, since some finders capture a local list by reference.
    void cleanup() {
        setExecutableFinder({});
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<frmAbout*>(widget))
                closeAndDispose(about);
    }

    void texts() {
        QPointer<frmAbout> about = open();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("Acerca de TERVAL SIMULATOR"));
        // A label that is not found gives "<missing>" instead of a null dereference. The empty
        // disclaimer below is therefore told apart from an absent one.
        auto text = [&about](const char* name) {
            auto* label = about->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QStringLiteral("<missing>");
        };
        QCOMPARE(text("lblTitle"), QStringLiteral("TERVAL SIMULATOR"));
        QCOMPARE(text("lblVersion"), QStringLiteral("Versión 1.0.0"));
        QCOMPARE(text("lblDescription"),
                 QStringLiteral("Simulador del Sistema Evaporador-Condensador del Laboratorio de "
                                "Ingeniería Química de la Facultad de Ingenieria en la "
                                "Universidad de Tolvaria."));
        QCOMPARE(text("lblDisclaimer"), QString());
        const QString contacts = text("Label1");
        QVERIFY(contacts.startsWith(QStringLiteral("Para mayor información contactenos por:")));
        QVERIFY(contacts.contains(QStringLiteral("laboratorio@example.org")));
        QVERIFY(contacts.contains(QStringLiteral("soporte@example.org")));
        QCOMPARE(about->findChild<QPushButton*>("cmdOK")->text(), QStringLiteral("Aceptar"));
        QCOMPARE(about->findChild<QPushButton*>("cmdSysInfo")->text(),
                 QStringLiteral("&Info. del sistema..."));
        QVERIFY(about->findChild<QFrame*>("Line1"));

        // The icon comes from the resources; an empty picture means it did not load.
        const QImage icon = about->findChild<QLabel*>("picIcon")->pixmap().toImage();
        QVERIFY(!icon.isNull());
        // A picture can be non-null and still fully transparent, so the scan looks for one pixel
        // with some alpha and stops at the first.
        bool painted = false;
        for (int y = 0; y < icon.height() && !painted; ++y)
            for (int x = 0; x < icon.width() && !painted; ++x)
                painted = qAlpha(icon.pixel(x, y)) != 0;
        QVERIFY(painted);

        // Whatever the platform's font, the button captions are not cut.
        for (QPushButton* button : about->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QCOMPARE(about->size(), QSize(396, 248));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
    }

    void oneNonBlockingInstance() {
        QPointer<frmAbout> first = open();
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->isModal());
        // Asking again while the window is open must give back the same object, not a second
        // window.
        QCOMPARE(frmAbout::showAbout(nullptr), first.data());

        first->findChild<QPushButton*>("cmdOK")->click();
        closeAndDispose(nullptr);
        QVERIFY(!first); // discarded on close

        QPointer<frmAbout> second = open();
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("Acerca de TERVAL SIMULATOR"));
    }

    void enterAndEscClose_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscClose() {
        QFETCH(int, key);
        QPointer<frmAbout> about = open();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTest::keyClick(about, Qt::Key(key));
        closeAndDispose(nullptr);
        QVERIFY(!about);
    }

    void sysInfoUnavailableMessage() {
#ifdef Q_OS_WIN
        QSKIP("The tool is found through the registry on Windows");
#endif
        QTemporaryDir dir;
        // The file gets no execute permission and holds plain text, so starting it fails although
        // the finder reports it as found.
        const QString notProgram = dir.filePath(QStringLiteral("hardinfo"));
        QFile file(notProgram);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
        file.close();

        // No tool on the PATH, then a tool that cannot be started: the same message.
        for (const QString& found : {QString(), notProgram}) {
            setExecutableFinder([found](const QString&) { return found; });
            // On the second pass the window from the first is still open, so this returns that
            // same one.
            QPointer<frmAbout> about = open();
            const ShownBox box = clickAndReadBox(about->findChild<QPushButton*>("cmdSysInfo"));
            QVERIFY(box.shown);
            QCOMPARE(box.title, QStringLiteral("TERVAL SIMULATOR"));
            QCOMPARE(
                box.text,
                QStringLiteral("La información del sistema no está disponible en este momento"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(about); // the About window stays open
        }
    }

    void sysInfoStartsFirstToolFound() {
#ifdef Q_OS_WIN
        QSKIP("The tool is found through the registry on Windows");
#endif
        const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
        if (program.isEmpty())
            QSKIP("no 'true' program to stand for a tool");
        // The tools are looked for in this order, and the first one found is started.
        const QStringList tools = {"hardinfo2", "hardinfo", "kinfocenter", "lshw-gtk",
                                   "gnome-system-monitor"};
        QStringList asked;
        // "hardinfo" is second in the list, so the search asks for "hardinfo2", then "hardinfo",
        // and stops: two names, which is tools.mid(0, 2).
        setExecutableFinder([&asked, program](const QString& name) {
            asked << name;
            return name == QLatin1String("hardinfo") ? program : QString();
        });
        ScriptedDialogs scripted;
        QVERIFY(startSysInfoTool());
        QCOMPARE(asked, tools.mid(0, 2));
        showSysInfo(nullptr);
        QCOMPARE(scripted.messages.size(), 0);

        // The names from the first search are dropped so that the list compared below holds one
        // complete search through all five tools.
        asked.clear();
        setExecutableFinder([&asked](const QString& name) {
            asked << name;
            return QString();
        });
        QVERIFY(!startSysInfoTool());
        QCOMPARE(asked, tools);
        showSysInfo(nullptr);
        QCOMPARE(scripted.messages.size(), 1);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
