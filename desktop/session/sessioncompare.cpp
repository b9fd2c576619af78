/*
 * Compares the laboratory sessions of several groups: it reads their files, runs their inputs
 * through the simulation engine again, and sets the results beside the stored and the measured
 * values. A session comes in through readSessionFile(), and recheckSessions() then gives it one
 * check per run, in the order of its rows. Deviations, means and tables take their results from
 * comparedResults(), so they agree on which results count for a run. The tables are plain text
 * cells; the FixedText passed in decides how numbers look, which lets the same code serve a locale
 * or a CSV dialect.
 */
#include "session/sessioncompare.h"

#include "run/inputfile.h"
#include "run/numbers.h"
#include "run/rundir.h"
#include "run/study.h"
#include "session/sessiontable.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cmath>

namespace session {

namespace {

// The decimals resultados.txt writes a quantity with, and those of a deviation as the
// comparison rounds it.
int resultDecimals(int quantity) {
    return run::shownDecimals(resultShown(quantity));
}
int deviationDecimals(int quantity) {
    return run::shownDecimals(deviationShown(quantity));
}

const QString checkTitle = QStringLiteral("Comprobación con el modelo");
const QString t4Title = QStringLiteral("T4 sin sobrecalentamiento");

// The numbers go through `number` with the decimals checkOf() compared them at, so the two values
// quoted for a differing quantity do not read alike. Only Differs leaves the switch; the other
// states return their whole text there.
QString checkText(const RunCheck& check, const Row& row, const FixedText& number) {
    switch (check.state) {
    case RunCheck::State::Unchecked:
        return QStringLiteral("sin comprobar");
    case RunCheck::State::Same:
        return QStringLiteral("coincide");
    case RunCheck::State::Refused:
        return QStringLiteral("el modelo no da resultados ahora (%1)").arg(check.reason);
    case RunCheck::State::Differs:
        break;
    }
    QStringList values;
    for (int q : check.differing)
        values << QStringLiteral("%1 %2 en el archivo, %3 ahora")
                      .arg(quantityName(q),
                           number(simulatedValue(row.results, q), resultDecimals(q)),
                           number(simulatedValue(check.fresh, q), resultDecimals(q)));
    return QStringLiteral("difiere del archivo: ") + values.join(QStringLiteral("; "));
}

} // namespace

// A session without a group goes by its file name, so that several such sessions can still be told
// apart in the tables.
QString GroupSession::label() const {
    return group.isEmpty() ? QStringLiteral("(sin grupo: %1)").arg(QFileInfo(path).fileName())
                           : group.name;
}

// Reads into a local session and assigns it only once both steps have succeeded, so on failure
// *session stays as it was. On success it is replaced whole, earlier checks included.
QString readSessionFile(const QString& path, GroupSession* session) {
    QByteArray bytes;
    if (const QString why = run::readInputFile(path, &bytes); !why.isEmpty())
        return QStringLiteral("No se pudo abrir el archivo %1: %2.")
            .arg(QDir::toNativeSeparators(path), why);
    GroupSession read;
    read.path = path;
    const QString problem = fromJson(bytes, &read.rows, nullptr, &read.group);
    // The text from fromJson() continues the sentence begun here, with the file as its subject.
    if (!problem.isEmpty())
        return QStringLiteral("El archivo %1 %2").arg(QDir::toNativeSeparators(path), problem);
    *session = read;
    return QString();
}

// Keeps the first spelling of each file, in the order given: "a.json" followed by "./a.json"
// leaves "a.json" alone. The key serves only to compare; the paths returned are the caller's own.
QStringList distinctFiles(const QStringList& paths) {
    QStringList files, seen;
    for (const QString& path : paths) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // The canonical path is empty for a file that does not exist. The absolute path stands in
        // for it, otherwise all missing files would share one key and only the first would be kept
        // to be reported.
        const QString key = canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
        if (seen.contains(key))
            continue;
        seen << key;
        files << path;
    }
    return files;
}

RunCheck checkOf(const Row& row, const run::RunOutcome& outcome) {
    RunCheck check;
    if (!outcome.ok() || !outcome.results) {
        check.state = RunCheck::State::Refused;
        check.reason = outcome.reason();
        return check;
    }
    check.fresh = *outcome.results;
    // The values are compared as shown, not as doubles, because the file's results and the fresh
    // ones should differ only where a reader could see it. With one decimal, 80.01 and 80.04 would
    // both read 80.0 and count as the same.
    for (int q = 0; q < QuantityCount; ++q)
        if (run::shownResult(simulatedValue(row.results, q), resultDecimals(q)) !=
            run::shownResult(simulatedValue(check.fresh, q), resultDecimals(q)))
            check.differing << q;
    check.state = check.differing.isEmpty() ? RunCheck::State::Same : RunCheck::State::Differs;
    return check;
}

