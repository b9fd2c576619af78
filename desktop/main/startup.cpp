/*
 * Handles the start and the end of the program: command-line answers, the check for a display,
 * Qt's Spanish texts, and an orderly exit on a Unix signal. The signal handler records the request
 * through run::requestStop and writes a byte to signalPipe; the socket notifier then wakes the
 * event loop, where endProgram cancels the boxes and closes the windows. closeWindowsOnSignals
 * needs the application object to exist, because the notifier belongs to it. exec and exitStatus
 * turn a recorded request into endedBySignal.
 */
#include "main/startup.h"

#include "common/application.h"
#include "common/dialogs.h"
#include "run/stop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLibraryInfo>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace startup {

namespace {

const char* const programName = "terval-simulator";

[[maybe_unused]] bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The request to end, made by the signal handler (run::requestStop).
bool ending() {
    return run::stopRequested();
}
// While the application's own event loop runs (its level is 1 then).
bool mainLoopRunning = false;

// Answers every box open as cancelled and closes the menus open: each one's event loop ends.
void endBoxes() {
    dialogs::refuseAll(true);
    // The count is bounded so that a popup that refuses to close cannot hold this loop forever.
    for (int i = 0; i < 100 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

// The watchdog is disarmed last, so it still covers a window that hangs while closing.
void closeWindows() {
    endBoxes();
    QApplication::closeAllWindows();
#ifdef Q_OS_UNIX
    ::alarm(0);
#endif
}

// Where a box's or a menu's event loop runs, the code that opened it is still on the way; the
// windows are closed once it has returned, back in the application's loop (or before it runs).
void endProgram() {
    if (!ending())
        return;
    endBoxes();
    // With a box open over the main loop the level is 2, above 1, so this tries again in 50 ms and
    // cancels boxes opened meanwhile; at level 1 it goes on. Before exec the limit is 0.
    if (QThread::currentThread()->loopLevel() > (mainLoopRunning ? 1 : 0)) {
        QTimer::singleShot(50, qApp, endProgram);
        return;
    }
    closeWindows();
    if (mainLoopRunning)
        QCoreApplication::exit(endedBySignal);
}

#ifdef Q_OS_UNIX
const unsigned watchdogSeconds = 10;
int signalPipe[2] = {-1, -1};

extern "C" void onWatchdog(int) {
    ::_exit(endedBySignal);
}

// The alarm is set only when requestStop returns false; if the windows are not closed within ten
// seconds, onWatchdog ends the process.
extern "C" void onEndingSignal(int) {
    // Only what a signal handler may do: the windows close from the event loop.
    if (!run::requestStop())
        ::alarm(watchdogSeconds);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}
#endif

} // namespace

void closeWindowsOnSignals() {
    run::withdrawStopRequest();
    dialogs::refuseAll(false);
#ifdef Q_OS_UNIX
    ::alarm(0);
    // A later call has only the old request to clear: the socket pair and the handlers stay
    // installed.
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // A handler never waits, however many signals come.
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        // One byte is taken per activation; the notifier fires again while more are waiting.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        endProgram();
    });
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls such as read are resumed where possible, rather than failing with
    // EINTR in code that does not expect it.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
    action.sa_handler = onWatchdog;
    ::sigaction(SIGALRM, &action, nullptr);
#endif
}

bool endRequested() {
    return ending();
}

int exitStatus(int code) {
    return ending() ? endedBySignal : code;
}

int exec(QApplication& app) {
    // A request made before the loop starts skips it, since QCoreApplication::exit has no effect
    // on a loop not yet running.
    if (!ending()) {
        mainLoopRunning = true;
        const int code = app.exec();
        mainLoopRunning = false;
        if (!ending())
            return code;
    }
    closeWindows();
    return endedBySignal;
}

// Returns 0 once an option is answered and -1 when the program should go on starting; the first
// option recognised wins.
int answerInformationOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %d.%d.%d\n", programName, TERVAL_VERSION_MAJOR, TERVAL_VERSION_MINOR,
                        TERVAL_VERSION_PATCH);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Uso: %s [--help | --version] [--practica FICHERO] [opciones de Qt]\n"
                "Abre la ventana %s, el simulador del sistema evaporador-condensador.\n"
                "Trabaja en la carpeta actual, que debe contener kalvex, sus tablas de\n"
                "propiedades y las tablas de corrección del barómetro. La orden instalada\n"
                "prepara esa carpeta para cada usuario. Manual: Ayuda > Manual del simulador.\n"
                "\n"
                "  --practica FICHERO  abre la práctica FICHERO (como Archivo > Abrir\n"
                "                      práctica...): sus condiciones llenan las casillas.\n",
                programName, applicationTitle);
            return 0;
        }
    }
    return -1;
}

QString missingDisplay(int argc, char* argv[]) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return {};
    for (int i = 1; i < argc; ++i) {
        // Comparing only the prefix accepts both "-platform x" and "-platform=x".
        if (std::strncmp(argv[i], "-platform", 9) == 0 ||
            std::strncmp(argv[i], "--platform", 10) == 0)
            return {};
    }
    return QStringLiteral("%1: no hay pantalla gráfica donde abrir la ventana (DISPLAY y "
                          "WAYLAND_DISPLAY están vacías); ejecútelo desde una sesión de "
                          "escritorio.")
        .arg(QString::fromLatin1(programName));
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return {};
#endif
}

bool installSpanishTranslations(QCoreApplication* app) {
    auto* translator = new QTranslator(app);
    // An installed translator must stay alive while it is in use, so the application owns it; one
    // that fails is deleted at once.
    if (!translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

// The last --practica wins, and an error leaves file empty. A relative name is resolved against
// the directory current at this call.
QString practiceArgument(const QStringList& arguments, QString* file) {
    const QString option = QStringLiteral("--practica");
    file->clear();
    QString named;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return QStringLiteral("falta el fichero de la práctica después de --practica");
            named = arguments[++i];
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            // For "--practica=a.txt" the option has 10 characters, so mid(11) gives "a.txt".
            named = arguments[i].mid(option.size() + 1);
            if (named.isEmpty())
                return QStringLiteral("falta el fichero de la práctica después de --practica=");
        }
    }
    if (!named.isEmpty())
        *file = QDir::current().absoluteFilePath(named);
    return QString();
}

} // namespace startup
