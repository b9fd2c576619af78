// Times the parameter study: a 30-point sweep of the inlet temperature, 20 to 95 ºC, at the
// design point's other conditions (25 ºC, 697.3 mmHg, 10 psig, 73 cm, rotameter 12, the new
// correlation), with 1, 2, 4 and all cores. For each it prints the median wall time of the
// study, points per second, the time to the first finished point, and the overhead over the
// engine runs themselves: the same 30 runs of kalvex made as many at once in directories
// prepared beforehand, without the study's scheduling, run directories and results reading;
// and against the serial runs divided by the number of engines.
//
//   study-bench [directory with kalvex and its tables]   (default: the build's app directory)

#include "rundir.h"
#include "runinput.h"
#include "study.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int kRepeats = 7;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QList<run::RunInput> sweep() {
    run::StudyPlan plan;
    plan.base.pamb = 697.3;
    plan.from = 20;
    plan.to = 95;
    plan.points = 30;
    QString problem;
    return run::studyInputs(plan, &problem);
}

// The engine runs alone: `lanes` threads, each with one directory prepared beforehand, take
// the points in turn, write the point's PASS.txt and run kalvex to its end. Seconds for all.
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
                run::writePassFile(dirs[lane]->path(), inputs[i], run::Durability::Unflushed);
                QProcess engine;
                engine.setWorkingDirectory(dirs[lane]->path());
                engine.setStandardOutputFile(QProcess::nullDevice());
                engine.start(run::enginePath(data), {});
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString data =
        app.arguments().size() > 1 ? app.arguments().at(1) : QStringLiteral(TERVAL_APP_DIR);
    const QList<run::RunInput> inputs = sweep();
    const int cores = QThread::idealThreadCount();

    std::vector<int> widths = {1, 2, 4};
    if (cores != 1 && cores != 2 && cores != 4)
        widths.push_back(cores);
    // The machine may be shared: every repeat times the engines alone and each study in turn,
    // so that a change of load weighs on all of them alike.
    std::vector<std::vector<double>> alone(widths.size()), totals(widths.size()),
        firsts(widths.size());
    std::vector<int> ok(widths.size());
    for (int i = 0; i < kRepeats; ++i) {
        for (size_t w = 0; w < widths.size(); ++w) {
            alone[w].push_back(engineRunsAlone(data, inputs, widths[w]));
            const StudyTimes t = timeStudy(data, inputs, widths[w]);
            totals[w].push_back(t.total);
            firsts[w].push_back(t.first);
            ok[w] = t.ok;
        }
    }
    const double serial = median(alone[0]);
    std::printf("Study of %d points (T1 20-95 ºC), median of %d; %d cores\n", int(inputs.size()),
                kRepeats, cores);
    std::printf("engine runs alone, one after another: %.3f s (%.1f ms a run)\n", serial,
                serial * 1000 / inputs.size());
    std::printf("%8s %10s %10s %12s %12s %10s %10s %5s\n", "engines", "study (s)", "alone (s)",
                "points/s", "first (ms)", "overhead", "vs serial", "ok");
    for (size_t w = 0; w < widths.size(); ++w) {
        const double total = median(totals[w]);
        const double engines = median(alone[w]);
        // Against the same engine runs made as many at once without the study, and against the
        // serial runs spread perfectly over that many engines.
        const double ideal = serial / std::min(widths[w], int(inputs.size()));
        std::printf("%8d %10.3f %10.3f %12.1f %12.1f %9.1f%% %9.1f%% %5d\n", widths[w], total,
                    engines, inputs.size() / total, median(firsts[w]) * 1000,
                    (total / engines - 1) * 100, (total / ideal - 1) * 100, ok[w]);
    }
    return 0;
}
