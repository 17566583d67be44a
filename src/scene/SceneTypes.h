#pragma once
// Plain data of the 3D view: elements of a scene object (triangles of the model types)
// and the colour value used throughout (byte 0 red, byte 1 green,
// byte 2 blue).

#include <cstdint>

#include "plugins/PluginTypes.h"

using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t ColorR(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t ColorG(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t ColorB(TColor c) { return uint8_t((c >> 16) & 0xFF); }


// Drawing styles of an element: filled, outlines, dark edges over the fill.
enum : uint8_t { tvFill = 0, tvLines = 1, tvEdgedFill = 2 };

struct TElement {
    TColor Color = 0;
    uint8_t TypeVis = tvFill;
    TMasTriangle Triangle;
};

// How a scene item turns its content (see TObject3D::Draw).
enum class TTypeRotation : uint8_t {
    trDelta,
    trEilerXYZ,
    trEilerYXZ,
    trEilerZYX,
    trQuaternion,
    trMatrix,
};
