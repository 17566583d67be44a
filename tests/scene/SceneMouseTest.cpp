// Camera control by mouse on a shown scene: drag turns, right drag pans, the wheel
// zooms within its limits, and MouseEnable switches all of it off but not the events.

#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "SceneTestUtil.h"

using namespace scenebase;

namespace {

// Same Rx·Ry·Rz composition as the scene's stored angles, used to state the expected matrices.
TMatrix4 Euler(float x, float y, float z) {
    TMatrix4 m = RotationMatrix(x, 1, 0, 0);
    m = RotateRight(m, y, 0, 1, 0);
    return RotateRight(m, z, 0, 0, 1);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // The event carries both the local position and the mapped global one. sendEvent delivers it
    // synchronously, so the scene has reacted before this returns.
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses, then makes `steps` moves that divide the way evenly and end exactly on `to`, since i =
// steps gives (to - from) * steps / steps. Moves report no changed button but carry the held one,
// as mouse-move events do.
void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to, int steps) {
    SendMouse(w, QEvent::MouseButtonPress, from, button, button);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, button);
    }
    SendMouse(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void Wheel(QWidget* w, int delta) {
    // The wheel turns at the centre with a vertical angle delta, where 120 is one notch.
    const QPointF p(w->width() / 2, w->height() / 2);
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// A drag turns one degree per pixel. Splitting the same 90 pixels over 1, 3, 5 or 9 moves must
// give the same end result.
TEST_F(SceneWindowTest, LeftDragOf90PixelsTurnsTheContent90DegreesAboutScreenX) {
    struct Case {
        bool lr;
        float x, y, z;
        int steps;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 1},      {false, 30, 0, 0, 3}, {false, 10, 20, 30, 9},
        {false, -40, 60, -15, 1}, {true, 0, 0, 0, 1},   {true, 10, 20, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lr ? "LH " : "RH ") << c.x << ", " << c.y << ", "
                                        << c.z << " in " << c.steps << " moves");
        scene->SetLRSystCoord(c.lr);
        scene->RotationX = c.x;
        scene->RotationY = c.y;
        scene->RotationZ = c.z;
        Drag(scene.get(), Qt::LeftButton, {200, 100}, {200, 190}, c.steps);
        // Straight down tips about X: towards the viewer in the right-handed view,
        // the mirrored way in the left-handed one.
        const TMatrix4 want =
            MultiplyMatrix(RotationMatrix(c.lr ? -90 : 90, 1, 0, 0), Euler(c.x, c.y, c.z));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(scene->RotMatrix()[i], want[i], 1e-3) << i;
        // The mouse increment has been folded into the matrix and the angles, leaving nothing
        // pending.
        EXPECT_EQ(scene->MouseXRot(), 0.0f);
        // The angles describe the combined orientation.
        const TMatrix4 fromAngles = Euler(scene->RotationX, scene->RotationY, scene->RotationZ);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromAngles[i], want[i], 1e-3) << i;
    }
}

TEST_F(SceneWindowTest, HorizontalDragTurnsAboutScreenY) {
    // 30 pixels to the right in two moves of 15 give a 30 degree turn about the screen Y axis.
    Drag(scene.get(), Qt::LeftButton, {100, 150}, {130, 150}, 2);
    const TMatrix4 want = RotationMatrix(30, 0, 1, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(scene->RotMatrix()[i], want[i], 1e-4) << i;
}

TEST_F(SceneWindowTest, RightDragPansWithThePointerScaledByDepth) {
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), RGBColor(200, 40, 60), tvFill, Square(20));
    // 60 px right and 30 px up on the 400 x 300 view. At depth 400 the pan runs at 0.2 units per
    // pixel.
    Drag(scene.get(), Qt::RightButton, {200, 150}, {260, 120}, 3);
    // 60 px right and 30 px up at depth 400: 12 and 6 units.
    EXPECT_FLOAT_EQ(scene->PosX, 12);
    EXPECT_FLOAT_EQ(scene->PosY, 6);
    EXPECT_EQ(scene->RotMatrix(), IdentityMatrix());
    // 12 units are 18 px at this depth: the square's centre follows.
    EXPECT_TRUE(Near(Grab().pixel(W / 2 + 18 + 25, H / 2 - 9), RGBColor(200, 40, 60), 2));

    // The left-handed setting does not mirror panning: the same drag gives the same positive PosX
    // and PosY.
    scene->SetLRSystCoord(true);
    scene->PosX = scene->PosY = 0;
    Drag(scene.get(), Qt::RightButton, {200, 150}, {260, 120}, 1);
    EXPECT_FLOAT_EQ(scene->PosX, 12);
    EXPECT_FLOAT_EQ(scene->PosY, 6);
}

