#pragma once

#include <QDialog>

class Form1;
class QPlainTextEdit;

// The trace of the last run of the main window, as the engine printed it (traza.txt in the
// start directory): every iteration's supposed and calculated values, which tell why a run
// did not converge or found no physical answer. Read-only; one window, which does not block
// the main window.
class TraceWindow : public QDialog {
    Q_OBJECT
public:
    // Connects the main window's "Ver la traza de la corrida" (mnuTraza): enabled when its
    // menu opens if the start directory holds a trace.
    static void attach(Form1* form);
    // Shows the trace at `path` in the window of `parent`, opening it if need be; an empty
    // text on success, else why the trace cannot be read.
    static QString showTrace(QWidget* parent, const QString& path);

private:
    explicit TraceWindow(QWidget* parent);
    QPlainTextEdit* text_;
};
