#pragma once

#include "run/flow.h"
#include "session/labsession.h"

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QCustomPlot;
class QWidget;

namespace session {

// The session's plots: simulated against measured temperatures and flows (one series per
// quantity, the diagonal where they agree); the temperatures and the flows against the rotameter
// reading or the cooling-water flow, simulated as lines with bands of ±2 K and ±10 % around
// them and measured as points, one series for each set of the other conditions (T1, the
// ambient, the pressure, the level, the method), the runs whose condenser was solved directly
// marked and their lines broken where the solution changes; and the deviations of every run,
// the zeros of its two axes level. The legends stand beside the plots, off their points.
//
// A plot is drawn when it is on show: one hidden is drawn when it shows, or when it is asked
// for. A run added to a plot on show is added to it, the rest of the plot as it was.
class SessionPlots {
public:
    // Puts one plot into the layout of each page (the two against the flow only when given).
    SessionPlots(QWidget* temperatureParity, QWidget* flowParity, QWidget* deviations,
                 QWidget* temperaturesAgainstFlow = nullptr, QWidget* flowsAgainstFlow = nullptr);
    ~SessionPlots();

    void show(const QList<Row>& rows);
    // `rows` are the runs shown before and one more at the end.
    void addRun(const QList<Row>& rows);
    // What the plots against the flow have across: the rotameter reading, or its flow.
    void setAcross(run::FlowAxis across);
    run::FlowAxis across() const { return across_; }

    struct Figure {
        QString title;
        QImage image;
    };
    // The plots as images for the report: laid out on `width` × `height` pixels, drawn
    // `scale` times as large; each title names the conditions all the runs shared, and those of
    // each series of the plots against the flow.
    QList<Figure> figures(int width, int height, double scale);

    QCustomPlot* temperatureParity() { return drawn(0); }
    QCustomPlot* flowParity() { return drawn(1); }
    QCustomPlot* deviations() { return drawn(2); }
    QCustomPlot* temperaturesAgainstFlow() { return drawn(3); }
    QCustomPlot* flowsAgainstFlow() { return drawn(4); }

    struct Sets;

private:
    QCustomPlot* drawn(int plot);
    void draw(int plot);

    QCustomPlot* plots_[5] = {};
    bool stale_[5] = {};
    QList<Row> rows_;
    run::FlowAxis across_ = run::FlowAxis::Input;
    std::unique_ptr<Sets> sets_[2]; // of the plots against the flow, as drawn
};

} // namespace session
