#pragma once
// Live drawing while recording: the overview shows blocks of 100000 samples at one
// min/max pair per 100 samples and jumps to a fresh block when the record runs past
// its right edge; the detail chart shows the last 10001 values at one pair per 10.
//
// The state mirrors the two chart series and their bottom axes, so the storage-timer
// tick can be computed here and the handler only copies what changed into the charts.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/Decimation.h"

struct TLiveSeries {
    std::vector<TChartPoint> Points;  // what the chart series holds
    double AxisMin = 0;               // its bottom axis
    double AxisMax = 0;
    double MaxX = 0;  // largest x in Points (0 when empty, as the chart reports it)

    // Changes made by the last LiveDraw, for the handler to mirror:
    bool Cleared = false;      // clear the chart series, then append all Points
    std::size_t FirstNew = 0;  // otherwise append Points[FirstNew ..]
    bool AxisChanged = false;  // set the bottom axis to AxisMin .. AxisMax

    void Clear();
    void Append(double x, double y);
};

struct TLiveView {
    static constexpr int OverviewSpan = 100000;
    static constexpr int OverviewGroup = 100;
    static constexpr int DetailSpan = 10000;
    static constexpr int DetailGroup = 10;

    TLiveSeries Overview;  // LineSeries9 on DS_StaticChart
    TLiveSeries Detail;    // LineSeries7 on DS_DinamicChart
    int32_t DrawnCount = 0;

    // A new recording: both series empty, detail axis 0..10000, overview 0..100000.
    // DrawnCount also returns to 0: the previous recording's count means nothing
    // to the new one.
    void ResetForRecording();
};

// One storage-timer tick: with c the snapshot of StoreCount and D its values,
// appends to both series by the live rules when c differs from DrawnCount, then
// DrawnCount := c. Returns whether anything was drawn (the flags of both series tell
// what changed).
bool LiveDraw(TLiveView& view, const float* D, int32_t c);
