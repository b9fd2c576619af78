#include "common/plotting.h"

#include "common/application.h"
#include "run/export.h"

#include <QDir>
#include <functional>
#include <qcustomplot.h>

namespace plotting {

namespace {

// Colours that stay apart on screen and in print, and markers that tell series apart in grey.
const QColor kColours[] = {QColor(31, 119, 180),  QColor(214, 39, 40),  QColor(44, 160, 44),
                           QColor(148, 103, 189), QColor(255, 127, 14), QColor(23, 190, 207),
                           QColor(140, 86, 75),   QColor(227, 119, 194)};
const QCPScatterStyle::ScatterShape kMarkers[] = {
    QCPScatterStyle::ssDisc,    QCPScatterStyle::ssSquare, QCPScatterStyle::ssTriangle,
    QCPScatterStyle::ssDiamond, QCPScatterStyle::ssCircle, QCPScatterStyle::ssCross,
    QCPScatterStyle::ssPlus,    QCPScatterStyle::ssStar};
const int kColourCount = sizeof kColours / sizeof kColours[0];
const int kMarkerCount = sizeof kMarkers / sizeof kMarkers[0];

// The plot rendered by `render` into a scratch file, then saved whole (run::saveRendered).
QString saveWhole(const QString& path, const QString& suffix,
                  const std::function<bool(const QString&)>& render) {
    return run::saveRendered(
        path, QStringLiteral("grafico.") + suffix,
        QStringLiteral("No se pudo guardar el gráfico en %1.").arg(QDir::toNativeSeparators(path)),
        render);
}

// A title above the plot for as long as it lives.
class TitleRow {
public:
    TitleRow(QCustomPlot* plot, const QString& title) : plot_(plot) {
        if (title.isEmpty())
            return;
        plot->plotLayout()->insertRow(0);
        QFont font = plot->font();
        font.setPointSizeF(font.pointSizeF() * 1.1);
        font.setBold(true);
        element_ = new QCPTextElement(plot, title, font);
        plot->plotLayout()->addElement(0, 0, element_);
    }
    ~TitleRow() {
        if (!element_)
            return;
        plot_->plotLayout()->remove(element_);
        plot_->plotLayout()->simplify();
        plot_->replot();
    }
    TitleRow(const TitleRow&) = delete;
    TitleRow& operator=(const TitleRow&) = delete;

private:
    QCustomPlot* plot_;
    QCPTextElement* element_ = nullptr;
};

} // namespace

void setUp(QCustomPlot* plot, const QString& xTitle, const QString& yTitle) {
    plot->xAxis->setLabel(xTitle);
    plot->yAxis->setLabel(yTitle);
    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(255, 255, 255, 220));
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Dragging and the wheel move and scale every axis that is shown, the second value axis too.
    plot->axisRect()->setRangeDragAxes({plot->xAxis, plot->xAxis2}, {plot->yAxis, plot->yAxis2});
    plot->axisRect()->setRangeZoomAxes({plot->xAxis, plot->xAxis2}, {plot->yAxis, plot->yAxis2});
}

QColor seriesColour(int index) {
    return kColours[(index < 0 ? -index : index) % kColourCount];
}

void putLegendBeside(QCustomPlot* plot) {
    auto* side = new QCPLayoutGrid;
    plot->plotLayout()->addElement(0, 1, side);
    plot->plotLayout()->setColumnStretchFactor(1, 0.001);
    side->addElement(0, 0, plot->legend);
    side->addElement(1, 0, new QCPLayoutElement(plot));
    side->setRowStretchFactor(0, 0.001);
    side->setMargins(QMargins(0, 12, 8, 0));
}

QCPGraph* addSeries(QCustomPlot* plot, const QString& name, const QVector<double>& x,
                    const QVector<double>& y, int index) {
    QCPGraph* graph = plot->addGraph();
    graph->setName(name);
    const int i = index < 0 ? -index : index;
    QPen pen(kColours[i % kColourCount]);
    pen.setWidthF(1.5);
    graph->setPen(pen);
    graph->setLineStyle(QCPGraph::lsLine);
    // Series a whole palette apart share their colour but not their marker.
    graph->setScatterStyle(QCPScatterStyle(kMarkers[(i + i / kColourCount) % kMarkerCount], 6));
    // No line is drawn through a NaN: a point without a value is a gap. The keys are sorted, so
    // a sweep from a high value to a low one is drawn in order too.
    graph->setData(x, y);
    return graph;
}

QString savePng(QCustomPlot* plot, const QString& path, const QString& title) {
    const TitleRow row(plot, title);
    return saveWhole(path, QStringLiteral("png"), [plot](const QString& file) {
        return plot->savePng(file, kPrintWidth, kPrintHeight, kPrintScale, -1, kPrintDpi,
                             QCP::ruDotsPerInch);
    });
}

QString savePdf(QCustomPlot* plot, const QString& path, const QString& title) {
    const TitleRow row(plot, title);
    return saveWhole(path, QStringLiteral("pdf"), [plot](const QString& file) {
        return plot->savePdf(file, kPrintWidth, kPrintHeight, QCP::epNoCosmetic,
                             QString::fromUtf8(applicationTitle));
    });
}

} // namespace plotting
