// The figures derived from the scan settings: the X step, the time per line and for
// the whole scan, the time texts, and the progress of a running scan on a scripted clock.

#include <gtest/gtest.h>

#include <cstdint>

#include "ScanTestSupport.h"
#include "scan/ScanProgress.h"
#include "scan/ScanSettings.h"

namespace {

// Hours, minutes and seconds in two digits each; from 86400 seconds on, whole days come first with
// the д mark, so UINT32_MAX, 4294967295 s, is 49710 days and 23295 s, that is 06:28:15.
TEST(ScanFigures, TimeText) {
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {400, "00:06:40"},
        {86399, "23:59:59"},
        {86400, "1д 00:00:00"},
        {90061, "1д 01:01:01"},
        {10 * 86400 + 5, "10д 00:00:05"},
        {UINT32_MAX, "49710д 06:28:15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanTimeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(ScanFigures, StepX) {
    const struct {
        const char* name;
        const char* pulses;
        const char* divText;
        int div;
        double step;
        const char* text;
    } cases[] = {
        {"defaults", "1000", "300", 300, 0.3, "0.3000000"},
        {"rounded to 7 decimals", "3", "1", 1, 1.0 / 3, "0.3333333"},
        {"pulses with a point", "1000.5", "300", 300, 300 / 1000.5, "0.2998501"},
        {"pulses with a comma", "1000,5", "300", 300, 300 / 1000.5, "0.2998501"},
        {"zero pulses", "0", "300", 300, 0, "???"},
        {"negative pulses", "-1000", "300", 300, 0, "???"},
        {"pulses not a number", "1e3", "300", 300, 0, "???"},
        {"divider text with a separator", "1000", "300,5", 300, 0, "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScanFields f = DefaultFields();
        f.PulsesPerMm = QString::fromUtf8(c.pulses);
        f.DivXText = QString::fromUtf8(c.divText);
        f.DivX = c.div;
        const TStepXFigure figure = CalcStepX(f);
        EXPECT_DOUBLE_EQ(figure.StepX, c.step);
        EXPECT_EQ(figure.Text, QString::fromUtf8(c.text));
    }
}

TEST(ScanFigures, MinimumScanTime) {
    const struct {
        const char* name;
        const char* lengthX;
        const char* lengthY;
        const char* yStep;
        const char* speedText;
        int speed;
        const char* text;
        bool secPerLineSet;
        double secPerLine;
    } cases[] = {
        {"defaults: 334 lines of 1.2 s", "100", "100", "0,3", "5000", 5000, "00:06:40", true, 1.2},
        {"X length with a comma", "100,5", "100", "0.3", "5000", 5000, "00:06:42", true, 1.206},
        {"X length with a point", "100.5", "100", "0.3", "5000", 5000, "00:06:42", true, 1.206},
        {"one second short of a day", "86399", "0", "1", "60", 60, "23:59:59", true, 86399},
        {"a day", "86400", "0", "1", "60", 60, "1д 00:00:00", true, 86400},
        {"a day and 1:01:01", "90061", "0", "1", "60", 60, "1д 01:01:01", true, 90061},
        {"feed with a separator", "100", "100", "0,3", "5000,5", 5000, "???", false, 0},
        {"Y step 0", "100", "100", "0", "5000", 5000, "???", true, 1.2},
        {"X length not a number", "abc", "100", "0,3", "5000", 5000, "???", true, 0},
        {"Y length empty", "100", "", "0,3", "5000", 5000, "???", true, 1.2},
        {"negative X length", "-100", "100", "0,3", "5000", 5000, "???", true, -1.2},
        {"negative Y length", "100", "-100", "0,3", "5000", 5000, "???", true, 1.2},
        {"negative Y step", "100", "100", "-0,3", "5000", 5000, "???", true, 1.2},
        {"more lines than a count holds", "100", "1000000", "0,0001", "5000", 5000, "???", true,
         1.2},
        {"more seconds than a count holds", "1000000", "10000", "0,1", "1", 1, "???", true, 6e7},
    };
    // The last two cases overflow the count: 1000000 / 0.0001 is about 1e10 lines, and 6e7 s per
    // line over about 100000 lines is far past UINT32_MAX seconds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScanFields f = DefaultFields();
        f.LengthX = QString::fromUtf8(c.lengthX);
        f.LengthY = QString::fromUtf8(c.lengthY);
        f.YStep = QString::fromUtf8(c.yStep);
        f.ScanSpeedText = QString::fromUtf8(c.speedText);
        f.ScanSpeed = c.speed;
        const TMinTimeFigure figure = CalcMinTime(f);
        EXPECT_EQ(figure.Text, QString::fromUtf8(c.text));
        EXPECT_EQ(figure.SecPerLineSet, c.secPerLineSet);
        if (c.secPerLineSet) {
            EXPECT_DOUBLE_EQ(figure.SecPerLine, c.secPerLine);
        }
    }
}

TEST(ScanFigures, SettingTextReadsBackWithTheProgramsComma) {
    EXPECT_EQ(SettingText(1000), QStringLiteral("1000"));
    EXPECT_EQ(SettingText(0.3), QStringLiteral("0,3"));
    EXPECT_EQ(SettingText(-12.75), QStringLiteral("-12,75"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet its text is 0,3.
    EXPECT_EQ(SettingText(0.1 + 0.2), QStringLiteral("0,3"));  // 15 significant digits
    // No exponent, which the parser would refuse.
    EXPECT_EQ(SettingText(1e-5), QStringLiteral("0,00001"));
    EXPECT_EQ(SettingText(1e20), QStringLiteral("100000000000000000000"));
}

// A clock the test moves by hand.
struct ScriptedClock {
    double now = 0;
    TMonotonicClock Function() {
        // The lambda captures the clock by address, so the clock must outlive every TScanProgress
        // given it, and each call reads now as set at that moment.
        return [this] { return now; };
    }
};

TEST(ScanProgress, RemainingTimeFromTheMeasuredLines) {
    ScriptedClock clock;
    TScanProgress progress(clock.Function());
    const int64_t max = 10;
    double secPerLine = 2.0;  // the estimate set at scan start
    int64_t position = 0;
    // With no line the remaining time is (10 - 0) * 2 = 20; the first counted line at 100 s starts
    // the measurement; at 106 s (106 - 100) / (3 - 1) = 3 s per line and (10 - 3) * 3 = 21 left;
    // at 144 s, 44 s over 11 lines gives 4.
    const struct {
        const char* name;
        double now;
        int64_t lines;
        int64_t position;
        double secPerLine;
        uint32_t remaining;
    } ticks[] = {
        {"no line yet: the estimate", 50, 0, 0, 2.0, 20},
        {"first line starts the measurement", 100, 1, 1, 2.0, 18},
        {"same count: nothing measured", 103, 1, 1, 2.0, 18},
        {"two more lines in 6 s", 106, 3, 3, 3.0, 21},
        {"more lines than planned", 144, 12, 10, 4.0, 0},
        {"still more", 155, 12, 10, 5.0, 0},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.name);
        clock.now = t.now;
        // Update may overwrite secPerLine with the measured figure; the returned position is
        // passed back on the next tick, and a count past max is held at max.
        const TProgressStep step = progress.Update(t.lines, position, max, secPerLine);
        // When the count equals the position passed in, nothing is measured and the time per line
        // stays.
        position = step.Position;
        EXPECT_EQ(step.Position, t.position);
        EXPECT_DOUBLE_EQ(secPerLine, t.secPerLine);
        EXPECT_EQ(step.Remaining, t.remaining);
    }
}

TEST(ScanProgress, EveryScanStartRestartsTheMeasurement) {
    ScriptedClock clock;
    TScanProgress progress(clock.Function());
    double secPerLine = 1.0;
    clock.now = 10;
    progress.Update(1, 0, 100, secPerLine);
    clock.now = 20;
    progress.Update(2, 1, 100, secPerLine);
    EXPECT_DOUBLE_EQ(secPerLine, 10.0);
    // A new scan: the bar is back at 0.
    clock.now = 1000;
    // A position of 0 with lines already counted restarts: the count 5 at 1000 s is the new
    // starting point, and the old 10 s per line stays until measured again.
    progress.Update(5, 0, 100, secPerLine);
    EXPECT_DOUBLE_EQ(secPerLine, 10.0);
    clock.now = 1004;
    const TProgressStep step = progress.Update(7, 5, 100, secPerLine);
    EXPECT_DOUBLE_EQ(secPerLine, 2.0);
    // Remaining is (100 - 7) * 2 = 186: it uses the count, not the position passed in.
    EXPECT_EQ(step.Remaining, 186u);
}

TEST(ScanProgress, MeasuresPastADayAndNeverDividesByZero) {
    ScriptedClock clock;
    TScanProgress progress(clock.Function());
    double secPerLine = 1.0;
    progress.Update(1, 0, 100, secPerLine);
    clock.now = 90000;  // a line that took longer than a day
    progress.Update(2, 1, 100, secPerLine);
    EXPECT_DOUBLE_EQ(secPerLine, 90000.0);

    // The first count already past the plan: the bar sits at its end, so the same count
    // differs from the position on every tick.
    TScanProgress late(clock.Function());
    secPerLine = 1.5;
    // The count 7 is past the plan of 5, so the position is held at 5; on the next tick the count
    // still equals the starting count, and no time per line is measured from zero lines.
    late.Update(7, 0, 5, secPerLine);
    clock.now += 10;
    const TProgressStep step = late.Update(7, 5, 5, secPerLine);
    EXPECT_DOUBLE_EQ(secPerLine, 1.5);
    EXPECT_EQ(step.Position, 5);
    EXPECT_EQ(step.Remaining, 0u);
}

}  // namespace
