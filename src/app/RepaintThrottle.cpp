#include "app/RepaintThrottle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TRepaintThrottle::TRepaintThrottle(QWidget* window, int intervalMs)
    : QObject(window), window(window), intervalMs(intervalMs) {
    deferred.setSingleShot(true);
    connect(&deferred, &QTimer::timeout, this, [this] { PaintNow(); });
    window->installEventFilter(this);
}

bool TRepaintThrottle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window || event->type() != QEvent::UpdateRequest) return false;
    if (handingOver) {
        sinceLastPaint.start();
        return false;
    }
    if (deferred.isActive()) return true;  // a frame is already due
    if (sinceLastPaint.isValid() && sinceLastPaint.elapsed() < intervalMs) {
        // Qt posts no further request until this one is handled, so the deferred frame
        // hands the request over later and nothing is lost.
        deferred.start(int(intervalMs - sinceLastPaint.elapsed()));
        return true;
    }
    sinceLastPaint.start();
    return false;
}

void TRepaintThrottle::PaintNow() {
    handingOver = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
    handingOver = false;
}
