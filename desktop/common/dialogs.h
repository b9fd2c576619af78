#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every file dialog, message box and beep of the front end goes through here: the calls below
// build what the dialog asks and hand it to the one Runner in use, the platform's own dialogs
// unless a test has put a scripted one in their place. (The print dialog and the windows' own
// dialogs, such as the rotameter's and the group's, are not among them.)
namespace dialogs {

// ---- File dialogs --------------------------------------------------------------------------
// Their arguments are those of QFileDialog::getOpenFileName, getOpenFileNames and
// getSaveFileName.

// The chosen file, or an empty text when cancelled.
QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter);
// The chosen files, or none when cancelled.
QStringList openFileNames(QWidget* parent, const QString& caption, const QString& directory,
                          const QString& filter);
// The name to save under, or an empty text when cancelled. `directory` may name the file
// suggested. When selectedFilter is given, the dialog starts on that filter and it receives
// the filter the user left chosen.
QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter, QString* selectedFilter = nullptr,
                     QFileDialog::Options options = {});

// ---- Message boxes -------------------------------------------------------------------------

// A modal message box with one OK button.
void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
// The windows' warning: a message box titled "AVISO", with the information icon and one OK
// button.
void warning(QWidget* parent, const QString& text);
// A modal message box with the information icon that offers something: a button with
// acceptText and "Cancelar". Returns true when the offer is taken.
bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText);
// A question with "Sí" and "No", "No" the default. Returns true for "Sí".
bool question(QWidget* parent, const QString& title, const QString& text);
// Whether a file may be written at `path`, the name a save dialog answered with an extension
// added after it (the dialog asked about the name without it): true when no such file exists
// or the user agrees to replace it.
bool mayReplace(QWidget* parent, const QString& title, const QString& path);
void beep();

// ---- The seam ------------------------------------------------------------------------------

// What a file dialog asks.
struct FileRequest {
    enum class Kind { Open, OpenMany, Save };
    Kind kind = Kind::Open;
    QWidget* parent = nullptr;
    QString caption;
    QString directory;      // the folder shown first, or the file suggested
    QString filter;         // the file types, separated by ";;"
    QString selectedFilter; // the type shown first; empty for the first of the filter
    QFileDialog::Options options;
};

// What the user answered: the files chosen (none when cancelled) and the type left chosen.
struct FileAnswer {
    QStringList files;
    QString selectedFilter;
};

// What a message box shows.
struct Box {
    enum class Kind {
        Message,  // OK only
        Offer,    // acceptText and "Cancelar"
        Question, // "Sí" and "No"
    };
    Kind kind = Kind::Message;
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QString acceptText; // of an offer
};

// Shows the dialogs. The platform's runner shows Qt's dialogs and waits for the user.
class Runner {
public:
    virtual ~Runner() = default;
    virtual FileAnswer askFile(const FileRequest& request) = 0;
    // True when the box is accepted: OK, the offer taken, "Sí".
    virtual bool showBox(const Box& box) = 0;
    virtual void beep() = 0;
};

// Puts runner in use for every dialog until it is replaced; nullptr puts the platform's back.
// Returns the runner in use before (nullptr for the platform's), so that a scripted runner can
// hand back what it replaced.
Runner* setRunner(Runner* runner);

// While refused (the program is ending), no dialog reaches any runner: a file dialog answers as
// cancelled, a box as not accepted ("Cancelar", "No"), and there is no beep.
void refuseAll(bool refuse);

} // namespace dialogs
