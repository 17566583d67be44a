/*
 * Builds the storage tab's detail and overview charts beneath the scaling controls, and routes the
 * charts' gestures, the checkboxes and the limit edits to handlers. The detail window is the
 * detail chart's bottom-axis range. Handlers turn that range into an index range, refill
 * LineSeries7 from a fresh StoreView snapshot, and then place Series10 over that window on the
 * overview. During a recording, LiveDraw updates the shared TLiveView, and MirrorLive copies only
 * its new points and axis changes into the series.
 */
#include "storage/StorageChartPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "charts/AxisTickers.h"
#include "charts/ChartSetup.h"
#include "storage/StorageChartWidgets.h"
#include "widgets/Named.h"

namespace {

// Dynamic property that tells the two limit edits apart: 1 on the maximum edit and 0 on the
// minimum. The edit handler reads it back and uses it as the `maximum` flag.
constexpr char TagProperty[] = "Tag";

void SetupDetailChart(TDetailChart* chart) {
    SetupFastChart(chart);
    UseSampleTicks(chart->xAxis);
    UseDecimalTicks(chart->yAxis);
}

// Overview strip with a dark background and a hidden value axis. The bottom axis is reduced to
// small silver tick labels, and the chart sizes only the bottom margin.
void SetupOverviewChart(TOverviewChart* chart) {
    SetupFastChart(chart);
    chart->setBackground(QColor(32, 32, 36));
    chart->axisRect()->setMinimumMargins(QMargins(0, 0, 0, 0));
    chart->axisRect()->setAutoMargins(QCP::msBottom);
    chart->axisRect()->setMargins(QMargins(2, 2, 2, 0));
    chart->yAxis->setVisible(false);
    QCPAxis* x = chart->xAxis;
    x->setBasePen(Qt::NoPen);
    x->setTickPen(Qt::NoPen);
    x->setSubTickPen(Qt::NoPen);
    x->grid()->setVisible(false);
    QFont small = chart->font();
    // Three quarters of the chart font, but never under 5 pt: 9 pt gives 6.75 pt, and 6 pt gives 5
    // pt.
    small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.75));
    x->setTickLabelFont(small);
    x->setTickLabelColor(QColor(192, 192, 192));  // silver
    x->setTickLabelPadding(1);
    UseSampleTicks(x);
    UseDecimalTicks(chart->yAxis);
}

TStorageGraph* MakeSeries(QCustomPlot* chart, const char* name, const QPen& pen) {
    auto* series = Named(new TStorageGraph(chart->xAxis, chart->yAxis), name);
    series->setName(QLatin1String(name));
    SetupLineSeries(series, pen);
    return series;
}

// The y range of a series' points, gaps left out; 0..0 when it has none.
TYRange GraphYRange(const TStorageGraph* series) {
    TYRange r;
    bool any = false;
    for (const QCPGraphData& p : *series->data()) {
        if (std::isnan(p.value)) continue;
        // The first gap-free point seeds both ends, so values NaN, 3, -1 give Min -1 and Max 3.
        if (!any) {
            r.Min = r.Max = p.value;
            any = true;
        } else {
            r.Min = std::min(r.Min, p.value);
            r.Max = std::max(r.Max, p.value);
        }
    }
    return r;
}

// An axis limit the way the chart takes it: a minimum above the maximum (or a maximum
// below the minimum) is refused. Equal limits are kept with a sliver of span, which is
// all a zero-height axis could show.
bool SetAxisLimit(QCPAxis* axis, bool maximum, double value) {
    if (!std::isfinite(value)) return false;
    const QCPRange r = axis->range();
    // A maximum is checked against the current lower end, and a minimum against the current upper
    // end. With the axis at 0..100, a maximum of 50 gives 0..50, and a minimum of 150 is refused.
    if (maximum ? value < r.lower : value > r.upper) return false;
    const double lower = maximum ? r.lower : value;
    double upper = maximum ? value : r.upper;
    // Equal ends get a span of |lower|·1e-9, at least 1e-9, so a minimum of 100 on 0..100 gives
    // 100..100.0000001.
    if (!(upper > lower)) upper = lower + std::max(std::fabs(lower) * 1e-9, 1e-9);
    axis->setRange(lower, upper);
    return true;
}

}  // namespace

