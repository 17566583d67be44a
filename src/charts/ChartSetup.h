#pragma once
// The look every live and stored-data chart shares: plain fast lines and no decoration
// beyond the bottom and left axes.

#include <qcustomplot.h>

// No antialiasing, cached tick labels, no legend, no top or right axis, and no mouse
// interaction of the chart's own (the windows handle the mouse themselves).
void SetupFastChart(QCustomPlot* chart);

// A line series drawn with `pen`; only the extreme points of each screen column are
// drawn, and it cannot be selected.
void SetupLineSeries(QCPGraph* series, const QPen& pen);
