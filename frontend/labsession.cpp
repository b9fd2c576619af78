/*
 * Keeps a list of simulator runs, the values measured beside them and the group's students, and
 * carries them to and from a JSON file. fromJson() checks a file whole and reports the first
 * problem as a Spanish phrase; toJson() lays the current data over the entries kept from the file
 * read. Changes to the session's content end in commit(), which counts them and arms a one-second
 * timer. The timer hands copies to a background thread, and saved() compares the number of the
 * change written with the current one to decide whether another save is due.
 */
#include "labsession.h"

#include "core/quantities.h"
#include "rangos.h"
#include "run/checks.h"
#include "run/export.h"
#include "run/groupname.h"
#include "run/inputfile.h"
#include "run/numbers.h"
#include "run/runinput.h"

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

// fileKey() indexes core::kOutputs with a session quantity, so a differing count would read past
// the table or leave an output out of the file. The order must agree as well, which this does not
// check.
static_assert(QuantityCount == core::kOutputCount, "a session keeps every output of a run");

// An output's key in the session file.
const char* fileKey(int quantity) {
    return core::kOutputs[quantity].name;
}

// The inputs' keys in the file, in PASS.txt's order (the two codes are written as words).
const char* const inputKeys[6] = {"T1", "Tamb", "Pamb", "presion", "nivel", "rotametro"};

// Gives the field that goes with inputKeys[i], for i from 0 to 5, unchecked. Both lists must keep
// the same order, or values are filed under another input's key. The pointer leads into `input`,
// so loops can read and write the six numbers alike.
double* inputField(run::RunInput& input, int i) {
    double* fields[6] = {&input.t1,       &input.tamb,  &input.pamb,
                         &input.pressure, &input.level, &input.rotameter};
    return fields[i];
}

// A run as the file holds it: written over what was read for it, so that entries this version
// does not know stay.
QJsonObject rowObject(const Row& row) {
    QJsonObject o = row.kept;
    QJsonObject input = o.value(QStringLiteral("entrada")).toObject();
    // A copy, because inputField() wants an input it may change and the row is const.
    run::RunInput in = row.input;
    for (int i = 0; i < 6; ++i)
        input.insert(QLatin1String(inputKeys[i]), *inputField(in, i));
    input.insert(QStringLiteral("unidadT1"), run::unitName(row.input.unit));
    input.insert(QStringLiteral("metodo"), run::methodWord(row.input.method));

    QJsonObject simulated = o.value(QStringLiteral("simulado")).toObject();
    for (int q = 0; q < QuantityCount; ++q)
        simulated.insert(QLatin1String(fileKey(q)), simulatedValue(row.results, q));

    QJsonObject measured = o.value(QStringLiteral("medido")).toObject();
    for (int q = 0; q < QuantityCount; ++q) {
        // The kept object may still hold a measurement that has since been cleared, so the key is
        // removed first and comes back only when there is a value.
        measured.remove(QLatin1String(fileKey(q)));
        if (row.measured[q])
            measured.insert(QLatin1String(fileKey(q)), *row.measured[q]);
    }

    o.insert(QStringLiteral("hora"), row.time.toString(Qt::ISODate));
    o.insert(QStringLiteral("entrada"), input);
    o.insert(QStringLiteral("simulado"), simulated);
    o.insert(QStringLiteral("solucion"), run::solutionName(row.results.solution));
    o.insert(QStringLiteral("medido"), measured);
    o.insert(QStringLiteral("nota"), row.note);
    return o;
}

// Reading a file: each step names what it found wrong, or leaves `problem` empty.
struct Reader {
    QString problem;
    int run = 0; // 1-based number of the run being read

