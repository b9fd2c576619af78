#pragma once

#include "run/export.h"
#include "session/labsession.h"

#include <QLockFile>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class SessionWindow;
}
namespace session {
class SessionTableModel;
class SessionPlots;
} // namespace session
class Form1;

// "Sesión de laboratorio": every run of the main window that gave results, the values measured
// on the real unit beside the simulated ones, their differences and plots, saved after every
// change and reported as CSV or PDF. Not modal; the main window has one.
class SessionWindow : public QWidget {
    Q_OBJECT
public:
    explicit SessionWindow(QWidget* parent = nullptr);
    ~SessionWindow() override;

    // The one session window of the main window, made the first time (hidden): it restores the
    // session kept in the user's data directory, records every run of `form` that gives results,
    // and opens from the menu entry "Sesión de laboratorio...".
    static SessionWindow* attach(Form1* form);

    session::LabSession* session() { return &session_; }

    // Restores the session kept in `path` and saves every change there. A file that cannot be
    // read is never overwritten: the user is asked whether to set it aside (renamed, not
    // removed) and start a new session in its place; otherwise it stays as it is and the new
    // session is saved in a new file beside it.
    void restoreFrom(const QString& path);

    // Asks which group the session is for ("Sesión del grupo") and moves to that group's
    // session; false when the question was cancelled.
    bool chooseGroup();
    // Moves to the session of `group`: its own file in the user's data directory, restored when
    // it exists, a new session otherwise. The session left behind stays in its file. A group that
    // has a session keeps its name and students when `group` names it another way (case,
    // accents, blanks); under its own name a change of its students joins its history.
    void useGroup(const session::Group& group);

    // Adds a run that gave results.
    void addRun(const run::RunInput& input, const run::Results& results);

    // The exports; an empty text on success, else the message shown in the "AVISO".
    QString exportCsv(const QString& path, run::CsvDialect dialect);
    QString exportReport(const QString& path);

    // Test seam of the group question (the file dialogs and message boxes are those of
    // dialogs.h). The setter returns the hook it replaces; an empty hook restores the dialog.
    using GroupChooser = std::function<std::optional<session::Group>(
        QWidget* parent, const QList<session::Group>& known, const session::Group& current)>;
    static GroupChooser setGroupChooser(GroupChooser chooser);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void newSession();
    void openSession();
    void saveSessionAs();
    void deleteSelectedRuns();
    void copyTable();
    void askCsv(run::CsvDialect dialect);
    void askReport();
    void sessionChanged();
    QString keepUnreadFile(const QString& path, const QString& problem);
    bool lockSessionFile(const QString& path);
    void showAutosaveState();
    void showGroup();
    void warnAutosaveFailed(const QString& message);

    QString chooseFile(bool save, const QString& filter, const QString& suggested);
    bool ask(const QString& text);
    void warn(const QString& text);

    std::unique_ptr<Ui::SessionWindow> ui;
    session::LabSession session_;
    session::SessionTableModel* model_ = nullptr;
    session::SessionPlots* plots_ = nullptr;
    QString sessionFile_;     // the session file restored, whichever file its runs are saved in
    QString autosaveProblem_; // why the session is not saved automatically
    std::unique_ptr<QLockFile> sessionLock_; // of the file the session is saved in
    bool autosaveWarned_ = false;
    bool groupAsked_ = false;   // the group was asked for since the program started
    bool columnsToFit_ = false; // the runs changed while the window was hidden
    bool runAdded_ = false;     // the change under way is a run added
};
