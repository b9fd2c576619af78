#include "session/sessionplots.h"

#include "common/plotting.h"
#include "run/flow.h"
#include "run/numbers.h"
#include "session/sessiontable.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <qcustomplot.h>
#include <tuple>
#include <utility>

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

// The conditions of a run as a figure names them, in this order.
enum Condition {
    InletCondition,
    PressureCondition,
    LevelCondition,
    RotameterCondition,
    TambCondition,
    PambCondition,
    MethodCondition,
    ConditionCount
};

bool sameCondition(int condition, const run::RunInput& a, const run::RunInput& b) {
    switch (condition) {
    case InletCondition:
        return a.t1 == b.t1 && a.unit == b.unit;
    case PressureCondition:
        return a.pressure == b.pressure;
    case LevelCondition:
        return a.level == b.level;
    case RotameterCondition:
        return a.rotameter == b.rotameter;
    case TambCondition:
        return a.tamb == b.tamb;
    case PambCondition:
        return a.pamb == b.pamb;
    default:
        return a.method == b.method;
    }
}

QString conditionText(int condition, const run::RunInput& in) {
    const QLocale locale;
    auto n = [&locale](double v) { return run::shownNumber(v, locale); };
    switch (condition) {
    case InletCondition:
        return QStringLiteral("T1 %1 %2").arg(n(in.t1), run::unitName(in.unit));
    case PressureCondition:
        return QStringLiteral("%1 psig").arg(n(in.pressure));
    case LevelCondition:
        return QStringLiteral("nivel %1 cm").arg(n(in.level));
    case RotameterCondition:
        return QStringLiteral("rotámetro %1 GPM").arg(n(in.rotameter));
    case TambCondition:
        return QStringLiteral("Tamb %1 ºC").arg(n(in.tamb));
    case PambCondition:
        return QStringLiteral("Pamb %1 mmHg").arg(n(run::flowShown(in.pamb)));
    default:
        return run::methodName(in.method).toLower();
    }
}

// The conditions of `of` that are (`shared`) or are not the same in every one of `inputs`, as
// a phrase.
QString conditionsPhrase(const QList<run::RunInput>& inputs, const run::RunInput& of, bool shared,
                         bool withRotameter = true) {
    QStringList parts;
    for (int c = 0; c < ConditionCount; ++c) {
        if (c == RotameterCondition && !withRotameter)
            continue;
        const bool same = std::all_of(inputs.begin(), inputs.end(), [&](const run::RunInput& i) {
            return sameCondition(c, i, of);
        });
        if (same == shared)
            parts << conditionText(c, of);
    }
    return parts.join(QStringLiteral(", "));
}

// The inputs every run shared, as a phrase for a figure's title; empty when they all differ.
QString sharedConditions(const QList<Row>& rows) {
    QList<run::RunInput> inputs;
    for (const Row& row : rows)
        inputs << row.input;
    return inputs.isEmpty() ? QString() : conditionsPhrase(inputs, inputs.first(), true);
}

// The conditions other than the flow across that make a series against the flow.
using ConditionsKey = std::tuple<double, int, double, double, double, double, int>;
ConditionsKey keyOf(const run::RunInput& in) {
    return {in.t1, int(in.unit), in.tamb, in.pamb, in.pressure, in.level, int(in.method)};
}

// Series of several sets of conditions: each its line style and its measured points' marker.
const Qt::PenStyle kSetLines[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                  Qt::DashDotDotLine};
const QCPScatterStyle::ScatterShape kSetMarkers[] = {QCPScatterStyle::ssCircle,
                                                     QCPScatterStyle::ssSquare,
                                                     QCPScatterStyle::ssTriangle,
                                                     QCPScatterStyle::ssDiamond,
                                                     QCPScatterStyle::ssTriangleInverted,
                                                     QCPScatterStyle::ssCross,
                                                     QCPScatterStyle::ssPlus,
                                                     QCPScatterStyle::ssStar};
const char* const kSetLineNames[] = {"línea continua", "línea de trazos", "línea de puntos",
                                     "línea de trazos y puntos", "línea de trazos y dos puntos"};
