// Times a click on "CALCULAR!!!!" in the main window to its results, at the design point with
// T1 changing between 25 and 26 ºC at every click (so that the remembered inputs change too),
// with the lab session attached and saving into a session file, against the same engine run
// alone in the same directory. Each click is taken once the earlier one's results are on show;
// a second sleep between some of them lets the writes that wait a second happen between the
// clicks instead of inside them, as they would at a student's pace.
//
//   click-bench [clicks (40)] [directory with kalvex and the tables]
//
// The start directory, the settings and the session file go in a temporary directory.

#include "Form1.h"
#include "toolwindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double engineAlone(const QString& directory) {
    QProcess engine;
    engine.setWorkingDirectory(directory);
    engine.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    engine.start(QDir(directory).filePath(QStringLiteral("kalvex")), {});
    engine.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // The session's data directory, inside the scratch directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("datos"))));
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int clicks = args.isEmpty() ? 40 : std::max(2, args.at(0).toInt());
    const QString data =
        QDir(args.size() < 2 ? QStringLiteral(TERVAL_APP_DIR) : args.at(1)).absolutePath();

    const QString start = scratch.filePath(QStringLiteral("inicio"));
    QDir().mkpath(start);
    for (const QString& name : QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files))
        QFile::copy(QDir(data).filePath(name), QDir(start).filePath(name));
    QFile::link(QDir(data).filePath(QStringLiteral("kalvex")),
                QDir(start).filePath(QStringLiteral("kalvex")));
    QDir::setCurrent(start);

    QSettings settings(scratch.filePath(QStringLiteral("ajustes.ini")), QSettings::IniFormat);
    std::vector<double> click, alone;
    {
        Form1 window;
        window.setSettings(&settings);
        connectToolWindows(&window);
        window.show();
        run::Conditions design;
        design.unit = run::TemperatureUnit::Celsius;
        design.t1 = 25;
        design.pressure = 10;
        design.level = 73;
        design.rotameter = 12;
        window.setConditions(design);
        auto* t1 = window.findChild<QLineEdit*>(QStringLiteral("TextT1"));
        auto* calculate = window.findChild<QPushButton*>(QStringLiteral("ComaCalcular"));
        for (int i = 0; i < clicks + 2; ++i) {
            t1->setText(i % 2 ? QStringLiteral("26") : QStringLiteral("25"));
            app.processEvents();
            QElapsedTimer clock;
            clock.start();
            calculate->click();
            while (window.isRunning())
                app.processEvents(QEventLoop::WaitForMoreEvents);
            const double ms = clock.nsecsElapsed() / 1e6;
            if (i >= 2) // the first two start the engine's files in the cache
                click.push_back(ms);
            alone.push_back(engineAlone(start));
            if (i % 4 == 3) {
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < 1100)
                    app.processEvents(QEventLoop::AllEvents, 50);
            }
        }
        window.close();
    }
    const double c = median(click), e = median(alone);
    std::printf("click-bench: %d clicks at the design point, T1 25/26 ºC alternately; %d cores\n",
                int(click.size()), QThread::idealThreadCount());
    std::printf("  click to results (median)      %8.2f ms  (range %.2f-%.2f)\n", c,
                *std::min_element(click.begin(), click.end()),
                *std::max_element(click.begin(), click.end()));
    std::printf("  the engine run alone (median)  %8.2f ms\n", e);
    std::printf("  the click beyond the engine    %8.2f ms\n", c - e);
    return 0;
}
