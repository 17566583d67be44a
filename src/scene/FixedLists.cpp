/*
 * Builds the logo mesh once and compiles it and the axis triad into display lists the caller
 * names. The builder appends triangles whose normals follow their winding; the logo is a disc and
 * a triangle in red and a ring in blue, each extruded between z 0 and LogoDepth. The triad's
 * transforms are all undone inside its list.
 */
#include "scene/FixedLists.h"

#include <cmath>

#include "scene/GLHeaders.h"

namespace scenebase {

namespace {

constexpr float LogoDepth = 0.0255f;
constexpr double Pi = 3.14159265358979323846;

struct TMeshBuilder {
    TMasTriangle& out;

    // a, b, c counter-clockwise seen from outside the solid.
    void Tri(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c) {
        const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        // The normal is (b - a) x (c - a), outward for counter-clockwise corners; corners on one
        // line give length 0 and keep the zero normal.
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len > 0) nx /= len, ny /= len, nz /= len;
        out.push_back({T3DPoint{nx, ny, nz}, a, b, c});
    }
    void Quad(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // The wall under an edge p -> q of a boundary that runs counter-clockwise around
    // the filled area (seen from +Z).
    void Wall(float px, float py, float qx, float qy) {
        // For an edge (0,0) to (1,0) this gives normal (0, -1, 0), away from a filled area lying
        // left of the edge.
        Quad({px, py, 0}, {qx, qy, 0}, {qx, qy, LogoDepth}, {px, py, LogoDepth});
    }
};

TLogoMesh MakeLogo() {
    TLogoMesh mesh;
    // A lens (blue ring) with a red spot in it and a red beam leaving it to the right.
    const float cx = -0.036f, cy = -0.003f;
    const float ringOuter = 0.071f, ringInner = 0.048f, spot = 0.030f;
    const int ringSegments = 64, spotSegments = 52;
    // Point k of n on the circle of radius r; k = n returns to angle 2π, closing the circle.
    auto at = [&](float r, int k, int n) {
        const double a = 2 * Pi * k / n;
        return std::pair<float, float>{float(cx + r * std::cos(a)), float(cy + r * std::sin(a))};
    };

    TMeshBuilder red{mesh.Red};
    for (int k = 0; k < spotSegments; ++k) {
        const auto [x0, y0] = at(spot, k, spotSegments);
        const auto [x1, y1] = at(spot, k + 1, spotSegments);
        red.Tri({cx, cy, LogoDepth}, {x0, y0, LogoDepth}, {x1, y1, LogoDepth});
        // The top winds counter-clockwise seen from +Z, the bottom the other way, so it faces -Z.
        red.Tri({cx, cy, 0}, {x1, y1, 0}, {x0, y0, 0});
        red.Wall(x0, y0, x1, y1);
    }
    const float ax = 0.040f, ay = cy, bx = 0.121f, by = -0.030f, tx = 0.121f, ty = 0.024f;
    red.Tri({ax, ay, LogoDepth}, {bx, by, LogoDepth}, {tx, ty, LogoDepth});
    red.Tri({ax, ay, 0}, {tx, ty, 0}, {bx, by, 0});
    red.Wall(ax, ay, bx, by);
    red.Wall(bx, by, tx, ty);
    red.Wall(tx, ty, ax, ay);

    TMeshBuilder blue{mesh.Blue};
    // Triangle count: 52 x 4 for the spot, 8 for the beam, 64 x 8 for the ring, 728 in all.
    for (int k = 0; k < ringSegments; ++k) {
        const auto [ox0, oy0] = at(ringOuter, k, ringSegments);
        const auto [ox1, oy1] = at(ringOuter, k + 1, ringSegments);
        const auto [ix0, iy0] = at(ringInner, k, ringSegments);
        const auto [ix1, iy1] = at(ringInner, k + 1, ringSegments);
        blue.Quad({ix0, iy0, LogoDepth}, {ox0, oy0, LogoDepth}, {ox1, oy1, LogoDepth},
                  {ix1, iy1, LogoDepth});
        blue.Quad({ix0, iy0, 0}, {ix1, iy1, 0}, {ox1, oy1, 0}, {ox0, oy0, 0});
        blue.Wall(ox0, oy0, ox1, oy1);
        blue.Wall(ix1, iy1, ix0, iy0);  // the hole's edge runs the other way
    }
    return mesh;
}

void EmitTriangles(const TMasTriangle& tris, float scale) {
    for (const TTriangle& t : tris) {
        glNormal3fv(t[0].data());
        // Only corners are scaled; a uniform scale leaves the unit normals valid.
        for (int v = 1; v <= 3; ++v) glVertex3f(t[v][0] * scale, t[v][1] * scale, t[v][2] * scale);
    }
}

void Arrow(GLUquadric* q, const TSceneProfile& p, float r, float g, float b) {
    glColor4f(r, g, b, 0.6f);
    gluCylinder(q, p.ShaftRadius, p.ShaftRadius, p.ShaftLength, 32, 1);
    glTranslated(0, 0, p.ShaftLength);
    glColor4f(r, g, b, 0.9f);
    gluCylinder(q, p.HeadRadius, 0, p.HeadLength, 32, 1);
    // Moving back leaves the matrix as before, so each arrow starts at the origin.
    glTranslated(0, 0, -p.ShaftLength);
}

}  // namespace

const TLogoMesh& LogoMesh() {
    static const TLogoMesh mesh = MakeLogo();
    return mesh;
}

void CompileAxisTriad(unsigned list, const TSceneProfile& profile) {
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    glNewList(list, GL_COMPILE);
    glEnable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Arrow(q, profile, 0, 0, 1);  // Z
    // -90 about X points local Z at world +Y; the next 90 about local Y points it at world +X.
    glRotatef(-90, 1, 0, 0);
    Arrow(q, profile, 0, 1, 0);  // Y
    glRotatef(90, 0, 1, 0);
    Arrow(q, profile, 1, 0, 0);  // X
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    // The rotations are undone in reverse order, so the list leaves the modelview unchanged;
    // lighting stays enabled.
    glRotatef(-90, 0, 1, 0);
    glRotatef(90, 1, 0, 0);
    glEndList();
    gluDeleteQuadric(q);
}

void CompileLogo(unsigned list, float scale) {
    const TLogoMesh& mesh = LogoMesh();
    glNewList(list, GL_COMPILE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_TRIANGLES);
    glColor3ub(255, 0, 0);
    EmitTriangles(mesh.Red, scale);
    glColor3ub(0, 0, 255);
    EmitTriangles(mesh.Blue, scale);
    glEnd();
    glEndList();
}

}  // namespace scenebase
