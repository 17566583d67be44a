#include "surface_plugin/graph/ColorRamp.h"

#include <cmath>

namespace {

struct TStop {
    int Texel;
    TRgb Color;
};

// The hue ramp's corners; texels between two stops are mixed linearly.
constexpr TStop Stops[] = {
    {0, {30, 0, 255}},    // blue with a touch of red
    {11, {0, 0, 255}},    // pure blue
    {70, {0, 255, 255}},  // cyan
    {135, {0, 255, 0}},   // green
    {197, {255, 255, 0}}, // yellow
    {254, {255, 0, 0}},   // red
};

uint8_t Mix(uint8_t a, uint8_t b, double f) { return uint8_t(std::lround(a + (b - a) * f)); }

std::array<TRgb, ImageLineWidth> MakeRamp() {
    std::array<TRgb, ImageLineWidth> t{};
    for (std::size_t s = 0; s + 1 < std::size(Stops); ++s) {
        const TStop& a = Stops[s];
        const TStop& b = Stops[s + 1];
        for (int i = a.Texel; i < b.Texel; ++i) {
            const double f = double(i - a.Texel) / (b.Texel - a.Texel);
            t[i] = {Mix(a.Color.R, b.Color.R, f), Mix(a.Color.G, b.Color.G, f),
                    Mix(a.Color.B, b.Color.B, f)};
        }
    }
    // Red runs through texel 256, the texel a linear filter blends the top of the data
    // range with, so the highest point stays red rather than turning pink.
    for (int i = 254; i <= 256; ++i) t[i] = {255, 0, 0};
    for (int i = 257; i <= 520; ++i) t[i] = {255, 0, 255};
    for (int i = 521; i < ImageLineWidth; ++i) t[i] = {128, 0, 255};
    return t;
}

}  // namespace

const std::array<TRgb, ImageLineWidth>& ImageLineTexels() {
    static const std::array<TRgb, ImageLineWidth> ramp = MakeRamp();
    return ramp;
}
