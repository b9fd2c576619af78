#include "toolwindows.h"

#include "Form1.h"
#include "SessionWindow.h"

#include <QAction>

void connectToolWindows(Form1* form) {
    // Each tool window connects its menu entry here, for instance
    //   if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuEstudio"))) ...
    SessionWindow::attach(form); // mnuSesion
}
