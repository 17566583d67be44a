/*
 * Implements the storage chart parts: graph data filling, the window marker item, the detail
 * chart's drag, pan and wheel gestures, the overview's reporting of presses and resizes, and the
 * painted button icons. Each gesture changes the detail chart's own x range first and only then
 * emits its signal, so a listener reads the new range from the axis. Drag state lives in
 * dragButton from the press to the release of the same button. While Blocked() holds, presses,
 * moves and wheel turns do nothing.
 */
#include "storage/StorageChartWidgets.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/NumberFormat.h"

namespace {

// Converts points from index `first` on. The reserve is clamped, so a `first` past the end
// reserves nothing instead of wrapping.
QVector<QCPGraphData> ToGraphData(const std::vector<TChartPoint>& points, std::size_t first) {
    QVector<QCPGraphData> data;
    data.reserve(qsizetype(points.size() - std::min(first, points.size())));
    for (std::size_t i = first; i < points.size(); ++i)
        data.append(QCPGraphData(points[i].X, points[i].Y));
    return data;
}

}  // namespace

void SetAxisRange(QCPAxis* axis, double lower, double upper) {
    if (!(upper > lower)) upper = lower + 1;
    axis->setRange(lower, upper);
}

// ---- TStorageGraph ----

void TStorageGraph::SetPoints(const std::vector<TChartPoint>& points) {
    // Already in order; pairs share their x with the next pair's first point and keep
    // their insertion order.
    data()->set(ToGraphData(points, 0), true);
}

void TStorageGraph::AppendPoints(const std::vector<TChartPoint>& points, std::size_t first) {
    if (first >= points.size()) return;
    // Appended points are passed as already sorted, as in SetPoints.
    data()->add(ToGraphData(points, first), true);
}

void TStorageGraph::Clear() { data()->clear(); }

// ---- TWindowMarker ----

TWindowMarker::TWindowMarker(QCustomPlot* chart)
    : QCPAbstractItem(chart), center(createPosition(QStringLiteral("center"))) {
    // Plot coordinates make the marker follow the overview's axes.
    center->setType(QCPItemPosition::ptPlotCoords);
    // Drawn over the series, clipped to the plot area like a series point.
    setClipToAxisRect(true);
    setSelectable(false);
}

QRectF TWindowMarker::PixelRect() const {
    const QPointF c = center->pixelPosition();
    // Centred on the marker's pixel: half width 20 at (100, 30) spans x 80..120 and y 22.5..37.5.
    return QRectF(c.x() - halfWidth, c.y() - Height / 2.0, 2.0 * halfWidth, Height);
}

double TWindowMarker::selectTest(const QPointF& pos, bool onlySelectable, QVariant*) const {
    if (onlySelectable && !selectable()) return -1;
    // Returns distance 0 inside the rectangle and -1 (no hit) outside it.
    return PixelRect().contains(pos) ? 0 : -1;
}

void TWindowMarker::draw(QCPPainter* painter) {
    const QRectF r = PixelRect();
    // Non-finite pixel positions, such as those from NaN coordinates, skip drawing.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top())) return;
    painter->setPen(QPen(QColor(0, 255, 0), 2));
    painter->setBrush(QColor(255, 0, 0, 153));  // 40 % transparent
    painter->drawRect(r);
}

// ---- TDetailChart ----

TDetailChart::TDetailChart(QWidget* parent) : QCustomPlot(parent) {
    // No built-in interactions: every gesture is handled by the overrides below.
    setInteractions(QCP::Interactions());
    setMouseTracking(true);
}

void TDetailChart::mousePressEvent(QMouseEvent* event) {
    // A second button during a drag is ignored, and only the left and right buttons start a drag.
    if (IsBlocked() || dragButton != Qt::NoButton) return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        dragButton = Qt::LeftButton;
        dragStart = at;
        if (!band) band = new QRubberBand(QRubberBand::Rectangle, this);
        band->setGeometry(QRect(at, QSize()));
        band->show();
    } else if (event->button() == Qt::RightButton) {
        dragButton = Qt::RightButton;
        dragStart = at;
        panLastX = at.x();
    }
}

void TDetailChart::mouseMoveEvent(QMouseEvent* event) {
    if (IsBlocked()) return;
    const QPoint at = event->position().toPoint();
    if (dragButton == Qt::LeftButton && band) {
        band->setGeometry(QRect(dragStart, at).normalized());
    } else if (dragButton == Qt::RightButton) {
        // Panning follows the mouse: the value under the cursor stays under it.
        const double shift = xAxis->pixelToCoord(panLastX) - xAxis->pixelToCoord(at.x());
        panLastX = at.x();
        xAxis->moveRange(shift);
        replot(rpQueuedReplot);
    }
    emit MouseMoved(at);
}

