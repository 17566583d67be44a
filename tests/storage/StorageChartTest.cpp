// Arithmetic of the storage charts and controls: marker, playback, jump, zoom range,
// read-out, limit edits, sampling-frequency text, and the live drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "storage/ChartMath.h"
#include "storage/LiveDrawing.h"
#include "storage/SampleRate.h"

namespace {

TEST(StorageChart, WindowMarkerPlacement) {
    TMarkerInputs in;
    in.From = 0;
    in.To = 12345;
    in.AutoScale = true;
    in.Overview = {2, 10};
    in.ValueAxis = {0, 100};
    in.PixelFrom = 10.4;
    in.PixelTo = 210.6;
    // X is the middle of From..To: (0 + 12345) / 2 = 6172.5. With AutoScale, Y is the middle of
    // Overview: (2 + 10) / 2 = 6. Otherwise Y is the middle of ValueAxis, 50.
    TMarkerPlacement m = PlaceWindowMarker(in);
    EXPECT_EQ(m.X, 6172.5) << "the middle of the record after Stop";
    EXPECT_EQ(m.Y, 6);
    EXPECT_EQ(m.HalfWidth, 100) << "(211 - 10) div 2";
    in.AutoScale = false;
    EXPECT_EQ(PlaceWindowMarker(in).Y, 50);
    // Equal pixel ends leave no width.
    in.PixelTo = 10.4;
    EXPECT_EQ(PlaceWindowMarker(in).HalfWidth, 0);

    const double gap = NAN;
    // The NaN gap is skipped, so the range comes from 3, -1 and 7 only.
    EXPECT_EQ(SeriesYRange({{0, 3}, {1, gap}, {2, -1}, {3, 7}}).Min, -1);
    EXPECT_EQ(SeriesYRange({{0, 3}, {1, gap}, {2, -1}, {3, 7}}).Max, 7);
    EXPECT_EQ(SeriesYRange({{0, gap}}).Max, 0) << "no value: 0..0";
}

TEST(StorageChart, PlaybackTicks) {
    struct Case {
        double marker;
        int speed;
        double position;
    };
    // The position grows by speed squared over three, so speed 10 moves 100 / 3.
    const Case cases[] = {{0, 1, 1 / 3.0}, {0, 10, 100 / 3.0}, {0, 100, 10000 / 3.0}};
    for (const Case& c : cases) {
        const TPlaybackStep s = PlaybackTick(c.marker, c.speed, 1e6, 0, 2000);
        EXPECT_DOUBLE_EQ(s.Position, c.position) << c.speed;
        EXPECT_DOUBLE_EQ(s.Detail.Max - s.Detail.Min, 2000) << "the window keeps its width";
        EXPECT_FALSE(s.Finished);
    }
    // From 5000 at speed 10 the position is 5033.33. The label takes 5033, and the refill spans
    // 1000 either side of it, half the 2000-wide window.
    TPlaybackStep s = PlaybackTick(5000, 10, 1e6, 0, 2000);
    EXPECT_EQ(s.Detail.RefillFrom, 4033);
    EXPECT_EQ(s.Detail.RefillTo, 6033);
    EXPECT_EQ(s.LabelPosition, 5033);
    // The last tick stops exactly at the overview maximum.
    s = PlaybackTick(99000, 100, 100000, 0, 2000);
    // 99000 + 10000 / 3 passes 100000, so the position is held at 100000 and the refill ends 1000
    // beyond it.
    EXPECT_EQ(s.Position, 100000);
    EXPECT_TRUE(s.Finished);
    EXPECT_EQ(s.Detail.RefillTo, 101000);
}

TEST(StorageChart, JumpAndDetailRange) {
    // A negative target puts the marker at 0, with the detail window around it.
    TJump j = JumpTo(-250.7, 1000, 3000);
    EXPECT_EQ(j.MarkerX, 0) << "left of the origin: the marker at 0";
    EXPECT_EQ(j.Detail.Min, -1000);
    EXPECT_EQ(j.Detail.Max, 1000);
    EXPECT_EQ(j.Detail.RefillFrom, -1000);
    j = JumpTo(1234.9, 0, 500);
    // The fractional part of 1234.9 is dropped. The refill is 250 either side of 1234, giving
    // 984..1484.
    EXPECT_EQ(j.MarkerX, 1234);
    EXPECT_EQ(j.Detail.RefillFrom, 984);
    EXPECT_EQ(j.Detail.RefillTo, 1484);

    // -0.5 is held at 0 and 2000.7 becomes 2000. Middle is then (0 + 2000) / 2.
    const TIndexRange r = DetailRange(-0.5, 2000.7);
    EXPECT_EQ(r.From, 0);
    EXPECT_EQ(r.To, 2000);
    EXPECT_EQ(r.Middle(), 1000);
    EXPECT_EQ(DetailRange(NAN, 1e300).To, int64_t(1) << 52) << "held to a safe range";
}

TEST(StorageChart, ReadoutText) {
    struct Case {
        double x, y;
        const char* text;
    };
    // x is rounded with halves going to the even neighbour: 2.5 to 2, 3.5 to 4, -1.5 to -2. y gets
    // at most two decimals after a comma, dropping trailing zeros and the sign of a value that
    // rounds to zero.
    const Case cases[] = {
        {1234.4, 12.344, "1234 / 12,34"}, {2.5, 0.125, "2 / 0,12"},
        {3.5, -0.001, "4 / 0"},           {-1.5, 7, "-2 / 7"},
        {10, 100.999, "10 / 101"},        {0, -3.456, "0 / -3,46"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadoutText(c.x, c.y).toStdString(), c.text) << c.x << " " << c.y;
}

TEST(StorageChart, LimitEdits) {
    // The first argument 0 edits the minimum and 1 edits the maximum. Value is the edited field's
    // number: 5 here, 3 in the next case.
    TLimitEdit e = LimitEditChanged(0, "5", "3", false);
    EXPECT_TRUE(e.CopyToOther) << "a minimum above the maximum is copied into it";
    EXPECT_TRUE(e.SetAxes);
    EXPECT_EQ(e.Value, 5);
    e = LimitEditChanged(1, "5", "3", true);
    EXPECT_TRUE(e.CopyToOther);
    EXPECT_FALSE(e.SetAxes) << "auto scaling: no axis changes";
    EXPECT_EQ(e.Value, 3);
    // The decimal comma parses, so 2,5 is 2.5, which is below the maximum 3 and is not copied.
    e = LimitEditChanged(0, "2,5", "3", false);
    EXPECT_FALSE(e.CopyToOther);
    EXPECT_EQ(e.Value, 2.5);
    e = LimitEditChanged(1, "-1", "abc", false);
    EXPECT_FALSE(e.CopyToOther) << "unparsable counts as 0, above -1";
    EXPECT_EQ(e.Value, 0);
}

TEST(StorageChart, SampleRateText) {
    struct Case {
        int source, divider;
        const char* fd;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "", "Частота дискретизации: 10000.000 Гц"},
        {0, 9, "abc", "Частота дискретизации: 1000.000 Гц"},
        {1, 4, "25000", "Частота дискретизации: 5000.000 Гц"},
        {1, 2, "12,5", "Частота дискретизации: 4.167 Гц"},
        {1, 0, "abc", "Частота дискретизации: ???"},
        {0, 65535, "", "Частота дискретизации: 0.153 Гц"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleRateText(c.source, c.divider, QString::fromUtf8(c.fd)),
                  QString::fromUtf8(c.text));
    EXPECT_TRUE(SyncFrequencyVisible(1));
    EXPECT_FALSE(SyncFrequencyVisible(0));
}

std::vector<float> Ramp(int n, bool down = false) {
    std::vector<float> v(static_cast<std::size_t>(n));
    // The ascending ramp is 0..n-1 and the descending one is n..1, so Ramp(3, true) is 3, 2, 1.
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = float(down ? n - i : i);
    return v;
}

TEST(StorageLiveDrawing, GrowingRecordAppendsPairs) {
    const std::vector<float> D = Ramp(1000);
    TLiveView view;
    view.ResetForRecording();
    EXPECT_EQ(view.Overview.AxisMax, 100000);
    EXPECT_EQ(view.Detail.AxisMax, 10000);

    // Each overview group yields a pair, with minimum and maximum in the order they occur. The
    // first pair, from values 0..99, sits at x 49 and 99.
    ASSERT_TRUE(LiveDraw(view, D.data(), 500));
    // Overview: values 0..498 give four complete groups of 100.
    const std::vector<TChartPoint>& o = view.Overview.Points;
    ASSERT_EQ(o.size(), 8u);
    EXPECT_EQ(o[0].X, 49);
    EXPECT_EQ(o[0].Y, 0) << "ascending: the minimum comes first";
    EXPECT_EQ(o[1].X, 99);
    EXPECT_EQ(o[1].Y, 99);
    EXPECT_EQ(o[7].X, 399);
    // Detail: 0..499 in 50 groups of 10, pairs at (j - 5, j).
    ASSERT_EQ(view.Detail.Points.size(), 100u);
    EXPECT_EQ(view.Detail.Points[0].X, 4);
    EXPECT_EQ(view.Detail.Points[1].X, 9);
    EXPECT_EQ(view.DrawnCount, 500);

    EXPECT_FALSE(LiveDraw(view, D.data(), 500)) << "nothing new";

    ASSERT_TRUE(LiveDraw(view, D.data(), 650));
    // The walk restarts at the last pair's x (399): groups 399..498 and 499..598.
    EXPECT_FALSE(view.Overview.Cleared);
    // FirstNew is the size before the call, where the appended points begin.
    EXPECT_EQ(view.Overview.FirstNew, 8u);
    ASSERT_EQ(o.size(), 12u);
    EXPECT_EQ(o[8].X, 448);
    EXPECT_EQ(o[8].Y, 399);
    EXPECT_EQ(o[11].X, 598);
    EXPECT_EQ(view.Detail.Points.back().X, 648);
    EXPECT_FALSE(view.Detail.AxisChanged);
}

TEST(StorageLiveDrawing, DescendingValuesPutTheMaximumFirst) {
    const std::vector<float> D = Ramp(300, true);
    TLiveView view;
    view.ResetForRecording();
    LiveDraw(view, D.data(), 300);
    ASSERT_GE(view.Overview.Points.size(), 2u);
    // The first group of the descending ramp starts with 300 and ends at index 99 with 300 - 99 =
    // 201.
    EXPECT_EQ(view.Overview.Points[0].Y, 300);
    EXPECT_EQ(view.Overview.Points[1].Y, 201);
}

TEST(StorageLiveDrawing, LongRecordShowsTheLastValuesAndFreshBlocks) {
    const std::vector<float> D = Ramp(600'000);
    TLiveView view;
    view.ResetForRecording();
    // After drawing was off for a while: the overview jumps to a fresh block.
    ASSERT_TRUE(LiveDraw(view, D.data(), 500'000));
    // 500000 values drawn at once lie past the first block's 100000, so the overview starts a new
    // block at the count.
    EXPECT_TRUE(view.Overview.Cleared);
    EXPECT_EQ(view.Overview.AxisMin, 500'000);
    EXPECT_EQ(view.Overview.AxisMax, 600'000);
    EXPECT_TRUE(view.Overview.Points.empty());
    // The detail shows the last 10001 values: 1000 pairs.
    EXPECT_TRUE(view.Detail.Cleared);
    // The detail ends at the last index, 499999, and reaches 10000 back.
    EXPECT_EQ(view.Detail.AxisMin, 489'999);
    EXPECT_EQ(view.Detail.AxisMax, 499'999);
    EXPECT_EQ(view.Detail.Points.size(), 2000u);

    // Running past the block's right edge starts the next one at the new count.
    view.Overview.AxisMin = 0;
    view.Overview.AxisMax = 100'000;
    view.Overview.Points.clear();
    view.Overview.MaxX = 99'899;
    view.DrawnCount = 99'950;
    ASSERT_TRUE(LiveDraw(view, D.data(), 100'300));
    EXPECT_TRUE(view.Overview.Cleared);
    EXPECT_EQ(view.Overview.AxisMin, 100'300);
    EXPECT_EQ(view.Overview.AxisMax, 200'300);
    for (const TChartPoint& p : view.Overview.Points) {
        EXPECT_GT(p.X, 100'000);
        EXPECT_LT(p.X, 100'300);
    }
}

}  // namespace
