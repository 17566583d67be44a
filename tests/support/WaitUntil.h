#pragma once
// Waiting on the GUI thread while its events run: the polling thread's synchronised
// calls and the windows' timers need them.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Runs the GUI thread's events until `done` holds or `ms` pass; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return done();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Runs the GUI thread's events for `ms`.
inline void Pump(int ms) {
    WaitUntil([] { return false; }, ms);
}
