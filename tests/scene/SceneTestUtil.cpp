/*
 * Builds test geometry, reads back what a GL control has drawn, and counts pixels that are close
 * to a colour or dominated by one channel. Square feeds AddCompiled, which adds an element to a
 * TObject3D and compiles it. Before each test, SceneWindowTest shows the scene, paints once, then
 * checks GL setup and window size. ReadFrameBuffer and the counters then examine the pixels.
 */
#include "SceneTestUtil.h"

#include <QtTest/QTest>
#include <cstdlib>

#include "scene/GLHeaders.h"

using namespace scenebase;

std::vector<TTriangle> Square(float half, float z, float cx, float cy) {
    const T3DPoint n{0, 0, 1};
    // Corners run a, b, c, d counter-clockwise as seen from +Z. For example, Square(1, 0, 2, 3)
    // spans x 1..3 and y 2..4.
    const T3DPoint a{cx - half, cy - half, z}, b{cx + half, cy - half, z};
    const T3DPoint c{cx + half, cy + half, z}, d{cx - half, cy + half, z};
    return {TTriangle{n, a, b, c}, TTriangle{n, a, c, d}};
}

int AddCompiled(TObject3D& obj, TColor color, uint8_t typeVis, const std::vector<TTriangle>& tris) {
    const int i = obj.AddElement(color, typeVis);
    EXPECT_GE(i, 0);
    EXPECT_TRUE(obj.AddArrayDataToElement(i, tris.data(), int(tris.size())));
    EXPECT_TRUE(obj.CreateSelObject(i));
    return i;
}

QImage ReadFrameBuffer(TOpenGLControl& control) {
    control.makeCurrent();
    const qreal dpr = control.devicePixelRatio();
    // The frame buffer is in device pixels, so 400 x 300 at ratio 2 reads 800 x 600.
    const int w = int(control.width() * dpr), h = int(control.height() * dpr);
    QImage img(w, h, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
    // glReadPixels returns the bottom row first, so the image is flipped vertically to put the top
    // row first.
    return img.mirrored().convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb px, TColor c, int tol) {
    return std::abs(qRed(px) - ColorR(c)) <= tol && std::abs(qGreen(px) - ColorG(c)) <= tol &&
           std::abs(qBlue(px) - ColorB(c)) <= tol;
}

int CountNear(const QImage& img, const QRect& rect, TColor c, int tol) {
    int n = 0;
    // Clipping to the image keeps pixel() in bounds, and a rect wholly outside counts 0. QRect's
    // bottom and right edges are inclusive.
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += Near(img.pixel(x, y), c, tol);
    return n;
}

int CountDominant(const QImage& img, const QRect& rect, int channel, int margin) {
    int n = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int ch[3] = {qRed(p), qGreen(p), qBlue(p)};
            const int self = ch[channel];
            // The other two channels come by rotation: for channel 2 (blue) they are red and
            // green.
            const int o1 = ch[(channel + 1) % 3], o2 = ch[(channel + 2) % 3];
            n += (self - o1 > margin && self - o2 > margin);
        }
    return n;
}

void SceneWindowTest::SetUp() {
    scene = std::make_unique<TCaseObjects3D>();
    scene->resize(W, H);
    SetupMainScene(*scene);
    scene->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.get()));
    Grab();  // the first paint builds the GL resources
    ASSERT_TRUE(scene->GLInit());
    ASSERT_EQ(scene->width(), W);
    ASSERT_EQ(scene->height(), H);
}

void SceneWindowTest::TearDown() { scene.reset(); }
