#pragma once

#include <QColor>
#include <QString>
#include <QVector>

class QCustomPlot;
class QCPGraph;

// The plots of the study and the lab-session windows share one look and behaviour.
namespace plotting {

// Sets up a plot: legend, axis titles, zoom with the wheel and pan by dragging.
void setUp(QCustomPlot* plot, const QString& xTitle, const QString& yTitle);

// Moves the legend out of the axes to their right, at the top, for plots whose points may lie
// anywhere.
void putLegendBeside(QCustomPlot* plot);

// Adds one series of points joined by lines; a NaN in `y` leaves a gap in the line (never a
// zero). `index` picks the series' colour and marker; two indices 8 apart share the colour
// and differ in the marker.
QCPGraph* addSeries(QCustomPlot* plot, const QString& name, const QVector<double>& x,
                    const QVector<double>& y, int index);

// The colour of the series of `index` in addSeries().
QColor seriesColour(int index);

// Saves the plot for a report, with `title` above it when given: laid out at
// kPrintWidth × kPrintHeight and drawn kPrintScale times as large, so that a PNG is as wide as an
// A4 page (210 mm) at 300 dpi and says so; a PDF is drawn as lines and text. An empty text on
// success, else a Spanish sentence.
inline constexpr int kPrintWidth = 827, kPrintHeight = 517;
inline constexpr double kPrintScale = 3.0;
inline constexpr int kPrintDpi = 300;
QString savePng(QCustomPlot* plot, const QString& path, const QString& title = {});
QString savePdf(QCustomPlot* plot, const QString& path, const QString& title = {});

} // namespace plotting
