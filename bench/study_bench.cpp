// Times the parameter study: sweeps of the inlet temperature, 20 to 95 ºC, in 30 and in 500
// points, at the design point's other conditions (25 ºC, 10 psig, 73 cm, rotameter 12, the new
// correlation), with 1, 2, 4 and 8 engines at once and as many as the machine has cores.
//
// First whole runs of terval-estudio, the command-line study, each held to as many processor
// cores as it is to run engines (it runs as many engines as it may use cores), in turn with the
// same engine runs made without the study, held to the same cores: as many threads as cores,
// each running kalvex on one point after another in a directory of its own. For each it prints
// the time on N cores over the 1-core time divided by N, the target beside: what the study
// costs beyond the engines is the gap between the two, what the machine's other work takes the
// engines' own ratio. Given an earlier build's directory with --viejo, its terval-estudio runs
// the same studies in turn too, and the ratio of the two is printed; the two tables they write
// must hold the same values in the columns the old one writes. Then the study inside this
// process, as the window runs it: median wall time, points per second, the time to the first
// finished point, and the overhead over the same engine runs made as many at once in
// directories prepared beforehand, without the study.
//
//   study-bench [--viejo OLD_APP_DIR] [directory with kalvex, terval-estudio and the tables]
//
// The default directory is the build's app directory.

#include "run/rundir.h"
#include "run/runinput.h"
#include "run/study.h"
#include "traza.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QList<run::RunInput> sweep(int points) {
    run::StudyPlan plan;
    plan.base.pamb = 697.3;
    plan.from = 20;
    plan.to = 95;
    plan.points = points;
    QList<run::RunInput> inputs;
    run::studyInputs(plan, QLocale::c(), &inputs);
    return inputs;
}

// ---- Whole runs of terval-estudio

struct CliRun {
    double seconds;
    QByteArray table;
    bool ok;
};

// Holds the process about to start (a child of QProcess) to the first `cores` processor cores
// this one may use.
void holdToCores(QProcess& process, int cores) {
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([cores] {
        cpu_set_t allowed, held;
        CPU_ZERO(&held);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            int n = 0;
            for (int c = 0; c < CPU_SETSIZE && n < cores; ++c)
                if (CPU_ISSET(c, &allowed)) {
                    CPU_SET(c, &held);
                    ++n;
                }
            sched_setaffinity(0, sizeof held, &held);
        }
    });
#else
    Q_UNUSED(process);
    Q_UNUSED(cores);
#endif
}

