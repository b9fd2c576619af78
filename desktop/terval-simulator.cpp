#include "common/application.h"
#include "common/dialogs.h"
#include "common/toolwindows.h"
#include "main/form1.h"
#include "main/startup.h"
#include "run/rundir.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const int code = startup::answerInformationOptions(argc, argv); code >= 0)
        return code;
    // Without a display Qt would abort with a message of its own.
    if (const QString why = startup::missingDisplay(argc, argv); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 1;
    }
    QApplication app(argc, argv);
    startup::installSpanishTranslations(&app);
    startup::closeWindowsOnSignals();
    const QString title = QString::fromUtf8(applicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TERVAL_VERSION_MAJOR)
                                            .arg(TERVAL_VERSION_MINOR)
                                            .arg(TERVAL_VERSION_PATCH));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.svg")));

    QString practice;
    if (const QString problem = startup::practiceArgument(QApplication::arguments(), &practice);
        !problem.isEmpty()) {
        std::fprintf(stderr, "terval-simulator: %s\n", problem.toUtf8().constData());
        return 2;
    }

    Form1 window;
    if (!window.loadError().isEmpty()) {
        dialogs::message(nullptr, QMessageBox::Critical, title,
                         QStringLiteral("No se pueden cargar las tablas de corrección del "
                                        "barómetro, y el simulador no puede trabajar sin "
                                        "ellas.\n\n") +
                             window.loadError());
        return startup::exitStatus(1);
    }
    if (!window.directoryInUse().isEmpty()) {
        dialogs::message(nullptr, QMessageBox::Critical, title, window.directoryInUse());
        return startup::exitStatus(1);
    }
    // What studies of windows killed outright left behind.
    run::RunDirectory::removeStaleRunDirectories();
    // The inputs of the last run come back, unless a practice gives the conditions; the
    // practice open at the last close comes back too, unless another one is named.
    QSettings settings(title, title);
    window.setSettings(&settings);
    if (practice.isEmpty() || !window.openPractice(practice)) {
        if (practice.isEmpty())
            window.recallPractice();
        window.recallInputs();
    }
    connectToolWindows(&window);
    // A signal during a box of the start (the practice's AVISO) ends the program here.
    if (!startup::endRequested())
        window.show();
    const int status = startup::exec(app);
    // The remembered inputs still waiting are written before their settings go.
    window.setSettings(nullptr);
    return status;
}