Qt::PenStyle setLine(int set) {
    return kSetLines[set % (sizeof kSetLines / sizeof kSetLines[0])];
}
QCPScatterStyle::ScatterShape setMarker(int set) {
    return kSetMarkers[set % (sizeof kSetMarkers / sizeof kSetMarkers[0])];
}
// The sets drawn as series of their own, the largest first; the runs of the others are named,
// not drawn.
const int kMostSets = 12;
// The marker of a run whose condenser was solved directly.
QCPScatterStyle directMarker() {
    return QCPScatterStyle(QCPScatterStyle::ssPlusCircle, Qt::black, 11);
}

// A legend entry alone: a graph without points.
QCPGraph* legendEntry(QCustomPlot* plot, const QString& name, const QPen& pen,
                      const QCPScatterStyle& marker) {
    QCPGraph* entry = plot->addGraph();
    entry->setName(name);
    entry->setPen(pen);
    entry->setScatterStyle(marker);
    return entry;
}

} // namespace

// The sets of conditions of a plot against the flow, as it was drawn: its graphs for each set
// and quantity, and what a run added to a set needs to be added as a point.
struct SessionPlots::Sets {
    std::map<ConditionsKey, int> index; // of the sets drawn
    QList<bool> hasDirect;              // a run of the set solved directly
    // The band's two edges and the simulated line of each set and quantity (none where the
    // quantity is not drawn).
    QList<std::array<std::array<QCPGraph*, 3>, QuantityCount>> graphs;
    QList<run::RunInput> conditions; // of each set drawn
    QList<int> runs;                 // how many runs each set drawn has
    int undrawnRuns = 0;             // runs of sets beyond the ones drawn
    int setCount = 0;                // every set, drawn or not
};