TStorageChartPanel::TStorageChartPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("P_DS_Charts"));

    CB_Auto_MinMax_DS_DinamicChart =
        Named(new QCheckBox(QStringLiteral("Авто масштабирование высоты "), this),
              "CB_Auto_MinMax_DS_DinamicChart");
    CB_Auto_MinMax_DS_DinamicChart->setChecked(true);
    CB_SD_Legend = Named(new QCheckBox(QStringLiteral("Значения"), this), "CB_SD_Legend");
    P_DS_Info1 = Named(new QLabel(this), "P_DS_Info1");
    P_DS_Info1->setFixedWidth(InfoWidth);
    P_DS_Info1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    P_DS_Info1->setAlignment(Qt::AlignCenter);

    E_Max_DS_DinamicChart =
        Named(new QLineEdit(QStringLiteral("100"), this), "E_Max_DS_DinamicChart");
    E_Max_DS_DinamicChart->setProperty(TagProperty, 1);
    E_Min_DS_DinamicChart =
        Named(new QLineEdit(QStringLiteral("0"), this), "E_Min_DS_DinamicChart");
    E_Min_DS_DinamicChart->setProperty(TagProperty, 0);
    for (QLineEdit* e : {E_Max_DS_DinamicChart, E_Min_DS_DinamicChart}) e->setFixedWidth(56);

    DS_DinamicChart = Named(new TDetailChart(this), "DS_DinamicChart");
    SetupDetailChart(DS_DinamicChart);
    LineSeries7 = MakeSeries(DS_DinamicChart, "LineSeries7", QPen(QColor(0, 0, 255), 1));
    DS_DinamicChart->Blocked = [this] { return IsRecording(); };

    DS_StaticChart = Named(new TOverviewChart(this), "DS_StaticChart");
    DS_StaticChart->setFixedHeight(OverviewHeight);
    SetupOverviewChart(DS_StaticChart);
    LineSeries9 = MakeSeries(DS_StaticChart, "LineSeries9", QPen(QColor(0, 255, 0), 2));
    Series10 = Named(new TWindowMarker(DS_StaticChart), "Series10");

    // At creation: the overview spans 0..100000 and the marker stands at (10000, 10);
    // the detail axis is fixed around it.
    SetAxisRange(DS_StaticChart->xAxis, 0, 100000);
    SetAxisRange(DS_DinamicChart->xAxis, 0, 20000);
    Series10->SetXY(10000, 10);
    // The value axes say what the scale fields say until auto scaling has values to follow.
    const double low = LimitValue(E_Min_DS_DinamicChart->text());
    const double high = LimitValue(E_Max_DS_DinamicChart->text());
    SetAxisRange(DS_DinamicChart->yAxis, low, high);
    SetAxisRange(DS_StaticChart->yAxis, low, high);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(CB_Auto_MinMax_DS_DinamicChart);
    top->addSpacing(12);
    top->addWidget(CB_SD_Legend);
    top->addStretch(1);
    top->addWidget(P_DS_Info1);
    auto* limits = new QVBoxLayout;
    limits->setContentsMargins(0, 0, 0, 0);
    limits->addWidget(E_Max_DS_DinamicChart);
    limits->addStretch(1);
    limits->addWidget(E_Min_DS_DinamicChart);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(2);
    middle->addLayout(limits);
    middle->addWidget(DS_DinamicChart, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(DS_StaticChart);

    // Each signal is wrapped in a lambda that calls the handler of the same name, and the handlers
    // do their own recording and button checks.
    connect(DS_DinamicChart, &TDetailChart::Zoomed, this, [this] { DS_DinamicChartZoom(); });
    connect(DS_DinamicChart, &TDetailChart::UndoZoomed, this,
            [this] { DS_DinamicChartUndoZoom(); });
    connect(DS_DinamicChart, &TDetailChart::MouseUp, this,
            [this](Qt::MouseButton b) { DS_DinamicChartMouseUp(b); });
    connect(DS_DinamicChart, &TDetailChart::MouseMoved, this,
            [this](QPoint p) { DS_DinamicChartMouseMove(p); });
    connect(DS_StaticChart, &TOverviewChart::MouseDown, this,
            [this](Qt::MouseButton b, QPoint p) { DS_StaticChartMouseDown(b, p); });
    connect(DS_StaticChart, &TOverviewChart::Resized, this, [this] { DS_StaticChartResize(); });
    connect(CB_Auto_MinMax_DS_DinamicChart, &QCheckBox::toggled, this,
            [this] { CB_Auto_MinMax_DS_DinamicChartClick(); });
    connect(CB_SD_Legend, &QCheckBox::toggled, this, [this] { CB_SD_LegendClick(); });
    // Like the edit's change event, a text set by the program counts as a change too.
    for (QLineEdit* e : {E_Max_DS_DinamicChart, E_Min_DS_DinamicChart})
        connect(e, &QLineEdit::textChanged, this, [this, e] { E_MinMax_DS_DinamicChartChange(e); });
}

