/*
 * Answers the information options and checks for a display from the raw arguments and the
 * environment, so neither needs an application object. Translations and signal handling give their
 * objects to that object as parent, so it must exist first. Only the signal part keeps state: the
 * handler puts a byte into a socket pair, and a notifier in the event loop takes it out and closes
 * the windows.
 */
#include "startup.h"

#include "application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace startup {

namespace {

const char* const programName = "terval-simulator";

// A variable set to an empty text counts as unset, so DISPLAY="" does not pass for a display.
[[maybe_unused]] bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

#ifdef Q_OS_UNIX
// The handler writes to end 0 and the event loop reads from end 1; -1 means that the pair does not
// exist yet.
int signalPipe[2] = {-1, -1};

extern "C" void onEndingSignal(int) {
    // Only what a signal handler may do: the window closes from the event loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}
#endif

} // namespace

void closeWindowsOnSignals() {
#ifdef Q_OS_UNIX
    // A second call returns at the first test, so there is never a second notifier. If the pair
    // cannot be made, no handler is installed and the signals keep the action they had.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        // The byte has to be taken out, because the notifier keeps firing while end 1 has
        // something to read.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once the descriptor they write to is open and the notifier is
    // listening.
    for (const int signal : {SIGHUP, SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
#endif
}

// The first match in argument order wins: "--help --version" prints only the help.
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
        // Comparing just the prefix accepts "-platform=offscreen" as well as "-platform
        // offscreen".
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
    if (!translator->load(QStringLiteral("qtbase_es"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

// A later option replaces an earlier one, and *file stays empty whenever an error text is
// returned.
QString practiceArgument(const QStringList& arguments, QString* file) {
    const QString option = QStringLiteral("--practica");
    file->clear();
    QString named;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return QStringLiteral("falta el fichero de la práctica después de --practica");
            // Stepping over the value keeps it from being examined as an option itself.
            named = arguments[++i];
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            // The option has 10 characters, so the name starts at 11: "--practica=a.txt" gives
            // "a.txt".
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
