/*
 * Paints the window's tool-bar, tab and About pictures into transparent pixmaps at run time, with
 * antialiasing. Each public function starts from a blank square, draws in a fixed unit box and
 * scales it to the requested size. Tool images use a 32-unit box, tab images a 20-unit box and the
 * About picture a 96-unit box. The connect pictures are composed from the plug, socket and cable
 * helpers. An index that no case handles returns the pixmap still fully transparent.
 */
#include "app/FrameImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Blank(int size) {
    QPixmap pm(size, size);
    // A QPixmap's pixels are undefined after construction, so the fill is what keeps unpainted
    // areas see-through.
    pm.fill(Qt::transparent);
    return pm;
}

// Plug body pointing right, pins at its right edge; x/y in a 32-unit box.
void DrawPlug(QPainter& p, qreal x, qreal y, const QColor& body) {
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body);
    // The body is 9 wide and 10 tall, centred on y. The two pins run from x+9 to x+13, at y-4 to
    // y-2 and y+2 to y+4.
    p.drawRoundedRect(QRectF(x, y - 5, 9, 10), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(x + 9, y - 4, 4, 2));
    p.drawRect(QRectF(x + 9, y + 2, 4, 2));
}

// Socket facing left; x/y in a 32-unit box.
void DrawSocket(QPainter& p, qreal x, qreal y, const QColor& body) {
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(body);
    // The socket is 12 tall, so it is taller than the plug. Its two dark holes sit on its left
    // edge at the same heights as the plug's pins.
    p.drawRoundedRect(QRectF(x, y - 6, 9, 12), 2, 2);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(x, y - 4, 2, 2));
    p.drawRect(QRectF(x, y + 2, 2, 2));
}

void DrawCable(QPainter& p, qreal x0, qreal x1, qreal y) {
    p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

void PaintConnect(QPainter& p, bool joined) {
    const qreal y = 16;
    // In the joined picture the plug body spans x 6 to 15, so its pins end at x 19, exactly where
    // the socket starts. Cables then run out to both edges.
    if (joined) {
        DrawCable(p, 1, 6, y);
        DrawPlug(p, 6, y, QColor(70, 170, 80));
        DrawSocket(p, 19, y, QColor(70, 170, 80));
        DrawCable(p, 28, 31, y);
    } else {
        // In the parted picture the plug is lowered by 5 and the socket raised by 5 and moved
        // right to x 22, leaving a gap between x 16 and x 22.
        DrawCable(p, 1, 3, y + 5);
        DrawPlug(p, 3, y + 5, QColor(200, 70, 60));
        DrawSocket(p, 22, y - 5, QColor(200, 70, 60));
        DrawCable(p, 31, 31, y - 5);
        // These three short red strokes are drawn around the gap between the parted halves.
        p.setPen(QPen(QColor(200, 40, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 8), QPointF(20, 4));
        p.drawLine(QPointF(18, 13), QPointF(22, 12));
        p.drawLine(QPointF(15, 27), QPointF(13, 30));
    }
}

void PaintAbout(QPainter& p) {
    QRadialGradient g(QPointF(12, 10), 20);
    g.setColorAt(0, QColor(120, 180, 255));
    g.setColorAt(1, QColor(20, 80, 190));
    p.setPen(QPen(QColor(10, 50, 130), 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4.5, 4.5));
    p.drawRoundedRect(QRectF(14, 13.5, 4.5, 12), 1.5, 1.5);
}

}  // namespace

QPixmap DrawToolImage(int index) {
    QPixmap pm = Blank(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case tiConnect:
            // tiConnect draws the parted pair and tiDisconnect draws the joined pair. The image is
            // always 32 pixels, whatever the caller's size.
            PaintConnect(p, false);
            break;
        case tiDisconnect:
            PaintConnect(p, true);
            break;
        case tiAbout:
            PaintAbout(p);
            break;
        default:
            break;
    }
    return pm;
}

QPixmap DrawTabImage(int index, int size) {
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With the default size of 20 the factor is 1. For size 32 it is 1.6, so the axis drawn from 2
    // to 18 lands at 3.2 to 28.8 pixels.
    p.scale(size / 20.0, size / 20.0);  // drawn on a 20-unit box
    switch (index) {
        case 0: {  // distance over time
            p.setPen(QPen(QColor(90, 90, 90), 1.2));
            p.drawLine(QPointF(2, 2), QPointF(2, 18));
            p.drawLine(QPointF(2, 18), QPointF(18, 18));
            QPainterPath wave(QPointF(3, 12));
            wave.cubicTo(QPointF(6, 2), QPointF(9, 2), QPointF(11, 10));
            wave.cubicTo(QPointF(13, 16), QPointF(16, 14), QPointF(18, 6));
            p.setPen(QPen(QColor(220, 40, 40), 1.8));
            p.drawPath(wave);
            break;
        }
        case 1: {  // service: a wrench
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 110, 120));
            p.translate(10, 10);
            // Drawing happens about the box centre (10,10), turned by 45 degrees. The handle and
            // head are laid out along the vertical axis and come out diagonal.
            p.rotate(45);
            p.drawRoundedRect(QRectF(-1.8, -2, 3.6, 11), 1.5, 1.5);
            QPainterPath head;
            head.addEllipse(QPointF(0, -5), 4.5, 4.5);
            QPainterPath jaw;
            jaw.addRect(QRectF(-1.6, -10, 3.2, 5));
            // The head circle at (0,-5) with radius 4.5 spans y -9.5 to -0.5. The jaw rectangle
            // spans y -10 to -5, so subtracting it cuts a slot into the head's outer half.
            p.drawPath(head.subtracted(jaw));
            break;
        }
        case 2: {  // 3D: a shaded cube
            // The three faces share the vertex (10,10). They are filled from lightest (top) to
            // darkest (right) to give the shading.
            const QPointF top[] = {{10, 2}, {18, 6}, {10, 10}, {2, 6}};
            const QPointF left[] = {{2, 6}, {10, 10}, {10, 19}, {2, 15}};
            const QPointF right[] = {{10, 10}, {18, 6}, {18, 15}, {10, 19}};
            p.setPen(QPen(QColor(20, 50, 110), 0.8));
            p.setBrush(QColor(120, 170, 240));
            p.drawPolygon(top, 4);
            p.setBrush(QColor(60, 110, 200));
            p.drawPolygon(left, 4);
            p.setBrush(QColor(30, 80, 160));
            p.drawPolygon(right, 4);
            break;
        }
        case 3: {  // stored data: bars
            const qreal heights[] = {7, 12, 9, 15, 5};
            p.setPen(QPen(QColor(30, 90, 40), 0.8));
            p.setBrush(QColor(80, 180, 90));
            for (int i = 0; i < 5; ++i)
                p.drawRect(QRectF(2 + i * 3.4, 18 - heights[i], 2.6, heights[i]));
            break;
        }
        default:
            break;
    }
    return pm;
}

