#pragma once
// The two linked charts of the data-storage tab with the controls around them: the
// detail chart DS_DinamicChart (LineSeries7) showing a window of the record, the
// overview strip DS_StaticChart (LineSeries9) with the window marker Series10, the
// vertical scaling controls, the value-marks switch and the mouse read-out.
//
// The panel draws from the store through StoreView, and asks Recording whether a
// recording owns the charts: then zoom, undo zoom, pan, jump, resize and read-out do
// nothing, and only the live drawing changes the series.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "storage/ChartMath.h"
#include "storage/Decimation.h"
#include "storage/LiveDrawing.h"

class QCheckBox;
class QCPAxis;
class QLabel;
class QLineEdit;
class TDetailChart;
class TOverviewChart;
class TStorageGraph;
class TWindowMarker;

class TStorageChartPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int OverviewHeight = 50;
    static constexpr int InfoWidth = 92;

    explicit TStorageChartPanel(QWidget* parent = nullptr);

    QCheckBox* CB_Auto_MinMax_DS_DinamicChart;
    QCheckBox* CB_SD_Legend;
    QLabel* P_DS_Info1;
    QLineEdit* E_Max_DS_DinamicChart;  // tag 1
    QLineEdit* E_Min_DS_DinamicChart;  // tag 0
    TDetailChart* DS_DinamicChart;
    TOverviewChart* DS_StaticChart;
    TStorageGraph* LineSeries7;
    TStorageGraph* LineSeries9;
    TWindowMarker* Series10;

    // The store's values with one snapshot of its count (and its block summary).
    std::function<TStoreView()> StoreView;
    // A recording is running (PollMode is pmStorage).
    std::function<bool()> Recording;

    // Refills `series` for from..to (4000 points) from the store.
    void FillDecimated(TStorageGraph* series, int64_t from, int64_t to);
    // Places the marker over from..to on the overview and shows it.
    void UpdateWindowMarker(int64_t from, int64_t to);
    // The marker over the detail chart's current window.
    void MarkDetailWindow();
    void HideMarker();

    // After Stop or Open: both series refilled over the whole record, both bottom axes
    // 0..count, the marker on the middle of the record.
    void ShowWholeRecord();
    // After ClearDataStore: both series empty, the marker for 0..0.
    void ClearCharts();

    // A new recording: series empty, detail axis 0..10000, overview 0..100000.
    void ResetForRecording();
    // One storage-timer tick, with c one snapshot of StoreCount and D its values.
    void LiveDrawTick(const float* D, int32_t c);
    int32_t DrawnCount() const { return live.DrawnCount; }

    // One playback tick at speed `speed` (TB_Speed): moves the marker and the detail
    // window and refills the detail series.
    TPlaybackStep PlaybackTick(int speed);

    // Bottom-axis and value-axis ranges, for the storage tab's handlers and tests.
    double DetailMin() const;
    double DetailMax() const;
    double OverviewMax() const;

    // Handlers.
    void DS_DinamicChartZoom();
    void DS_DinamicChartUndoZoom();
    void DS_DinamicChartMouseUp(Qt::MouseButton button);
    void DS_DinamicChartMouseMove(QPoint pos);
    void DS_StaticChartMouseDown(Qt::MouseButton button, QPoint pos);
    void DS_StaticChartResize();
    void CB_Auto_MinMax_DS_DinamicChartClick();
    void E_MinMax_DS_DinamicChartChange(QLineEdit* edit);
    void CB_SD_LegendClick();

private:
    bool IsRecording() const { return Recording && Recording(); }
    TStoreView View() const { return StoreView ? StoreView() : TStoreView{}; }
    int64_t StoreLength() const { return View().Length; }
    // Automatic value axes follow their series after every change of the points.
    void SeriesChanged(TStorageGraph* series);
    void ApplyAutoScale();
    // Sets a value-axis limit on both charts; false when a chart refuses it (a minimum
    // above the maximum or the other way round), and then the rest is left alone.
    bool SetValueLimit(bool maximum, double value);
    void MirrorLive(TStorageGraph* series, QCPAxis* axis, TLiveSeries& s);

    TLiveView live;
};
