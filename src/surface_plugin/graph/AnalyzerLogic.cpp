/*
 * Cut-bar logic of the analyzer: each axis has two bars, tags 2·axis and 2·axis+1, holding
 * positions in thousandths, each mirrored by an edit text with a decimal comma. A bar change
 * rewrites its edit, and an edit change moves its bar; the equality guards stop this loop.
 * ReadCutLimits turns the positions of checked axes into the Cut limits. Build copies the grid,
 * fits the bar ranges to its extent, and FillGraph then builds the clipped surface line by line.
 */
#include "surface_plugin/graph/AnalyzerLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Global.h"

// Units become thousandths, for example 0.554 gives 554 and -1.2 gives -1200; NaN gives 0, and
// values beyond int32 are clamped.
int32_t CutPosition(double v) {
    const double p = std::nearbyint(v * 1000.0);  // the default rounding: ties to even
    if (std::isnan(p)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(p, lo, hi));
}

QString CutPositionText(int32_t position) {
    // Built from the integer: p/1000 has at most three decimals, and that text is also
    // the shortest one that reads back to the same double.
    const int64_t p = position;
    // For example, -1250 gives whole 1 and frac 250; trailing zeros are stripped to 25 with 2
    // digits, giving "-1,25". The value 5 gives "0,005".
    const int64_t whole = std::llabs(p) / 1000;
    int64_t frac = std::llabs(p) % 1000;
    QString text = (p < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (frac == 0) return text;
    int digits = 3;
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    return text + u',' + QString::number(frac).rightJustified(digits, u'0');
}

TAnalyzerLogic::TAnalyzerLogic(TSeries3DModel& series, TAnalyzerHost& host)
    : series(series), host(host) {
    // Only the texts are set here; the bar positions are not synced to them until a change.
    for (int tag = 0; tag < BarCount; ++tag)
        edits[tag] = tag % 2 ? QStringLiteral("100,554") : QStringLiteral("0,554");
}

TAxisSurface& TAnalyzerLogic::Surface(int axis) {
    return axis == X ? series.XSurface : axis == Y ? series.YSurface : series.ZSurface;
}

void TAnalyzerLogic::SetBarPosition(int tag, int32_t position) {
    TCutBar& b = bars[tag];
    // Clamping happens first, so an out-of-range request lands on the end, and only a real change
    // reaches TB_CutChange.
    position = std::clamp(position, b.Min, b.Max);
    if (position == b.Position) return;
    b.Position = position;
    TB_CutChange(tag);
}

void TAnalyzerLogic::SetBarRange(int tag, int32_t min, int32_t max) {
    bars[tag].Min = min;
    // Max is never below min, which keeps the clamp valid; re-applying the position pulls it
    // inside the new range.
    bars[tag].Max = std::max(min, max);
    SetBarPosition(tag, bars[tag].Position);
}

void TAnalyzerLogic::SetEditText(int tag, const QString& text) {
    // This guard ends the bar-to-edit-to-bar loop: the edit written by TB_CutChange parses back to
    // the same position.
    if (text == edits[tag]) return;
    edits[tag] = text;
    E_CutChange(tag);
}

void TAnalyzerLogic::SetCutChecked(int axis, bool checked) {
    if (cut[axis] == checked) return;
    cut[axis] = checked;
    CB_CutClick(axis);
}

void TAnalyzerLogic::SetPlaneChecked(int axis, bool checked) {
    if (plane[axis] == checked) return;
    plane[axis] = checked;
    CB_CutClick(axis + 3);
}

void TAnalyzerLogic::TB_CutChange(int tag) {
    const int32_t p = bars[tag].Position;
    SetEditText(tag, CutPositionText(p));
    TAxisSurface& s = Surface(tag / 2);
    (tag % 2 ? s.PosSurf2 : s.PosSurf1) = p / 1000.0;
    ReadCutLimits();
    host.DrawAll();
}

void TAnalyzerLogic::E_CutChange(int tag) {
    bool failed = true;
    double v = StrToFloatSafe(edits[tag], failed);
    if (failed) return;  // the text stays as typed, the bar where it is
    const TCutBar& b = bars[tag];
    // Example: with the range 0..5000, a typed "7" becomes 5000, the edit reads "5", and the bar
    // moves to 5000.
    if (v < b.Min / 1000.0 || v > b.Max / 1000.0) {
        const int32_t end = v < b.Min / 1000.0 ? b.Min : b.Max;
        v = end / 1000.0;
        SetEditText(tag, CutPositionText(end));
    }
    SetBarPosition(tag, CutPosition(v));
}

void TAnalyzerLogic::CB_CutClick(int tag) {
    // Tags 0-2 are the cut boxes and tags 3-5 the plane boxes; the plane shows only when both
    // boxes of its axis are checked.
    const int axis = tag % 3;
    Surface(axis).Visible = cut[axis] && plane[axis];
    ReadCutLimits();
}

void TAnalyzerLogic::TB_CutClick(bool down) {
    for (int axis = X; axis <= Z; ++axis) SetPlaneChecked(axis, down);
}

void TAnalyzerLogic::TB_VisClick(int tag) {
    static constexpr uint8_t styles[] = {0, 1, 3};  // filled, with wire overlay, wireframe
    if (tag < 0 || tag > 2) return;
    series.TypeVis = styles[tag];
    host.DrawAll();
}

void TAnalyzerLogic::TB_GreedClick(bool down) {
    series.GridVisible = down;
    for (TAxis* a : {&series.AxisX, &series.AxisY, &series.AxisZ}) a->MarkVisible = a->AxisVisible = down;
}

void TAnalyzerLogic::CB_MarkClick(bool checked) { series.ValueMarkVisible = checked; }

void TAnalyzerLogic::SpinEdit1Change(int value) {
    series.ScaleZ = value / 10.0;  // 1 gives 0.1, the scale of X and Y
    CenterSeries(false);
}

void TAnalyzerLogic::ResetCutLimits() {
    CutXMin = CutYMin = CutZMin = NoCutMin;
    CutXMax = CutYMax = CutZMax = NoCutMax;
}

void TAnalyzerLogic::ReadCutLimits() {
    double* limits[3][2] = {{&CutXMin, &CutXMax}, {&CutYMin, &CutYMax}, {&CutZMin, &CutZMax}};
    for (int axis = X; axis <= Z; ++axis) {
        // Either bar may be the lower one; min and max order them. An unchecked axis gets the
        // no-cut limits.
        const int32_t p1 = bars[2 * axis].Position, p2 = bars[2 * axis + 1].Position;
        *limits[axis][0] = cut[axis] ? std::min(p1, p2) / 1000.0 : NoCutMin;
        *limits[axis][1] = cut[axis] ? std::max(p1, p2) / 1000.0 : NoCutMax;
    }
}

void TAnalyzerLogic::SetCutRanges() {
    // Sentinels that any real coordinate replaces.
    double lo[3] = {9999999, 9999999, 9999999}, hi[3] = {-9999999, -9999999, -9999999};
    bool extent = false;
    const T3DXYField& g = ReceivedGrid;
    // A grid needs at least two rows, and points beyond the first row's length are ignored.
    if (g.size() >= 2) {
        const int64_t n0 = g[0].size();
        for (const T3DXField& row : g)
            // Points a short row lacks count as points without data.
            for (int64_t j = 0; j < std::min(n0, row.size()); ++j) {
                const T3DPoint& p = row[j];
                if (p[2] == NoDataZ) continue;
                extent = true;
                for (int a = X; a <= Z; ++a) {
                    lo[a] = std::min(lo[a], double(p[a]));
                    hi[a] = std::max(hi[a], double(p[a]));
                }
            }
    }
    for (int axis = X; axis <= Z; ++axis) {
        const int first = 2 * axis, second = first + 1;
        // With no point holding data, the bars are only moved to their current ends.
        if (!extent) {
            SetBarPosition(first, bars[first].Min);
            SetBarPosition(second, bars[second].Max);
            continue;
        }
        const int32_t l = CutPosition(lo[axis]), h = CutPosition(hi[axis]);
        // Positions still inside the new extent are kept. For example, with extent 0..5000, bars
        // at 1000 and 4000 stay, while a first bar at -200 sends both bars to 0 and 5000.
        const bool keep = bars[first].Position >= l && bars[second].Position <= h;
        SetBarRange(first, l, h);
        SetBarRange(second, l, h);
        if (!keep) {
            SetBarPosition(first, l);
            SetBarPosition(second, h);
        }
    }
    // Set explicitly, since SetBarPosition does nothing for an unchanged position.
    for (int axis = X; axis <= Z; ++axis) {
        Surface(axis).PosSurf1 = bars[2 * axis].Position / 1000.0;
        Surface(axis).PosSurf2 = bars[2 * axis + 1].Position / 1000.0;
    }
    ReadCutLimits();
}

void TAnalyzerLogic::FillGraph(bool resetView) {
    // Our own reference: data arriving during the build may drop ReceivedGrid.
    const T3DXYField grid = ReceivedGrid;
    if (grid.size() < 2) return;
    host.SetProgressMax(int(grid.size() - 1));
    host.SetProgressVisible(true);
    series.Clear();
    series.SetVisible(false);  // lines are only stored; the grid is made once at the end
    const T3DXField& row0 = grid[0];
    TReal1TXZArray line;
    for (int64_t i = 0; i < grid.size(); ++i) {
        const T3DXField& row = grid[i];
        if (row.empty()) continue;  // no first point, no Y: nowhere to put the line
        const double y = row[0][1];
        // A row is kept or skipped as a whole by the Y of its first point.
        if (y < CutYMin || y > CutYMax) continue;
        // ProcessMessages below lets a close request in; the build stops at the next row.
        if (CloseRequested) break;
        line.clear();
        for (int64_t j = 0; j < row0.size(); ++j) {
            const double x = row0[j][0];  // every row shares row 0's X positions
            if (x < CutXMin || x > CutXMax) continue;
            const float z = j < row.size() ? row[j][2] : NoDataZ;
            double zOut;
            // The limits are tested before the no-data mark, so a mark outside them is clamped
            // like a value; only a mark inside them takes the bar minimum.
            if (CutZMin >= z)
                zOut = CutZMin;
            else if (z >= CutZMax)
                zOut = CutZMax;
            else if (z != NoDataZ)
                zOut = z;
            else
                zOut = bars[2 * Z].Min / 1000.0;  // the grid's lowest Z
            line.push_back({x, zOut});
        }
        if (line.empty()) continue;
        series.AddLine(y, line);
        host.SetProgressPosition(int(i));
        // Host events run here, which is why the grid is a local copy.
        host.ProcessMessages();
    }
    // The deferred close is performed here, with Busy cleared first; the surface stays hidden.
    if (CloseRequested) {
        Busy = false;
        host.CloseWindow();
        return;
    }
    series.SetVisible(true);
    CenterSeries(resetView);
    host.SetProgressPosition(0);
    host.SetProgressVisible(false);
}

void TAnalyzerLogic::CenterSeries(bool resetDepth) {
    const TMinMax& x = series.MinMaxValX;
    const TMinMax& y = series.MinMaxValY;
    // Centred on the view axis in X and Y, standing on Z = 0.
    series.PosMovX = float(series.ScaleX * (-x.Min - x.Diff / 2));
    series.PosMovY = float(series.ScaleY * (-y.Min - y.Diff / 2));
    series.PosMovZ = float(-series.ScaleZ * series.ODat.MinMaxValZ.Min);
    // Example: X and Y spans of 8 and 4 give a depth of -2.
    if (resetDepth) host.SetPosDepth(float(-std::max(x.Diff, y.Diff) / 4));
    host.DrawAll();
}

bool TAnalyzerLogic::Build(const T3DXYField* grid, bool resetView,
                           const std::function<void()>& setUp) {
    // A call made while a build runs, for example from ProcessMessages, is refused with false.
    if (Busy) return false;
    Busy = true;
    if (setUp) setUp();
    // Clearing the limits first lets SetCutRanges and FillGraph start from an uncut view.
    if (resetView) ResetCutLimits();
    try {
        if (grid) {
            // With a null grid, the current grid is rebuilt with the current bars.
            ReceivedGrid = *grid;
            SetCutRanges();
        }
        FillGraph(resetView);
    } catch (...) {
        // A failed build shows no surface; the user can cut differently and update.
    }
    // This is reached after an exception too, so a failed build never leaves the logic locked.
    Busy = false;
    return true;
}

void TAnalyzerLogic::DropGrid() {
    ResetCutLimits();
    ReceivedGrid.Clear();
}
