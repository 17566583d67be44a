#pragma once
// The drawn parts of the distance monitor: the status bar's bar images and icon, the
// painting of status panels 0 and 1, and the live chart Ch1 with its series.

#include <qcustomplot.h>

#include <QImage>
#include <QString>

#include "charts/ValueMarkGraph.h"

class QPainter;

// Bar image `index` (0 grey, 1 green, 2 red), StatusBarImageWidth × StatusBarImageHeight.
QImage DrawStatusBarImage(int index);
// The fixed 16 × 16 icon of status panel 1: a sensor casting its beam.
QImage DrawStatusIcon();

// Panel 0 for its current text: the bar image of its look at the rectangle's top-left
// corner, then the text on its background colour, centred on the bar.
void PaintStatusPanel0(QPainter& painter, const QRect& rect, const QString& text);
// Panel 1: the icon at the rectangle's top-left corner.
void PaintStatusPanel1(QPainter& painter, const QRect& rect);

// Series1: the live distance line, with value marks on request.
class TDistanceGraph : public TValueMarkGraph {
public:
    using TValueMarkGraph::TValueMarkGraph;
};

// Sets up the live chart: date-time bottom axis, left axis fixed at 0..1000, right and
// top axes hidden, no legend, title, zoom or panning; returns its series (red, 2 px,
// fast pen, min/max reduction per screen column), titled "Расстояние".
TDistanceGraph* SetupDistanceChart(QCustomPlot* chart);

// One refresh step of the chart: drop the oldest point when asked, append the new one,
// set the left axis to 0..`axisMax`, and ask for one repaint.
void AppendDistancePoint(QCustomPlot* chart, QCPGraph* series, double key, double mm,
                         bool dropOldest, double axisMax);