// Runs `program` on the sweep, held to the first `cores` processor cores the benchmark may use.
CliRun runCli(const QString& program, const QString& data, int points, int cores,
              const QString& output) {
    QProcess study;
    study.setProgram(program);
    study.setArguments({QStringLiteral("--variable"), QStringLiteral("t1"),
                        QStringLiteral("--desde"), QStringLiteral("20"), QStringLiteral("--hasta"),
                        QStringLiteral("95"), QStringLiteral("--puntos"), QString::number(points),
                        QStringLiteral("--datos"), data, QStringLiteral("--salida"), output});
    study.setStandardOutputFile(QProcess::nullDevice());
    study.setStandardErrorFile(QProcess::nullDevice());
    holdToCores(study, cores);
    QElapsedTimer clock;
    clock.start();
    study.start();
    const bool ended = study.waitForFinished(-1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    QFile table(output);
    const QByteArray bytes = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    return {seconds, bytes,
            ended && study.exitStatus() == QProcess::NormalExit && study.exitCode() == 0};
}

// The engine runs of the sweep without the study, in a process of this program's own held to
// the first `cores` cores (see soloMain): seconds for all, measured in that process.
double runSolo(const QString& data, int points, int cores) {
    QProcess solo;
    solo.setProgram(QCoreApplication::applicationFilePath());
    solo.setArguments(
        {QStringLiteral("--solos"), QString::number(cores), QString::number(points), data});
    holdToCores(solo, cores);
    solo.start();
    solo.waitForFinished(-1);
    bool ok = false;
    const double seconds = solo.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Whether every line of the old table starts the line of the new one: a later build may add
// columns after the old ones, and changes nothing before them.
bool sameColumns(const QByteArray& old, const QByteArray& now) {
    const QList<QByteArray> a = old.split('\n'), b = now.split('\n');
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QByteArray x = a[i].trimmed(), y = b[i].trimmed();
        if (y != x && !y.startsWith(x + ';'))
            return false;
    }
    return true;
}

void wholeRuns(const QString& data, const QString& oldData, const std::vector<int>& sizes,
               const std::vector<int>& widths) {
    const bool withOld = !oldData.isEmpty();
    const QString program = QDir(data).filePath(QStringLiteral("terval-estudio"));
    const QString oldProgram = QDir(oldData).filePath(QStringLiteral("terval-estudio"));
    QTemporaryDir out;
    const QString newTable = out.filePath(QStringLiteral("nuevo.csv"));
    const QString oldTable = out.filePath(QStringLiteral("viejo.csv"));
    std::printf("Whole runs of terval-estudio and the same engine runs alone, each held to as many "
                "cores as engines\n");
    std::printf("  new: %s\n", qPrintable(QDir::toNativeSeparators(program)));
    if (withOld)
        std::printf("  old: %s (run in turn with the new one)\n",
                    qPrintable(QDir::toNativeSeparators(oldProgram)));
    std::printf("  scaling: the time on N cores over (the 1-core time / N); target 1.25 at most; "
                "a 500-point study on %d cores 0.3 s at most\n",
                widths.back());
    std::printf("%7s %7s %7s %10s %10s %8s %9s %9s %7s", "points", "engines", "repeats",
                "study (s)", "alone (s)", "st/alone", "st scale", "al scale", "target");
    if (withOld)
        std::printf(" %9s %8s %5s", "old (s)", "old/new", "same");
    std::printf("\n");
    for (int points : sizes) {
        double study1 = 0, alone1 = 0;
        for (int engines : widths) {
            // The old 500-point study on one engine takes over a minute: one run of it.
            const int repeats = points > 100 ? (withOld ? 1 : 5) : 7;
            std::vector<double> t, a, t0;
            bool ok = true, same = true;
            for (int i = 0; i < repeats; ++i) {
                const CliRun n = runCli(program, data, points, engines, newTable);
                t.push_back(n.seconds);
                ok = ok && n.ok;
                const double solo = runSolo(data, points, engines);
                a.push_back(solo);
                ok = ok && solo > 0;
                if (withOld) {
                    const CliRun o = runCli(oldProgram, oldData, points, engines, oldTable);
                    t0.push_back(o.seconds);
                    ok = ok && o.ok;
                    same = same && sameColumns(o.table, n.table);
                }
            }
            const double study = median(t), alone = median(a);
            if (engines == 1) {
                study1 = study;
                alone1 = alone;
            }
            std::printf("%7d %7d %7d %10.3f %10.3f %8.2f %9.2f %9.2f", points, engines, repeats,
                        study, alone, study / alone, study / (study1 / engines),
                        alone / (alone1 / engines));
            if (points == 500 && engines == widths.back())
                std::printf(" %7s", study <= 0.3 ? "<=0.3s" : "MISSED");
            else
                std::printf(" %7s", study / (study1 / engines) <= 1.25 ? "<=1.25" : "MISSED");
            if (withOld)
                std::printf(" %9.3f %8.1f %5s", median(t0), median(t0) / study,
                            same ? "yes" : "NO");
            std::printf("%s\n", ok ? "" : "  (a run failed)");
            std::fflush(stdout);
        }
    }
}

// ---- The study in this process

// The engine runs alone: `lanes` threads, each with one directory prepared beforehand, take
// the points in turn, write the point's PASS.txt and run kalvex to its end without its trace,
// as the study runs it. Seconds for all.
double engineRunsAlone(const QString& data, const QList<run::RunInput>& inputs, int lanes) {
    std::vector<std::unique_ptr<run::RunDirectory>> dirs;
    for (int i = 0; i < lanes; ++i)
        dirs.push_back(std::make_unique<run::RunDirectory>(data));
    std::atomic<int> next{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane)
        threads.emplace_back([&, lane] {
            for (int i = next++; i < inputs.size(); i = next++) {
                run::writeRunPassFile(dirs[lane]->path(), inputs[i]);
                QProcess engine;
                engine.setWorkingDirectory(dirs[lane]->path());
                engine.setStandardOutputFile(QProcess::nullDevice());
                engine.start(run::enginePath(data), {QString::fromLatin1(OPCION_SIN_TRAZA)});
                engine.waitForFinished(-1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    return clock.nsecsElapsed() / 1e9;
}

struct StudyTimes {
    double total, first;
    int ok;
};

StudyTimes timeStudy(const QString& data, const QList<run::RunInput>& inputs, int parallel) {
    run::Study study(data);
    study.setParallelRuns(parallel);
    QElapsedTimer clock;
    double first = -1;
    QEventLoop loop;
    QObject::connect(&study, &run::Study::pointFinished, &loop, [&] {
        if (first < 0)
            first = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(&study, &run::Study::finished, &loop, &QEventLoop::quit);
    clock.start();
    study.start(inputs);
    if (study.isRunning())
        loop.exec();
    const double total = clock.nsecsElapsed() / 1e9;
    int ok = 0;
    for (const run::StudyPoint& p : study.points())
        ok += p.outcome.ok() ? 1 : 0;
    return {total, first, ok};
}

void inProcess(const QString& data, const std::vector<int>& sizes, const std::vector<int>& widths) {
    std::printf("\nThe study in this process, as the window runs it (medians; the engines not held "
                "to cores; %d cores)\n",
                QThread::idealThreadCount());
    std::printf("  target: a 500-point study on %d cores 0.5 s at most\n", widths.back());
    std::printf("%8s %8s %10s %10s %12s %12s %10s %5s %7s\n", "points", "engines", "study (s)",
                "alone (s)", "points/s", "first (ms)", "overhead", "ok", "target");
    for (int points : sizes) {
        const QList<run::RunInput> inputs = sweep(points);
        const int repeats = points > 100 ? 3 : 7;
        // The machine may be shared: every repeat times the engines alone and each study in
        // turn, so that a change of load weighs on all of them alike.
        std::vector<std::vector<double>> alone(widths.size()), totals(widths.size()),
            firsts(widths.size());
        std::vector<int> ok(widths.size());
        for (int i = 0; i < repeats; ++i) {
            for (size_t w = 0; w < widths.size(); ++w) {
                alone[w].push_back(engineRunsAlone(data, inputs, widths[w]));
                const StudyTimes t = timeStudy(data, inputs, widths[w]);
                totals[w].push_back(t.total);
                firsts[w].push_back(t.first);
                ok[w] = t.ok;
            }
        }
        for (size_t w = 0; w < widths.size(); ++w) {
            const double total = median(totals[w]);
            const double engines = median(alone[w]);
            std::printf("%8d %8d %10.3f %10.3f %12.1f %12.1f %9.1f%% %5d", int(inputs.size()),
                        widths[w], total, engines, inputs.size() / total, median(firsts[w]) * 1000,
                        (total / engines - 1) * 100, ok[w]);
            if (points == 500 && w + 1 == widths.size())
                std::printf(" %7s", total <= 0.5 ? "<=0.5s" : "MISSED");
            std::printf("\n");
        }
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The engine runs alone in a process of their own (runSolo): --solos ENGINES POINTS DATA.
    if (args.size() == 4 && args.first() == QLatin1String("--solos")) {
        const double seconds =
            engineRunsAlone(args.at(3), sweep(args.at(2).toInt()), std::max(1, args.at(1).toInt()));
        std::printf("%.6f\n", seconds);
        return 0;
    }
    QString oldData;
    if (args.size() >= 2 && args.first() == QLatin1String("--viejo")) {
        oldData = QDir(args.at(1)).absolutePath();
        args = args.mid(2);
        if (!QFile::exists(QDir(oldData).filePath(QStringLiteral("terval-estudio")))) {
            std::fprintf(stderr, "study-bench: no terval-estudio in %s\n", qPrintable(oldData));
            return 2;
        }
    }
    const QString data =
        QDir(args.isEmpty() ? QStringLiteral(TERVAL_APP_DIR) : args.first()).absolutePath();
    // 1, 2, 4 and 8 engines, and as many as the machine has cores.
    std::vector<int> widths = {1, 2, 4, 8};
    const int cores = std::max(1, QThread::idealThreadCount());
    widths.erase(
        std::remove_if(widths.begin(), widths.end(), [cores](int w) { return w >= cores; }),
        widths.end());
    widths.push_back(cores);
    const std::vector<int> sizes = {30, 500};
    wholeRuns(data, oldData, sizes, widths);
    inProcess(data, sizes, widths);
    return 0;
}
