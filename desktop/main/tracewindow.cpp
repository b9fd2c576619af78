/*
 * Shows a run's trace file in a read-only, non-modal window and keeps the menu entry that opens it
 * in step with the file's existence. attach() wires the entry of the main window; its click goes
 * to showTrace(), which reads the file, then reuses or creates the window under the given parent.
 * The window deletes itself on closing, so it is looked up among the parent's children each time
 * and no pointer to it is stored.
 */
#include "main/tracewindow.h"

#include "common/dialogs.h"
#include "common/plaintextbox.h"
#include "main/form1.h"
#include "run/enginerun.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TraceWindow::TraceWindow(QWidget* parent) : QDialog(parent), text_(new PlainTextBox(this)) {
    setObjectName(QStringLiteral("TraceWindow"));
    setWindowTitle(QStringLiteral("Traza de la corrida"));
    setAttribute(Qt::WA_DeleteOnClose);
    text_->setObjectName(QStringLiteral("txtTraza"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Cerrar"));
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(760, 520);
}

QString TraceWindow::showTrace(QWidget* parent, const QString& path) {
    QFile file(path);
    // The file is read before any window is touched: on failure an open window keeps its earlier
    // text and no empty one appears.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("No se puede leer la traza de la corrida (%1).")
            .arg(QDir::toNativeSeparators(path));
    // The engine prints plain ASCII.
    const QString trace = QString::fromLatin1(file.readAll());
    // Only direct children count, so a trace window belonging to a nested widget is not taken
    // over; `parent` must not be null.
    auto* window = parent->findChild<TraceWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new TraceWindow(parent);
    window->text_->setPlainText(trace);
    window->show();
    window->raise();
    window->activateWindow();
    return QString();
}

void TraceWindow::attach(Form1* form) {
    auto* entry = form->findChild<QAction*>(QStringLiteral("mnuTraza"));
    auto* menu = form->findChild<QMenu*>(QStringLiteral("mnuAyuda"));
    if (!entry || !menu)
        return;
    // The path is worked out at each call, so a later change of the form's start directory is
    // followed.
    const auto tracePath = [form] {
        return QDir(form->startDirectory()).filePath(QLatin1String(run::traceFileName));
    };
    entry->setEnabled(QFile::exists(tracePath()));
    QObject::connect(menu, &QMenu::aboutToShow, entry,
                     [entry, tracePath] { entry->setEnabled(QFile::exists(tracePath())); });
    // The file can vanish between the opening of the menu and the click, so a failed read is still
    // reported here.
    QObject::connect(entry, &QAction::triggered, form, [form, tracePath] {
        const QString problem = showTrace(form, tracePath());
        if (!problem.isEmpty())
            dialogs::warning(form, problem);
    });
}