double TStorageChartPanel::DetailMin() const { return DS_DinamicChart->xAxis->range().lower; }
double TStorageChartPanel::DetailMax() const { return DS_DinamicChart->xAxis->range().upper; }
double TStorageChartPanel::OverviewMax() const { return DS_StaticChart->xAxis->range().upper; }

// Does nothing while auto scaling is off, so the user's limits stay put. rescaleValueAxis(false,
// false) may shrink the range as well as grow it, and it looks at every point.
void TStorageChartPanel::ApplyAutoScale() {
    if (!CB_Auto_MinMax_DS_DinamicChart->isChecked()) return;
    // An empty or all-gap series keeps the range it has.
    LineSeries7->rescaleValueAxis(false, false);
    LineSeries9->rescaleValueAxis(false, false);
}

void TStorageChartPanel::SeriesChanged(TStorageGraph* series) {
    ApplyAutoScale();
    series->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

// Takes a fresh store snapshot on each call. The points replace the whole series, and auto scaling
// and a replot follow.
void TStorageChartPanel::FillDecimated(TStorageGraph* series, int64_t from, int64_t to) {
    std::vector<TChartPoint> points;
    ::FillDecimated(points, View(), from, to);
    series->SetPoints(points);
    SeriesChanged(series);
}

void TStorageChartPanel::HideMarker() {
    Series10->setVisible(false);
    DS_StaticChart->replot(QCustomPlot::rpQueuedReplot);
}

void TStorageChartPanel::UpdateWindowMarker(int64_t from, int64_t to) {
    // The pixel positions below need the chart laid out for its current ranges.
    ApplyAutoScale();
    DS_StaticChart->replot(QCustomPlot::rpImmediateRefresh);
    // in.Overview is filled only under auto scaling; otherwise it keeps its default.
    const bool autoScale = CB_Auto_MinMax_DS_DinamicChart->isChecked();
    TMarkerInputs in;
    in.From = from;
    in.To = to;
    in.AutoScale = autoScale;
    if (autoScale) in.Overview = GraphYRange(LineSeries9);
    const QCPRange values = DS_StaticChart->yAxis->range();
    in.ValueAxis = {values.lower, values.upper};
    // These are the window's pixel ends on the overview. PlaceWindowMarker turns them and the
    // ranges into the marker's centre and half width.
    in.PixelFrom = DS_StaticChart->xAxis->coordToPixel(double(from));
    in.PixelTo = DS_StaticChart->xAxis->coordToPixel(double(to));
    const TMarkerPlacement m = PlaceWindowMarker(in);
    Series10->SetXY(m.X, m.Y);
    Series10->SetHalfWidth(m.HalfWidth);
    Series10->setVisible(true);
    DS_StaticChart->replot(QCustomPlot::rpQueuedReplot);
}

// DetailRange turns the detail axis's double ends into an index range before the marker is placed.
void TStorageChartPanel::MarkDetailWindow() {
    const TIndexRange r = DetailRange(DetailMin(), DetailMax());
    UpdateWindowMarker(r.From, r.To);
}

void TStorageChartPanel::ShowWholeRecord() {
    // One count is read and used for both refills and both axes, so they agree even if the store
    // grows in between.
    const int64_t count = StoreLength();
    HideMarker();
    FillDecimated(LineSeries7, 0, count);
    FillDecimated(LineSeries9, 0, count);
    SetAxisRange(DS_StaticChart->xAxis, 0, double(count));
    SetAxisRange(DS_DinamicChart->xAxis, 0, double(count));
    UpdateWindowMarker(0, count);
}

// Series are emptied and rescaled first; the marker is then placed for the empty range 0..0.
void TStorageChartPanel::ClearCharts() {
    LineSeries7->Clear();
    LineSeries9->Clear();
    SeriesChanged(LineSeries7);
    SeriesChanged(LineSeries9);
    UpdateWindowMarker(0, 0);
}

void TStorageChartPanel::ResetForRecording() {
    // TLiveView resets its own state first, and mirroring then carries its cleared series and
    // reset axes into the charts.
    live.ResetForRecording();
    MirrorLive(LineSeries9, DS_StaticChart->xAxis, live.Overview);
    MirrorLive(LineSeries7, DS_DinamicChart->xAxis, live.Detail);
}

void TStorageChartPanel::MirrorLive(TStorageGraph* series, QCPAxis* axis, TLiveSeries& s) {
    // A cleared live series replaces the points; otherwise only the points from FirstNew on are
    // appended.
    if (s.Cleared)
        series->SetPoints(s.Points);
    else
        series->AppendPoints(s.Points, s.FirstNew);
    if (s.AxisChanged) SetAxisRange(axis, s.AxisMin, s.AxisMax);
    s.Cleared = false;
    // Marks everything as mirrored: after 300 points FirstNew becomes 300, and a next tick with
    // 350 points appends only the last 50.
    s.FirstNew = s.Points.size();
    s.AxisChanged = false;
    SeriesChanged(series);
}

void TStorageChartPanel::LiveDrawTick(const float* D, int32_t c) {
    if (!LiveDraw(live, D, c)) return;
    MirrorLive(LineSeries9, DS_StaticChart->xAxis, live.Overview);
    MirrorLive(LineSeries7, DS_DinamicChart->xAxis, live.Detail);
}

TPlaybackStep TStorageChartPanel::PlaybackTick(int speed) {
    // Uses the marker's x as the playback position, the overview's upper end and the current
    // detail window; the result gives the new position, window and refill span.
    const TPlaybackStep s =
        ::PlaybackTick(Series10->X(), speed, OverviewMax(), DetailMin(), DetailMax());
    Series10->SetX(s.Position);
    DS_StaticChart->replot(QCustomPlot::rpQueuedReplot);
    SetAxisRange(DS_DinamicChart->xAxis, s.Detail.Min, s.Detail.Max);
    FillDecimated(LineSeries7, s.Detail.RefillFrom, s.Detail.RefillTo);
    return s;
}

// The detail chart has already changed its own range before emitting Zoomed. This handler snaps
// that range to whole indices, refills the detail series and moves the marker.
void TStorageChartPanel::DS_DinamicChartZoom() {
    if (IsRecording()) return;
    HideMarker();
    const TIndexRange r = DetailRange(DetailMin(), DetailMax());
    FillDecimated(LineSeries7, r.From, r.To);
    SetAxisRange(DS_DinamicChart->xAxis, double(r.From), double(r.To));
    UpdateWindowMarker(r.From, r.To);
}

void TStorageChartPanel::DS_DinamicChartUndoZoom() {
    if (IsRecording()) return;
    // Goes through the auto-scale handler first, which hides the marker and reapplies either auto
    // scaling or the edits' limits.
    CB_Auto_MinMax_DS_DinamicChartClick();
    HideMarker();
    const int64_t count = StoreLength();
    // Only the detail side returns to 0..count; the overview's series and bottom axis stay as they
    // are.
    FillDecimated(LineSeries7, 0, count);
    SetAxisRange(DS_DinamicChart->xAxis, 0, double(count));
    UpdateWindowMarker(0, count);
}

void TStorageChartPanel::DS_DinamicChartMouseUp(Qt::MouseButton button) {
    // A right release ends a pan. The chart has already moved its range, so only the refill and
    // the marker's x follow.
    if (IsRecording() || button != Qt::RightButton) return;
    const TIndexRange r = DetailRange(DetailMin(), DetailMax());
    FillDecimated(LineSeries7, r.From, r.To);
    Series10->SetX(r.Middle());
    DS_StaticChart->replot(QCustomPlot::rpQueuedReplot);
}

void TStorageChartPanel::DS_DinamicChartMouseMove(QPoint pos) {
    if (IsRecording()) return;
    const double x = DS_DinamicChart->xAxis->pixelToCoord(pos.x());
    const double y = DS_DinamicChart->yAxis->pixelToCoord(pos.y());
    P_DS_Info1->setText(ReadoutText(x, y));
}

void TStorageChartPanel::DS_StaticChartMouseDown(Qt::MouseButton button, QPoint pos) {
    if (IsRecording() || button != Qt::LeftButton) return;
    // JumpTo takes the clicked overview x and the current window; its result places the marker and
    // the new detail window.
    const TJump j = JumpTo(DS_StaticChart->xAxis->pixelToCoord(pos.x()), DetailMin(), DetailMax());
    Series10->SetX(j.MarkerX);
    DS_StaticChart->replot(QCustomPlot::rpQueuedReplot);
    SetAxisRange(DS_DinamicChart->xAxis, j.Detail.Min, j.Detail.Max);
    FillDecimated(LineSeries7, j.Detail.RefillFrom, j.Detail.RefillTo);
}

// The marker's pixel width depends on the overview's width, so the marker is placed again for the
// current window.
void TStorageChartPanel::DS_StaticChartResize() {
    if (IsRecording()) return;
    HideMarker();
    MarkDetailWindow();
}

bool TStorageChartPanel::SetValueLimit(bool maximum, double value) {
    // The detail chart is tried first. If it refuses, the overview is not touched; if only the
    // overview refuses, the detail chart keeps the new limit.
    for (QCustomPlot* chart :
         {static_cast<QCustomPlot*>(DS_DinamicChart), static_cast<QCustomPlot*>(DS_StaticChart)}) {
        if (!SetAxisLimit(chart->yAxis, maximum, value)) return false;
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
    return true;
}

void TStorageChartPanel::CB_Auto_MinMax_DS_DinamicChartClick() {
    HideMarker();
    if (CB_Auto_MinMax_DS_DinamicChart->isChecked()) {
        ApplyAutoScale();
    } else if (SetValueLimit(true, LimitValue(E_Max_DS_DinamicChart->text()))) {
        SetValueLimit(false, LimitValue(E_Min_DS_DinamicChart->text()));
    }
    MarkDetailWindow();
}

void TStorageChartPanel::E_MinMax_DS_DinamicChartChange(QLineEdit* edit) {
    const int tag = edit->property(TagProperty).toInt();
    // LimitEditChanged decides, from both texts and the auto-scale state, whether to copy this
    // text to the other edit and whether to set the axes.
    const TLimitEdit e =
        LimitEditChanged(tag, E_Min_DS_DinamicChart->text(), E_Max_DS_DinamicChart->text(),
                         CB_Auto_MinMax_DS_DinamicChart->isChecked());
    if (e.CopyToOther) {
        // The other edit's own change event follows from this.
        (tag == 0 ? E_Max_DS_DinamicChart : E_Min_DS_DinamicChart)->setText(edit->text());
    }
    if (!e.SetAxes) return;
    HideMarker();
    if (!SetValueLimit(tag == 1, e.Value)) return;
    MarkDetailWindow();
}

void TStorageChartPanel::CB_SD_LegendClick() {
    // Value marks are switched on the detail series only.
    LineSeries7->SetMarksVisible(CB_SD_Legend->isChecked());
    DS_DinamicChart->replot(QCustomPlot::rpQueuedReplot);
}
