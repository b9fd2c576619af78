/*
 * Keeps a group's runs in memory, turns them to and from the JSON of a session file, and saves
 * them by itself after each change. Edits end in commit, which numbers the change and starts a
 * one-second timer; the timer has a thread write a copy, and the end of that write comes back to
 * the object's own thread. Whether anything is unsaved is told by comparing the last change with
 * the last one saved. The free functions pass through the core types, which hold the rules of the
 * format.
 */
#include "session/labsession.h"

#include "core/quantities.h"
#include "core/session.h"
#include "run/groupname.h"
#include "run/inputfile.h"
#include "run/runinput.h"
#include "run/wholefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace session {

namespace {

static_assert(QuantityCount == core::kOutputCount, "a session keeps every output of a run");

// An output's key in the session file.
const char* fileKey(int quantity) {
    return core::kOutputs[quantity].name;
}

// Whole seconds, with the offset from UTC it was taken at: what the file keeps.
QDateTime fileTime(const QDateTime& time) {
    // 10:15:30.750 taken one hour ahead of UTC becomes 10:15:30+01:00. A time cut this way equals
    // itself once written and read back, which the comparisons of times rely on.
    const QDateTime seconds = time.addMSecs(-time.time().msec());
    return seconds.toOffsetFromUtc(seconds.offsetFromUtc());
}

// An invalid time is written as an empty text, and timeOfText turns an empty text back into an
// invalid time.
std::string timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODate).toStdString() : std::string();
}

QDateTime timeOfText(const std::string& text) {
    return text.empty() ? QDateTime()
                        : QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
}

std::vector<std::string> texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& t : list)
        out.push_back(run::coreText(t));
    return out;
}

QStringList fromTexts(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& t : list)
        out << run::fromCoreText(t);
    return out;
}

// A run without the entries of its file: what the rules of its numbers need.
core::SessionRow coreValues(const Row& row) {
    core::SessionRow r;
    r.input = row.input;
    for (int q = 0; q < QuantityCount; ++q)
        r.simulated[size_t(q)] = simulatedValue(row.results, q);
    r.solution = run::solutionName(row.results.solution).toStdString();
    r.measured = row.measured;
    return r;
}

} // namespace

// Adds the time and note to the bare values; the entries kept from the file are added only by
// coreRow, for saving.
core::SessionRow tableRow(const Row& row) {
    core::SessionRow r = coreValues(row);
    r.time = timeText(row.time);
    r.note = run::coreText(row.note);
    return r;
}

namespace {

core::SessionRow coreRow(const Row& row) {
    core::SessionRow r = tableRow(row);
    r.kept = run::coreJson(row.kept);
    return r;
}

Row rowOf(const core::SessionRow& r) {
    Row row;
    row.time = timeOfText(r.time);
    row.input = r.input;
    const auto& v = r.simulated;
    // The braces fill run::Results by position, so the order here must stay that of its members.
    row.results = {v[T2], v[T3], v[T4], v[T5], v[T6], v[FlowEvap], v[FlowCond]};
    // A solution name that is not recognised is read as Iterative instead of failing the whole
    // file.
    row.results.solution =
        run::solutionNamed(QString::fromStdString(r.solution)).value_or(run::Solution::Iterative);
    row.measured = r.measured;
    row.note = run::fromCoreText(r.note);
    row.kept = run::fromCoreJson(r.kept);
    return row;
}

} // namespace

core::SessionGroup coreGroup(const Group& group) {
    core::SessionGroup g{run::coreText(group.name), texts(group.students), {}};
    for (const StudentsChange& change : group.history)
        g.history.push_back({timeText(change.time), texts(change.students)});
    return g;
}

namespace {

Group groupOf(const core::SessionGroup& g) {
    Group group{run::fromCoreText(g.name), fromTexts(g.students)};
    for (const core::StudentsChange& change : g.history)
        group.history << StudentsChange{timeOfText(change.time), fromTexts(change.students)};
    return group;
}

} // namespace

QString quantityName(int quantity) {
    return QLatin1String(fileKey(quantity));
}

bool isFlow(int quantity) {
    return core::isFlow(quantity);
}

// The array must follow the order of the quantity constants, T2 first and FlowCond last.
// `quantity` indexes it directly, so it has to be from 0 to QuantityCount - 1.
double simulatedValue(const run::Results& r, int quantity) {
    const double values[QuantityCount] = {r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond};
    return values[quantity];
}

std::optional<double> deviation(const Row& row, int quantity) {
    return core::deviation(coreValues(row), quantity);
}

bool isLarge(int quantity, double deviation) {
    return core::isLarge(quantity, deviation);
}

QString runsPhrase(const QList<int>& indexes) {
    return QString::fromStdString(core::runsPhrase({indexes.begin(), indexes.end()}));
}

QString groupLine(const Group& group) {
    return run::fromCoreText(core::groupLine(coreGroup(group)));
}

