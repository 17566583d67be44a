/*
 * Builds the distance tab's widgets and feeds each refresh into the read-out, the history and the
 * chart in one step. ShowDistance appends to DistanceHistory first and passes its "dropped" answer
 * to AppendDistancePoint. That way Series1 loses its oldest point exactly when the history does,
 * and the two stay in step.
 */
#include "monitor/DistanceTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "monitor/MonitorWidgets.h"
#include "widgets/Named.h"

namespace {

constexpr int DistancePanelHeight = 64;
constexpr int DistanceFontPointSize = 30;

}  // namespace

TDistanceTab::TDistanceTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet_Dis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    P_Distance = Named(new QLabel(this), "P_Distance");
    P_Distance->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P_Distance->setAlignment(Qt::AlignCenter);
    P_Distance->setFixedHeight(DistancePanelHeight);
    QFont big = P_Distance->font();
    big.setPointSize(DistanceFontPointSize);
    big.setBold(true);
    P_Distance->setFont(big);

    // The check box is a child of P_Distance and sits in a layout placed on the label itself, at
    // its bottom-left. It overlays the read-out instead of taking a row of its own.
    CB_Legend = Named(new QCheckBox(QStringLiteral("Значения"), P_Distance), "CB_Legend");
    // The read-out's large font is for the number only.
    QFont normal = big;
    normal.setPointSize(QApplication::font().pointSize());
    normal.setBold(false);
    CB_Legend->setFont(normal);
    auto* onPanel = new QHBoxLayout(P_Distance);
    onPanel->setContentsMargins(8, 0, 0, 4);
    onPanel->addWidget(CB_Legend, 0, Qt::AlignLeft | Qt::AlignBottom);
    onPanel->addStretch(1);
    layout->addWidget(P_Distance);

    Ch1 = Named(new QCustomPlot(this), "Ch1");
    Series1 = Named(SetupDistanceChart(Ch1), "Series1");
    // Stretch 1 gives the chart all the height that the fixed-height read-out leaves.
    layout->addWidget(Ch1, 1);

    connect(CB_Legend, &QCheckBox::toggled, this, [this] { CB_LegendClick(); });
}

void TDistanceTab::ShowDistance(const TDistanceRefresh& refresh) {
    P_Distance->setText(refresh.Caption);
    const double key = TDistanceHistory::KeyOf(QDateTime::currentDateTime());
    // The key is taken once and used for both the history and the chart, so their points carry the
    // same time.
    const bool dropped = DistanceHistory.Append(key, refresh.Distance);
    AppendDistancePoint(Ch1, Series1, key, refresh.Distance, dropped, refresh.AxisMax);
}

void TDistanceTab::CB_LegendClick() {
    // Only the marks' visibility changes. Toggling several times before the next frame still costs
    // one queued repaint.
    Series1->SetMarksVisible(CB_Legend->isChecked());
    Ch1->replot(QCustomPlot::rpQueuedReplot);
}
