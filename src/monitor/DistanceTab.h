#pragma once
// The distance tab: the read-out P_Distance with the value-marks switch CB_Legend on it,
// and the live chart Ch1 whose Series1 mirrors the rolling DistanceHistory. The window
// that composes the tabs computes each refresh and hands it here.

#include <QWidget>

#include "monitor/DistanceView.h"

class QCheckBox;
class QCustomPlot;
class QLabel;
class TDistanceGraph;

class TDistanceTab : public QWidget {
    Q_OBJECT
public:
    explicit TDistanceTab(QWidget* parent = nullptr);

    QLabel* P_Distance;    // the distance read-out above the chart; its text is the caption
    QCheckBox* CB_Legend;  // "Значения": value marks on Series1
    QCustomPlot* Ch1;
    TDistanceGraph* Series1;
    TDistanceHistory DistanceHistory;  // the points Series1 holds, oldest first

    // Shows one refresh: the caption, and a point at the current wall-clock time.
    void ShowDistance(const TDistanceRefresh& refresh);

    void CB_LegendClick();
};
