/*
 * Sets the application's name, version and icon, builds the main window and runs the event loop.
 * If the window reports a load error, a critical box shows it and the program ends with code 1,
 * the window never shown.
 */
#include "Form1.h"
#include "alerts.h"
#include "application.h"
#include "toolwindows.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString title = QString::fromUtf8(applicationTitle);
    // Set before the window is built, because Qt makes the path of the application's data folder
    // from this name.
    QApplication::setApplicationName(title);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TERVAL_VERSION_MAJOR)
                                            .arg(TERVAL_VERSION_MINOR)
                                            .arg(TERVAL_VERSION_PATCH));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.svg")));

    Form1 window;
    if (!window.loadError().isEmpty()) {
        alerts::message(nullptr, QMessageBox::Critical, title,
                        QStringLiteral("No se pueden cargar las tablas de corrección del "
                                       "barómetro, y el simulador no puede trabajar sin "
                                       "ellas.\n\n") +
                            window.loadError());
        return 1;
    }
    connectToolWindows(&window);
    window.show();
    return app.exec();
}
