#pragma once
// The virtual object under the scanning sensor: the distance the sensor reads over each
// machine point (x, y), in millimetres of its measuring range (counts = mm × 32768 /
// register 5, as the program turns register 6 into millimetres). Every surface stays
// inside 5..95 mm of the 100 mm range, so each reading is a valid, non-zero count.

#include <cstdint>
#include <string_view>

namespace sensorsim {

enum class SurfaceKind {
    Plane,  // 30 + 0.2·x + 0.1·y: a tilted plane, 15..90 mm over -50..200 mm on both axes
    Step,   // 60 for x < 50, 45 for x >= 50: an edge 15 mm high across the passes
    Cap,    // 70, less a spherical cap (sphere radius 60) of base radius 40 centred at
            // (50, 50): 70 - (sqrt(3600 - r²) - sqrt(2000)) for r < 40; 54.72 at the top
};

// "plane", "step" or "cap".
bool SurfaceFromName(std::string_view name, SurfaceKind& kind);
const char* SurfaceName(SurfaceKind kind);

// Distance in mm over (x, y), clamped to 5..95 (only the plane far outside the area
// above reaches the clamp).
double SurfaceDistance(SurfaceKind kind, double x, double y);

// A distance as the sensor reports it: round(mm × 32768 / rangeMm), within 1..32767.
uint16_t DistanceCounts(double mm, uint16_t rangeMm);

}  // namespace sensorsim