    // Keeps the first problem only: the steps after it carry on with empty objects and zeros, and
    // their complaints would just be consequences.
    void fail(const QString& what) {
        if (problem.isEmpty())
            problem = QStringLiteral("la ejecución %1 %2").arg(run).arg(what);
    }
    QJsonObject object(const QJsonObject& parent, const char* key) {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (!v.isObject())
            fail(QStringLiteral("no tiene el apartado «%1»").arg(QLatin1String(key)));
        return v.toObject();
    }
    // An empty result means either an absent optional entry, with no problem noted, or a bad
    // entry, with one noted. A JSON null is not absent: it fails even where the entry is optional.
    std::optional<double> number(const QJsonObject& parent, const char* key, bool required) {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return std::nullopt;
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(QStringLiteral("no tiene un número en «%1»").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v.toDouble();
    }
};

// Whole seconds, with the offset from UTC it was taken at: what the file keeps.
QDateTime fileTime(const QDateTime& time) {
    const QDateTime seconds = time.addMSecs(-time.time().msec());
    // Qt writes a local time in ISO form without its offset, and timeOfText() refuses such text.
    // With the offset fixed, 10:15:30.750 two hours ahead of UTC is written as 10:15:30+02:00.
    return seconds.toOffsetFromUtc(seconds.offsetFromUtc());
}

// "hora" as the file is written: ISO 8601 with the date, the time and the offset from UTC.
QDateTime timeOfText(const QString& text) {
    // Qt would take a text without an offset as this computer's local time, so the pattern demands
    // Z, +02, +0200 or +02:00. The seconds may be missing. A text of the right shape can still
    // name an impossible date, such as month 13, and then fromString() gives an invalid time too.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}([.,]\d+)?)?(Z|[+-]\d{2}(:?\d{2})?)$)"));
    return shape.match(text).hasMatch() ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
}

// The inputs of a run as only the window sends them: each one inside its range (rangos.h), T1
// in the run's unit.
void checkRanges(Reader& reader, const run::RunInput& in) {
    const QString unit = run::unitName(in.unit);
    const auto between = [](double from, double to, const QString& unit) {
        return QStringLiteral("de %1 a %2 %3")
            .arg(run::shownNumber(from), run::shownNumber(to), unit);
    };
    const auto aboveZero = [](double to, const QString& unit) {
        return QStringLiteral("mayor que 0 y de hasta %1 %2").arg(run::shownNumber(to), unit);
    };
    // An empty answer from a run:: check counts as inside; Tamb and Pamb are compared here, both
    // ends allowed. T1's limits go through shownTemperature(), so that the message gives them in
    // the unit of the value it quotes. If several inputs are outside, the first in this table is
    // the one reported.
    const struct {
        const char* key;
        double value;
        bool inside;
        QString range;
    } inputs[] = {
        {"T1", in.t1, run::inletProblem(run::inletCelsius(in), in.unit).isEmpty(),
         between(run::shownTemperature(RANGO_T1_MIN, in.unit),
                 run::shownTemperature(RANGO_T1_MAX, in.unit), unit)},
        {"Tamb", in.tamb, in.tamb >= RANGO_TAMB_MIN && in.tamb <= RANGO_TAMB_MAX,
         between(RANGO_TAMB_MIN, RANGO_TAMB_MAX, QStringLiteral("ºC"))},
        {"Pamb", in.pamb, in.pamb >= RANGO_PAMB_MIN && in.pamb <= RANGO_PAMB_MAX,
         between(RANGO_PAMB_MIN, RANGO_PAMB_MAX, QStringLiteral("mmHg"))},
        {"presion", in.pressure, run::pressureProblem(in.pressure).isEmpty(),
         aboveZero(RANGO_PRESION_MAX, QStringLiteral("psig"))},
        {"nivel", in.level, run::levelProblem(in.level).isEmpty(),
         aboveZero(RANGO_NIVEL_MAX, QStringLiteral("cm"))},
        {"rotametro", in.rotameter, run::rotameterProblem(in.rotameter).isEmpty(),
         between(RANGO_ROTAMETRO_MIN, RANGO_ROTAMETRO_MAX, QStringLiteral("GPM"))},
    };
    for (const auto& input : inputs)
        if (!input.inside)
            reader.fail(
                QStringLiteral("tiene «%1» = %2, fuera de lo que admite la ventana (%3)")
                    .arg(QLatin1String(input.key), run::quotedNumber(input.value), input.range));
}

// Reads to the end even after a failure, with zeros for the missing numbers. The row is therefore
// usable only while reader.problem is empty, which fromJson() tests after each run.
Row readRow(Reader& reader, const QJsonObject& o) {
    Row row;
    // The whole object is kept, known entries included; rowObject() later writes over those and
    // leaves the rest.
    row.kept = o;
    row.time = timeOfText(o.value(QStringLiteral("hora")).toString());
    if (!row.time.isValid())
        reader.fail(QStringLiteral("no tiene una hora válida (ISO 8601 con la fecha, la hora y "
                                   "la diferencia con UTC, como 2026-05-04T10:15:30+02:00)"));

    const QJsonObject input = reader.object(o, "entrada");
    for (int i = 0; i < 6; ++i)
        *inputField(row.input, i) = reader.number(input, inputKeys[i], true).value_or(0);
    const std::optional<run::TemperatureUnit> unit =
        run::unitNamed(input.value(QStringLiteral("unidadT1")).toString());
    if (unit)
        row.input.unit = *unit;
    else
        reader.fail(QStringLiteral("no tiene una unidad de T1 válida (K, ºC o ºF)"));
    // Only the words the file is written with.
    const QString word = input.value(QStringLiteral("metodo")).toString();
    const std::optional<run::Method> method = run::methodOfWord(word);
    if (method && run::methodWord(*method) == word)
        row.input.method = *method;
    else
        reader.fail(QStringLiteral("no tiene un método válido (nueva o bibliografica)"));
    checkRanges(reader, row.input);

    const QJsonObject simulated = reader.object(o, "simulado");
    double values[QuantityCount];
    for (int q = 0; q < QuantityCount; ++q)
        values[q] = reader.number(simulated, fileKey(q), true).value_or(0);
    // The values must stand in the order of the fields of run::Results. The solution is not among
    // them and keeps its default when the file has no "solucion".
    row.results = {values[T2], values[T3],       values[T4],      values[T5],
                   values[T6], values[FlowEvap], values[FlowCond]};
    // Runs saved before the engine had a direct solution were all solved by its loops.
    const QJsonValue solution = o.value(QStringLiteral("solucion"));
    if (!solution.isUndefined()) {
        const std::optional<run::Solution> s = run::solutionNamed(solution.toString());
        if (s)
            row.results.solution = *s;
        else
            reader.fail(QStringLiteral("no tiene una solución válida (iterativa o directa)"));
    }

    const QJsonObject measured = reader.object(o, "medido");
    // An output that was not measured is simply absent from the file, so these numbers are not
    // required.
    for (int q = 0; q < QuantityCount; ++q)
        row.measured[q] = reader.number(measured, fileKey(q), false);

    const QJsonValue note = o.value(QStringLiteral("nota"));
    if (!note.isString() && !note.isUndefined())
        reader.fail(QStringLiteral("tiene una nota que no es un texto"));
    row.note = note.toString();
    return row;
}

// A list of texts into *texts; false when it holds anything else.
bool textList(const QJsonValue& list, QStringList* texts) {
    // A value that is no list gives an empty loop and true, so an absent list counts as an empty
    // one and callers check the type themselves. After a false, *texts may hold the texts that
    // came before the bad one.
    for (const QJsonValue& v : list.toArray()) {
        if (!v.isString())
            return false;
        *texts << v.toString();
    }
    return true;
}

} // namespace