QPixmap DrawAboutPicture(int size) {
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 96.0, size / 96.0);  // drawn on a 96-unit box

    // Surface under measurement.
    QLinearGradient ground(0, 78, 0, 92);
    ground.setColorAt(0, QColor(150, 150, 160));
    ground.setColorAt(1, QColor(90, 90, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRect(QRectF(4, 80, 88, 12));

    // Emitted beam and the reflected ray back into the receiver lens.
    p.setPen(QPen(QColor(230, 20, 20), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The solid beam runs from the bottom of the emitter window at (30,42) down to the surface at
    // (48,80). The dashed ray returns to the receiver window's bottom at (66,42).
    p.drawLine(QPointF(30, 42), QPointF(48, 80));
    p.setPen(QPen(QColor(230, 20, 20, 120), 1.4, Qt::DashLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 80), QPointF(66, 42));
    p.setPen(Qt::NoPen);
    QRadialGradient spot(QPointF(48, 80), 7);
    spot.setColorAt(0, QColor(255, 60, 60, 230));
    spot.setColorAt(1, QColor(255, 0, 0, 0));
    p.setBrush(spot);
    // The 7 by 4 ellipse flattens the glow where the beam meets the surface. Its gradient fades to
    // fully transparent at radius 7.
    p.drawEllipse(QPointF(48, 80), 7, 4);

    // Sensor housing with emitter and receiver windows.
    QLinearGradient body(0, 12, 0, 44);
    body.setColorAt(0, QColor(80, 90, 110));
    body.setColorAt(1, QColor(35, 40, 55));
    p.setPen(QPen(QColor(20, 20, 30), 1.5));
    p.setBrush(body);
    // The housing spans y 12 to 44 and is painted after the beams, so their ends at y 42 lie under
    // it and its windows.
    p.drawRoundedRect(QRectF(14, 12, 68, 32), 5, 5);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(30, 38), 4, 4);
    p.setBrush(QColor(90, 160, 230));
    p.drawEllipse(QPointF(66, 37), 6, 5);
    p.setPen(QPen(QColor(230, 230, 235), 1.2));
    p.setFont(QFont(QStringLiteral("Sans Serif"), 9, QFont::Bold));
    // The label fills the housing's top band, from y 14 to 30, above the two windows.
    p.drawText(QRectF(14, 14, 68, 16), Qt::AlignCenter, QStringLiteral("DId"));
    return pm;
}
