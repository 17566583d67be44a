#include "app/RepaintThrottle.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace {

class CountingWidget : public QWidget {
public:
    int Paints = 0;
    int PaintedValue = -1;
    int Value = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++Paints;
        PaintedValue = Value;
    }
};

TEST(FrameRepaintThrottle, BurstsArePaintedAtTheCappedRateAndTheLastChangeIsShown) {
    CountingWidget w;
    w.resize(200, 100);
    new TRepaintThrottle(&w, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);

    const int before = w.Paints;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400) {
        ++w.Value;
        w.update();
        QCoreApplication::processEvents();
    }
    const int burstPaints = w.Paints - before;
    // Hundreds of changes, at most one frame per 40 ms (plus the one already due).
    EXPECT_GT(w.Value, 50);
    EXPECT_LE(burstPaints, 400 / 40 + 2);
    EXPECT_GE(burstPaints, 3);
    // The change made last is painted shortly after the burst.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.PaintedValue == w.Value; }, 500));
}

}  // namespace