QString quantityName(int quantity) {
    return QLatin1String(fileKey(quantity));
}

bool isFlow(int quantity) {
    return quantity == FlowEvap || quantity == FlowCond;
}

// The array must follow the numbering of the quantities, as fileKey() does, because rowObject()
// pairs the two by index.
double simulatedValue(const run::Results& r, int quantity) {
    const double values[QuantityCount] = {r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond};
    return values[quantity];
}

// Simulated minus measured: a plain difference for temperatures, a percentage of the measured
// value for flows. A temperature of 350 against a measured 352 gives -2; a flow of 11 against a
// measured 10 gives 10 %. There is no result without a measurement, nor for a flow measured as 0,
// which would be the divisor.
std::optional<double> deviation(const Row& row, int quantity) {
    const std::optional<double> measured = row.measured[quantity];
    if (!measured)
        return std::nullopt;
    const double difference = simulatedValue(row.results, quantity) - *measured;
    if (!isFlow(quantity))
        return difference;
    if (*measured == 0)
        return std::nullopt;
    return difference / *measured * 100.0;
}

// The sign does not matter, and a deviation equal to the limit is not large. The value must be in
// the units deviation() gives: percent for flows, degrees for the rest.
bool isLarge(int quantity, double deviation) {
    return std::fabs(deviation) >
           (isFlow(quantity) ? largeFlowDeviation : largeTemperatureDeviation);
}