namespace {

// The quantities first..last against the flow, one series for each set of the other
// conditions: the simulated values as a line inside a band of ±2 K (or ±10 % for a flow), the
// measured ones as points of the same colour; the line broken between two runs solved in
// different ways, and the runs solved directly marked. Only quantities with a measured value are
// drawn, unless none has one.
void drawAgainstFlow(QCustomPlot* plot, const QList<Row>& rows, int first, int last,
                     run::FlowAxis across, SessionPlots::Sets* sets) {
    plot->clearGraphs();
    plot->xAxis->setLabel(acrossTitle(across));
    *sets = SessionPlots::Sets();

    // The sets, in the order of their first run, then the largest ones drawn.
    std::map<ConditionsKey, int> setOf;
    QList<QList<int>> members;
    for (int i = 0; i < rows.size(); ++i) {
        if (std::isnan(acrossValue(rows[i], across)))
            continue;
        const auto [it, added] = setOf.emplace(keyOf(rows[i].input), members.size());
        if (added)
            members.append(QList<int>());
        members[it->second] << i;
    }
    QList<int> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return members[a].size() > members[b].size(); });
    if (order.size() > kMostSets)
        order.resize(kMostSets);
    std::sort(order.begin(), order.end());
    sets->setCount = members.size();
    for (int drawnSet = 0; drawnSet < order.size(); ++drawnSet) {
        const QList<int>& runs = members[order[drawnSet]];
        sets->index[keyOf(rows[runs.first()].input)] = drawnSet;
        sets->conditions << rows[runs.first()].input;
        sets->runs << runs.size();
        sets->graphs.append(std::array<std::array<QCPGraph*, 3>, QuantityCount>{});
        sets->hasDirect << std::any_of(runs.begin(), runs.end(), [&](int i) {
            return rows[i].results.solution == run::Solution::Direct;
        });
    }
    sets->undrawnRuns = 0;
    for (int s = 0; s < members.size(); ++s)
        if (!sets->index.count(keyOf(rows[members[s].first()].input)))
            sets->undrawnRuns += members[s].size();
    const bool several = sets->setCount > 1;

    bool anyMeasured = false;
    QList<int> quantities;
    for (int q = first; q <= last; ++q)
        for (const Row& row : rows)
            anyMeasured = anyMeasured || row.measured[q].has_value();
    for (int q = first; q <= last; ++q)
        if (!anyMeasured || std::any_of(rows.begin(), rows.end(), [q](const Row& row) {
                return row.measured[q].has_value();
            }))
            quantities << q;

    QVector<double> directX, directY;
    bool bandNamed = false;
    for (int s = 0; s < sets->conditions.size(); ++s) {
        QList<int> runs = members[order[s]];
        std::stable_sort(runs.begin(), runs.end(), [&](int a, int b) {
            return acrossValue(rows[a], across) < acrossValue(rows[b], across);
        });
        for (int q : quantities) {
            QVector<double> x, simulated, upper, lower, mx, measured;
            for (int k = 0; k < runs.size(); ++k) {
                const Row& row = rows[runs[k]];
                const double at = acrossValue(row, across);
                // Two neighbours solved in different ways are not joined.
                if (k > 0 && rows[runs[k - 1]].results.solution != row.results.solution) {
                    x << (x.last() + at) / 2;
                    simulated << nan;
                    upper << nan;
                    lower << nan;
                }
                const double v = simulatedValue(row.results, q);
                const double half =
                    isFlow(q) ? std::fabs(v) * largeFlowDeviation / 100 : largeTemperatureDeviation;
                x << at;
                simulated << v;
                upper << v + half;
                lower << v - half;
                if (row.measured[q]) {
                    mx << at;
                    measured << *row.measured[q];
                }
                if (row.results.solution == run::Solution::Direct) {
                    directX << at;
                    directY << v;
                }
            }
            const QColor colour = plotting::seriesColour(q);
            QCPGraph* low = plotting::addSeries(plot, QString(), x, lower, q);
            QCPGraph* high = plotting::addSeries(plot, QString(), x, upper, q);
            for (QCPGraph* edge : {low, high}) {
                edge->setPen(Qt::NoPen);
                edge->setScatterStyle(QCPScatterStyle::ssNone);
                edge->removeFromLegend();
            }
            QColor fill = colour;
            fill.setAlpha(several ? 30 : 45);
            high->setBrush(fill);
            high->setChannelFillGraph(low);
            if (!bandNamed) {
                high->setName(isFlow(q)
                                  ? QStringLiteral("banda ±%1 %").arg(largeFlowDeviation)
                                  : QStringLiteral("banda ±%1 K").arg(largeTemperatureDeviation));
                high->addToLegend();
                bandNamed = true;
            }
            QCPGraph* line = plotting::addSeries(
                plot, quantityName(q) + QStringLiteral(" simulado"), x, simulated, q);
            sets->graphs[s][q] = {low, high, line};
            if (several) {
                QPen pen = line->pen();
                pen.setStyle(setLine(s));
                line->setPen(pen);
                line->setScatterStyle(QCPScatterStyle(setMarker(s), colour, colour, 5));
                line->removeFromLegend();
            }
            if (!measured.isEmpty()) {
                QCPGraph* points = plotting::addSeries(
                    plot, quantityName(q) + QStringLiteral(" medido"), mx, measured, q + 8);
                points->setLineStyle(QCPGraph::lsNone);
                QPen pen(colour);
                pen.setWidthF(1.5);
                points->setPen(pen);
                if (several) {
                    points->setScatterStyle(QCPScatterStyle(setMarker(s), 7));
                    points->removeFromLegend();
                }
            }
        }
    }
    if (several) {
        // Colours name the quantities, line styles and markers the sets of conditions.
        for (int q : quantities) {
            QPen pen(plotting::seriesColour(q));
            pen.setWidthF(2);
            legendEntry(plot, quantityName(q), pen, QCPScatterStyle::ssNone);
        }
        for (int s = 0; s < sets->conditions.size(); ++s) {
            QPen pen(Qt::darkGray, 1.5, setLine(s));
            legendEntry(plot, conditionsPhrase(sets->conditions, sets->conditions[s], false, false),
                        pen, QCPScatterStyle(setMarker(s), Qt::darkGray, 7));
        }
        if (sets->undrawnRuns > 0)
            legendEntry(plot,
                        QStringLiteral("%1 ejecuciones en otras condiciones, sin dibujar")
                            .arg(sets->undrawnRuns),
                        Qt::NoPen, QCPScatterStyle::ssNone);
    }
    if (!directX.isEmpty()) {
        QCPGraph* direct = legendEntry(plot, QStringLiteral("condensador resuelto directamente"),
                                       Qt::NoPen, directMarker());
        direct->setLineStyle(QCPGraph::lsNone);
        direct->setData(directX, directY);
    }
}

