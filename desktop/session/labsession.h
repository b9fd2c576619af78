#pragma once

#include "core/session.h"
#include "run/enginerun.h"
#include "run/groupname.h"
#include "run/runinput.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

// The laboratory session: every run of the main window that gave results, with the values the
// group measured on the real unit beside the simulated ones, kept in a file of its own.
namespace session {

// The seven quantities a run gives and the unit's instruments show, in the table's order.
enum Quantity { T2, T3, T4, T5, T6, FlowEvap, FlowCond, QuantityCount };

QString quantityName(int quantity); // "T2" ... "T6", "Mevap", "Mcond"
bool isFlow(int quantity);
double simulatedValue(const run::Results& results, int quantity);

// A deviation is large beyond these: 2 K for a temperature, 10 % of the measured value for a
// flow.
inline constexpr double largeTemperatureDeviation = core::kLargeTemperatureDeviation;
inline constexpr double largeFlowDeviation = core::kLargeFlowDeviation;

using Measured = std::array<std::optional<double>, QuantityCount>;

// One run of the session: its time, the inputs as they were sent to the engine, the results it
// gave, and what the group measured and noted.
struct Row {
    QDateTime time;
    run::RunInput input;
    run::Results results;
    Measured measured;
    QString note;
    // The run as the file held it: what a later or another version wrote there and this one
    // does not read is written back with the rest.
    QJsonObject kept;
};

// The practice a run was made under: its title, the SHA-256 of its file, and whether the run
// lay inside its ranges (a practice may let a group leave them).
struct RunPractice {
    QString title, checksum;
    bool inside = true;
};

// Simulated − measured: in K for a temperature, in % of the measured value for a flow. Nothing
// without a measured value (or for a flow measured as 0).
std::optional<double> deviation(const Row& row, int quantity);
bool isLarge(int quantity, double deviation);

// Runs named by their numbers in the table (indexes from 0), as a phrase: "la ejecución 3",
// "las ejecuciones 1, 2 y 4".
QString runsPhrase(const QList<int>& indexes);

// One list of a group's students as it was set, and when: the file keeps every change. The list
// a file held before its changes were kept has no time.
struct StudentsChange {
    QDateTime time;
    QStringList students;
};

// The group whose session it is: its name and, optionally, its students' names, with every
// change of them. A session without a name has no group (the files written before groups
// existed).
struct Group {
    QString name;
    QStringList students;
    QList<StudentsChange> history = {}; // oldest first; not part of ==
    bool isEmpty() const { return name.isEmpty(); }
    bool operator==(const Group& other) const {
        return name == other.name && students == other.students;
    }
};

// A run and a group as the rules of the session's table read them: the run's time, inputs,
// outputs, solution, measured values and note (not the file's own entries).
core::SessionRow tableRow(const Row& row);
core::SessionGroup coreGroup(const Group& group);

// Whether two names name one group, as people read them (run::groupKey): "Grupo A", "grupo a"
// and "GRUPO  A" do, "G1" and "grupo1" do not.
bool sameGroupName(const QString& a, const QString& b);

// The group as one line: "Grupo 3 (Ana Pérez, Luis Gil)"; empty without a group.
QString groupLine(const Group& group);

// The session file: JSON, UTF-8, described in docs/session.md (core/session.h reads and
// writes it).
inline constexpr const char* fileFormat = core::kSessionFormat;
inline constexpr int fileVersion = core::kSessionVersion;

// `kept` holds the file's own entries as read (those this version does not know are written
// back as they were).
QByteArray toJson(const QList<Row>& rows, const QJsonObject& kept = {}, const Group& group = {});
// An empty text when `bytes` is a session file of this version (then *rows holds its runs,
// *kept, if given, the file's entries but the runs, and *group, if given, its group), else why it
// is not, as a Spanish sentence; *rows and *group are then left unchanged.
QString fromJson(const QByteArray& bytes, QList<Row>* rows, QJsonObject* kept = nullptr,
                 Group* group = nullptr);

// Where the session is kept between starts: a file in the user's data directory. It is the
// session without a group; each group has a file of its own beside it.
QString autosavePath();
// The session file of the group named `name`, beside autosavePath(): "sesion-grupo-<name>.json",
// the name in lower case without accents, blanks and signs as "-". Names that differ only in
// case, accents or signs share the file.
QString groupSessionPath(const QString& name);
// The groups that have a session file in the user's data directory (readable ones only), by
// name.
QList<Group> knownGroups();
// The longest name a new group may have, in characters.
inline constexpr int longestGroupName = run::longestGroupName;
// Why `name` cannot name a new group: longer than longestGroupName, or its session file's name
// too long for the file system (a name of letters outside the Latin alphabet takes far more
// characters in it); empty when it can.
QString groupNameProblem(const QString& name);

// The session's runs, saved automatically once an autosave file is set: a second after a
// change (the changes of that second written together, so that the file is written at most once
// a second whatever the number of runs), and at once by saveNow(), when the autosave file is
// set again, and when the session goes. The saves a second after a change are made by a thread
// of their own from a copy of the session as it was, so that no change waits for the disk; a
// save that fails is tried again a second later, and the changes it held stay unsaved until one
// succeeds.
class LabSession : public QObject {
    Q_OBJECT
public:
    explicit LabSession(QObject* parent = nullptr);
    ~LabSession() override; // writes what waits, without a signal