// Indexes count from 0 and the text from 1: {2} gives "la ejecución 3", {0, 2, 4} gives "las
// ejecuciones 1, 3 y 5", and an empty list gives an empty text.
QString runsPhrase(const QList<int>& indexes) {
    QStringList numbers;
    for (int i : indexes)
        numbers << QString::number(i + 1);
    if (numbers.size() <= 1)
        return numbers.isEmpty() ? QString() : QStringLiteral("la ejecución ") + numbers[0];
    const QString last = numbers.takeLast();
    return QStringLiteral("las ejecuciones %1 y %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// Group G with students A and B reads "G (A, B)"; without students only the name is left.
QString groupLine(const Group& group) {
    if (group.isEmpty())
        return QString();
    if (group.students.isEmpty())
        return group.name;
    return QStringLiteral("%1 (%2)").arg(group.name, group.students.join(QStringLiteral(", ")));
}

QByteArray toJson(const QList<Row>& rows, const QJsonObject& kept, const Group& group) {
    QJsonArray runs;
    for (const Row& row : rows)
        runs.append(rowObject(row));
    // Starting from `kept` carries unknown entries along; the ones inserted below replace their
    // namesakes in it.
    QJsonObject file = kept;
    file.insert(QStringLiteral("formato"), QString::fromUtf8(fileFormat));
    file.insert(QStringLiteral("version"), fileVersion);
    // The group's entries this version does not know stay with it.
    QJsonObject g = file.take(QStringLiteral("grupo")).toObject();
    // take() has already removed "grupo", so an empty group leaves the file without that entry,
    // unknown parts included.
    if (!group.isEmpty()) {
        g.insert(QStringLiteral("nombre"), group.name);
        g.insert(QStringLiteral("alumnos"), QJsonArray::fromStringList(group.students));
        QJsonArray history;
        for (const StudentsChange& change : group.history) {
            QJsonObject entry;
            if (change.time.isValid())
                entry.insert(QStringLiteral("hora"), change.time.toString(Qt::ISODate));
            entry.insert(QStringLiteral("alumnos"), QJsonArray::fromStringList(change.students));
            history.append(entry);
        }
        // Without this, the history in the kept entry would outlive one that is now empty.
        g.remove(QStringLiteral("historial"));
        if (!history.isEmpty())
            g.insert(QStringLiteral("historial"), history);
        file.insert(QStringLiteral("grupo"), g);
    }
    file.insert(QStringLiteral("ejecuciones"), runs);
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

// Returns an empty text on success, or else a phrase to follow the file's name, as openFrom() uses
// it. The outputs are written only after the last run has passed, so a refused file leaves them as
// they were. `kept` and `group` may be null; `rows` may not.
QString fromJson(const QByteArray& bytes, QList<Row>* rows, QJsonObject* kept, Group* group) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull())
        return QStringLiteral("no es un archivo JSON válido (%1).")
            .arg(run::jsonSyntaxProblem(bytes, error));
    // Valid JSON with a list at the top gives an empty object here, and the format check then
    // refuses it.
    const QJsonObject file = doc.object();
    if (file.value(QStringLiteral("formato")).toString() != QString::fromUtf8(fileFormat))
        return QStringLiteral("no es un archivo de sesión de laboratorio del simulador.");
    const QJsonValue version = file.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != fileVersion)
        return QStringLiteral("es de una versión del formato que este programa no conoce (%1).")
            .arg(version.isDouble() ? QString::number(version.toDouble())
                                    : QStringLiteral("sin número"));
    const QJsonValue runs = file.value(QStringLiteral("ejecuciones"));
    if (!runs.isArray())
        return QStringLiteral("no tiene la lista de ejecuciones.");

    Group readGroup;
    const QJsonValue g = file.value(QStringLiteral("grupo"));
    if (!g.isUndefined()) {
        const QJsonObject o = g.toObject();
        const QJsonValue name = o.value(QStringLiteral("nombre"));
        const QJsonValue students = o.value(QStringLiteral("alumnos"));
        if (!g.isObject() || !name.isString() || name.toString().trimmed().isEmpty())
            return QStringLiteral("no tiene el nombre del grupo (\"grupo\": {\"nombre\": ...}).");
        if (!students.isUndefined() && !students.isArray())
            return QStringLiteral("no tiene la lista de alumnos del grupo como lista de textos.");
        readGroup.name = name.toString();
        if (!textList(students, &readGroup.students))
            return QStringLiteral("tiene en la lista de alumnos algo que no es un texto.");
        const QJsonValue history = o.value(QStringLiteral("historial"));
        if (!history.isUndefined() && !history.isArray())
            return QStringLiteral("no tiene el historial de los alumnos del grupo como lista.");
        for (const QJsonValue& v : history.toArray()) {
            const QJsonObject entry = v.toObject();
            const QJsonValue time = entry.value(QStringLiteral("hora"));
            StudentsChange change;
            change.time = timeOfText(time.toString());
            // A change without "hora" is accepted and its time stays invalid: setGroup() makes
            // such an entry for a list of unknown date, and toJson() writes it without the key. A
            // "hora" that is there but cannot be read is refused.
            if (!v.isObject() || !entry.value(QStringLiteral("alumnos")).isArray() ||
                !textList(entry.value(QStringLiteral("alumnos")), &change.students) ||
                (!time.isUndefined() && !change.time.isValid()))
                return QStringLiteral("tiene en el historial de los alumnos del grupo un cambio "
                                      "sin su lista de alumnos o sin una hora válida.");
            readGroup.history << change;
        }
    }

    Reader reader;
    QList<Row> read;
    for (const QJsonValue& v : runs.toArray()) {
        ++reader.run;
        if (!v.isObject())
            reader.fail(QStringLiteral("no es un apartado de la lista"));
        read.append(readRow(reader, v.toObject()));
        if (!reader.problem.isEmpty())
            return reader.problem + QLatin1Char('.');
    }
    *rows = read;
    if (kept)
        *kept = file;
    if (group)
        *group = readGroup;
    return QString();
}

