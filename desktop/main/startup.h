#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QCoreApplication;

// What the program settles before and just after its application object exists.
namespace startup {

// Answers --help and --version on standard output: the exit code when one of them was asked
// for, else -1. Other arguments are left to Qt (-platform and the like).
int answerInformationOptions(int argc, char* argv[]);

// Why the window cannot open, as one sentence, when there is no display to open it on and no
// Qt platform was chosen; empty otherwise. Only where the display comes from the environment
// (X11 or Wayland); elsewhere it is always empty.
QString missingDisplay(int argc, char* argv[]);

// Loads Qt's own Spanish texts (standard buttons, file, print and message dialogs) from Qt's
// translations directory, whatever the system's locale is. False when they are not installed:
// the program then works with Qt's English texts.
bool installSpanishTranslations(QCoreApplication* app);

// The practice file the command line names with --practica FILE (or --practica=FILE), made
// absolute from the current directory, into *file (empty when none is named). An empty text on
// success, else the sentence saying that the option has no file after it.
QString practiceArgument(const QStringList& arguments, QString* file);

// The exit status of the window ended by a signal, as terval-estudio's.
constexpr int endedBySignal = 130;

// From now on the end of the user's session (SIGHUP, SIGTERM) and Ctrl+C (SIGINT) end the
// program, whenever they come: before the window shows, during a box, a study or a save. Every
// box open is answered as cancelled and no other one is shown (dialogs.h), every window closes
// as the user would, so that a running engine is stopped and a study leaves no run directory
// behind, and the program ends with endedBySignal. A wait that would hold the program (a write
// to a pipe nobody reads) gives up; should the windows still not be closed 10 s later, the
// program ends there and then. Called again (by a test), it takes back a signal handled before.
void closeWindowsOnSignals();

// Whether a signal has asked the program to end.
bool endRequested();

// `code`, or endedBySignal once a signal has asked the program to end.
int exitStatus(int code);

// Runs the application's event loop unless a signal asked the program to end before it, and
// returns the program's exit status: what the loop returned, or endedBySignal.
int exec(QApplication& app);

} // namespace startup
