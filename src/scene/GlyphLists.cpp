/*
 * Compiles one display list per character from a Qt font: a 1-bit glBitmap image drawn at the
 * raster position, or an extruded mesh with GLU-tessellated faces and quad sides. Each list ends
 * by moving on by the advance width, so consecutive lists lay out a string. The tessellator
 * callbacks forward to GL while a list is compiling, so their output is recorded in it.
 */
#include "scene/GlyphLists.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "scene/GLHeaders.h"

namespace scenebase {

namespace {

// One glyph as a 1-bit image with rows from bottom to top, as glBitmap reads it.
void CompileBitmapGlyph(const QFont& font, const QFontMetrics& fm, char16_t code, unsigned list) {
    const QChar ch(code);
    const int advance = fm.horizontalAdvance(ch);
    const QRect br = fm.boundingRect(ch);
    // The cell covers both ink and advance: ink 1..5 with advance 7 gives 0..7; QRect's right and
    // bottom are inclusive, hence + 1.
    const int left = std::min(br.left(), 0);
    const int right = std::max(br.right() + 1, advance);
    const int top = std::min(-fm.ascent(), br.top());
    const int bottom = std::max(fm.descent(), br.bottom() + 1);
    const int w = std::max(right - left, 1);
    const int h = std::max(bottom - top, 1);

    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Codes below 32 stay blank but keep their advance.
    if (code >= 32) {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(-left, -top), QString(ch));
    }

    // Rows are packed to whole bytes without padding (w 10 takes 2), matching the unpack alignment
    // 1 and MSB-first order BuildBitmapGlyphs sets.
    const int rowBytes = (w + 7) / 8;
    std::vector<GLubyte> bits(size_t(rowBytes) * h, 0);
    for (int y = 0; y < h; ++y) {
        // Image row h - 1 - y becomes bitmap row y.
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - y));
        GLubyte* dst = bits.data() + size_t(y) * rowBytes;
        for (int x = 0; x < w; ++x)
            if (qAlpha(src[x]) >= 128) dst[x / 8] |= GLubyte(0x80 >> (x % 8));
    }

    glNewList(list, GL_COMPILE);
    // The baseline is bottom rows above the bitmap's first row, so origin (-left, bottom) puts it
    // at the raster position.
    glBitmap(w, h, GLfloat(-left), GLfloat(bottom), GLfloat(advance), 0, bits.data());
    glEndList();
}

// Storage the GLU tessellator writes new vertices into while it splits a glyph.
struct TTessContext {
    // A deque keeps existing entries in place as it grows, so pointers given to the tessellator
    // stay valid until the polygon ends.
    std::deque<std::array<GLdouble, 3>> combined;
};

void GLAPIENTRY TessBegin(GLenum mode) { glBegin(mode); }
void GLAPIENTRY TessEnd() { glEnd(); }
void GLAPIENTRY TessVertex(void* data) { glVertex3dv(static_cast<GLdouble*>(data)); }
void GLAPIENTRY TessCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4],
                            void** out, void* polygonData) {
    auto* ctx = static_cast<TTessContext*>(polygonData);
    ctx->combined.push_back({coords[0], coords[1], coords[2]});
    *out = ctx->combined.back().data();
}
void GLAPIENTRY TessError(GLenum) {}

using TContour = std::vector<QPointF>;

