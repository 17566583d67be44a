// The distance tab (read-out and live chart), the status bar and the rate and record
// labels of the data-storage tab, with the two refresh operations that feed them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Form1.h"
#include "monitor/MonitorWidgets.h"
#include "core/RegView.h"
#include "monitor/StatusLine.h"
#include "app/StatusPanels.h"

namespace {

// The read-out panel keeps this height in pixels whatever the window size; its number is drawn in
// DistanceFontPointSize bold, and the chart below takes all the remaining height.
constexpr int DistancePanelHeight = 64;
constexpr int DistanceFontPointSize = 30;

}  // namespace

// Stacks the read-out label above the chart in the distance tab. The chart is added with stretch
// 1, so resizing the tab changes only the chart while the label stays at DistancePanelHeight.
void TForm1::BuildDistanceTab() {
    auto* layout = new QVBoxLayout(TabSheet_Dis);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    P_Distance = new QLabel(TabSheet_Dis);
    P_Distance->setObjectName(QStringLiteral("P_Distance"));
    P_Distance->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P_Distance->setAlignment(Qt::AlignCenter);
    P_Distance->setFixedHeight(DistancePanelHeight);
    QFont big = P_Distance->font();
    big.setPointSize(DistanceFontPointSize);
    big.setBold(true);
    P_Distance->setFont(big);

    // The checkbox is a child of the read-out label, not of the tab, and is placed inside the
    // label by the layout built below.
    CB_Legend = new QCheckBox(QStringLiteral("Значения"), P_Distance);
    CB_Legend->setObjectName(QStringLiteral("CB_Legend"));
    // The read-out's large font is for the number only.
    QFont normal = big;
    normal.setPointSize(QApplication::font().pointSize());
    normal.setBold(false);
    CB_Legend->setFont(normal);
    // The layout on the label puts the checkbox at its bottom-left corner, 8 pixels in and 4 up.
    // The trailing stretch keeps it from spreading across the centred number.
    auto* onPanel = new QHBoxLayout(P_Distance);
    onPanel->setContentsMargins(8, 0, 0, 4);
    onPanel->addWidget(CB_Legend, 0, Qt::AlignLeft | Qt::AlignBottom);
    onPanel->addStretch(1);
    layout->addWidget(P_Distance);

    Ch1 = new QCustomPlot(TabSheet_Dis);
    Ch1->setObjectName(QStringLiteral("Ch1"));
    // The series returned here is the one that CB_LegendClick and AppendDistancePoint later draw
    // on.
    Series1 = SetupDistanceChart(Ch1);
    Series1->setObjectName(QStringLiteral("Series1"));
    layout->addWidget(Ch1, 1);
}

void TForm1::BuildStorageParams(QBoxLayout* storageLayout) {
    GB_DS_Params = new QGroupBox(QStringLiteral(" Параметры:"), TabSheet_DataStorage);
    GB_DS_Params->setObjectName(QStringLiteral("GB_DS_Params"));
    Label62 = new QLabel(GB_DS_Params);
    Label62->setObjectName(QStringLiteral("Label62"));
    Label63 = new QLabel(GB_DS_Params);
    Label63->setObjectName(QStringLiteral("Label63"));
    auto* labels = new QVBoxLayout(GB_DS_Params);
    labels->addWidget(Label62);
    labels->addWidget(Label63);
    storageLayout->addWidget(GB_DS_Params);
}

void TForm1::ConnectParamsMonitorHandlers() {
    // Only a pick by the user refills the grid; filling the chooser does not.
    connect(CB_MenuSel, &QComboBox::activated, this, [this] { CB_MenuSelChange(); });
    connect(SG1, &QTableWidget::cellDoubleClicked, this, [this] { SG1DblClick(); });
    connect(CB_Legend, &QCheckBox::toggled, this, [this] { CB_LegendClick(); });
    // The status bar calls this callback to paint its panels, and SB1DrawPanel decides which panel
    // indices get custom drawing.
    SB1->OnDrawPanel = [this](TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                              const QRect& rect) { SB1DrawPanel(bar, panel, painter, rect); };
}

TRegView TForm1::RegImageView() const {
    // The view borrows the pointer owned by PollState.RegImage and covers all 65535 words, so
    // register n is read at index n.
    return TRegView(PollState.RegImage.get(), TPollState::RegImageWords);
}

void TForm1::RefreshDistanceView() {
    // Each word is read once: while a storage or scan turn fills the image, one refresh
    // may combine words of two reads, but never a torn word.
    const TRegView image = RegImageView();
    // A word the view cannot read counts as 0, so the distance inputs are built from words 0, 4, 5
    // and 6 even when Read yields nothing.
    const auto word = [&image](std::size_t adr) { return image.Read(adr).value_or(0); };
    const TDistanceInputs in{word(0), word(4), word(5), word(6), PollState.DistScale.load()};
    const TDistanceRefresh refresh = ComputeDistanceRefresh(in);

    SB1->Panel(3)->SetText(refresh.DeviceText);
    // The parameter grid's value column is refreshed on every distance refresh for the menu
    // currently chosen.
    ShowParamValues(CB_MenuSel->currentIndex());
    P_Distance->setText(refresh.Caption);
    const double key = TDistanceHistory::KeyOf(QDateTime::currentDateTime());
    // Append reports whether the history dropped a point, and that flag is handed on so the chart
    // can drop the matching point.
    const bool dropped = DistanceHistory.Append(key, refresh.Distance);
    AppendDistancePoint(Ch1, Series1, key, refresh.Distance, dropped, refresh.AxisMax);
}

void TForm1::UpdateStatusLine() {
    const TRegView image = RegImageView();
    TStatusInputs in;
    in.Connected = LinkConnected();
    in.LinkOk = PollState.LinkOk.load();
    in.TurnDone = PollState.TurnDone.load();
    in.ErrCount = int32_t(PollState.ErrCount.load());
    in.RateWord = image.Read(13).value_or(0);
    // Until SetupDataStorage sets StoreCountSource, the record count in the status texts is 0.
    in.StoreCount = StoreCountSource ? StoreCountSource() : 0;
    const TStatusTexts texts = UpdateStatusTexts(in);
    SB1->Panel(0)->SetText(texts.Panel0);
    SB1->Panel(2)->SetText(texts.Panel2);
    Label62->setText(texts.Label62);
    Label63->setText(texts.Label63);
}

void TForm1::SB1DrawPanel(TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                          const QRect& rect) {
    painter.setFont(bar.font());
    // Only panels 0 and 1 get custom drawing; for any other index just the bar's font is set on
    // the painter and nothing is drawn.
    if (panel.Index() == 0)
        PaintStatusPanel0(painter, rect, panel.Text());
    else if (panel.Index() == 1)
        PaintStatusPanel1(painter, rect);
}

void TForm1::CB_LegendClick() {
    Series1->SetMarksVisible(CB_Legend->isChecked());
    // A queued replot is merged with other replot requests made before the event loop runs, so
    // toggling the checkbox does not redraw at once.
    Ch1->replot(QCustomPlot::rpQueuedReplot);
}