QString autosavePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("sesion-laboratorio.json"));
}

// Names that share a run::groupKey() are one group, and also share a session file, since
// groupSessionPath() builds its name from the same key.
bool sameGroupName(const QString& a, const QString& b) {
    return run::groupKey(a) == run::groupKey(b);
}

QString groupSessionPath(const QString& name) {
    return QFileInfo(autosavePath())
        .dir()
        .filePath(QStringLiteral("sesion-grupo-%1.json").arg(run::groupKey(name)));
}

QString groupNameProblem(const QString& name) {
    // Counts code points, so a character that QString holds as two units counts once.
    const qsizetype characters = name.toUcs4().size();
    if (characters > longestGroupName)
        return QStringLiteral("El nombre del grupo tiene %1 caracteres; se admiten hasta %2.")
            .arg(characters)
            .arg(longestGroupName);
    // Room beside it for the names the window gives copies of the file and for its lock:
    // file systems take names of up to 255 bytes.
    if (QFile::encodeName(QFileInfo(groupSessionPath(name)).fileName()).size() > 200)
        return QStringLiteral("Con este nombre el archivo de la sesión del grupo tendría un "
                              "nombre demasiado largo para el sistema de archivos: acórtelo.");
    return QString();
}

QList<Group> knownGroups() {
    QList<Group> groups;
    const QDir dir = QFileInfo(autosavePath()).dir();
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("sesion-grupo-*.json")}, QDir::Files, QDir::Name)) {
        QByteArray bytes;
        QList<Row> rows;
        Group group;
        // A file counts only if it reads without a problem, holds a group and lies at the path
        // that group's name leads to. A copy under another name is thus passed over and does not
        // list its group twice.
        if (run::readInputFile(info.filePath(), &bytes).isEmpty() &&
            fromJson(bytes, &rows, nullptr, &group).isEmpty() && !group.isEmpty() &&
            groupSessionPath(group.name) == info.filePath())
            groups << group;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return groups;
}

