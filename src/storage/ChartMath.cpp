/*
 * Pure arithmetic for the storage charts, with no state of its own. Every axis-to-index conversion
 * goes through TruncIndex, so NaN and huge values end up as bounded sample indices. Playback and
 * jump both rebuild the detail window through DetailAround, which keeps the detail's current
 * width. The read-out and limit-edit helpers turn text and values into what the handlers write
 * back.
 */
#include "storage/ChartMath.h"

#include <algorithm>
#include <cmath>

#include "core/Global.h"
#include "core/NumberFormat.h"

namespace {

// Matches the bound the decimation itself keeps: far beyond any store, far inside
// 64 bits.
constexpr double IndexLimit = 4503599627370496.0;  // 2^52

// The width comes from the current detail axis. For example, detail 100..300 centred on 500 gives
// 400..600, and the refill range 400..600.
TDetailWindow DetailAround(double centre, double detailMin, double detailMax) {
    const double h = (detailMax - detailMin) / 2;
    TDetailWindow w;
    w.Min = centre - h;
    w.Max = centre + h;
    w.RefillFrom = TruncIndex(w.Min);
    w.RefillTo = TruncIndex(w.Max);
    return w;
}

}  // namespace

int64_t TruncIndex(double value) {
    // NaN gives 0 and infinities clamp to ±2^52. Truncation goes toward zero: 3.9 gives 3 and −0.7
    // gives 0.
    if (std::isnan(value)) return 0;
    return int64_t(std::clamp(std::trunc(value), -IndexLimit, IndexLimit));
}

TYRange SeriesYRange(const std::vector<TChartPoint>& points) {
    TYRange r;
    bool any = false;
    for (const TChartPoint& p : points) {
        // NaN gaps are skipped, and the first finite y sets both ends.
        if (std::isnan(p.Y)) continue;
        if (!any) {
            r.Min = r.Max = p.Y;
            any = true;
        } else {
            r.Min = std::min(r.Min, p.Y);
            r.Max = std::max(r.Max, p.Y);
        }
    }
    return r;
}

TMarkerPlacement PlaceWindowMarker(const TMarkerInputs& in) {
    TMarkerPlacement m;
    const TYRange& y = in.AutoScale ? in.Overview : in.ValueAxis;
    m.Y = (y.Min + y.Max) / 2;
    // Computed in double, so from 10 to 15 gives 12.5.
    m.X = in.From + (in.To - in.From) / 2.0;
    // Whole pixels as the chart places them; a half-width because the marker's size
    // is measured from its centre.
    const double span = std::round(in.PixelTo) - std::round(in.PixelFrom);
    // Pixels 10.4 and 25.6 round to 10 and 26, a span of 16, so HalfWidth is 8. A span of 15 gives
    // 7, and −15 gives −7. A non-finite span gives 0.
    m.HalfWidth = std::isfinite(span) ? int(std::clamp(span, -1e9, 1e9)) / 2 : 0;
    return m;
}

TPlaybackStep PlaybackTick(double markerX, int speed, double overviewMax, double detailMin,
                           double detailMax) {
    TPlaybackStep s;
    // The step is squared, so a negative speed also moves forward. Speed 3 advances 3 samples;
    // speed 10 advances about 33.3.
    s.Position = markerX + double(speed) * speed / 3.0;
    if (s.Position > overviewMax) s.Position = overviewMax;
    s.Detail = DetailAround(s.Position, detailMin, detailMax);
    s.LabelPosition = TruncIndex(s.Position);
    // Set only when the position is clamped to the maximum or lands on it exactly.
    s.Finished = s.Position == overviewMax;
    return s;
}

TJump JumpTo(double axisValue, double detailMin, double detailMax) {
    TJump j;
    // A click left of zero, for example −3.7, truncates to −3 and is raised to 0.
    j.MarkerX = double(std::max<int64_t>(TruncIndex(axisValue), 0));
    j.Detail = DetailAround(j.MarkerX, detailMin, detailMax);
    return j;
}

TIndexRange DetailRange(double axisMin, double axisMax) {
    return {TruncIndex(axisMin), TruncIndex(axisMax)};
}

QString ReadoutText(double x, double y) {
    // nearbyint follows the default rounding mode: ties to even.
    const int64_t ix = int64_t(std::clamp(std::nearbyint(x), -IndexLimit, IndexLimit));
    // + 0.0: a value that rounds to zero from below reads "0", not "-0".
    const double ry = std::nearbyint(y * 100.0) / 100.0 + 0.0;
    return QString::number(ix) + QStringLiteral(" / ") + DecimalFormat.FormatGeneral(ry);
}

double LimitValue(const QString& text) {
    bool failed = false;
    const double v = StrToFloatSafe(text, failed);
    return failed ? 0.0 : v;
}

TLimitEdit LimitEditChanged(int tag, const QString& minText, const QString& maxText,
                            bool autoScale) {
    const double mn = LimitValue(minText), mx = LimitValue(maxText);
    TLimitEdit e;
    // Both tags test the same thing: the minimum now lies above the maximum. An unparsable edit
    // counts as 0.
    e.CopyToOther = tag == 0 ? mn > mx : mx < mn;
    e.SetAxes = !autoScale;
    e.Value = tag == 0 ? mn : mx;
    return e;
}
