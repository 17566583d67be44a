/*
 * Turns a program into timed straight-line segments and looks positions up by time. The
 * constructor walks the moves from the origin, giving each one its length over all six axes
 * divided by its feed; PositionAt finds the running segment by binary search on end times and
 * interpolates linearly within it.
 */
#include "sensor_emulator/CncMotion.h"

#include <algorithm>
#include <cmath>

namespace sensorsim {

CncMotion::CncMotion(const CncProgram& program) {
    CncPosition at{};
    double t = 0;
    for (const CncMove& m : program.Moves) {
        double squared = 0;
        for (int a = 0; a < CncAxisCount; ++a)
            squared += (m.Target[a] - at[a]) * (m.Target[a] - at[a]);
        const double length = std::sqrt(squared);
        if (length > 0) {
            // Feed is per minute: 10 mm at 600 mm/min takes 10 / 600 * 60 = 1 s.
            const double seconds = length / m.Feed * 60.0;
            segments.push_back({t, t + seconds, at, m.Target});
            t += seconds;
        }
        // The position follows zero-length moves too, though they add no segment.
        at = m.Target;
    }
}

// End times rise, so lower_bound finds the first segment with End >= t; at a shared boundary the
// earlier segment wins.
size_t CncMotion::SegmentAt(double t) const {
    return static_cast<size_t>(
        std::lower_bound(segments.begin(), segments.end(), t,
                         [](const Segment& s, double time) { return s.End < time; }) -
        segments.begin());
}

CncPosition CncMotion::Between(const Segment& s, double u) {
    CncPosition p;
    for (int a = 0; a < CncAxisCount; ++a) p[a] = s.From[a] + (s.To[a] - s.From[a]) * u;
    return p;
}

CncPosition CncMotion::PositionAt(double t) const {
    if (segments.empty() || t <= 0) return CncPosition{};
    const size_t i = SegmentAt(t);
    if (i == segments.size()) return segments.back().To;
    const Segment& s = segments[i];
    // Clamping keeps u within 0..1 against rounding.
    return Between(s, std::clamp((t - s.Start) / (s.End - s.Start), 0.0, 1.0));
}

}  // namespace sensorsim
