// Camera arithmetic, the logo mesh and the texture plane: everything of the scene
// base that needs no GL context.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/FixedLists.h"
#include "scene/SceneMath.h"
#include "scene/SceneProfile.h"
#include "scene/TTexture.h"

using namespace scenebase;

namespace {

// Composes the reference orientation Rx·Ry·Rz by right-multiplying the Y turn and then the Z turn
// onto the X turn. MatrixToEuler is tested as its inverse.
TMatrix4 Euler(float x, float y, float z) {
    TMatrix4 m = RotationMatrix(x, 1, 0, 0);
    m = RotateRight(m, y, 0, 1, 0);
    return RotateRight(m, z, 0, 0, 1);
}

// Compares all 16 entries one by one and streams the index, so a failure names the entry that
// differs.
void ExpectMatrixNear(const TMatrix4& a, const TMatrix4& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[size_t(i)], b[size_t(i)], tol) << "m[" << i << "]";
}

}  // namespace

TEST(SceneMath, MatrixToEulerOverOrientations) {
    struct Case {
        float x, y, z;     // orientation built as Rx·Ry·Rz
        float ex, ey, ez;  // expected angles
    };
    // The gimbal cases show how the turns merge. With Y at +90 only X+Z can be recovered (20+15
    // gives 35), with Y at -90 only X-Z (20-15 gives 5), and Z comes back as 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {30, 0, 0, 30, 0, 0},
        {0, -45, 0, 0, -45, 0},
        {0, 0, 120, 0, 0, 120},
        {10, 20, 30, 10, 20, 30},
        {-170, 80, -95, -170, 80, -95},
        {150, -60, 45, 150, -60, 45},
        // Y beyond ±90 comes back as the equivalent turn with |Y| < 90.
        {0, 120, 0, 180, 60, 180},
        // Seen straight along the content's Y axis: the turn goes into X and Y.
        {20, 90, 15, 35, 90, 0},
        {20, -90, 15, 5, -90, 0},
        {0, 90, -40, -40, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        const TMatrix4 m = Euler(c.x, c.y, c.z);
        float x, y, z;
        MatrixToEuler(m, x, y, z);
        // Compares angles modulo 360, so 180 and -180 count as equal. For got -179.99 and want
        // 180, the raw gap of 359.99 folds to 0.01.
        auto angleNear = [](float got, float want) {
            float d = std::fmod(std::fabs(got - want), 360.0f);
            EXPECT_LT(std::min(d, 360 - d), 0.05f) << got << " vs " << want;
        };
        angleNear(x, c.ex);
        angleNear(y, c.ey);
        angleNear(z, c.ez);
        // Feeding the recovered angles back through Euler must rebuild the same matrix. This
        // checks the answer whichever equivalent angle triple was chosen.
        ExpectMatrixNear(Euler(x, y, z), m, 1e-4f);
    }
}

TEST(SceneMath, MatrixToEulerNearGimbalLockKeepsTheOrientationClose) {
    // c = |cos Y| just under the threshold: Z is dropped, the rest absorbs it.
    const TMatrix4 m = Euler(25, 89.8f, 10);
    float x, y, z;
    MatrixToEuler(m, x, y, z);
    // Z comes back exactly zero rather than merely small, and the looser 0.01 tolerance allows for
    // the turn the other angles absorb.
    EXPECT_EQ(z, 0.0f);
    ExpectMatrixNear(Euler(x, y, z), m, 0.01f);
}

TEST(SceneMath, MouseRotationActsInScreenAxesOnTopOfTheOrientation) {
    const float starts[][3] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {-40, 60, -15}};
    for (const auto& s : starts) {
        SCOPED_TRACE(testing::Message() << s[0] << ", " << s[1] << ", " << s[2]);
        // The braces fill the two mouse increments first (90 about X here) and then the three
        // stored angles.
        TOrientation o{90, 0, s[0], s[1], s[2]};
        const TMatrix4 m = UpdateOrientation(o);
        // The mouse turn is multiplied on the left, so it acts about the screen axes and not the
        // content's own axes.
        ExpectMatrixNear(m, MultiplyMatrix(RotationMatrix(90, 1, 0, 0), Euler(s[0], s[1], s[2])),
                         1e-4f);
        // The increments are consumed, and the stored angles are rewritten to describe the
        // combined matrix.
        EXPECT_EQ(o.MouseXRot, 0.0f);
        EXPECT_EQ(o.MouseYRot, 0.0f);
        // The next frame re-derives the same matrix from the stored angles.
        TOrientation again = o;
        ExpectMatrixNear(UpdateOrientation(again), m, 1e-4f);
    }
    // A mouse increment of -30 on the second field alone yields a plain Y turn and lands directly
    // in RotationY.
    TOrientation yaw{0, -30, 0, 0, 0};
    ExpectMatrixNear(UpdateOrientation(yaw), RotationMatrix(-30, 0, 1, 0), 1e-5f);
    EXPECT_NEAR(yaw.RotationY, -30, 1e-4);
}

