#pragma once
// Caps how often a top-level window repaints. Every monitor turn changes the read-out,
// the chart and the grid, and the polling thread waits for the GUI thread between turns;
// if each change were painted at once, the turn rate would be bounded by painting the
// whole window (about 12 ms with software OpenGL composition, which the 3D view's GL
// widget brings). Changes still land in the widgets at once; only the painting of the
// window is held back to at most one frame per interval, and the last change is always
// painted.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class TRepaintThrottle : public QObject {
public:
    TRepaintThrottle(QWidget* window, int intervalMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintNow();

    QWidget* window;
    int intervalMs;
    QElapsedTimer sinceLastPaint;
    QTimer deferred;
    bool handingOver = false;
};
