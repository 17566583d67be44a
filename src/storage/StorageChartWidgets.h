#pragma once
// The drawn parts of the storage charts: the line series with optional value marks,
// the window marker of the overview, and the two chart widgets with their mouse
// gestures. What the gestures mean for the store is decided by the chart panel.

#include <qcustomplot.h>

#include <QIcon>
#include <QPoint>
#include <QRubberBand>
#include <cstddef>
#include <functional>
#include <vector>

#include "storage/Decimation.h"
#include "charts/ValueMarkGraph.h"

// Sets an axis to lower..upper. An empty or inverted range (an empty store gives
// 0..0) becomes lower..lower + 1: the chart cannot draw a zero-width axis.
void SetAxisRange(QCPAxis* axis, double lower, double upper);

// A storage series: a plain line whose points come from the decimation (NaN values
// leave gaps), optionally labelled with their values.
class TStorageGraph : public TValueMarkGraph {
    Q_OBJECT
public:
    TStorageGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : TValueMarkGraph(keyAxis, valueAxis) {}

    // Replaces all points, in the given order (x never decreases).
    void SetPoints(const std::vector<TChartPoint>& points);
    // Appends points[first ..].
    void AppendPoints(const std::vector<TChartPoint>& points, std::size_t first);
    void Clear();
};

// Series10: one point drawn as a rectangle 15 px high and 2 × HalfWidth px wide, red
// with 40 % transparency and a lime 2 px border. Its x is the playback position.
class TWindowMarker : public QCPAbstractItem {
    Q_OBJECT
public:
    static constexpr int Height = 15;

    explicit TWindowMarker(QCustomPlot* chart);

    double X() const { return center->coords().x(); }
    double Y() const { return center->coords().y(); }
    void SetX(double x) { center->setCoords(x, Y()); }
    void SetXY(double x, double y) { center->setCoords(x, y); }
    int HalfWidth() const { return halfWidth; }
    void SetHalfWidth(int w) { halfWidth = w; }
    // The rectangle as drawn, in the chart's pixels.
    QRectF PixelRect() const;

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;

protected:
    void draw(QCPPainter* painter) override;

private:
    QCPItemPosition* const center;
    int halfWidth = 0;
};

// DS_DinamicChart. Gestures (all on the bottom axis):
// - left drag to the right: zoom to the dragged span, animated in 10 steps, then Zoomed;
// - left drag to the left: UndoZoomed (return to the full view);
// - wheel: zoom around the mouse, inverted (turning away from the user zooms out),
//   then Zoomed;
// - right drag: pan, then MouseUp(Qt::RightButton) at the release.
// While Blocked() says so (a recording owns the charts) every gesture is ignored.
class TDetailChart : public QCustomPlot {
    Q_OBJECT
public:
    // A drag shorter than this is a click, not a zoom.
    static constexpr int MinDragPixels = 8;
    static constexpr int ZoomSteps = 10;
    // One wheel notch widens (or narrows) the visible range by this factor.
    static constexpr double WheelFactor = 1.25;

    explicit TDetailChart(QWidget* parent = nullptr);

    std::function<bool()> Blocked;

signals:
    void Zoomed();
    void UndoZoomed();
    void MouseUp(Qt::MouseButton button);
    void MouseMoved(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsBlocked() const { return Blocked && Blocked(); }
    void AnimateTo(double lower, double upper);

    Qt::MouseButton dragButton = Qt::NoButton;
    QPoint dragStart;
    int panLastX = 0;
    QRubberBand* band = nullptr;
};

// DS_StaticChart: no zoom or panning; reports presses and resizes.
class TOverviewChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TOverviewChart(QWidget* parent = nullptr);

signals:
    void MouseDown(Qt::MouseButton button, QPoint pos);
    void Resized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The images of the tab's buttons.
enum TStorageButtonImage { sbRecord, sbStop, sbPlay, sbPause, sbSave, sbOpen };
QIcon StorageButtonIcon(TStorageButtonImage image);
