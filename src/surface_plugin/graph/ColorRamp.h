#pragma once
// "ImageLine", the colour ramp the analyzer colours its surface with: 768 × 1 texels of
// 24 bits. Texels 0..255 run from blue over cyan, green and yellow to red; with a
// texture that spreads the data over a third of the ramp, the lowest point is blue and
// the highest red, and anything above shows magenta (257..520); 521..767 are purple.

#include <array>
#include <cstdint>

inline constexpr int ImageLineWidth = 768;

struct TRgb {
    uint8_t R, G, B;
    bool operator==(const TRgb&) const = default;
};

const std::array<TRgb, ImageLineWidth>& ImageLineTexels();
