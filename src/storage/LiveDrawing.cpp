/*
 * Computes one live storage-timer tick into two chart series. WalkGroups turns runs of values into
 * min/max pairs, and LiveDraw decides where each series resumes and when its axis moves. LiveDraw
 * first marks both series unchanged and records where new points begin, then extends the overview
 * and rebuilds or extends the detail. MaxX, kept by Append, is where the next tick resumes, so a
 * group left incomplete is walked again from its start.
 */
#include "storage/LiveDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "storage/ChartMath.h"
#include "storage/Extremes.h"

namespace {

// Walks D[from] .. D[last] in groups of `group`; after the last value of each complete
// group, at index j, appends (j - group / 2, first extreme) and (j, second extreme),
// first and second in the order of their indices, then calls afterPair.
template <typename F>
void WalkGroups(TLiveSeries& s, const float* D, int64_t from, int64_t last, int group,
                F afterPair) {
    float mn = 0, mx = 0;
    int64_t minIndex = 0, maxIndex = 0;
    bool anyFinite = false;
    int n = 0;
    for (int64_t i = from; i <= last; ++i) {
        if (n == 0) {
            // A group starts from the shared search start values with both indices at its first
            // sample; a finite extreme that never passes them keeps that value and index.
            mn = SearchStartMin;
            mx = SearchStartMax;
            minIndex = maxIndex = i;
            anyFinite = false;
        }
        const float v = D[i];
        if (IsFiniteValue(v)) {
            anyFinite = true;
            if (v < mn) {
                mn = v;
                minIndex = i;
            }
            if (v > mx) {
                mx = v;
                maxIndex = i;
            }
        }
        if (++n < group) continue;
        n = 0;
        // For a group of 100 ending at i = 199 the pair lands at x 149 and 199.
        const double x1 = double(i - group / 2), x2 = double(i);
        if (!anyFinite) {
            s.Append(x1, std::numeric_limits<double>::quiet_NaN());
            s.Append(x2, std::numeric_limits<double>::quiet_NaN());
        } else if (minIndex < maxIndex) {
            s.Append(x1, mn);
            s.Append(x2, mx);
        } else {
            s.Append(x1, mx);
            s.Append(x2, mn);
        }
        afterPair();
    }
}

}  // namespace

void TLiveSeries::Clear() {
    Points.clear();
    MaxX = 0;
    Cleared = true;
    FirstNew = 0;
}

void TLiveSeries::Append(double x, double y) {
    MaxX = Points.empty() ? x : std::max(MaxX, x);
    Points.push_back({x, y});
}

void TLiveView::ResetForRecording() {
    Overview.Clear();
    Overview.AxisMin = 0;
    Overview.AxisMax = OverviewSpan;
    Overview.AxisChanged = true;
    Detail.Clear();
    Detail.AxisMin = 0;
    Detail.AxisMax = DetailSpan;
    Detail.AxisChanged = true;
    DrawnCount = 0;
}

bool LiveDraw(TLiveView& view, const float* D, int32_t c) {
    if (c == view.DrawnCount) return false;
    for (TLiveSeries* s : {&view.Overview, &view.Detail}) {
        s->Cleared = false;
        s->FirstNew = s->Points.size();
        s->AxisChanged = false;
    }

    TLiveSeries& o = view.Overview;
    auto freshBlock = [&] {
        o.AxisMin = c;
        o.AxisMax = double(c) + TLiveView::OverviewSpan;
        o.AxisChanged = true;
        o.Clear();
    };
    // A jump of more than a whole block since the last tick starts a fresh block at c instead of
    // walking the skipped values.
    if (int64_t(c) - view.DrawnCount > TLiveView::OverviewSpan) freshBlock();
    // Restarting at the last pair's x reads a group left incomplete last time in full.
    const int64_t i = TruncIndex(std::max(o.AxisMin, o.MaxX));
    // The walk stops at c - 2, so the newest value never enters an overview group; this test asks
    // for at least one full group in i .. c - 2.
    if (int64_t(c) - i - 1 >= TLiveView::OverviewGroup) {
        WalkGroups(o, D, i, int64_t(c) - 2, TLiveView::OverviewGroup, [&] {
            // Checked after each pair: a pair past the right edge clears the overview and moves
            // its axis to start at c.
            if (o.MaxX > o.AxisMax) freshBlock();
        });
    }

    TLiveSeries& d = view.Detail;
    int64_t start;
    // Past the detail span the series is rebuilt every tick from the last 10001 values; c = 12000
    // gives start 1999 and an axis of 1999 .. 11999.
    if (c > TLiveView::DetailSpan) {
        d.Clear();
        start = int64_t(c) - TLiveView::DetailSpan - 1;
        d.AxisMin = double(start);
        d.AxisMax = double(c) - 1;
        d.AxisChanged = true;
    } else {
        start = TruncIndex(d.MaxX);
    }
    WalkGroups(d, D, std::max<int64_t>(start, 0), int64_t(c) - 1, TLiveView::DetailGroup, [] {});

    view.DrawnCount = c;
    return true;
}
