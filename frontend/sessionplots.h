#pragma once

#include "labsession.h"
#include "run/flow.h"

#include <QImage>
#include <QList>
#include <QString>

class QCustomPlot;
class QWidget;

namespace session {

// The session's plots: simulated against measured temperatures and flows (one series per
// quantity, the diagonal where they agree); the temperatures and the flows against the rotameter
// reading or the cooling-water flow, simulated as lines with bands of ±2 K and ±10 % around
// them and measured as points; and the deviations of every run, the zeros of its two axes level.
class SessionPlots {
public:
    // Puts one plot into the layout of each page (the two against the flow only when given).
    SessionPlots(QWidget* temperatureParity, QWidget* flowParity, QWidget* deviations,
                 QWidget* temperaturesAgainstFlow = nullptr, QWidget* flowsAgainstFlow = nullptr);

    void show(const QList<Row>& rows);
    // What the plots against the flow have across: the rotameter reading, or its flow.
    void setAcross(run::FlowAxis across);
    run::FlowAxis across() const { return across_; }

    struct Figure {
        QString title;
        QImage image;
    };
    // The plots as images for the report: laid out on `width` × `height` pixels, drawn
    // `scale` times as large; each title names the conditions all the runs shared.
    QList<Figure> figures(int width, int height, double scale) const;

    QCustomPlot* temperatureParity() const { return plots_[0]; }
    QCustomPlot* flowParity() const { return plots_[1]; }
    QCustomPlot* deviations() const { return plots_[2]; }
    QCustomPlot* temperaturesAgainstFlow() const { return plots_[3]; }
    QCustomPlot* flowsAgainstFlow() const { return plots_[4]; }

private:
    QCustomPlot* plots_[5] = {};
    QList<Row> rows_;
    run::FlowAxis across_ = run::FlowAxis::Input;
};

} // namespace session