void TDetailChart::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != dragButton) return;
    // The drag ends before the blocked check, so a recording that starts mid-drag cannot leave
    // dragButton set and refuse later presses.
    dragButton = Qt::NoButton;
    if (band) band->hide();
    if (IsBlocked()) return;
    const QPoint at = event->position().toPoint();
    if (button == Qt::LeftButton) {
        const int dx = at.x() - dragStart.x();
        // A drag under 8 px either way, such as 5 px, gives neither zoom nor undo, only MouseUp.
        if (dx >= MinDragPixels) {
            AnimateTo(xAxis->pixelToCoord(dragStart.x()), xAxis->pixelToCoord(at.x()));
            emit Zoomed();
        } else if (dx <= -MinDragPixels) {
            emit UndoZoomed();
        }
    }
    emit MouseUp(button);
}

void TDetailChart::wheelEvent(QWheelEvent* event) {
    if (IsBlocked()) return;
    // 120 angle units make one notch. Finer wheels give fractions, and the factor then becomes a
    // fractional power.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    // Inverted: turning the wheel away from the user widens the view.
    const double factor = std::pow(WheelFactor, notches);
    const double at = xAxis->pixelToCoord(event->position().x());
    const QCPRange r = xAxis->range();
    // With the cursor at 500 on 0..1000, one notch (factor 1.25) gives -125..1125, and one notch
    // back (0.8) gives 100..900.
    const double lower = at - (at - r.lower) * factor;
    const double upper = at + (r.upper - at) * factor;
    if (!QCPRange::validRange(lower, upper)) return;
    xAxis->setRange(lower, upper);
    replot(rpQueuedReplot);
    emit Zoomed();
}

void TDetailChart::AnimateTo(double lower, double upper) {
    const QCPRange from = xAxis->range();
    for (int step = 1; step <= ZoomSteps; ++step) {
        const double t = double(step) / ZoomSteps;
        const double lo = from.lower + (lower - from.lower) * t;
        const double hi = from.upper + (upper - from.upper) * t;
        if (!QCPRange::validRange(lo, hi)) continue;
        xAxis->setRange(lo, hi);
        if (step < ZoomSteps) replot(rpImmediateRefresh);
    }
}

// ---- TOverviewChart ----

TOverviewChart::TOverviewChart(QWidget* parent) : QCustomPlot(parent) {
    setInteractions(QCP::Interactions());
}

void TOverviewChart::mousePressEvent(QMouseEvent* event) {
    // Every button is reported; the panel acts on the left one.
    emit MouseDown(event->button(), event->position().toPoint());
}

// The chart's own handling of these would start interactions the overview does not have.
void TOverviewChart::mouseMoveEvent(QMouseEvent*) {}
void TOverviewChart::mouseReleaseEvent(QMouseEvent*) {}
void TOverviewChart::wheelEvent(QWheelEvent*) {}

void TOverviewChart::resizeEvent(QResizeEvent* event) {
    // The base resize comes first, so the chart's layout matches the new size when Resized is
    // handled.
    QCustomPlot::resizeEvent(event);
    emit Resized();
}

// ---- button images ----

QIcon StorageButtonIcon(TStorageButtonImage image) {
    constexpr int size = 24;
    // Shapes sit on half-pixel coordinates, so the 1 px antialiased outline falls on whole pixels.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (image) {
        case sbRecord:
            p.setBrush(QColor(220, 20, 20));
            p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
            break;
        case sbStop:
            p.setBrush(QColor(60, 60, 70));
            p.drawRect(QRectF(5.5, 5.5, 13, 13));
            break;
        case sbPlay: {
            QPainterPath path;
            path.moveTo(6.5, 4.5);
            path.lineTo(19.5, 12);
            path.lineTo(6.5, 19.5);
            path.closeSubpath();
            p.setBrush(QColor(20, 160, 40));
            p.drawPath(path);
            break;
        }
        case sbPause:
            p.setBrush(QColor(40, 90, 200));
            p.drawRect(QRectF(6.5, 5.5, 4, 13));
            p.drawRect(QRectF(13.5, 5.5, 4, 13));
            break;
        case sbSave:
            p.setBrush(QColor(70, 110, 190));
            p.drawRect(QRectF(3.5, 3.5, 17, 17));
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(7.5, 3.5, 9, 6));
            p.drawRect(QRectF(6.5, 13.5, 11, 7));
            break;
        case sbOpen:
            p.setBrush(QColor(230, 190, 80));
            p.drawRect(QRectF(2.5, 7.5, 19, 13));
            p.drawRect(QRectF(2.5, 4.5, 8, 3));
            break;
    }
    return QIcon(pixmap);
}
