#pragma once
// Arithmetic of the storage charts, apart from the chart widgets: where the window
// marker goes and how wide it is, what a playback tick, a jump, a zoom or the end of
// a pan does to the detail window, the mouse read-out and the value-limit edits.
// The handlers read their charts, call these and write the results back.

#include <QString>
#include <cstdint>
#include <vector>

#include "storage/Decimation.h"

// Axis values are truncated toward zero into sample indices; out-of-range and NaN
// values are held to what the store arithmetic can take.
int64_t TruncIndex(double value);

struct TYRange {
    double Min = 0;
    double Max = 0;
};
// The smallest and largest y of a series, NaN gaps left out; 0..0 when it has none.
TYRange SeriesYRange(const std::vector<TChartPoint>& points);

struct TMarkerInputs {
    int64_t From = 0;
    int64_t To = 0;
    bool AutoScale = true;  // CB_Auto_MinMax_DS_DinamicChart
    TYRange Overview;       // y range of LineSeries9 (used with AutoScale)
    TYRange ValueAxis;      // overview value axis range (used without)
    double PixelFrom = 0;   // overview bottom-axis pixel of From
    double PixelTo = 0;     // and of To
};

struct TMarkerPlacement {
    double X = 0;
    double Y = 0;
    int HalfWidth = 0;  // pixels; the marker is drawn 2 × HalfWidth wide
};

// UpdateWindowMarker: centre of from..to, middle of the overview's values, and half
// the pixel distance of the two ends (whole pixels, halved toward zero).
TMarkerPlacement PlaceWindowMarker(const TMarkerInputs& in);

struct TDetailWindow {
    double Min = 0;  // detail bottom axis
    double Max = 0;
    int64_t RefillFrom = 0;  // FillDecimated range for LineSeries7
    int64_t RefillTo = 0;
};

struct TPlaybackStep {
    double Position = 0;  // new marker x
    TDetailWindow Detail;
    int64_t LabelPosition = 0;  // "Количество записей: " shows this
    bool Finished = false;      // reached the overview maximum: timer off
};

// One tick of Tim_DS_Play: the marker advances speed² / 3 samples, at most to the
// overview maximum, and the detail window keeps its width around it.
TPlaybackStep PlaybackTick(double markerX, int speed, double overviewMax, double detailMin,
                           double detailMax);

// A left click on the overview at bottom-axis value `axisValue`: the marker goes to
// the truncated value (not below 0), the detail window keeps its width around it.
struct TJump {
    double MarkerX = 0;
    TDetailWindow Detail;
};
TJump JumpTo(double axisValue, double detailMin, double detailMax);

// After a zoom or at the end of a pan: the detail axis range truncated, the range to
// refill, and the marker centred on it (UpdateWindowMarker for a zoom).
struct TIndexRange {
    int64_t From = 0;
    int64_t To = 0;
    double Middle() const { return From + (To - From) / 2.0; }
};
TIndexRange DetailRange(double axisMin, double axisMax);

// P_DS_Info1: "1234 / 12,34" (x to the nearest integer, y to two decimals, ties to
// even, y in the shortest form with ",").
QString ReadoutText(double x, double y);

// A change of one of the two value-limit edits (tag 0 minimum, tag 1 maximum).
struct TLimitEdit {
    bool CopyToOther = false;  // write this edit's text into the other edit
    bool SetAxes = false;      // set this limit on both value axes (auto scaling off)
    double Value = 0;          // the limit (0 when the text does not parse)
};
TLimitEdit LimitEditChanged(int tag, const QString& minText, const QString& maxText,
                            bool autoScale);
// A limit edit's value: StrToFloatSafe, 0 when it fails.
double LimitValue(const QString& text);
