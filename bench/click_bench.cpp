// Times a click on "CALCULAR!!!!" in the main window to its results, at the design point with
// T1 changing between 25 and 26 ºC at every click (so that the remembered inputs change too),
// with the lab session attached and saving into its file, against the same engine run alone in
// the same directory. Each click is taken once the earlier one's results are on show and the
// window has handled what the click left for it; a second's pause after every fourth click lets
// the writes that wait a second happen between the clicks instead of inside them, as they would
// at a student's pace.
//
// The clicks are timed with a session of 0, 1,000 and 5,000 runs restored at the start (the runs
// of the design point, one in ten with measured values), first with the session window closed
// and then with it open on the temperatures against the flow; the start of the window with each
// session is timed too, and the memory of the program over 100 clicks with the largest one.
//
//   click-bench [--clicks N (20)] [--ejecuciones 0,1000,5000] [--viejo OLD_CLICK_BENCH]
//               [--repeticiones N (1)] [directory with kalvex and the tables]
//
// With --viejo the figures are taken in turn from this program and from OLD_CLICK_BENCH (this
// source built on an earlier tree), each in a process of its own, and printed side by side with
// their ratio. The start directory, the settings and the session file go in a temporary
// directory.

#include "common/dialogs.h"
#include "common/toolwindows.h"
#include "main/form1.h"
#include "session/labsession.h"
#include "session/sessionwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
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

// The program's resident memory, in MB.
double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / 1e6;
}

void pause(QApplication& app, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 20);
}

struct Bench {
    QApplication& app;
    QString data;  // kalvex and the tables
    QString start; // the start directory
    QSettings* settings;
    QList<session::Row> designRuns; // a run at T1 25 ºC and one at 26 ºC, as the engine gave them
    QMap<QString, double> figures;

    // One click to its results on show, the events it left handled.
    double click(Form1& window, int i) {
        window.findChild<QLineEdit*>(QStringLiteral("TextT1"))
            ->setText(i % 2 ? QStringLiteral("26") : QStringLiteral("25"));
        app.processEvents();
        QElapsedTimer clock;
        clock.start();
        window.findChild<QPushButton*>(QStringLiteral("ComaCalcular"))->click();
        while (window.isRunning())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        app.processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i % 4 == 3)
            pause(app, 1100);
        return ms;
    }

    void writeSession(int runs) {
        QList<session::Row> rows;
        // Whole seconds with their offset from UTC, as the session keeps a run's time.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime first =
            now.addMSecs(-now.time().msec()).toOffsetFromUtc(now.offsetFromUtc()).addSecs(-runs);
        for (int i = 0; i < runs; ++i) {
            session::Row row = designRuns[i % 2];
            row.time = first.addSecs(i);
            if (i % 10 == 0) {
                row.measured[session::T2] = row.results.t2 + 0.4;
                row.measured[session::T6] = row.results.t6 - 0.3;
                row.measured[session::FlowEvap] = row.results.flowEvap * 1.05;
            }
            rows << row;
        }
        QFile::remove(session::autosavePath());
        QDir().mkpath(QFileInfo(session::autosavePath()).absolutePath());
        QFile file(session::autosavePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(session::toJson(rows));
    }

    // Takes the two runs of the design point the sessions are made of.
    void takeDesignRuns() {
        QFile::remove(session::autosavePath());
        Form1 window;
        window.setSettings(settings);
        connectToolWindows(&window);
        showDesignPoint(window);
        for (int i = 0; i < 2; ++i)
            click(window, i);
        designRuns = SessionWindow::attach(&window)->session()->rows();
        window.close();
    }

    void showDesignPoint(Form1& window) {
        window.show();
        run::Conditions design;
        design.unit = run::TemperatureUnit::Celsius;
        design.t1 = 25;
        design.pressure = 10;
        design.level = 73;
        design.rotameter = 12;
        window.setConditions(design);
    }

    bool measure(int runs, int clicks, bool memory) {
        writeSession(runs);
        const QString n = QString::number(runs);
        QElapsedTimer clock;
        clock.start();
        Form1 window;
        window.setSettings(settings);
        connectToolWindows(&window);
        showDesignPoint(window);
        app.processEvents();
        figures[QStringLiteral("arranque_") + n] = clock.nsecsElapsed() / 1e6;
        if (SessionWindow::attach(&window)->session()->rows().size() != runs) {
            std::fprintf(stderr, "click-bench: the session of %d runs was not restored\n", runs);
            figures.clear();
            return false;
        }

        std::vector<double> closed, open, alone;
        for (int i = 0; i < clicks + 2; ++i) {
            const double ms = click(window, i);
            if (i >= 2) // the first two start the engine's files in the cache
                closed.push_back(ms);
            if (runs == 0)
                alone.push_back(engineAlone(start));
        }
        SessionWindow* sessionWindow = SessionWindow::attach(&window);
        sessionWindow->show();
        if (auto* tabs = sessionWindow->findChild<QTabWidget*>(QStringLiteral("tabGraficos")))
            tabs->setCurrentWidget(
                sessionWindow->findChild<QWidget*>(QStringLiteral("pagCaudalT")));
        pause(app, 300);
        for (int i = 0; i < clicks; ++i)
            open.push_back(click(window, i));
        figures[QStringLiteral("cerrada_") + n] = median(closed);
        figures[QStringLiteral("abierta_") + n] = median(open);
        if (runs == 0)
            figures[QStringLiteral("motor")] = median(alone);
        if (memory) {
            figures[QStringLiteral("memoria_0")] = residentMegabytes();
            for (int i = 0; i < 100; ++i) {
                click(window, i);
                if (i == 49)
                    figures[QStringLiteral("memoria_50")] = residentMegabytes();
            }
            figures[QStringLiteral("memoria_100")] = residentMegabytes();
        }
        sessionWindow->close();
        window.close();
        return true;
    }
};