void TessellateFace(GLUtesselator* tess, const std::vector<TContour>& contours, double z,
                    double nz) {
    TTessContext ctx;
    // Kept in a deque for the same reason: the tessellator holds these pointers until
    // gluTessEndPolygon.
    std::deque<std::array<GLdouble, 3>> points;
    glNormal3d(0, 0, nz);
    gluTessNormal(tess, 0, 0, nz);
    gluTessBeginPolygon(tess, &ctx);
    for (const auto& c : contours) {
        gluTessBeginContour(tess);
        for (const QPointF& p : c) {
            points.push_back({p.x(), p.y(), z});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void DrawSides(const std::vector<TContour>& contours, double depth) {
    glBegin(GL_QUADS);
    for (const auto& c : contours) {
        // Shoelace sum: twice the signed area, positive for counter-clockwise contours.
        double area = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            const QPointF& a = c[i];
            const QPointF& b = c[(i + 1) % c.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        // Outer contours and holes run opposite ways, so this points away from the
        // filled area for both.
        const double sign = area >= 0 ? 1.0 : -1.0;
        for (size_t i = 0; i < c.size(); ++i) {
            const QPointF& a = c[i];
            const QPointF& b = c[(i + 1) % c.size()];
            const double dx = b.x() - a.x();
            const double dy = b.y() - a.y();
            const double len = std::hypot(dx, dy);
            if (len == 0) continue;
            // (dy, -dx) is right of travel: edge (0,0) to (1,0) of a counter-clockwise contour
            // gets (0, -1), outward.
            glNormal3d(sign * dy / len, -sign * dx / len, 0);
            glVertex3d(a.x(), a.y(), 0);
            glVertex3d(a.x(), a.y(), -depth);
            glVertex3d(b.x(), b.y(), -depth);
            glVertex3d(b.x(), b.y(), 0);
        }
    }
    glEnd();
}

}  // namespace

void BuildBitmapGlyphs(const QFont& font, unsigned base, int first, int count) {
    QFont f(font);
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(f);
    // glBitmap unpacks its data when the list is compiled, so these settings must precede the
    // glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int i = 0; i < count; ++i)
        CompileBitmapGlyph(f, fm, char16_t(first + i), base + unsigned(first + i));
}

void BuildOutlineGlyphs(const QFont& font, unsigned base, int first, int count, float extrusion,
                        TGlyphMetricsFloat* metrics) {
    // Outlines are taken at a large em so that curve flattening stays far below what
    // any label size shows, then scaled to 1 unit per em.
    constexpr int EmPixels = 512;
    QFont f(font);
    f.setPixelSize(EmPixels);
    const QFontMetricsF fm(f);
    const double s = 1.0 / EmPixels;

    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&TessError));
    // Nonzero winding fills overlapping subpaths as one shape.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);

    for (int i = 0; i < count; ++i) {
        const QChar ch(char16_t(first + i));
        QPainterPath path;
        path.addText(0, 0, f, QString(ch));
        std::vector<TContour> contours;
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            TContour c;
            for (const QPointF& p : poly) {
                const QPointF q(p.x() * s, -p.y() * s);  // y up, 1 unit per em
                // Repeated points and the closing copy of the first are dropped; the tessellator
                // and DrawSides close each contour themselves.
                if (c.empty() || c.back() != q) c.push_back(q);
            }
            if (c.size() > 1 && c.front() == c.back()) c.pop_back();
            // Fewer than three points bound no area; a glyph with no contour, such as a space,
            // still gets its advance.
            if (c.size() >= 3) contours.push_back(std::move(c));
        }
        const double advance = fm.horizontalAdvance(ch) * s;
        const QRectF box = path.boundingRect();

        glNewList(base + unsigned(first + i), GL_COMPILE);
        if (!contours.empty()) {
            TessellateFace(tess, contours, 0.0, 1.0);
            TessellateFace(tess, contours, -double(extrusion), -1.0);
            DrawSides(contours, extrusion);
        }
        // Recorded in the list, so the next glyph list starts one advance further right.
        glTranslated(advance, 0, 0);
        glEndList();

        if (metrics) {
            TGlyphMetricsFloat& m = metrics[i];
            m.BlackBoxX = float(box.width() * s);
            m.BlackBoxY = float(box.height() * s);
            m.OriginX = float(box.left() * s);
            // Qt's y grows downward, so the top is negated: a top of -360 px gives OriginY 360/512
            // = 0.703.
            m.OriginY = float(-box.top() * s);
            m.CellIncX = float(advance);
            m.CellIncY = 0;
        }
    }
    gluDeleteTess(tess);
}

}  // namespace scenebase