LabSession::LabSession(QObject* parent) : QObject(parent) {
    // One thread that stays for every save: the memory it takes for one is there for the next.
    writer_.setMaxThreadCount(1);
    writer_.setExpiryTimeout(-1);
    // Being single-shot, the timer is active only while a save is due; commit() and saved() rely
    // on that to avoid restarting it.
    saver_.setSingleShot(true);
    saver_.setInterval(1000);
    connect(&saver_, &QTimer::timeout, this, &LabSession::startSaving);
}

LabSession::~LabSession() {
    // Writes the last changes before the members go, and first waits for the background thread,
    // which holds `this` for its queued call. No signals are sent from here.
    save(false);
}

void LabSession::setAutosaveFile(const QString& path) {
    // Must come before the path changes, or changes still waiting for the earlier file would go to
    // the new one. The new file is not written until the next change.
    saveNow();
    autosaveFile_ = path;
    autosaveError_.clear();
    // What the earlier file could not take is not the new file's to hold.
    savedChange_ = changes_;
    unsaved_ = false;
}

void LabSession::saveNow() {
    save(true);
}

void LabSession::save(bool signal) {
    saver_.stop();
    endSaving(signal);
    // endSaving() may have started the timer again through saved(), if the background save failed
    // or was already out of date. The direct save below takes its place.
    saver_.stop();
    if (!unsaved_)
        return;
    saved(changes_, saveTo(autosaveFile_), signal);
}

