/*
 * Connects the main window's menu entries to the tool windows, looking up three actions by name
 * here and handing the form to two windows that attach themselves.
 */
#include "common/toolwindows.h"

#include "help/helpwindow.h"
#include "main/form1.h"
#include "main/tracewindow.h"
#include "session/comparewindow.h"
#include "session/sessionwindow.h"
#include "study/studywindow.h"

#include <QAction>

// The form may lack an entry looked up here: findChild() then gives null and nothing is connected
// for it.
void connectToolWindows(Form1* form) {
    // Each tool window connects its menu entry here.
    if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuEstudio")))
        QObject::connect(entry, &QAction::triggered, form, [form] { StudyWindow::open(form); });
    SessionWindow::attach(form); // mnuSesion
    if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuComparar")))
        QObject::connect(entry, &QAction::triggered, form, [form] { CompareWindow::open(form); });
    TraceWindow::attach(form); // mnuTraza
    if (auto* entry = form->findChild<QAction*>(QStringLiteral("mnuManual")))
        QObject::connect(entry, &QAction::triggered, form, [form] { HelpWindow::showPage(form); });
}
