// Times the search for the nearest conditions at which the model answers, as the main window
// makes it after a refused run (its 2 s bound, as many engines as the machine has cores), on a
// list of refused cases: for each case its wall time, the engine runs it made and the sentence
// the "AVISO" adds, then the median and the slowest case, and how many were cut short.
//
//   nearest-bench [--limite MS] [--motores N] [--caso "T1 Tamb Pamb P nivel rotámetro método
//                 unidad"]... [directory with kalvex and the tables]
//
// The default directory is the build's app directory; the default cases are the refused ones
// of the list below.

#include "run/nearest.h"
#include "run/runinput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Refused runs of the engine at the time of writing: the grid's refusals at low rotameter
// readings and 5 psig, refusals on both sides of answers that come in islands, and conditions
// of random inputs.
const char* const kCases[] = {
    "20 25 697.3 10 73 28 1 2",
    "41.77 20.8 687.4 6.0 105.7 20.36 1 2",
    "47.89 25.6 728.49 6.3 51.4 5.4 1 2",
    "50 25 697.3 5 73 3 1 2",
    "50 25 697.3 5 73 3 0 2",
    "70 25 697.3 10 73 3 1 2",
    "343.15 25 697.3 10 73 3 1 1",
    "45 25 697.3 5 73 12 1 2",
    "45 25 697.3 5 73 20 1 2",
    "45 25 697.3 5 73 27 1 2",
    "60 25 697.3 5 73 30 1 2",
    "20 25 697.3 20 73 30 1 2",
    "95 25 697.3 10 73 6 1 2",
    "85 25 697.3 20 73 3 1 2",
    "80 25 697.3 5 73 6 1 2",
    "20 25 697.3 5 73 12 1 2",
};

std::optional<run::RunInput> parseCase(const QString& text) {
    const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 8)
        return std::nullopt;
    run::RunInput input;
    input.t1 = f[0].toDouble();
    input.tamb = f[1].toDouble();
    input.pamb = f[2].toDouble();
    input.pressure = f[3].toDouble();
    input.level = f[4].toDouble();
    input.rotameter = f[5].toDouble();
    const std::optional<run::Method> method = run::methodOfCode(f[6].toInt());
    const std::optional<run::TemperatureUnit> unit = run::unitOfCode(f[7].toInt());
    if (!method || !unit)
        return std::nullopt;
    input.method = *method;
    input.unit = *unit;
    return input;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString directory = QStringLiteral(TERVAL_APP_DIR);
    int limitMs = 2000;
    int engines = QThread::idealThreadCount();
    QStringList cases;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--limite") && i + 1 < args.size())
            limitMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--motores") && i + 1 < args.size())
            engines = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--caso") && i + 1 < args.size())
            cases << args[++i];
        else
            directory = args[i];
    }
    if (cases.isEmpty())
        for (const char* c : kCases)
            cases << QString::fromLatin1(c);

    std::vector<double> times;
    int cut = 0;
    for (const QString& text : cases) {
        const std::optional<run::RunInput> input = parseCase(text);
        if (!input) {
            std::fprintf(stderr, "nearest-bench: not a case: %s\n", qPrintable(text));
            return 2;
        }
        run::NearbyConditions nearby(directory);
        nearby.setTimeLimit(limitMs);
        nearby.setParallelRuns(engines);
        QEventLoop loop;
        QObject::connect(&nearby, &run::NearbyConditions::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        nearby.start(*input);
        if (nearby.isRunning())
            loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        int runs = 0;
        bool complete = true;
        for (const run::Nearby& n : nearby.found()) {
            runs += int(n.scan.values.size());
            complete = complete && n.scan.complete;
        }
        cut += complete ? 0 : 1;
        std::printf("%-40s %7.0f ms %5d runs\n    %s\n", qPrintable(text), ms, runs,
                    qPrintable(nearby.text()));
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%zu cases, bound %d ms, %d engines (%d cores): median %.0f ms, slowest %.0f ms, "
                "%d cut short\n",
                times.size(), limitMs, engines, QThread::idealThreadCount(),
                sorted[sorted.size() / 2], sorted.back(), cut);
    return 0;
}
