#pragma once
// Plain data shared by both 3D controls: the colour value used throughout (byte 0
// red, byte 1 green, byte 2 blue) and how a content item turns. The model types come
// from the plug-in interface, which both deliverables compile.

#include <cstdint>

#include "plugins/PluginTypes.h"

// The scene base is linked into the program and, as a copy of its own, into the
// plug-in library. Its names live in this namespace, apart from either deliverable's
// own types, and are built hidden, so each copy binds only to itself.
namespace scenebase {

using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t ColorR(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t ColorG(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t ColorB(TColor c) { return uint8_t((c >> 16) & 0xFF); }

// How a content item turns its content (see ItemRotation).
enum class TTypeRotation : uint8_t {
    trDelta,
    trEilerXYZ,
    trEilerYXZ,
    trEilerZYX,
    trQuaternion,
    trMatrix,
};

}  // namespace scenebase