TEST(SceneMath, FrustumShowsTheSameAngleAcrossTheShorterSide) {
    struct Case {
        int w, h;
        double halfExtent, nearFactor;
        double frX, frY, frZ, kx, ky;
    };
    const Case cases[] = {
        {400, 300, 1.0, 4.0, 1.0, 0.75, 3.0, 4.0 / 3, 1},
        {300, 400, 1.0, 4.0, 0.75, 1.0, 3.0, 1, 4.0 / 3},
        {500, 500, 1.0, 4.0, 1.0, 1.0, 4.0, 1, 1},
        {800, 200, 0.01, 0.04, 0.01, 0.0025, 0.01, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Worked case 400 x 300: the longer side X gets the half extent 1, Y gets 1 * 300 / 400 =
        // 0.75, and Fr_Z is the near factor times the shorter half, 4 * 0.75 = 3.
        const TFrustum f = ComputeFrustum(c.w, c.h, c.halfExtent, c.nearFactor);
        EXPECT_DOUBLE_EQ(f.Fr_X, c.frX);
        EXPECT_DOUBLE_EQ(f.Fr_Y, c.frY);
        EXPECT_DOUBLE_EQ(f.Fr_Z, c.frZ);
        const double shorter = std::min(f.Fr_X, f.Fr_Y);
        // 2 * atan(0.75 / 3) is about 28.07 degrees, and every case must give that same angle
        // across its shorter side.
        EXPECT_NEAR(2 * std::atan(shorter / f.Fr_Z) * 180 / M_PI, 28.07, 0.01);
        // The aspect factor is the longer half over the shorter one on the longer axis and 1 on
        // the other axis, e.g. 4/3 on X for 400 x 300.
        const TAspect a = ComputeAspect(f.Fr_X, f.Fr_Y);
        EXPECT_DOUBLE_EQ(a.K_X, c.kx);
        EXPECT_DOUBLE_EQ(a.K_Y, c.ky);
    }
    // A collapsed control must not produce infinities.
    const TFrustum z = ComputeFrustum(0, 0, 1.0, 4.0);
    EXPECT_TRUE(std::isfinite(z.Fr_Y) && std::isfinite(z.Fr_Z));
}

TEST(SceneMath, WheelClampsInBothHandednessCases) {
    const TSceneProfile& scene = TSceneProfile::Scene();
    const TSceneProfile& graph = TSceneProfile::Graph();
    const double frZ = 3.0;  // 400 x 300 scene
    const double gFrZ = 0.03;
    struct Case {
        const char* what;
        float lower, upper;
        bool lr;
        float start;
        int notches;  // positive: away from the user
        float expected;
    };
    // The near limit follows from frZ: 6 for the scene at Fr_Z 3 and 0.03 for the graph at 0.03.
    // Right-handed depths are negative and left-handed ones positive, so each limit appears with
    // the sign of its side.
    const Case cases[] = {
        {"scene RH near", scene.WheelLower(frZ), scene.WheelUpper, false, -400, -200, -6},
        {"scene RH far", scene.WheelLower(frZ), scene.WheelUpper, false, -400, 200, -10000},
        {"scene LH near", scene.WheelLower(frZ), scene.WheelUpper, true, 400, -200, 6},
        {"scene LH far", scene.WheelLower(frZ), scene.WheelUpper, true, 400, 200, 10000},
        {"graph RH near", graph.WheelLower(gFrZ), graph.WheelUpper, false, -19, -200, -0.03f},
        {"graph RH far", graph.WheelLower(gFrZ), graph.WheelUpper, false, -19, 200, -3000},
        {"graph LH near", graph.WheelLower(gFrZ), graph.WheelUpper, true, 19, -200, 0.03f},
        {"graph LH far", graph.WheelLower(gFrZ), graph.WheelUpper, true, 19, 200, 3000},
        // A depth on the wrong side of the axis is brought back to the near limit.
        {"scene RH wrong side", scene.WheelLower(frZ), scene.WheelUpper, false, 50, 1, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float d = c.start;
        // Each notch is a wheel delta of 120, its sign giving the direction. 200 notches are far
        // more than needed to reach either limit.
        const int step = c.notches > 0 ? 120 : -120;
        for (int i = 0; i < std::abs(c.notches); ++i)
            d = WheelDepth(d, step, c.lower, c.upper, c.lr);
        EXPECT_FLOAT_EQ(d, c.expected);
    }
    // One notch away moves about 12.7 % farther, one towards as much nearer.
    EXPECT_NEAR(WheelDepth(-400, 120, 6, 10000, false), -400 * std::pow(1.001, 120), 1e-3);
    EXPECT_NEAR(WheelDepth(400, -120, 6, 10000, true), 400 / std::pow(1.001, 120), 1e-3);
}

TEST(SceneLogo, MeshIsTwoColouredExtrudedAndInsideItsBox) {
    const TLogoMesh& logo = LogoMesh();
    // Both colour sets together hold 728 triangles, and each set is non-empty.
    EXPECT_EQ(logo.Red.size() + logo.Blue.size(), 728u);
    EXPECT_GT(logo.Red.size(), 0u);
    EXPECT_GT(logo.Blue.size(), 0u);
    // The running box starts at ±1e9 so that the first corner sets both bounds.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const TMasTriangle* set : {&logo.Red, &logo.Blue})
        for (const TTriangle& t : *set) {
            // Entry 0 of a triangle holds its normal, and entries 1 to 3 hold its corners.
            const T3DPoint& n = t[0];
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f);
            // The normal agrees with the winding, so both sides light correctly.
            const float u[3] = {t[2][0] - t[1][0], t[2][1] - t[1][1], t[2][2] - t[1][2]};
            const float v[3] = {t[3][0] - t[1][0], t[3][1] - t[1][1], t[3][2] - t[1][2]};
            const float c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                u[0] * v[1] - u[1] * v[0]};
            // A positive dot product of (corner 2 − corner 1) × (corner 3 − corner 1) with the
            // normal means the corners run counter-clockwise seen from the side the normal points
            // to.
            EXPECT_GT(c[0] * n[0] + c[1] * n[1] + c[2] * n[2], 0.0f);
            for (int k = 1; k <= 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], t[k][a]);
                    hi[a] = std::max(hi[a], t[k][a]);
                }
        }
    EXPECT_NEAR(lo[0], -0.107f, 1e-4f);
    EXPECT_NEAR(hi[0], 0.121f, 1e-4f);
    EXPECT_NEAR(lo[1], -0.074f, 1e-4f);
    EXPECT_NEAR(hi[1], 0.068f, 1e-4f);
    // The Z extent from 0 to 0.0255 is the thickness of the extrusion.
    EXPECT_NEAR(lo[2], 0.0f, 1e-6f);
    EXPECT_NEAR(hi[2], 0.0255f, 1e-6f);
}

