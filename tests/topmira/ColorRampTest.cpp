/*
 * Checks the image-line texel table: twelve fixed texels hold set colours, and between texels 0
 * and 254 each step changes at most one channel, by at most 5.
 */
#include "surface_plugin/graph/ColorRamp.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorRamp, ImageLine) {
    const auto& t = ImageLineTexels();
    struct {
        int Texel;
        TRgb Color;
    } corners[] = {
        {0, {30, 0, 255}},   {11, {0, 0, 255}},   {70, {0, 255, 255}}, {135, {0, 255, 0}},
        {197, {255, 255, 0}}, {254, {255, 0, 0}},  {255, {255, 0, 0}},  {256, {255, 0, 0}},
        {257, {255, 0, 255}}, {520, {255, 0, 255}}, {521, {128, 0, 255}}, {767, {128, 0, 255}},
    };
    for (const auto& c : corners) EXPECT_EQ(t[c.Texel], c.Color) << "texel " << c.Texel;

    // Between the corners one channel moves at a time, steadily: no jumps, no turns.
    for (int i = 1; i < 255; ++i) {
        const int moved = (t[i].R != t[i - 1].R) + (t[i].G != t[i - 1].G) + (t[i].B != t[i - 1].B);
        EXPECT_LE(moved, 1) << "texel " << i;
        // The pointer-to-member loop applies the same step limit to R, G and B in turn.
        for (auto ch : {&TRgb::R, &TRgb::G, &TRgb::B}) EXPECT_LE(std::abs(t[i].*ch - t[i - 1].*ch), 5) << i;
    }
}

}  // namespace
