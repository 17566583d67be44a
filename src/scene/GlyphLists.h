#pragma once
// Glyph display lists made from a QFont: one list per UTF-16 code unit at
// base + code unit. Bitmap glyphs draw at the current raster position and advance
// it; outline glyphs are extruded polygon meshes of 1 unit per em that advance the
// modelview by their advance width.

#include <QFont>
#include <array>

namespace scenebase {

struct TGlyphMetricsFloat {
    float BlackBoxX = 0;  // cell width
    float BlackBoxY = 0;  // cell height
    float OriginX = 0;    // upper left corner of the cell, from the glyph origin
    float OriginY = 0;
    float CellIncX = 0;  // advance
    float CellIncY = 0;
};
using TGlyphSizes = std::array<TGlyphMetricsFloat, 256>;

// Context current, lists base + first .. base + first + count - 1 reserved.
void BuildBitmapGlyphs(const QFont& font, unsigned base, int first, int count);

// Context current. Writes the metrics of code unit first + i into metrics[i].
void BuildOutlineGlyphs(const QFont& font, unsigned base, int first, int count, float extrusion,
                        TGlyphMetricsFloat* metrics);

}  // namespace scenebase