// The axes of a plot against the flow around its points.
void fitAgainstFlow(QCustomPlot* plot) {
    plot->rescaleAxes();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        const QCPRange r = axis->range();
        const double margin = std::max(r.size() * 0.06, std::fabs(r.center()) * 0.01 + 1e-9);
        axis->setRange(r.lower - margin, r.upper + margin);
    }
}

// Adds the last run to a plot against the flow drawn with the others, as drawing them all again
// would; false when that takes more than adding its points (a new set, a run solved directly).
bool addToAgainstFlow(QCustomPlot* plot, const QList<Row>& rows, run::FlowAxis across,
                      SessionPlots::Sets* sets) {
    const Row& row = rows.last();
    const double at = acrossValue(row, across);
    if (std::isnan(at))
        return true;
    const auto set = sets->index.find(keyOf(row.input));
    if (set == sets->index.end() || sets->hasDirect[set->second] ||
        row.results.solution == run::Solution::Direct)
        return false;
    ++sets->runs[set->second];
    for (int q = 0; q < QuantityCount; ++q) {
        const auto& [low, high, line] = sets->graphs[set->second][q];
        if (!line)
            continue;
        const double v = simulatedValue(row.results, q);
        const double half =
            isFlow(q) ? std::fabs(v) * largeFlowDeviation / 100 : largeTemperatureDeviation;
        low->addData(at, v - half);
        high->addData(at, v + half);
        line->addData(at, v);
    }
    fitAgainstFlow(plot);
    return true;
}

// How the series of a plot against the flow are drawn, for its caption: the conditions of each.
QString seriesPhrase(const SessionPlots::Sets& sets) {
    if (sets.setCount < 2)
        return QString();
    QStringList series;
    for (int s = 0; s < sets.conditions.size(); ++s)
        series << QStringLiteral("%1 (%2, %3 %4)")
                      .arg(conditionsPhrase(sets.conditions, sets.conditions[s], false, false),
                           QString::fromUtf8(kSetLineNames[s % 5]))
                      .arg(sets.runs[s])
                      .arg(sets.runs[s] == 1 ? QStringLiteral("ejecución")
                                             : QStringLiteral("ejecuciones"));
    QString phrase = QStringLiteral(" Una serie por conjunto de condiciones: %1")
                         .arg(series.join(QStringLiteral("; ")));
    if (sets.undrawnRuns > 0)
        phrase += QStringLiteral("; no se dibujan %1 ejecuciones en otras %2 condiciones")
                      .arg(sets.undrawnRuns)
                      .arg(sets.setCount - sets.conditions.size());
    return phrase + QLatin1Char('.');
}

// Draws again, once it is shown, a plot whose runs changed while it was hidden (a tab not in
// front, or the session window closed): a run added then costs no drawing.
class DrawWhenShown : public QObject {
public:
    DrawWhenShown(QObject* parent, std::function<void()> draw)
        : QObject(parent), draw_(std::move(draw)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            draw_();
        return false;
    }

private:
    std::function<void()> draw_;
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
             flowsAgainstFlow ? plotIn(flowsAgainstFlow) : nullptr},
      sets_{std::make_unique<Sets>(), std::make_unique<Sets>()} {
    if (plots_[3])
        plotting::setUp(plots_[3], acrossTitle(across_), QStringLiteral("Temperatura (ºC)"));
    if (plots_[4])
        plotting::setUp(plots_[4], acrossTitle(across_), QStringLiteral("Flujo másico (kg/s)"));
    plotting::setUp(plots_[0], QStringLiteral("Temperatura medida (ºC)"),
                    QStringLiteral("Temperatura simulada (ºC)"));
    plotting::setUp(plots_[1], QStringLiteral("Flujo medido (kg/s)"),
                    QStringLiteral("Flujo simulado (kg/s)"));
    QCustomPlot* d = plots_[2];
    plotting::setUp(d, QStringLiteral("Ejecución"),
                    QStringLiteral("Desviación de las temperaturas (K)"));
    d->yAxis2->setVisible(true);
    d->yAxis2->setLabel(QStringLiteral("Desviación de los flujos (%)"));
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(1);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    d->xAxis->setTicker(ticker);
    // The points may lie anywhere in a plot: every legend stands beside it, never over one.
    for (int i = 0; i < 5; ++i) {
        if (!plots_[i])
            continue;
        plotting::putLegendBeside(plots_[i]);
        plots_[i]->installEventFilter(new DrawWhenShown(plots_[i], [this, i] {
            if (stale_[i])
                draw(i);
        }));
    }
}