struct FigureRow {
    QString key;
    QByteArray text;
    const char* unit;
};

QList<FigureRow> rowsOf(const QList<int>& counts) {
    QList<FigureRow> rows;
    rows << FigureRow{QStringLiteral("motor"), "the engine run alone", "ms"};
    for (int n : counts) {
        const QString s = QString::number(n);
        rows << FigureRow{QStringLiteral("arranque_") + s,
                          QStringLiteral("start, %1 runs").arg(n).toUtf8(), "ms"}
             << FigureRow{QStringLiteral("cerrada_") + s,
                          QStringLiteral("click, %1 runs, window closed").arg(n).toUtf8(), "ms"}
             << FigureRow{QStringLiteral("abierta_") + s,
                          QStringLiteral("click, %1 runs, window open").arg(n).toUtf8(), "ms"};
    }
    rows << FigureRow{QStringLiteral("memoria_0"), "memory before 100 clicks", "MB"}
         << FigureRow{QStringLiteral("memoria_50"), "memory after 50 clicks", "MB"}
         << FigureRow{QStringLiteral("memoria_100"), "memory after 100 clicks", "MB"};
    return rows;
}

// The figures printed by `program --cifras` with `arguments`.
QMap<QString, double> figuresOf(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, QStringList{QStringLiteral("--cifras")} + arguments);
    p.waitForFinished(-1);
    QMap<QString, double> figures;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == "cifra")
            figures[QString::fromUtf8(f[1])] = f[2].toDouble();
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // The session's data directory, inside the scratch directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("datos"))));
    QApplication app(argc, argv);
    // No box waits for an answer: a session the window could not read would stop the bench.
    dialogs::refuseAll(true);
    QStringList args = app.arguments().mid(1);
    int clicks = 20, repeats = 1;
    bool figuresOnly = false;
    QString old;
    QList<int> counts = {0, 1000, 5000};
    QStringList passOn; // the options a process of its own takes
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--cifras")) {
            figuresOnly = true;
            continue;
        }
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        if (option == QLatin1String("--clicks")) {
            clicks = std::max(2, value.toInt());
            passOn << option << value;
        } else if (option == QLatin1String("--ejecuciones")) {
            counts.clear();
            for (const QString& n : value.split(QLatin1Char(',')))
                counts << n.toInt();
            passOn << option << value;
        } else if (option == QLatin1String("--viejo")) {
            old = value;
        } else if (option == QLatin1String("--repeticiones")) {
            repeats = std::max(1, value.toInt());
        } else {
            std::fprintf(stderr, "click-bench: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    const QString data =
        QDir(args.isEmpty() ? QStringLiteral(TERVAL_APP_DIR) : args.at(0)).absolutePath();
    passOn << data;
    const QList<FigureRow> rows = rowsOf(counts);
    const auto show = [](double v) { return v ? QString::number(v, 'f', 2) : QStringLiteral("-"); };

    if (!old.isEmpty()) {
        QMap<QString, std::vector<double>> now, before;
        for (int r = 0; r < repeats; ++r) {
            for (auto [program, into] :
                 {std::pair{old, &before}, std::pair{app.applicationFilePath(), &now}}) {
                const QMap<QString, double> f = figuresOf(program, passOn);
                for (auto i = f.cbegin(); i != f.cend(); ++i)
                    (*into)[i.key()].push_back(i.value());
            }
        }
        std::printf("click-bench: %d clicks a case, this build and %s in turn, %d time(s) "
                    "(medians); %d cores\n",
                    clicks, qPrintable(old), repeats, QThread::idealThreadCount());
        std::printf("  %-38s %12s %12s %8s\n", "", "now", "earlier", "ratio");
        for (const FigureRow& row : rows) {
            const double n = median(now.value(row.key)), b = median(before.value(row.key));
            std::printf("  %-38s %9s %-2s %9s %-2s %8s\n", row.text.constData(),
                        qPrintable(show(n)), row.unit, qPrintable(show(b)), row.unit,
                        n > 0 && b > 0 ? qPrintable(QString::number(b / n, 'f', 2)) : "-");
        }
        return 0;
    }

    const QString start = scratch.filePath(QStringLiteral("inicio"));
    QDir().mkpath(start);
    for (const QString& name : QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files))
        QFile::copy(QDir(data).filePath(name), QDir(start).filePath(name));
    QFile::link(QDir(data).filePath(QStringLiteral("kalvex")),
                QDir(start).filePath(QStringLiteral("kalvex")));
    QDir::setCurrent(start);

    QSettings settings(scratch.filePath(QStringLiteral("ajustes.ini")), QSettings::IniFormat);
    Bench bench{app, data, start, &settings, {}, {}};
    bench.takeDesignRuns();
    if (bench.designRuns.size() != 2) {
        std::fprintf(stderr, "click-bench: the design point gave no results\n");
        return 1;
    }
    for (int n : counts)
        if (!bench.measure(n, clicks, n == counts.last()))
            return 1;

    if (figuresOnly) {
        for (auto i = bench.figures.cbegin(); i != bench.figures.cend(); ++i)
            std::printf("cifra %s %.4f\n", qPrintable(i.key()), i.value());
        return 0;
    }
    std::printf("click-bench: %d clicks a case at the design point, T1 25/26 ºC alternately; %d "
                "cores (medians)\n",
                clicks, QThread::idealThreadCount());
    for (const FigureRow& row : rows)
        std::printf("  %-38s %9s %s\n", row.text.constData(),
                    qPrintable(show(bench.figures.value(row.key))), row.unit);
    std::printf("  targets: a click at 5000 runs <= 40 ms, the start with them <= 200 ms, the "
                "memory flat over 100 clicks\n");
    return 0;
}