    const QList<Row>& rows() const { return rows_; }

    // `practice`, when the run was made under one, goes into the file: its title and the
    // SHA-256 of its file at the top ("practica": {"titulo", "sha256"}, the practice of the
    // latest such run), and in the run whether it lay inside its ranges ("dentroDeRangos").
    void addRun(const run::RunInput& input, const run::Results& results,
                const QDateTime& time = QDateTime::currentDateTime(),
                const std::optional<RunPractice>& practice = std::nullopt);
    // Whether a run of these inputs at `time` repeats the last run of the session: the same
    // PASS.txt, at most repeatSeconds after it (Enter pressed twice on the same boxes).
    static constexpr int repeatSeconds = core::kRepeatSeconds;
    bool repeatsLastRun(const run::RunInput& input,
                        const QDateTime& time = QDateTime::currentDateTime()) const;
    void removeRow(int index);
    void setNote(int index, const QString& note);
    void setMeasured(int index, int quantity, std::optional<double> value);
    // A session of its own: `kept` holds the entries of the file it comes from, if any.
    void replaceRows(const QList<Row>& rows, const QJsonObject& kept = {});
    const Group& group() const { return group_; }
    // The session's group as `group` says (its history is not read from it): a change of the
    // students of the same group is added to the group's history with `time`; another group
    // starts a history of its own.
    void setGroup(const Group& group, const QDateTime& time = QDateTime::currentDateTime());
    // The file's own entries besides the runs and the group (the practice among them).
    const QJsonObject& entries() const { return kept_; }

    // Writes the session to `path`; an empty text on success, else a Spanish sentence.
    QString saveTo(const QString& path) const;
    // Reads a session file; an empty text on success (the session then holds its runs), else
    // why it could not, and the session is left as it was.
    QString openFrom(const QString& path);

    // From now on every change is written to `path` (an empty path stops it); what waits is
    // first written to the earlier file.
    void setAutosaveFile(const QString& path);
    // Writes the changes not yet saved automatically, if any, at once.
    void saveNow();
    bool hasUnsavedChanges() const { return unsaved_; }
    QString autosaveFile() const { return autosaveFile_; }
    // Why the last automatic save failed; empty when it succeeded.
    QString autosaveError() const { return autosaveError_; }

signals:
    // After a run is added, before changed().
    void runAdded();
    // After every change.
    void changed();
    // After every automatic save, whether it succeeded or not (then after autosaveFailed()).
    void autosaved();
    void autosaveFailed(const QString& message);

private:
    void commit();
    void save(bool signal);
    void startSaving();
    void endSaving(bool signal);
    void saved(quint64 change, const QString& error, bool signal);

    QList<Row> rows_;
    Group group_;
    QJsonObject kept_; // the entries of the file the runs were read from
    QString autosaveFile_;
    QString autosaveError_;
    bool unsaved_ = false;                // changes not yet written to the autosave file
    quint64 changes_ = 0;                 // the number of the last change
    quint64 savedChange_ = 0;             // the last change the autosave file holds
    QTimer saver_;                        // writes them a second after the first of them
    QThreadPool writer_;                  // the thread of the saves in the background
    bool writing_ = false;                // a save is under way there
    quint64 writtenChange_ = 0;           // the last change it holds
    std::shared_ptr<QString> writeError_; // what it ended with
};

} // namespace session
