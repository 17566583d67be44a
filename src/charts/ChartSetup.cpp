/*
 * Applies the shared chart look: SetupFastChart once per plot, SetupLineSeries for each graph
 * added to it.
 */
#include "charts/ChartSetup.h"

void SetupFastChart(QCustomPlot* chart) {
    chart->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    chart->setNotAntialiasedElements(QCP::aeAll);
    // An empty interaction set turns off the chart's own dragging, zooming and selecting.
    chart->setInteractions(QCP::Interactions());
    chart->legend->setVisible(false);
    chart->xAxis2->setVisible(false);
    chart->yAxis2->setVisible(false);
}

void SetupLineSeries(QCPGraph* series, const QPen& pen) {
    series->setPen(pen);
    series->setLineStyle(QCPGraph::lsLine);
    series->setAdaptiveSampling(true);
    series->setSelectable(QCP::stNone);
}