// The save a second after a change: the session as it is now, written by a thread of its own.
// One under way is let end first (it tells when it has).
void LabSession::startSaving() {
    // A timer call that comes during a save is dropped, but its changes are not: saved() starts
    // the timer again when that save ends.
    if (writing_ || !unsaved_)
        return;
    writing_ = true;
    writtenChange_ = changes_;
    writeError_ = std::make_shared<QString>();
    // The thread works on copies taken here, so the session can go on changing meanwhile. It uses
    // `this` only to queue the call back, and its error text is read after waitForDone().
    writer_.start([this, rows = rows_, kept = kept_, group = group_, path = autosaveFile_,
                   error = writeError_] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        *error = run::saveFileWhole(path, toJson(rows, kept, group));
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                // Before this queued call runs, save() may have ended this write and a newer one
                // may have begun. Each write has its own error text, so another pointer tells that
                // the call is out of date. If no newer write began, endSaving() finds writing_
                // false and returns.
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
    writer_.waitForDone();
    writing_ = false;
    saved(writtenChange_, *writeError_, signal);
}

// `change` is the last change that the write contains. With 5 written and changes_ at 7,
// savedChange_ becomes 5 and the timer starts again; with both at 7 nothing more is due. An error
// leaves savedChange_ alone, so the save is tried again a second later.
void LabSession::saved(quint64 change, const QString& error, bool signal) {
    autosaveError_ = error;
    if (error.isEmpty())
        savedChange_ = std::max(savedChange_, change);
    unsaved_ = savedChange_ != changes_;
    // A failed save is tried again, and the changes made while one was under way are saved too.
    if (unsaved_ && !saver_.isActive())
        saver_.start();
    if (!signal)
        return;
    if (!autosaveError_.isEmpty())
        emit autosaveFailed(autosaveError_);
    // Sent after a failed save too, following autosaveFailed(): it tells that a save has ended.
    emit autosaved();
}

void LabSession::setGroup(const Group& group, const QDateTime& time) {
    const bool same = !group_.isEmpty() && sameGroupName(group_.name, group.name);
    if (same && group_ == group)
        return;
    Group next = group;
    // The history comes from the session, not from the caller: the same group continues it and
    // another group starts afresh. Going from students {A} without a history to {A, B} gives two
    // entries, {A} without a time and {A, B} with one.
    next.history = same ? group_.history : QList<StudentsChange>();
    if (!next.isEmpty()) {
        // The list a file held before its changes were kept goes first, without a time.
        if (same && next.history.isEmpty() && group_.students != group.students)
            next.history << StudentsChange{QDateTime(), group_.students};
        if (next.history.isEmpty() || next.history.last().students != group.students)
            next.history << StudentsChange{fileTime(time), group.students};
    }
    group_ = next;
    commit();
}

void LabSession::addRun(const run::RunInput& input, const run::Results& results,
                        const QDateTime& time, const std::optional<RunPractice>& practice) {
    Row row;
    row.time = fileTime(time);
    // The inputs as PASS.txt gave them to the engine (15 significant digits).
    row.input = input;
    for (int i = 0; i < 6; ++i)
        *inputField(row.input, i) = run::asSent(*inputField(row.input, i));
    row.results = results;
    // The run keeps its own `inside` mark, while the title and checksum belong to the session,
    // where a later practice replaces them. A run without a practice leaves them as they are.
    if (practice) {
        row.kept.insert(QStringLiteral("dentroDeRangos"), practice->inside);
        QJsonObject p;
        p.insert(QStringLiteral("titulo"), practice->title);
        p.insert(QStringLiteral("sha256"), practice->checksum);
        kept_.insert(QStringLiteral("practica"), p);
    }
    rows_.append(row);
    // Receivers find the new row in place, but the change is not yet counted and changed() comes
    // after this.
    emit runAdded();
    commit();
}

bool LabSession::repeatsLastRun(const run::RunInput& input, const QDateTime& time) const {
    if (rows_.isEmpty())
        return false;
    const Row& last = rows_.last();
    // The file keeps whole seconds.
    const qint64 after = last.time.secsTo(time.addMSecs(-time.time().msec()));
    // A run stored at 10:15:30 and one asked for at 10:15:33.900 are 3 seconds apart. A clock set
    // back gives a negative number and no repeat. Inputs are compared through passFields() because
    // the stored ones went through asSent() and may differ from the raw ones in their last digits.
    return after >= 0 && after <= repeatSeconds &&
           run::passFields(last.input) == run::passFields(input);
}

// The index must be that of an existing row, here and in the two setters below.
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

// Setting the value already there returns before commit(), so it sends no signal and causes no
// save. Two empty values are equal, so clearing twice does nothing either.
void LabSession::setMeasured(int index, int quantity, std::optional<double> value) {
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

// Writes on the calling thread and leaves the change counters alone; save() hands the result to
// saved(), which takes an empty text as success.
QString LabSession::saveTo(const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return run::saveFileWhole(path, toJson(rows_, kept_, group_));
}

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
    // Spares a second copy of the runs; toJson() writes its own list under this key anyway.
    kept.remove(QStringLiteral("ejecuciones"));
    // Set before replaceRows(), whose commit() sends the one changed() for the whole opening:
    // receivers must find the new group and rows together.
    group_ = group;
    replaceRows(read, kept);
    return QString();
}

// A running timer is not started afresh, so under steady changes the save still comes about a
// second after the first of them. Without an autosave file each change counts as saved at once.
void LabSession::commit() {
    ++changes_;
    if (autosaveFile_.isEmpty()) {
        autosaveError_.clear();
        savedChange_ = changes_;
    } else {
        unsaved_ = true;
        if (!saver_.isActive())
            saver_.start();
    }
    emit changed();
}

} // namespace session
