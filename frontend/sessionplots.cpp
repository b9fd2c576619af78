#include "sessionplots.h"

#include "plotting.h"
#include "run/flow.h"
#include "run/numbers.h"
#include "sessiontable.h"

#include <QEvent>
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

// The two value axes scaled so that their zeros stand level: each keeps its own range of
// values, the one whose zero sits lower in its range is stretched downwards or upwards.
void alignZeros(QCPAxis* left, QCPAxis* right) {
    const QCPRange a = left->range(), b = right->range();
    if (!(a.lower < 0 && a.upper > 0 && b.lower < 0 && b.upper > 0))
        return;
    // The share of each axis below zero; both take the larger one.
    const double fa = -a.lower / a.size(), fb = -b.lower / b.size();
    const double f = std::max(fa, fb);
    for (QCPAxis* axis : {left, right}) {
        const QCPRange r = axis->range();
        // Keep the top, lower the bottom until zero sits at the share f.
        axis->setRange(-f * r.upper / (1 - f), r.upper);
    }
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
    // One zero line for both: a run on it agrees, in K and in %, whichever axis it reads.
    alignZeros(plot->yAxis, plot->yAxis2);
}

// Against the flow, the runs' rotameter readings are the input across.
double acrossValue(const Row& row, run::FlowAxis across) {
    return run::flowAxisValue(across, row.input, row.input.rotameter);
}

QString acrossTitle(run::FlowAxis across) {
    return run::flowAxisTitle(across, QStringLiteral("Lectura del rotámetro (GPM)"));
}

// The quantities first..last against the flow: the simulated values as a line inside a band of
// ±2 K (or ±10 % for a flow), the measured ones as points of the same colour. Only quantities
// with a measured value are drawn, unless none has one.
void drawAgainstFlow(QCustomPlot* plot, const QList<Row>& rows, int first, int last,
                     run::FlowAxis across) {
    plot->clearGraphs();
    plot->xAxis->setLabel(acrossTitle(across));
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i)
        if (!std::isnan(acrossValue(rows[i], across)))
            order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return acrossValue(rows[a], across) < acrossValue(rows[b], across);
    });
    bool anyMeasured = false;
    for (int q = first; q <= last; ++q)
        for (const Row& row : rows)
            anyMeasured = anyMeasured || row.measured[q].has_value();
    bool bandNamed = false;
    for (int q = first; q <= last; ++q) {
        QVector<double> x, simulated, upper, lower, mx, measured;
        for (int i : order) {
            const Row& row = rows[i];
            const double v = simulatedValue(row.results, q);
            const double half =
                isFlow(q) ? std::fabs(v) * largeFlowDeviation / 100 : largeTemperatureDeviation;
            x << acrossValue(row, across);
            simulated << v;
            upper << v + half;
            lower << v - half;
            if (row.measured[q]) {
                mx << x.last();
                measured << *row.measured[q];
            }
        }
        if (x.isEmpty() || (anyMeasured && measured.isEmpty()))
            continue;
        const QColor colour = plotting::seriesColour(q);
        QCPGraph* low = plotting::addSeries(plot, QString(), x, lower, q);
        QCPGraph* high = plotting::addSeries(plot, QString(), x, upper, q);
        for (QCPGraph* edge : {low, high}) {
            edge->setPen(Qt::NoPen);
            edge->setScatterStyle(QCPScatterStyle::ssNone);
            edge->removeFromLegend();
        }
        QColor fill = colour;
        fill.setAlpha(45);
        high->setBrush(fill);
        high->setChannelFillGraph(low);
        if (!bandNamed) {
            high->setName(isFlow(q) ? QStringLiteral("banda ±%1 %").arg(largeFlowDeviation)
                                    : QStringLiteral("banda ±%1 K").arg(largeTemperatureDeviation));
            high->addToLegend();
            bandNamed = true;
        }
        plotting::addSeries(plot, quantityName(q) + QStringLiteral(" simulado"), x, simulated, q);
        if (!measured.isEmpty()) {
            QCPGraph* points = plotting::addSeries(
                plot, quantityName(q) + QStringLiteral(" medido"), mx, measured, q + 8);
            points->setLineStyle(QCPGraph::lsNone);
            QPen pen(colour);
            pen.setWidthF(1.5);
            points->setPen(pen);
        }
    }
    plot->rescaleAxes();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        const QCPRange r = axis->range();
        const double margin = std::max(r.size() * 0.06, std::fabs(r.center()) * 0.01 + 1e-9);
        axis->setRange(r.lower - margin, r.upper + margin);
    }
}

