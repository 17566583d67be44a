/*
 * Exercises the video-mesh builder: how GrownLength sizes arrays, the vertex, face and skirt
 * counts BuildVideoMesh makes for surface, bar and cylinder series, and which way each quad faces.
 * It also checks that a failed array growth empties the mesh and posts messages. Grid fills a
 * TDataOutSer by hand, Z range and element counts included, so no spline pass is involved.
 * QuadNormal and Centre let a test check that a face points away from a reference point.
 */
#include "surface_plugin/graph/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/MessageRecorder.h"
#include "surface_plugin/graph/GraphMessages.h"

namespace {

struct V {
    double X, Y, Z;
};
V Of(const TXYZ& p) { return {p.X, p.Y, p.Z}; }
V Minus(V a, V b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Dot(V a, V b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
V Cross(V a, V b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }

// Where a quad faces: (V4 - V2) × (V3 - V1) points as the folded normal (V3 - V1) ×
// (V2 - V1) does, and stays defined where a skirt edge has collapsed to a point.
V QuadNormal(const TVideoMas& m, const TCFace& f) {
    const auto p = [&](uint32_t v) { return Of(m.VertPos[v]); };
    return Cross(Minus(p(f.V4), p(f.V2)), Minus(p(f.V3), p(f.V1)));
}
V Centre(const TVideoMas& m, const TCFace& f) {
    V c{0, 0, 0};
    for (uint32_t v : {f.V1, f.V2, f.V3, f.V4}) {
        c.X += m.VertPos[v].X / 4;
        c.Y += m.VertPos[v].Y / 4;
        c.Z += m.VertPos[v].Z / 4;
    }
    return c;
}

// rows × cols output grid at x = 2j, y = 10 + 3i, z = f(x, y).
TDataOutSer Grid(int rows, int cols, const std::function<double(double, double)>& f) {
    TDataOutSer g;
    for (int j = 0; j < cols; ++j) g.MasX.push_back(2.0 * j);
    for (int i = 0; i < rows; ++i) g.MasY.push_back(10 + 3.0 * i);
    g.MasZ.assign(rows, TReal1DArray(cols));
    // The range starts inverted so the first z sets both ends.
    g.MinMaxValZ = {1e300, -1e300, 0};
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const double z = f(g.MasX[j], g.MasY[i]);
            g.MasZ[i][j] = z;
            g.MinMaxValZ.Min = std::min(g.MinMaxValZ.Min, z);
            g.MinMaxValZ.Max = std::max(g.MinMaxValZ.Max, z);
        }
    g.MinMaxValZ.Diff = g.MinMaxValZ.Max - g.MinMaxValZ.Min;
    // Counts are last indices, one less than the rows and columns; zero rows give -1.
    g.CountElemY = rows - 1;
    g.CountElemX = cols - 1;
    return g;
}

// The fields after type and lighting are given by position; the cylinder test shows the 5 as the
// offset added to Z for the radius.
TMeshSettings Settings(TTypeSer type, bool lightNormal = true) { return {type, lightNormal, 0.5, 5, 10}; }

TEST(Mesh, ArraysGrowInWholeSteps) {
    struct {
        int64_t Current, Request, Length;
    } cases[] = {
        {0, 10, 262144},            // at least two steps
        {0, 300000, 393216},        // three steps
        {100, 50, 100},             // already room
        {131072, 131072, 131072},   //
        {131072, 131073, 262144},   //
        {262144, 600000, 786432},   // multiples of the current length
        {500000, 500001, 1000000},  //
    };
    // Growth goes in 131072-entry steps with at least two, then in multiples of the current
    // length: 131073 from 131072 gives 262144, and 500001 from 500000 gives 1000000.
    for (const auto& c : cases)
        EXPECT_EQ(GrownLength(c.Current, c.Request), c.Length) << c.Current << " " << c.Request;
}

TEST(Mesh, SurfaceWithSkirt) {
    const TDataOutSer g = Grid(3, 4, [](double x, double y) { return 0.5 * x + 0.1 * y; });
    TVideoMas m;
    BuildVideoMesh(m, g, Settings(tsSurface));
    const int R = 2, C = 3;
    // For 3 × 4 points: 12 surface vertices plus 4·3 + 4·2 + 12 = 32 skirt vertices, 44 in all; 6
    // surface faces and 2·3 + 2·2 + 1 = 11 skirt faces.
    EXPECT_EQ(m.CountVert, uint32_t((R + 1) * (C + 1) + 4 * C + 4 * R + 12));
    EXPECT_EQ(m.CountFace, uint32_t(R * C));
    EXPECT_EQ(m.CountFace2, uint32_t(2 * C + 2 * R + 1));
    // Even a small mesh holds at least two growth steps.
    EXPECT_GE(m.VertPos.size(), 262144u);
    // Vertex (i, j) is grid point (i, j).
    EXPECT_EQ(m.VertPos[2 + 4 * 1], (TXYZ{4, 13, float(g.MasZ[1][2])}));
    EXPECT_EQ(m.FaceM[0], (TCFace{0, 4, 5, 1}));
    // The plane's normal, up, everywhere on the surface.
    const double n = std::sqrt(0.25 + 0.01 + 1);
    for (uint32_t v = 0; v < 12; ++v) {
        EXPECT_NEAR(m.VertNorm[v].X, -0.5 / n, 1e-6) << v;
        EXPECT_NEAR(m.VertNorm[v].Y, -0.1 / n, 1e-6) << v;
        EXPECT_NEAR(m.VertNorm[v].Z, 1 / n, 1e-6) << v;
    }
    // The skirt reaches down to the lowest Z, and every skirt quad faces out of the box.
    const V boxCentre{3, 13, g.MinMaxValZ.Min + 0.1};
    int bottom = 0;
    for (uint32_t k = 0; k < m.CountFace2; ++k) {
        const TCFace& f = m.FaceM2[k];
        for (uint32_t v : {f.V1, f.V2, f.V3, f.V4}) {
            // Skirt faces use only vertices past the 12 surface ones.
            ASSERT_GE(v, 12u);
            ASSERT_LT(v, m.CountVert);
        }
        EXPECT_GT(Dot(QuadNormal(m, f), Minus(Centre(m, f), boxCentre)), 0) << "skirt quad " << k;
        bool flat = true;
        for (uint32_t v : {f.V1, f.V2, f.V3, f.V4}) flat = flat && m.VertPos[v].Z == float(g.MinMaxValZ.Min);
        bottom += flat;
    }
    // Exactly one skirt quad lies wholly at the lowest Z: the bottom.
    EXPECT_EQ(bottom, 1);
}

TEST(Mesh, NormalsStayZeroWithoutLighting) {
    const TDataOutSer g = Grid(3, 3, [](double x, double) { return x * x; });
    TVideoMas m;
    BuildVideoMesh(m, g, Settings(tsSurface, false));
    for (uint32_t v = 0; v < 9; ++v) EXPECT_EQ(m.VertNorm[v], (TXYZ{0, 0, 0}));
}

TEST(Mesh, NothingForTooSmallGrids) {
    struct {
        const char* Name;
        int Rows, Cols;
        TTypeSer Type;
    } cases[] = {
        {"single point", 1, 1, tsBar},
        {"single row surface", 1, 5, tsSurface},
        {"no rows", 0, 5, tsCylinder},
    };
    for (const auto& c : cases) {
        TVideoMas m;
        // Each case has fewer than two rows, and none produces vertices or faces.
        BuildVideoMesh(m, Grid(c.Rows, c.Cols, [](double, double) { return 1; }), Settings(c.Type));
        EXPECT_EQ(m.CountVert, 0u) << c.Name;
        EXPECT_EQ(m.CountFace, 0u) << c.Name;
    }
}

TEST(Mesh, BarsAreClosedBoxes) {
    const TDataOutSer g = Grid(2, 3, [](double x, double y) { return 1 + x + y / 10; });
    TVideoMas m;
    BuildVideoMesh(m, g, Settings(tsBar));
    // Each of the 2 × 3 points becomes its own box of 8 vertices and 6 quads.
    ASSERT_EQ(m.CountVert, 8u * 6);
    ASSERT_EQ(m.CountFace, 6u * 6);
    for (uint32_t box = 0; box < 6; ++box) {
        const int i = box / 3, j = box % 3;
        // Y is measured from the first row's Y of 10, as the cylinder test's row 1 at Y 3 also
        // shows; each face must point away from the box's middle.
        const V centre{g.MasX[j], g.MasY[i] - 10, g.MasZ[i][j] / 2};
        for (uint32_t q = 0; q < 6; ++q) {
            const TCFace& f = m.FaceM[6 * box + q];
            EXPECT_GT(Dot(QuadNormal(m, f), Minus(Centre(m, f), centre)), 0) << box << " " << q;
        }
        // Vertex 6 of each box is a top corner at the point's Z, 0.25 past its X.
        EXPECT_FLOAT_EQ(m.VertPos[8 * box + 6].Z, float(g.MasZ[i][j]));
        EXPECT_FLOAT_EQ(m.VertPos[8 * box + 6].X, float(g.MasX[j] + 0.25));
    }
}

TEST(Mesh, CylinderWrapsEachRow) {
    const TDataOutSer g = Grid(3, 4, [](double x, double) { return x / 2; });
    TVideoMas m;
    BuildVideoMesh(m, g, Settings(tsCylinder));
    // One vertex per point, and 4 faces between each pair of rows, the fourth closing the ring.
    ASSERT_EQ(m.CountVert, 12u);
    ASSERT_EQ(m.CountFace, 2u * 4);
    for (int j = 0; j < 4; ++j) {
        const TXYZ& p = m.VertPos[4 + j];
        // Each point sits at distance Z + 5 from the Y axis in the X–Z plane.
        EXPECT_NEAR(std::hypot(p.X, p.Z), g.MasZ[1][j] + 5, 1e-5) << j;
        EXPECT_FLOAT_EQ(p.Y, 3);
    }
    EXPECT_NEAR(m.VertPos[1].X, 6, 1e-5);  // a quarter turn: radius 1 + 5 along X
    EXPECT_EQ(m.FaceM[3], (TCFace{3, 7, 4, 0}));  // the last column joins column 0
}

TEST(Mesh, MemoryFailureReleasesTheMesh) {
    MessageRecorder messages;
    TVideoMas m;
    BuildVideoMesh(m, Grid(3, 3, [](double, double) { return 0; }), Settings(tsSurface));
    ASSERT_GT(m.CountVert, 0u);
    // A request of 2^40 entries fails, and the mesh is emptied, counts and arrays alike.
    EXPECT_FALSE(GrowVertexArrays(m, int64_t(1) << 40));
    EXPECT_EQ(m.CountVert, 0u);
    EXPECT_TRUE(m.VertPos.empty());
    EXPECT_TRUE(m.FaceM.empty());
    EXPECT_FALSE(GrowFaceArray(m, m.FaceM2, int64_t(1) << 40));
    // The two failures post GraphMsgText entries 1 and 2, in call order.
    EXPECT_EQ(messages.PlainMessages(), (QStringList{GraphMsgText[1], GraphMsgText[2]}));
}

}  // namespace