TEST(SceneTexture, PlaneMapsTheLimitsOntoOnePartOfTheTexture) {
    struct Case {
        TTexturePlaneAxis axis;
        double min, max;
        uint8_t parts;
        int axisIndex;
    };
    const Case cases[] = {
        {TTexturePlaneAxis::Y, 0, 5, 3, 1},
        {TTexturePlaneAxis::Z, -2, 6, 3, 2},
        {TTexturePlaneAxis::Z, 10, 12, 1, 2},
    };
    for (const Case& c : cases) {
        TTexture t(c.axis);
        // Automatic sizing is switched off first, because otherwise the setters leave the plane to
        // the owner, as the last block shows.
        t.SetAutoSize(false);
        t.SetMinLimit(c.min);
        t.SetMaxLimit(c.max);
        t.SetPartTextureFile(c.parts);
        // s is the texture coordinate the plane gives along the case's axis: the coefficient times
        // the coordinate, plus the constant term held in entry 3.
        auto s = [&](double v) { return t.objPlane[size_t(c.axisIndex)] * v + t.objPlane[3]; };
        // Worked cases: for Y over 0..5 in 3 parts the coefficient is 1 / (3 * 5) = 1/15 and the
        // constant is 0, so 5 maps to 1/3. For Z over -2..6 they are 1/24 and 2/24, so -2 maps to
        // 0.
        EXPECT_NEAR(s(c.min), 0.0, 1e-6);
        EXPECT_NEAR(s(c.max), 1.0 / c.parts, 1e-6);
        // 3 - axisIndex picks entry 2 for the Y case and entry 1 for the Z case.
        EXPECT_EQ(t.objPlane[size_t(3 - c.axisIndex)], 0.0f);  // the other axis is unused
    }

    TTexture t;
    t.SetAutoSize(false);
    const auto before = t.objPlane;
    t.SetMinLimit(5);  // equal limits: no range to map, the plane stays
    EXPECT_EQ(t.objPlane, before);

    TTexture owned;  // AutoSize: the owner sets the plane, the setters leave it
    owned.SetMaxLimit(9);
    EXPECT_EQ(owned.objPlane, (std::array<float, 4>{0, 0, 0, 0}));
}
