#include "toolwindows.h"

#include "Form1.h"
#include "HelpWindow.h"

#include <QAction>

void connectToolWindows(Form1* form) {
    // Each tool window connects its menu entry here, for instance
    //   if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuEstudio"))) ...
    if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuManual")))
        QObject::connect(entry, &QAction::triggered, form, [form] { HelpWindow::showPage(form); });
}
