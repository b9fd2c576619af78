// The desktop's session code as a command for the page's tests:
//   session-loader leer FILE   reads FILE as the desktop reads a session file: on success writes
//                              the session again as the desktop saves it (exit 0), else the
//                              reason it gives (exit 1)
//   session-loader ejemplo     writes a session made by the desktop's own session code
//   session-loader csv FILE DIR coma|punto
//                              writes FILE's table as the desktop's session window saves it as
//                              CSV, with the water density table of DIR
//   session-loader archivo NAME writes the name of the file the desktop keeps group NAME's
//                              session in
#include "run/export.h"
#include "run/flow.h"
#include "session/labsession.h"
#include "session/sessiontable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimeZone>
#include <cstdio>

namespace {

int write(const QByteArray& bytes, int code) {
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    return code;
}

int readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return write("no se pudo abrir\n", 2);
    QList<session::Row> rows;
    QJsonObject kept;
    session::Group group;
    const QString problem = session::fromJson(file.readAll(), &rows, &kept, &group);
    if (!problem.isEmpty())
        return write(problem.toUtf8(), 1);
    kept.remove(QStringLiteral("ejecuciones"));
    return write(session::toJson(rows, kept, group), 0);
}

int example() {
    session::LabSession lab;
    run::RunInput input;
    input.pamb = 695.38560000000123; // more digits than PASS.txt receives
    run::Results results{31.25, 96.85, 101.5, 96.85, 29.75, 0.0123456, 0.0021234};
    const QDateTime time(QDate(2026, 5, 4), QTime(10, 15, 30), QTimeZone(7200));
    lab.setGroup(
        {QStringLiteral("Grupo 3"), {QStringLiteral("Ana Pérez"), QStringLiteral("Luis Gil")}},
        time);
    lab.addRun(input, results, time);
    lab.setMeasured(0, session::T2, 30.5);
    lab.setMeasured(0, session::FlowEvap, 0.011);
    lab.setNote(0, QStringLiteral("caudal inestable, válvula «B»"));
    input.t1 = 300;
    input.unit = run::TemperatureUnit::Kelvin;
    input.method = run::Method::Literature;
    results.solution = run::Solution::Direct;
    // Made under a practice that lets a group leave its ranges, and outside them.
    lab.addRun(input, results, time.addSecs(600),
               session::RunPractice{QStringLiteral("Práctica 4: caudal"), QString(64, 'a'), false});
    return write(session::toJson(lab.rows(), lab.entries(), lab.group()), 0);
}

// The window's CSV: the table's cells with every digit, then the group on every row.
int csv(const QString& path, const QString& directory, const QString& dialectName) {
    QFile file(path);
    QList<session::Row> rows;
    session::Group group;
    if (!file.open(QIODevice::ReadOnly) ||
        !session::fromJson(file.readAll(), &rows, nullptr, &group).isEmpty() ||
        !run::loadWaterDensity(directory).isEmpty())
        return write("no se pudo leer\n", 1);
    const run::CsvDialect dialect =
        dialectName == QLatin1String("coma") ? run::CsvDialect::Comma : run::CsvDialect::Point;
    QList<QStringList> cells =
        session::tableCells(rows, [dialect](double v) { return run::csvNumber(v, dialect); });
    for (QStringList& row : cells)
        row << group.name << group.students.join(QStringLiteral(", "));
    return write(run::csvDocument(session::columnTitles()
                                      << QStringLiteral("Grupo") << QStringLiteral("Alumnos"),
                                  cells, dialect),
                 0);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("leer"))
        return readFile(args[2]);
    if (args.size() == 2 && args[1] == QLatin1String("ejemplo"))
        return example();
    if (args.size() == 5 && args[1] == QLatin1String("csv"))
        return csv(args[2], args[3], args[4]);
    if (args.size() == 3 && args[1] == QLatin1String("archivo"))
        return write(QFileInfo(session::groupSessionPath(args[2])).fileName().toUtf8() + '\n', 0);
    std::fputs(
        "uso: session-loader leer FICHERO | ejemplo | csv FICHERO DIR coma|punto | archivo GRUPO\n",
        stderr);
    return 2;
}