QByteArray toJson(const QList<Row>& rows, const QJsonObject& kept, const Group& group) {
    core::Session s;
    for (const Row& row : rows)
        s.rows.push_back(coreRow(row));
    s.kept = run::coreJson(kept);
    // The runs are written from s.rows; an old list of them among the kept entries would compete
    // with it under the same key.
    s.kept.erase("ejecuciones");
    s.group = coreGroup(group);
    return QByteArray::fromStdString(core::sessionToJson(s));
}

// Nothing is written to the outputs until the text has been accepted, so a failure leaves them as
// they were. `rows` is required; `kept` and `group` may be null.
QString fromJson(const QByteArray& bytes, QList<Row>* rows, QJsonObject* kept, Group* group) {
    core::Session s;
    const std::string problem = core::sessionFromJson(bytes.toStdString(), &s);
    if (!problem.empty())
        return QString::fromStdString(problem);
    QList<Row> read;
    for (const core::SessionRow& r : s.rows)
        read << rowOf(r);
    *rows = read;
    if (kept)
        *kept = run::fromCoreJson(s.kept);
    if (group)
        *group = groupOf(s.group);
    return QString();
}

QString autosavePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("sesion-laboratorio.json"));
}

bool sameGroupName(const QString& a, const QString& b) {
    return core::sameGroupName(a.toStdString(), b.toStdString());
}

QString groupSessionPath(const QString& name) {
    return QFileInfo(autosavePath())
        .dir()
        .filePath(QString::fromStdString(core::groupFileName(name.toStdString())));
}

QString groupNameProblem(const QString& name) {
    return QString::fromStdString(core::groupNameProblem(run::coreText(name)));
}

// Lists the groups that have a file beside the autosave file. A file counts only if it can be
// read, names a group, and has the very path that group's name gives: a copy under another name is
// passed over, so a group is not listed twice. Files that fail are skipped without a message.
QList<Group> knownGroups() {
    QList<Group> groups;
    const QDir dir = QFileInfo(autosavePath()).dir();
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("sesion-grupo-*.json")}, QDir::Files, QDir::Name)) {
        QByteArray bytes;
        QList<Row> rows;
        Group group;
        if (run::readInputFile(info.filePath(), &bytes).isEmpty() &&
            fromJson(bytes, &rows, nullptr, &group).isEmpty() && !group.isEmpty() &&
            groupSessionPath(group.name) == info.filePath())
            groups << group;
    }
    // The directory gives them by file name; users see them by group name, in their language's
    // order.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return groups;
}

LabSession::LabSession(QObject* parent) : QObject(parent) {
    // One thread that stays for every save: the memory it takes for one is there for the next.
    writer_.setMaxThreadCount(1);
    writer_.setExpiryTimeout(-1);
    saver_.setSingleShot(true);
    saver_.setInterval(1000);
    connect(&saver_, &QTimer::timeout, this, &LabSession::startSaving);
}

// Writes what is still unsaved and waits for a write under way, but emits nothing, since receivers
// would be handed an object that is being destroyed.
LabSession::~LabSession() {
    save(false);
}

void LabSession::setAutosaveFile(const QString& path) {
    // Changes still waiting belong to the earlier file, so they are written before the path is
    // replaced.
    saveNow();
    autosaveFile_ = path;
    autosaveError_.clear();
    // What the earlier file could not take is not the new file's to hold.
    savedChange_ = changes_;
    // If that last save failed, its retry timer may still be running; with unsaved_ false,
    // startSaving then finds nothing to do.
    unsaved_ = false;
}

void LabSession::saveNow() {
    save(true);
}

void LabSession::save(bool signal) {
    saver_.stop();
    endSaving(signal);
    // Stopped a second time because endSaving can start the timer again, when its write failed or
    // changes came meanwhile. The write below covers those, on the calling thread.
    saver_.stop();
    if (!unsaved_)
        return;
    saved(changes_, saveTo(autosaveFile_), signal);
}

// The save a second after a change: the session as it is now, written by a thread of its own.
// One under way is let end first (it tells when it has).
void LabSession::startSaving() {
    if (writing_ || !unsaved_)
        return;
    writing_ = true;
    // Notes which change the copy holds. If change 5 is being written while edits reach 7, its end
    // sets savedChange_ to 5; 5 is not 7, so the session stays unsaved and the timer starts again.
    writtenChange_ = changes_;
    writeError_ = std::make_shared<QString>();
    // The thread works on its own copies of the session and path, so edits can go on meanwhile;
    // `this` serves only to post the end back. The shared text for the error lives as long as
    // either side holds it.
    writer_.start([this, rows = rows_, kept = kept_, group = group_, path = autosaveFile_,
                   error = writeError_] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        *error = run::saveFileWhole(path, toJson(rows, kept, group));
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                // save() may have taken the end of this write already, and a newer one may have
                // begun before this call arrives. The newer one has its own error text, so
                // comparing pointers keeps a late call from ending it.
                if (error == writeError_)
                    endSaving(true);
            },
            Qt::QueuedConnection);
    });
}