// The inputs every run shared, as a phrase for a figure's title; empty when they all differ.
QString sharedConditions(const QList<Row>& rows) {
    if (rows.isEmpty())
        return QString();
    const run::RunInput& first = rows.first().input;
    const auto same = [&](auto get) {
        return std::all_of(rows.begin(), rows.end(),
                           [&](const Row& r) { return get(r.input) == get(first); });
    };
    const QLocale locale;
    auto n = [&locale](double v) { return run::shownNumber(v, locale); };
    QStringList parts;
    if (same([](const run::RunInput& i) { return std::pair(i.t1, i.unit); }))
        parts << QStringLiteral("T1 %1 %2").arg(n(first.t1), run::unitName(first.unit));
    if (same([](const run::RunInput& i) { return i.pressure; }))
        parts << QStringLiteral("%1 psig").arg(n(first.pressure));
    if (same([](const run::RunInput& i) { return i.level; }))
        parts << QStringLiteral("nivel %1 cm").arg(n(first.level));
    if (same([](const run::RunInput& i) { return i.rotameter; }))
        parts << QStringLiteral("rotámetro %1 GPM").arg(n(first.rotameter));
    if (same([](const run::RunInput& i) { return i.tamb; }))
        parts << QStringLiteral("Tamb %1 ºC").arg(n(first.tamb));
    if (same([](const run::RunInput& i) { return i.pamb; }))
        parts << QStringLiteral("Pamb %1 mmHg").arg(n(run::flowShown(first.pamb)));
    if (same([](const run::RunInput& i) { return i.method; }))
        parts << run::methodName(first.method).toLower();
    return parts.join(QStringLiteral(", "));
}

// Draws again, once it is shown, a plot whose data changed while it was hidden (a tab not in
// front, or the session window closed): a run added then costs no drawing.
class ReplotWhenShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* plot = qobject_cast<QCustomPlot*>(watched);
            if (plot && plot->property(staleProperty).toBool()) {
                plot->setProperty(staleProperty, false);
                plot->replot();
            }
        }
        return false;
    }
    static constexpr char staleProperty[] = "sinDibujar";
};

QCustomPlot* plotIn(QWidget* page) {
    auto* plot = new QCustomPlot(page);
    // Named after its page: pagParidadT holds pltParidadT.
    if (page->objectName().startsWith(QLatin1String("pag")))
        plot->setObjectName(QStringLiteral("plt") + page->objectName().mid(3));
    page->layout()->addWidget(plot);
    plot->setMinimumHeight(220);
    return plot;
}

} // namespace

SessionPlots::SessionPlots(QWidget* temperatureParity, QWidget* flowParity, QWidget* deviations,
                           QWidget* temperaturesAgainstFlow, QWidget* flowsAgainstFlow)
    : plots_{plotIn(temperatureParity), plotIn(flowParity), plotIn(deviations),
             temperaturesAgainstFlow ? plotIn(temperaturesAgainstFlow) : nullptr,
             flowsAgainstFlow ? plotIn(flowsAgainstFlow) : nullptr} {
    if (plots_[3])
        plotting::setUp(plots_[3], acrossTitle(across_), QStringLiteral("Temperatura (ºC)"));
    if (plots_[4])
        plotting::setUp(plots_[4], acrossTitle(across_), QStringLiteral("Flujo másico (kg/s)"));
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
    plotting::putLegendBeside(d);
    d->yAxis2->setVisible(true);
    d->yAxis2->setLabel(QStringLiteral("Desviación de los flujos (%)"));
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(1);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    d->xAxis->setTicker(ticker);
}

void SessionPlots::show(const QList<Row>& rows) {
    rows_ = rows;
    drawParity(plots_[0], rows, T2, T6);
    drawParity(plots_[1], rows, FlowEvap, FlowCond);
    drawDeviations(plots_[2], rows);
    if (plots_[3])
        drawAgainstFlow(plots_[3], rows, T2, T6, across_);
    if (plots_[4])
        drawAgainstFlow(plots_[4], rows, FlowEvap, FlowCond, across_);
    // Before any measured value a plot has no series, and no legend to show. Each plot is drawn
    // once, with its legend settled.
    for (QCustomPlot* plot : plots_) {
        if (!plot)
            continue;
        plot->legend->setVisible(plot->graphCount() > 0);
        if (plot->isVisible()) {
            plot->replot();
        } else {
            if (!plot->property(ReplotWhenShown::staleProperty).isValid())
                plot->installEventFilter(new ReplotWhenShown(plot));
            plot->setProperty(ReplotWhenShown::staleProperty, true);
        }
    }
}

void SessionPlots::setAcross(run::FlowAxis across) {
    if (across_ == across)
        return;
    across_ = across;
    show(rows_);
}

QList<SessionPlots::Figure> SessionPlots::figures(int width, int height, double scale) const {
    const QString acrossName = acrossTitle(across_);
    const QString against = acrossName.left(1).toLower() + acrossName.mid(1);
    const QString titles[5] = {
        QStringLiteral("Paridad de las temperaturas: simulado frente a medido"),
        QStringLiteral("Paridad de los flujos másicos: simulado frente a medido"),
        QStringLiteral("Desviaciones (simulado − medido) de cada ejecución"),
        QStringLiteral("Temperaturas simuladas (con banda de ±%1 K) y medidas frente a: %2")
            .arg(largeTemperatureDeviation)
            .arg(against),
        QStringLiteral("Flujos másicos simulados (con banda de ±%1 %) y medidos frente a: %2")
            .arg(largeFlowDeviation)
            .arg(against)};
    const QString shared = sharedConditions(rows_);
    QList<Figure> list;
    for (int i = 0; i < 5; ++i) {
        if (!plots_[i])
            continue;
        const QString title =
            shared.isEmpty()
                ? titles[i]
                : QStringLiteral("%1. Condiciones comunes a todas las ejecuciones: %2.")
                      .arg(titles[i], shared);
        list.append({title, plots_[i]->toPixmap(width, height, scale).toImage()});
    }
    return list;
}

} // namespace session
