#pragma once

#include "labsession.h"

#include <QImage>
#include <QList>
#include <QString>

class QCustomPlot;
class QWidget;

namespace session {

// The session's three plots: simulated against measured temperatures and flows (one series per
// quantity, the diagonal where they agree), and the deviations of every run.
class SessionPlots {
public:
    // Puts one plot into the layout of each of the three pages.
    SessionPlots(QWidget* temperatureParity, QWidget* flowParity, QWidget* deviations);

    void show(const QList<Row>& rows);

    struct Figure {
        QString title;
        QImage image;
    };
    // The plots as images for the report: laid out on `width` × `height` pixels, drawn
    // `scale` times as large.
    QList<Figure> figures(int width, int height, double scale) const;

    QCustomPlot* temperatureParity() const { return plots_[0]; }
    QCustomPlot* flowParity() const { return plots_[1]; }
    QCustomPlot* deviations() const { return plots_[2]; }

private:
    QCustomPlot* plots_[3];
};

} // namespace session