TEST_F(SceneWindowTest, WheelStopsAtTheLimitsInBothHandednessCases) {
    // The near limit is twice Fr_Z, 2 * 3 = 6 for the 400 x 300 window.
    const float nearLimit = float(2 * scene->Fr_Z());
    ASSERT_FLOAT_EQ(nearLimit, 6.0f);
    struct Case {
        bool lr;
        int delta;
        float expected;
    };
    const Case cases[] = {{false, -120, -nearLimit},
                          {false, 120, -10000},
                          {true, -120, nearLimit},
                          {true, 120, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lr << " " << c.delta);
        scene->SetLRSystCoord(c.lr);
        scene->PosDepth = c.lr ? 400 : -400;
        const int frames = scene->FrameCount();
        Wheel(scene.get(), c.delta);
        // One notch scales the depth by 1.001 to the power of the delta, about 1.127, moving away
        // or towards the user by its sign.
        EXPECT_NEAR(scene->PosDepth, (c.lr ? 400 : -400) * std::pow(1.001, c.delta), 1e-2);
        // Each wheel event redraws exactly one frame.
        EXPECT_EQ(scene->FrameCount(), frames + 1);
        // 100 more notches would reach about 400 * 1.127^100 or 400 / 1.127^100, far past both
        // limits, so the depth must sit exactly on the clamp.
        for (int i = 0; i < 100; ++i) Wheel(scene.get(), c.delta);
        EXPECT_FLOAT_EQ(scene->PosDepth, c.expected);
    }
}

TEST_F(SceneWindowTest, MouseDisabledLeavesTheViewButEventsStillFire) {
    int downs = 0, moves = 0, ups = 0, wheels = 0;
    scene->OnMouseDown = [&](QMouseEvent*) { ++downs; };
    scene->OnMouseMove = [&](QMouseEvent*) { ++moves; };
    scene->OnMouseUp = [&](QMouseEvent*) { ++ups; };
    scene->OnMouseWheel = [&](QWheelEvent*) { ++wheels; };
    scene->MouseEnable = false;
    const int frames = scene->FrameCount();

    Drag(scene.get(), Qt::LeftButton, {200, 100}, {200, 190}, 3);
    Drag(scene.get(), Qt::RightButton, {200, 100}, {250, 190}, 2);
    Wheel(scene.get(), 120);
    EXPECT_EQ(scene->RotMatrix(), IdentityMatrix());
    EXPECT_EQ(scene->MouseXRot(), 0.0f);
    EXPECT_EQ(scene->PosX, 0.0f);
    EXPECT_EQ(scene->PosY, 0.0f);
    EXPECT_EQ(scene->PosDepth, -400.0f);
    EXPECT_EQ(scene->FrameCount(), frames);
    // Two drags give two presses and two releases, and 3 + 2 moves give 5 move callbacks, while no
    // frame is drawn.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(moves, 5);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(wheels, 1);

    // Enabled again, the same kind of drag turns the view.
    scene->MouseEnable = true;
    // 10 pixels down now give a 10 degree turn about X.
    Drag(scene.get(), Qt::LeftButton, {200, 100}, {200, 110}, 1);
    const TMatrix4 want = RotationMatrix(10, 1, 0, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(scene->RotMatrix()[i], want[i], 1e-4) << i;
}
