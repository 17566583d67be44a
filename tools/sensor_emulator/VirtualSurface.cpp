/*
 * Turns surface names into kinds and back through one shared table, gives each surface's distance
 * over a machine point, and converts a distance into sensor counts. Both numeric functions clamp
 * their results, first to 5..95 mm and then to 1..32767 counts.
 */
#include "sensor_emulator/VirtualSurface.h"

#include <algorithm>
#include <cmath>

namespace sensorsim {

namespace {
struct NamedSurface {
    const char* Name;
    SurfaceKind Kind;
};
constexpr NamedSurface Surfaces[] = {
    {"plane", SurfaceKind::Plane},
    {"step", SurfaceKind::Step},
    {"cap", SurfaceKind::Cap},
};
}  // namespace

bool SurfaceFromName(std::string_view name, SurfaceKind& kind) {
    for (const NamedSurface& s : Surfaces) {
        if (name != s.Name) continue;
        kind = s.Kind;
        return true;
    }
    return false;
}

const char* SurfaceName(SurfaceKind kind) {
    for (const NamedSurface& s : Surfaces)
        if (s.Kind == kind) return s.Name;
    // A kind missing from the table yields "?".
    return "?";
}

double SurfaceDistance(SurfaceKind kind, double x, double y) {
    double d = 0;
    switch (kind) {
        case SurfaceKind::Plane:
            d = 30.0 + 0.2 * x + 0.1 * y;
            break;
        case SurfaceKind::Step:
            d = x < 50.0 ? 60.0 : 45.0;
            break;
        case SurfaceKind::Cap: {
            constexpr double radius = 60.0;
            constexpr double base = 40.0;
            const double r2 = (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0);
            d = 70.0;
            // Only points inside the base radius are lowered. At the centre r2 is 0, so 70 - (60 -
            // 44.72) gives 54.72.
            if (r2 < base * base)
                d -= std::sqrt(radius * radius - r2) - std::sqrt(radius * radius - base * base);
            break;
        }
    }
    return std::clamp(d, 5.0, 95.0);
}

uint16_t DistanceCounts(double mm, uint16_t rangeMm) {
    // A zero range returns 1 rather than dividing by zero.
    if (rangeMm == 0) return 1;
    // For example, 50 mm over a range of 100 gives round(50 × 32768 / 100) = 16384.
    const double counts = std::round(mm * 32768.0 / rangeMm);
    return static_cast<uint16_t>(std::clamp(counts, 1.0, 32767.0));
}

}  // namespace sensorsim
