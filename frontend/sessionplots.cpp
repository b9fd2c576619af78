#include "sessionplots.h"

#include "plotting.h"
#include "sessiontable.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

namespace session {

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// Points of one quantity: measured on x, simulated on y, for the runs with a measured value.
void addParitySeries(QCustomPlot* plot, const QList<Row>& rows, int quantity, double* low,
                     double* high) {
    QVector<double> measured, simulated;
    for (const Row& row : rows) {
        if (!row.measured[quantity])
            continue;
        measured << *row.measured[quantity];
        simulated << simulatedValue(row.results, quantity);
        *low = std::min({*low, measured.last(), simulated.last()});
        *high = std::max({*high, measured.last(), simulated.last()});
    }
    if (measured.isEmpty())
        return;
    QCPGraph* graph =
        plotting::addSeries(plot, quantityName(quantity), measured, simulated, quantity);
    graph->setLineStyle(QCPGraph::lsNone);
}

// The diagonal where simulated equals measured, over the range of the points with a margin.
void addDiagonal(QCustomPlot* plot, double low, double high) {
    if (!(low <= high))
        return;
    const double margin = std::max((high - low) * 0.08, std::fabs(high) * 0.02 + 1e-9);
    low -= margin;
    high += margin;
    QCPGraph* diagonal = plotting::addSeries(plot, QStringLiteral("simulado = medido"), {low, high},
                                             {low, high}, QuantityCount);
    diagonal->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    diagonal->setScatterStyle(QCPScatterStyle::ssNone);
    plot->xAxis->setRange(low, high);
    plot->yAxis->setRange(low, high);
}

void drawParity(QCustomPlot* plot, const QList<Row>& rows, int first, int last) {
    plot->clearGraphs();
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (int q = first; q <= last; ++q)
        addParitySeries(plot, rows, q, &low, &high);
    addDiagonal(plot, low, high);
}

void drawDeviations(QCustomPlot* plot, const QList<Row>& rows) {
    plot->clearGraphs();
    QVector<double> runs;
    for (int i = 0; i < rows.size(); ++i)
        runs << i + 1;
    for (int q = 0; q < QuantityCount; ++q) {
        QVector<double> values;
        bool any = false;
        for (const Row& row : rows) {
            const std::optional<double> d = deviation(row, q);
            values << (d ? roundedDeviation(q, *d) : nan);
            any = any || d.has_value();
        }
        if (!any)
            continue;
        const QString name = quantityName(q) + (isFlow(q) ? QStringLiteral(" (%, eje derecho)")
                                                          : QStringLiteral(" (K)"));
        QCPGraph* graph = plotting::addSeries(plot, name, runs, values, q);
        graph->setLineStyle(QCPGraph::lsNone);
        if (isFlow(q))
            graph->setValueAxis(plot->yAxis2);
    }
    plot->xAxis->setRange(0.5, std::max<int>(rows.size(), 1) + 0.5);
    plot->yAxis->rescale();
    plot->yAxis2->rescale();
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2}) {
        // Zero in view, and some room around the points.
        const QCPRange r = axis->range();
        const double low = std::min(r.lower, 0.0), high = std::max(r.upper, 0.0);
        const double margin = std::max((high - low) * 0.1, 0.5);
        axis->setRange(low - margin, high + margin);
    }
}

QCustomPlot* plotIn(QWidget* page) {
    auto* plot = new QCustomPlot(page);
    page->layout()->addWidget(plot);
    plot->setMinimumHeight(220);
    return plot;
}

} // namespace

SessionPlots::SessionPlots(QWidget* temperatureParity, QWidget* flowParity, QWidget* deviations)
    : plots_{plotIn(temperatureParity), plotIn(flowParity), plotIn(deviations)} {
    plotting::setUp(plots_[0], QStringLiteral("Temperatura medida (ºC)"),
                    QStringLiteral("Temperatura simulada (ºC)"));
    plotting::setUp(plots_[1], QStringLiteral("Flujo medido (kg/s)"),
                    QStringLiteral("Flujo simulado (kg/s)"));
    // The points of a parity plot lie near the diagonal: the legend goes in a corner off it.
    for (QCustomPlot* parity : {plots_[0], plots_[1]})
        parity->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    QCustomPlot* d = plots_[2];
    plotting::setUp(d, QStringLiteral("Ejecución"),
                    QStringLiteral("Desviación de las temperaturas (K)"));
    // The deviations spread over the whole plot: the legend stands beside it.
    auto* side = new QCPLayoutGrid;
    d->plotLayout()->addElement(0, 1, side);
    d->plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, d->legend);
    side->addElement(1, 0, new QCPLayoutElement(d));
    side->setRowStretchFactor(0, 0.001);
    side->setMargins(QMargins(0, 12, 8, 0));
    d->yAxis2->setVisible(true);
    d->yAxis2->setLabel(QStringLiteral("Desviación de los flujos (%)"));
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(1);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    d->xAxis->setTicker(ticker);
}

void SessionPlots::show(const QList<Row>& rows) {
    drawParity(plots_[0], rows, T2, T6);
    drawParity(plots_[1], rows, FlowEvap, FlowCond);
    drawDeviations(plots_[2], rows);
    // Before any measured value a plot has no series, and no legend to show. Each plot is drawn
    // once, with its legend settled.
    for (QCustomPlot* plot : plots_) {
        plot->legend->setVisible(plot->graphCount() > 0);
        plot->replot();
    }
}

QList<SessionPlots::Figure> SessionPlots::figures(int width, int height, double scale) const {
    const QString titles[3] = {
        QStringLiteral("Paridad de las temperaturas: simulado frente a medido"),
        QStringLiteral("Paridad de los flujos másicos: simulado frente a medido"),
        QStringLiteral("Desviaciones (simulado − medido) de cada ejecución")};
    QList<Figure> list;
    for (int i = 0; i < 3; ++i)
        list.append({titles[i], plots_[i]->toPixmap(width, height, scale).toImage()});
    return list;
}

} // namespace session
