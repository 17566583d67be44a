#pragma once
// Helpers for the scene tests: a shown main-program scene on the X server, simple
// geometry, and pixel comparisons with tolerances.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "scene/CaseObjects3D.h"
#include "support/MessageRecorder.h"

// A flat square in the plane z, centred on (cx, cy), facing +Z, as two triangles.
std::vector<TTriangle> Square(float half, float z = 0, float cx = 0, float cy = 0);

// Adds one element with the triangles and compiles it; returns its index.
int AddCompiled(TObject3D& obj, TColor color, uint8_t typeVis, const std::vector<TTriangle>& tris);

// What the control's frame buffer holds now, without drawing anything (unlike
// grabFramebuffer, which paints first). Top row first.
QImage ReadFrameBuffer(scenebase::TOpenGLControl& control);

bool Near(QRgb px, TColor c, int tol);
// Pixels inside rect whose colour is within tol of c.
int CountNear(const QImage& img, const QRect& rect, TColor c, int tol);
// Pixels inside rect where one channel exceeds both others by margin (0 R, 1 G, 2 B).
int CountDominant(const QImage& img, const QRect& rect, int channel, int margin);

// The scene of the main window (SetupMainScene) shown at 400 x 300 with its GL
// resources built, and a recorder for its messages.
class SceneWindowTest : public ::testing::Test {
protected:
    static constexpr int W = 400, H = 300;
    void SetUp() override;
    void TearDown() override;
    TObject3D& Obj(int i) { return *scene->Object3Ds().Items(i); }
    QImage Grab() { return scene->grabFramebuffer(); }
    QRgb Center(const QImage& img) const { return img.pixel(img.width() / 2, img.height() / 2); }

    MessageRecorder messages;
    std::unique_ptr<TCaseObjects3D> scene;
};