// Returns an empty text on success, else why the check was not made; the sessions' checks are
// replaced only on success. The event loop below lets other events run meanwhile, so the caller
// must keep the sessions and their rows unchanged until this returns: results are matched to rows
// by position.
QString recheckSessions(QList<GroupSession>* sessions, const QString& dataDirectory,
                        const std::function<bool()>& stop) {
    if (!QFileInfo(run::enginePath(dataDirectory)).isExecutable())
        return QStringLiteral("no se encuentra el programa de simulación kalvex en %1")
            .arg(QDir::toNativeSeparators(dataDirectory));
    // The probe is gone again at the end of this if, before the study starts. It turns a run
    // directory problem into one message instead of a refusal for each run.
    if (const run::RunDirectory probe(dataDirectory); !probe.error().isEmpty())
        return probe.error();
    QList<run::RunInput> inputs;
    for (const GroupSession& s : *sessions)
        for (const Row& row : s.rows)
            inputs << row.input;
    run::Study study(dataDirectory);
    QEventLoop loop;
    QObject::connect(&study, &run::Study::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    // `stop` is polled from a timer because this function is blocked in the loop while the study
    // runs. An empty `stop` means the check cannot be interrupted.
    QObject::connect(&watch, &QTimer::timeout, &study, [&] {
        if (stop && stop())
            study.cancel();
    });
    watch.start(50);
    study.start(inputs);
    // A study that has already finished will not emit finished() again, and a quit() sent before
    // exec() has no effect, so entering the loop then would wait forever.
    if (study.isRunning())
        loop.exec();
    // `stop` is asked once more after the loop, so it has to keep answering true once it has done
    // so. The old checks are still in place at this point.
    if (stop && stop())
        return QStringLiteral("interrumpido");
    // One counter runs through all sessions, in the order the inputs were gathered: with sessions
    // of 2 and 3 runs, the first takes points 0 and 1, the second 2 to 4.
    int point = 0;
    for (GroupSession& s : *sessions) {
        s.checks.clear();
        for (const Row& row : s.rows)
            s.checks << checkOf(row, study.points()[point++].outcome);
    }
    return QString();
}

// The results a run is compared by: the file's while it is unchecked, the fresh ones once the
// engine has given them, even if they show the same, and none when it refused.
std::optional<run::Results> comparedResults(const GroupSession& session, int row) {
    const RunCheck check = session.check(row);
    switch (check.state) {
    case RunCheck::State::Unchecked:
        return session.rows[row].results;
    case RunCheck::State::Refused:
        return std::nullopt;
    case RunCheck::State::Same:
    case RunCheck::State::Differs:
        break;
    }
    return check.fresh;
}

bool t4LeftOut(const GroupSession& session, int row) {
    const std::optional<run::Results> results = comparedResults(session, row);
    return results && results->t4WithoutSuperheating();
}

// Puts the compared results into a copy of the row, so deviation() sets them against the measured
// values of the file. T4 gives nothing when the compared run has no superheating.
std::optional<double> comparedDeviation(const GroupSession& session, int row, int quantity) {
    const std::optional<run::Results> results = comparedResults(session, row);
    if (!results || (quantity == T4 && t4LeftOut(session, row)))
        return std::nullopt;
    Row compared = session.rows[row];
    compared.results = *results;
    return deviation(compared, quantity);
}

QString t4LeftOutNote() {
    return run::t4WithoutSuperheatingNote() +
           QStringLiteral(
               "\nEs un artefacto del modelo: no lo compare con el T4 medido (queda fuera "
               "de ΔT4 y de su media).");
}

// Absolute values keep opposite signs from cancelling. Each quantity is divided by its own count:
// deviations of +1.5 and -0.5 with a third run not measured give (1.5 + 0.5) / 2 = 1.0 and a count
// of 2. Without any deviation the mean stays unset.
MeanDeviations meanAbsoluteDeviations(const GroupSession& session) {
    MeanDeviations means;
    std::array<double, QuantityCount> sums{};
    for (int r = 0; r < session.rows.size(); ++r)
        for (int q = 0; q < QuantityCount; ++q)
            if (const std::optional<double> d = comparedDeviation(session, r, q)) {
                sums[q] += std::fabs(*d);
                ++means.count[q];
            }
    for (int q = 0; q < QuantityCount; ++q)
        if (means.count[q] > 0)
            means.mean[q] = sums[q] / means.count[q];
    return means;
}

// Negative decimals select shownNumber(), for values without a fixed number of decimals;
// comparisonRows() passes -1 for these. The locale is captured by value, so the function may
// outlive the argument.
FixedText fixedText(const QLocale& locale) {
    return [locale](double value, int decimals) {
        return decimals < 0 ? run::shownNumber(value, locale)
                            : run::shownResult(value, decimals, locale);
    };
}

FixedText fixedText(run::CsvDialect dialect) {
    return [dialect](double value, int decimals) {
        QString text = fixedText(QLocale::c())(value, decimals);
        if (dialect == run::CsvDialect::Comma)
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    };
}

// The session table's columns but its T4 mark, which the comparison gives of the fresh run, last.
QStringList comparisonHeader() {
    QStringList header = {QStringLiteral("Grupo"), QStringLiteral("Nº")};
    for (int c = 0; c < ColumnCount; ++c)
        if (c != T4MarkColumn)
            header << columnTitle(c);
    return header << checkTitle << t4Title;
}

// Gives one line per run, its cells in the order of comparisonHeader(). A value that is lacking
// still adds an empty cell, or the cells after it would move under the wrong titles.
QList<QStringList> comparisonRows(const QList<GroupSession>& sessions, const FixedText& number) {
    const NumberText plain = [number](double v) { return number(v, -1); };
    QList<QStringList> rows;
    for (const GroupSession& s : sessions)
        for (int i = 0; i < s.rows.size(); ++i) {
            const Row& row = s.rows[i];
            const std::optional<run::Results> results = comparedResults(s, i);
            QStringList line = {s.label(), QString::number(i + 1)};
            for (int c = 0; c < ColumnCount; ++c) {
                const int q = columnQuantity(c);
                if (c == T4MarkColumn)
                    continue;
                // The solution belongs to the compared results, so it is taken here before
                // cellText() could read it from the file's row.
                if (c == SolutionColumn)
                    line << (results ? run::solutionName(results->solution) : QString());
                else if (q < 0)
                    line << cellText(row, c, plain);
                else if (columnCell(c) == Cell::Simulated)
                    line << (results ? number(simulatedValue(*results, q), resultDecimals(q))
                                     : QString());
                else if (columnCell(c) == Cell::Measured)
                    line << (row.measured[q] ? number(*row.measured[q], resultDecimals(q))
                                             : QString());
                else if (const std::optional<double> d = comparedDeviation(s, i, q))
                    line << number(roundedDeviation(q, *d), deviationDecimals(q));
                else
                    line << QString();
            }
            line << checkText(s.check(i), row, number)
                 << (results ? (results->t4WithoutSuperheating()
                                    ? QStringLiteral("sí: no se compara con el T4 medido")
                                    : QStringLiteral("no"))
                             : QString());
            rows << line;
        }
    return rows;
}

QStringList meansHeader() {
    QStringList header = {QStringLiteral("Grupo"), QStringLiteral("Alumnos"),
                          QStringLiteral("Ejecuciones")};
    for (int q = 0; q < QuantityCount; ++q)
        header << QStringLiteral("|Δ%1| medio (%2)")
                      .arg(quantityName(q), isFlow(q) ? QStringLiteral("%") : QStringLiteral("K"))
               << QStringLiteral("n Δ%1").arg(quantityName(q));
    return header << QStringLiteral("Difieren del archivo")
                  << QStringLiteral("Sin resultados ahora");
}

// The cells follow meansHeader(): a mean and its count for each quantity, then the two totals of
// the checks.
QList<QStringList> meansRows(const QList<GroupSession>& sessions, const FixedText& number) {
    QList<QStringList> rows;
    for (const GroupSession& s : sessions) {
        const MeanDeviations means = meanAbsoluteDeviations(s);
        QStringList row = {s.label(), s.group.students.join(QStringLiteral(", ")),
                           QString::number(s.rows.size())};
        for (int q = 0; q < QuantityCount; ++q)
            row << (means.mean[q]
                        ? number(roundedDeviation(q, *means.mean[q]), deviationDecimals(q))
                        : QString())
                << QString::number(means.count[q]);
        int differ = 0, refused = 0;
        for (const RunCheck& check : s.checks) {
            differ += check.state == RunCheck::State::Differs;
            refused += check.state == RunCheck::State::Refused;
        }
        // The totals stay blank unless there are runs and each has its check, since a 0 would read
        // as if no run differed or was refused.
        const bool checked = !s.rows.isEmpty() && s.checks.size() == s.rows.size();
        row << (checked ? QString::number(differ) : QString())
            << (checked ? QString::number(refused) : QString());
        rows << row;
    }
    return rows;
}

// Both tables go into one document, the runs first and the means after an extra line end, with
// numbers written alike in both.
QByteArray comparisonCsv(const QList<GroupSession>& sessions, run::CsvDialect dialect) {
    const FixedText number = fixedText(dialect);
    QByteArray means = run::csvDocument(meansHeader(), meansRows(sessions, number), dialect);
    // One byte-order mark, at the start of the file.
    if (means.startsWith("\xEF\xBB\xBF"))
        means.remove(0, 3);
    return run::csvDocument(comparisonHeader(), comparisonRows(sessions, number), dialect) +
           "\r\n" + means;
}

} // namespace session
