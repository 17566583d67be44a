// A scanned surface of 1000 x 1000 points in the main program's scene: 999 strips of
// 1998 triangles (about 2 million), put in the way the model builder does it
// (AddElement, AddArrayDataToElement, CreateSelObject per strip), then drawn.
// Prints the build time and the time of one DrawAll finished on the GPU (Mesa's
// software renderer on a machine without one).

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "scene/CaseObjects3D.h"
#include "scene/GLHeaders.h"

namespace {

// The grid is centred on the origin: j - N / 2 runs from -500 to 499, so x and y span -100 mm to
// 99.8 mm at 0.2 mm steps.
constexpr int N = 1000;       // points per side
constexpr float Step = 0.2f;  // mm between points

// A slow wave of amplitude 3 plus a finer ripple of 0.5, so heights stay within -3.5 to 3.5 mm.
float Height(int i, int j) {
    return 3.0f * std::sin(i * 0.02f) * std::cos(j * 0.015f) + 0.5f * std::sin((i + j) * 0.1f);
}

T3DPoint Point(int i, int j) { return {(j - N / 2) * Step, (i - N / 2) * Step, Height(i, j)}; }

// The normal is the cross product of the edges a→b and a→c, scaled to unit length, and is stored
// ahead of the three corners. Example: a = (0,0,0), b = (1,0,0), c = (1,1,0) gives u × v =
// (0,0,1), so corners running counter-clockwise seen from +z give an upward normal.
TTriangle Face(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c) {
    const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {T3DPoint{nx / len, ny / len, nz / len}, a, b, c};
}

// The triangles between grid rows i and i + 1.
std::vector<TTriangle> Strip(int i) {
    std::vector<TTriangle> out;
    out.reserve(2 * (N - 1));
    for (int j = 0; j + 1 < N; ++j) {
        const T3DPoint p00 = Point(i, j), p01 = Point(i, j + 1);
        const T3DPoint p10 = Point(i + 1, j), p11 = Point(i + 1, j + 1);
        // Each cell is split along the diagonal p00–p11. Both triangles wind counter-clockwise
        // seen from above, since x grows with j and y with i, so their normals face +z. The 999
        // cells of a row give the 1998 triangles reserved above.
        out.push_back(Face(p00, p01, p11));
        out.push_back(Face(p00, p11, p10));
    }
    return out;
}

// DrawAll alone can return with GL commands still queued. glFinish, on the scene's context made
// current, waits until they are done, so the time covers the whole frame.
double FrameMs(TCaseObjects3D& scene) {
    QElapsedTimer t;
    t.start();
    scene.DrawAll();
    scene.makeCurrent();
    glFinish();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int width = argc > 1 ? std::atoi(argv[1]) : 800;
    const int height = argc > 2 ? std::atoi(argv[2]) : 600;

    TCaseObjects3D scene;
    scene.resize(width, height);
    SetupMainScene(scene);
    scene.show();
    if (!QTest::qWaitForWindowExposed(&scene)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    scene.grabFramebuffer();
    if (!scene.GLInit()) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    scene.makeCurrent();
    std::printf("GL: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    // All strips are generated before the clock starts, so the sine and square-root work of the
    // test surface stays out of the build time.
    std::vector<std::vector<TTriangle>> strips;
    strips.reserve(N - 1);
    for (int i = 0; i + 1 < N; ++i) strips.push_back(Strip(i));

    TObject3D& model = *scene.Object3Ds().Items(0);
    QElapsedTimer t;
    t.start();
    // Only AddElement and AddArrayDataToElement are summed here. The printed "lists" figure is the
    // rest of the build, mostly CreateSelObject.
    qint64 addNs = 0;
    size_t triangles = 0;
    for (const auto& s : strips) {
        QElapsedTimer a;
        a.start();
        const int el = model.AddElement(RGBColor(192, 192, 192), 0);
        // Any failed call ends the run with status 1 before anything is printed.
        if (el < 0 || !model.AddArrayDataToElement(el, s.data(), int(s.size()))) return 1;
        addNs += a.nsecsElapsed();
        if (!model.CreateSelObject(el)) return 1;
        triangles += s.size();
    }
    const double buildMs = t.nsecsElapsed() / 1e6;
    // Point already centres the surface on the origin, so zero offsets keep it centred in the
    // view.
    model.PosMovX = model.PosMovY = 0;
    scene.PosDepth = -500;  // the whole model in view

    std::vector<double> frames;
    // Five frames sorted: front is the minimum, back the maximum, and index 5 / 2 = 2 the median.
    // The unlit run's three frames give index 1 as its median.
    for (int k = 0; k < 5; ++k) frames.push_back(FrameMs(scene));
    std::sort(frames.begin(), frames.end());
    // Light is switched off only for the comparison frames and switched back on afterwards.
    model.LightOn = false;
    std::vector<double> unlit;
    for (int k = 0; k < 3; ++k) unlit.push_back(FrameMs(scene));
    std::sort(unlit.begin(), unlit.end());
    model.LightOn = true;

    std::printf("grid %d x %d: %zu elements, %zu triangles, window %d x %d\n", N, N,
                model.Elements.size(), triangles, width, height);
    std::printf(
        "build (AddElement + AddArrayDataToElement + CreateSelObject): %.0f ms "
        "(arrays %.0f ms, lists %.0f ms); goal <= 2000 ms\n",
        buildMs, addNs / 1e6, buildMs - addNs / 1e6);
    std::printf(
        "one DrawAll incl. glFinish: median %.0f ms, min %.0f ms, max %.0f ms over %zu "
        "frames; goal <= 500 ms\n",
        frames[frames.size() / 2], frames.front(), frames.back(), frames.size());
    std::printf("the same frame with the model unlit: median %.0f ms\n", unlit[unlit.size() / 2]);
    return 0;
}