SessionPlots::~SessionPlots() = default;

void SessionPlots::draw(int i) {
    QCustomPlot* plot = plots_[i];
    stale_[i] = false;
    switch (i) {
    case 0:
        drawParity(plot, rows_, T2, T6);
        break;
    case 1:
        drawParity(plot, rows_, FlowEvap, FlowCond);
        break;
    case 2:
        drawDeviations(plot, rows_);
        break;
    default:
        drawAgainstFlow(plot, rows_, i == 3 ? T2 : FlowEvap, i == 3 ? T6 : FlowCond, across_,
                        sets_[i - 3].get());
        fitAgainstFlow(plot);
        break;
    }
    // Before any measured value a plot has no series, and no legend to show.
    plot->legend->setVisible(plot->graphCount() > 0);
    plot->replot();
}

QCustomPlot* SessionPlots::drawn(int i) {
    if (plots_[i] && stale_[i])
        draw(i);
    return plots_[i];
}

void SessionPlots::show(const QList<Row>& rows) {
    rows_ = rows;
    for (int i = 0; i < 5; ++i) {
        if (!plots_[i])
            continue;
        stale_[i] = true;
        if (plots_[i]->isVisible())
            draw(i);
    }
}

void SessionPlots::addRun(const QList<Row>& rows) {
    rows_ = rows;
    for (int i = 0; i < 5; ++i) {
        QCustomPlot* plot = plots_[i];
        if (!plot || stale_[i])
            continue;
        if (!plot->isVisible()) {
            stale_[i] = true;
            continue;
        }
        // A run added has no measured value yet: the parity plots stay as they are, the
        // deviations make room for it.
        if (i == 2) {
            plot->xAxis->setRange(0.5, rows.size() + 0.5);
            plot->replot();
        } else if (i >= 3) {
            if (addToAgainstFlow(plot, rows_, across_, sets_[i - 3].get()))
                plot->replot();
            else
                draw(i);
        }
    }
}

void SessionPlots::setAcross(run::FlowAxis across) {
    if (across_ == across)
        return;
    across_ = across;
    // The plots against the flow drawn already are drawn again at once, the others once shown.
    for (int i : {3, 4}) {
        if (!plots_[i])
            continue;
        plots_[i]->xAxis->setLabel(acrossTitle(across_));
        if (!stale_[i] || plots_[i]->isVisible())
            draw(i);
    }
}

QList<SessionPlots::Figure> SessionPlots::figures(int width, int height, double scale) {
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
        if (!drawn(i))
            continue;
        QString title = titles[i];
        if (!shared.isEmpty())
            title +=
                QStringLiteral(". Condiciones comunes a todas las ejecuciones: %1.").arg(shared);
        QString series;
        if (i >= 3) {
            series = seriesPhrase(*sets_[i - 3]);
            if (std::any_of(rows_.begin(), rows_.end(), [](const Row& row) {
                    return row.results.solution == run::Solution::Direct;
                }))
                series += QStringLiteral(" Marcadas con ⊕, las ejecuciones cuyo condensador se "
                                         "resolvió directamente; la línea se interrumpe donde "
                                         "cambia la forma de resolverlo.");
        }
        if (!series.isEmpty())
            title += (shared.isEmpty() ? QStringLiteral(".") : QString()) + series;
        list.append({title, plots_[i]->toPixmap(width, height, scale).toImage()});
    }
    return list;
}

} // namespace session
