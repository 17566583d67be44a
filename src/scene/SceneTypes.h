#pragma once
// Plain data of the 3D view: points, triangles with their face normal, elements of a
// scene object and the colour value used throughout (byte 0 red, byte 1 green,
// byte 2 blue).

#include <array>
#include <cstdint>
#include <vector>

using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t ColorR(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t ColorG(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t ColorB(TColor c) { return uint8_t((c >> 16) & 0xFF); }

// x, y, z in millimetres.
using T3DPoint = std::array<float, 3>;
// The face normal, then the three vertices: 12 floats, 48 bytes, as the model
// builders and the plug-in boundary lay them out.
using TTriangle = std::array<T3DPoint, 4>;
static_assert(sizeof(TTriangle) == 48, "TTriangle must be 12 packed floats");
using TMasTriangle = std::vector<TTriangle>;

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
