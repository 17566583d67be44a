#pragma once
// The analyzer window's logic apart from its widgets: the cut panel (six track bars in
// thousandths of a data unit, their six edits, three cut boxes and three plane boxes),
// the cut limits, filling the series from the received grid, and centring it.
//
// The panel is kept here as data. A change made through the setters runs the handlers
// the toolkit would run for it (a bar's position change runs TB_CutChange, an edit's
// text change E_CutChange, a box's change CB_CutClick), so the window forwards what the
// user does to the setters and shows the panel as it is left.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "plugins/PluginTypes.h"
#include "surface_plugin/graph/Series3DModel.h"

// What the logic needs of the window and its graph.
class TAnalyzerHost {
public:
    virtual ~TAnalyzerHost() = default;
    virtual void SetProgressMax(int value) = 0;
    virtual void SetProgressPosition(int value) = 0;
    virtual void SetProgressVisible(bool visible) = 0;
    // Lets pending messages run: a build stays responsive, so data, clicks and close
    // requests arrive in the middle of it.
    virtual void ProcessMessages() = 0;
    // Closes the window. It must not be freed before the call that asked returns.
    virtual void CloseWindow() = 0;
    virtual void SetPosDepth(float depth) = 0;
    virtual void DrawAll() = 0;
};

// A track bar of the cut panel.
struct TCutBar {
    int32_t Min = -999999;
    int32_t Max = 999999;
    int32_t Position = -999999;
};

// The limits of an axis that is not cut.
inline constexpr double NoCutMin = -9999999.0;
inline constexpr double NoCutMax = 9999999.0;

// The bar position of a value: v·1000 to the nearest integer (ties to even), held
// within the 32 bits of a position.
int32_t CutPosition(double v);
// A position as the edits show it: the shortest decimal text with a comma ("12,346",
// "-0,5", "100").
QString CutPositionText(int32_t position);

class TAnalyzerLogic {
public:
    enum { X, Y, Z };  // axes; bars and edits 2·axis and 2·axis + 1
    static constexpr int BarCount = 6;

    TAnalyzerLogic(TSeries3DModel& series, TAnalyzerHost& host);

    const TCutBar& Bar(int tag) const { return bars[tag]; }
    const QString& EditText(int tag) const { return edits[tag]; }
    bool CutChecked(int axis) const { return cut[axis]; }
    bool PlaneChecked(int axis) const { return plane[axis]; }

    // Changes to the panel, by the user or by the program.
    void SetBarPosition(int tag, int32_t position);  // clamped into the bar's range
    void SetBarRange(int tag, int32_t min, int32_t max);
    void SetEditText(int tag, const QString& text);
    void SetCutChecked(int axis, bool checked);
    void SetPlaneChecked(int axis, bool checked);

    // The handlers the panel's changes run.
    void TB_CutChange(int tag);
    void E_CutChange(int tag);
    void CB_CutClick(int tag);  // 0..2 cut boxes, 3..5 plane boxes

    // The handlers of the other controls, after the window has updated its widgets.
    void TB_CutClick(bool down);
    void TB_VisClick(int tag);
    void TB_GreedClick(bool down);
    void CB_MarkClick(bool checked);
    void SpinEdit1Change(int value);

    void ResetCutLimits();
    // The bars' ranges from the extent of ReceivedGrid, then the plane positions and
    // the cut limits.
    void SetCutRanges();
    void ReadCutLimits();
    // Rebuilds the series from ReceivedGrid within the cut limits.
    void FillGraph(bool resetView);
    void CenterSeries(bool resetDepth);

    // A build for new data (grid given) or for the update button (none): dropped while
    // one runs (false). `setUp` runs first, inside the build; TypeD 1 resets the view
    // and the cut limits. Every exception of the build is dropped.
    bool Build(const T3DXYField* grid, bool resetView, const std::function<void()>& setUp = {});
    // The host's model was cleared: no cuts, no grid. The graph keeps what it shows.
    void DropGrid();

    T3DXYField ReceivedGrid;
    double CutXMin = NoCutMin, CutXMax = NoCutMax;
    double CutYMin = NoCutMin, CutYMax = NoCutMax;
    double CutZMin = NoCutMin, CutZMax = NoCutMax;
    bool Busy = false;            // a build is running
    bool CloseRequested = false;  // a close waits for the build to stop

private:
    TAxisSurface& Surface(int axis);

    TSeries3DModel& series;
    TAnalyzerHost& host;
    std::array<TCutBar, BarCount> bars{};
    std::array<QString, BarCount> edits;
    std::array<bool, 3> cut{false, false, false};
    std::array<bool, 3> plane{true, true, true};
};