// Takes the end of the save under way in the background, waiting for it if it has not ended.
void LabSession::endSaving(bool signal) {
    if (!writing_)
        return;
    // Besides waiting, this makes sure that the thread has finished with the error text before it
    // is read.
    writer_.waitForDone();
    writing_ = false;
    saved(writtenChange_, *writeError_, signal);
}

void LabSession::saved(quint64 change, const QString& error, bool signal) {
    autosaveError_ = error;
    if (error.isEmpty())
        savedChange_ = std::max(savedChange_, change);
    unsaved_ = savedChange_ != changes_;
    // A failed save is tried again, and the changes made while one was under way are saved too.
    if (unsaved_ && !saver_.isActive())
        saver_.start();
    // Both signals can follow one save: autosaved is emitted after a failure too, so it tells that
    // a save has ended, and autosaveError_ how.
    if (!signal)
        return;
    if (!autosaveError_.isEmpty())
        emit autosaveFailed(autosaveError_);
    emit autosaved();
}

void LabSession::setGroup(const Group& group, const QDateTime& time) {
    const std::optional<core::SessionGroup> next =
        core::nextGroup(coreGroup(group_), coreGroup(group), timeText(fileTime(time)));
    // No value means that the group would stay as it is, so nothing is saved or signalled.
    if (!next)
        return;
    group_ = groupOf(*next);
    commit();
}

void LabSession::addRun(const run::RunInput& input, const run::Results& results,
                        const QDateTime& time, const std::optional<RunPractice>& practice) {
    Row row;
    row.time = fileTime(time);
    row.input = core::sentInput(input);
    row.results = results;
    if (practice) {
        // Whether the inputs were within the practice's ranges is kept with the run, but the
        // practice itself with the session: a later run with another practice replaces the title
        // and checksum.
        row.kept.insert(QStringLiteral("dentroDeRangos"), practice->inside);
        QJsonObject p;
        p.insert(QStringLiteral("titulo"), practice->title);
        p.insert(QStringLiteral("sha256"), practice->checksum);
        kept_.insert(QStringLiteral("practica"), p);
    }
    rows_.append(row);
    // Emitted before commit, so receivers hear of the new run ahead of the general changed().
    emit runAdded();
    commit();
}

bool LabSession::repeatsLastRun(const run::RunInput& input, const QDateTime& time) const {
    if (rows_.isEmpty())
        return false;
    const Row& last = rows_.last();
    // Both times are cut to whole seconds, so a run read from a file and one just made compare
    // alike.
    return core::repeatsRun(timeText(fileTime(last.time)), last.input, timeText(fileTime(time)),
                            input);
}

void LabSession::removeRow(int index) {
    rows_.removeAt(index);
    commit();
}

void LabSession::setNote(int index, const QString& note) {
    if (rows_[index].note == note)
        return;
    rows_[index].note = note;
    commit();
}

void LabSession::setMeasured(int index, int quantity, std::optional<double> value) {
    // Two empty values are equal as well, so clearing an empty cell causes no save.
    if (rows_[index].measured[quantity] == value)
        return;
    rows_[index].measured[quantity] = value;
    commit();
}

void LabSession::replaceRows(const QList<Row>& rows, const QJsonObject& kept) {
    rows_ = rows;
    kept_ = kept;
    commit();
}

// Leaves the change counters alone: a copy saved elsewhere does not make the autosave file count
// as up to date.
QString LabSession::saveTo(const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return run::saveFileWhole(path, toJson(rows_, kept_, group_));
}

// Reads into locals first, so a file that cannot be opened or understood leaves the present
// session untouched.
QString LabSession::openFrom(const QString& path) {
    QByteArray bytes;
    if (const QString why = run::readInputFile(path, &bytes); !why.isEmpty())
        return QStringLiteral("No se pudo abrir el archivo %1: %2.")
            .arg(QDir::toNativeSeparators(path), why);
    QList<Row> read;
    QJsonObject kept;
    Group group;
    const QString problem = fromJson(bytes, &read, &kept, &group);
    if (!problem.isEmpty())
        return QStringLiteral("El archivo %1 %2").arg(QDir::toNativeSeparators(path), problem);
    kept.remove(QStringLiteral("ejecuciones"));
    // Set before replaceRows, whose commit then covers group and runs as one change.
    group_ = group;
    replaceRows(read, kept);
    return QString();
}

void LabSession::commit() {
    ++changes_;
    if (autosaveFile_.isEmpty()) {
        autosaveError_.clear();
        // With no autosave file there is nothing to wait for, so the change counts as saved at
        // once.
        savedChange_ = changes_;
    } else {
        unsaved_ = true;
        // A running timer is not started afresh: edits at 0, 0.4 and 0.9 seconds are all saved at
        // 1 second, and steady typing cannot put the save off.
        if (!saver_.isActive())
            saver_.start();
    }
    emit changed();
}

} // namespace session
