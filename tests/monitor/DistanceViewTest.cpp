/*
 * Checks the two pure parts behind the distance tab. ComputeDistanceRefresh turns one register
 * read into the caption, the axis range and the device text. TDistanceHistory keeps a sliding
 * window of at most 200 points, each keyed by time in seconds.
 */
#include <gtest/gtest.h>

#include "monitor/DistanceView.h"

namespace {

TEST(MonitorDistanceView, CaptionAndAxis) {
    const struct {
        uint16_t word5, word6;
        const char* caption;
    } cases[] = {
        {100, 16384, "50.00000 мм"},       {100, 0, "0.00000 мм"},
        {0, 16384, "0.00000 мм"},  // no range yet: the scale is zero
        {65535, 65535, "131068.00003 мм"}, {1, 1, "0.00003 мм"},
    };
    for (const auto& c : cases) {
        // The caption is word 6 times the scale, to five decimals: 16384 * 100/32768 = 50, and
        // 65535 * 65535/32768 = 131068.0000305, shown as 131068.00003; the axis always runs from 0
        // to word 5.
        const TDistanceRefresh r = ComputeDistanceRefresh({.Word0 = 4,
                                                           .Word4 = 10,
                                                           .Word5 = c.word5,
                                                           .Word6 = c.word6,
                                                           .DistScale = c.word5 / 32768.0});
        EXPECT_EQ(r.Caption, QString::fromUtf8(c.caption)) << c.word5 << " " << c.word6;
        EXPECT_EQ(r.AxisMin, 0);
        EXPECT_EQ(r.AxisMax, c.word5);
        EXPECT_EQ(r.DeviceText, QStringLiteral("Устройство: RZ2-10/%1  ").arg(c.word5));
    }
}

TEST(MonitorDistanceView, HistoryKeepsTheLatest200) {
    TDistanceHistory h;
    // Append returns true only when a full window drops its oldest point, so the first 200 appends
    // return false.
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(h.Append(1000.0 + i, i)) << i;
    EXPECT_EQ(h.Count(), 200);

    // The 201st append evicts key 1000.0, so the front becomes the second point, key 1001 and 1
    // mm.
    EXPECT_TRUE(h.Append(1200.0, 200));
    EXPECT_EQ(h.Count(), 200);
    EXPECT_EQ(h.Points().front().Key, 1001.0);
    EXPECT_EQ(h.Points().front().Mm, 1.0);
    EXPECT_EQ(h.Points().back().Mm, 200.0);

    // After 249 more appends, only the values 250 to 449 remain.
    for (int i = 201; i < 450; ++i) EXPECT_TRUE(h.Append(1000.0 + i, i));
    EXPECT_EQ(h.Count(), 200);
    EXPECT_EQ(h.Points().front().Mm, 250.0);

    h.Clear();
    EXPECT_EQ(h.Count(), 0);
}

TEST(MonitorDistanceView, WallClockKeys) {
    // Keys are seconds since the epoch as doubles, so 1500 ms becomes 1.5.
    EXPECT_EQ(TDistanceHistory::KeyOf(QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)), 1.5);
    TDistanceHistory h;
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL);
    h.Append(t0, 1);
    h.Append(t0.addMSecs(250), 2);
    EXPECT_DOUBLE_EQ(h.Points().back().Key - h.Points().front().Key, 0.25);
}

}  // namespace
