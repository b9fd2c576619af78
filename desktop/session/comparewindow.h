#pragma once

#include "run/export.h"
#include "session/sessioncompare.h"

#include <QWidget>

class QTableWidget;
class QLabel;
class QPushButton;
class Form1;

// "Comparar sesiones": several groups' session files side by side, for grading: one table of
// every run of every group, one of each group's mean absolute deviations; exported as CSV and
// PDF. Every run's stored inputs are run again with the engine, and the comparison rests on
// what it gives now: a run whose file holds other results is marked, one the engine refuses now
// has no numbers. The session files are only read. Not modal; the main window has one.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompareWindow(QWidget* parent = nullptr);

    // The directory of kalvex and its tables, which runs the files' runs again (the program's
    // own unless set).
    void setDataDirectory(const QString& directory) { dataDirectory_ = directory; }

    // The one comparison window of the main window, shown and raised.
    static CompareWindow* open(Form1* form);

    // Reads the files and adds their sessions after those already shown (a file shown already
    // is read again in its place), once their runs have been run again. The files that cannot be
    // read are left out and named in one "AVISO", as is a comparison whose runs could not be run
    // again; the text of that message is returned, empty when all went well.
    QString addFiles(const QStringList& paths);
    void clear();
    const QList<session::GroupSession>& sessions() const { return sessions_; }

    // The exports; an empty text on success, else the message shown in the "AVISO".
    QString exportCsv(const QString& path, run::CsvDialect dialect) const;
    QString exportReport(const QString& path) const;

private:
    void chooseFiles();
    void askCsv(run::CsvDialect dialect);
    void askReport();
    void showTables();
    void warn(const QString& text);

    QString dataDirectory_;
    QList<session::GroupSession> sessions_;
    QTableWidget* runs_;
    QTableWidget* means_;
    QLabel* files_;
    QList<QPushButton*> exports_;
};
