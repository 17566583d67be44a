// The CNC program: the worked example against its fixture, the settings that refuse a
// program, and an independent reader that walks each program and checks the serpentine
// its settings describe.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "scan/CncProgram.h"

namespace {

TCncSettings DefaultProgram() {
    TCncSettings s;
    s.LengthX = 100;
    s.LengthY = 100;
    s.YStep = 0.3;
    s.Feed = 5000;
    s.StepX = 0.3;
    return s;
}

std::vector<std::string> Lines(const QByteArray& text) {
    std::vector<std::string> out;
    for (const QByteArray& line : text.split('\n')) out.push_back(line.toStdString());
    return out;
}

// Checks the whole text byte for byte against the stored fixture, then picks out the head, the
// middle and the tail so that a mismatch points at one part of the serpentine.
TEST(CncProgram, WorkedExampleMatchesTheFixture) {
    const QByteArray text = CncProgramText(DefaultProgram());
    const QByteArray fixture = ReadWholeFile(ScanTestData("DefaultProgram.nc"));
    ASSERT_FALSE(fixture.isEmpty());
    EXPECT_EQ(text, fixture);

    const std::vector<std::string> lines = Lines(text);
    // Worked example: 100 / 0.3 = 333.3 gives 333 steps. That makes 2 header lines, 334 passes,
    // 333 steps and 1 final move, 670 lines in all.
    ASSERT_EQ(lines.size(), 2u + 334 + 333 + 1);
    // Passes alternate between LengthX + 0.1 = 100.100 and -0.100. Each step line gives the
    // absolute Y of the next pass: 0.300, 0.600, and so on.
    const std::vector<std::string> head = {"M05\r",         "G1 X0.000 Y0.000 F5000\r",
                                           "G1 X100.100\r", "G1 Y0.300\r",
                                           "G1 X-0.100\r",  "G1 Y0.600\r"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), head);
    // Passes 165 and 166, around Y = 50 mm.
    const std::vector<std::string> middle = {"G1 X-0.100\r", "G1 Y49.800\r", "G1 X100.100\r",
                                             "G1 Y50.100\r"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 332, lines.begin() + 336), middle);
    // The last step is at 333 × 0.3 = 99.900 and the last pass is odd. The final move then goes to
    // X100.000, and that line has no line end.
    const std::vector<std::string> tail = {"G1 Y99.900\r", "G1 X-0.100\r", "G1 X100.000"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), tail);
    EXPECT_FALSE(text.endsWith('\n'));
}

TEST(CncProgram, SmallestProgramHasOnePassAndReturnsToZero) {
    TCncSettings s = DefaultProgram();
    // 0.1 / 0.3 rounds to 0 steps. This leaves one pass out to 100.100 and, with n even, a final
    // move back to 0.000.
    s.LengthY = 0.1;  // less than half a step: n = 0
    EXPECT_EQ(CncProgramText(s),
              QByteArray("M05\r\nG1 X0.000 Y0.000 F5000\r\nG1 X100.100\r\nG1 X0.000"));
}

// What a program does, read back with no knowledge of the writer: the header, then
// pass, step, pass, ..., pass, and a final move along the pass axis.
struct Walk {
    std::string error;
    char axisX = 0, axisY = 0;
    int feed = 0;
    std::vector<double> passEnds, stepYs;
    double finalX = NAN;
};

// Accepts only "G1 ", the given letter and a number with exactly three decimals. For "G1 X100.100"
// the number is "100.100", its dot is at 3, and 7 - 3 = 4. On a refusal `value` is left as it was.
bool Coordinate(const std::string& line, char letter, double& value) {
    if (line.size() < 5 || line.compare(0, 3, "G1 ") != 0 || line[3] != letter) return false;
    const std::string number = line.substr(4);
    const auto dot = number.find('.');
    if (dot == std::string::npos || number.size() - dot != 4) return false;  // "0.000"
    value = std::stod(number);
    return true;
}

Walk ReadProgram(const QByteArray& text, char axisX, char axisY) {
    Walk w;
    // Each refusal sets `error` and returns the walk read so far, using the comma operator.
    if (text.endsWith("\r\n")) return w.error = "line end after the last line", w;
    std::vector<std::string> lines;
    for (const QByteArray& l : text.split('\n')) lines.push_back(l.toStdString());
    // Every line but the last must end in CR before the LF, so a bare LF is refused. The CR is
    // stripped so that later comparisons see the bare command.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i].back() != '\r') return w.error = "bare LF", w;
        lines[i].pop_back();
    }
    if (lines.size() < 4 || lines[0] != "M05") return w.error = "header", w;
    char ax, ay;
    // The axis letters are taken from the start line rather than assumed. The feed must be a whole
    // number.
    if (std::sscanf(lines[1].c_str(), "G1 %c0.000 %c0.000 F%d", &ax, &ay, &w.feed) != 3)
        return w.error = "start line " + lines[1], w;
    w.axisX = ax, w.axisY = ay;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        double v;
        const bool pass = (i - 2) % 2 == 0;
        if (!Coordinate(lines[i], pass ? axisX : axisY, v))
            return w.error = "line " + std::to_string(i) + ": " + lines[i], w;
        (pass ? w.passEnds : w.stepYs).push_back(v);
    }
    // The last line must be a move along the pass axis. Its value is the position the program
    // returns to.
    if (!Coordinate(lines.back(), axisX, w.finalX)) return w.error = "last line " + lines.back(), w;
    return w;
}

TEST(CncProgram, SerpentineFollowsTheSettings) {
    const struct {
        const char* name;
        double lengthX, lengthY, yStep, stepX;
        char axisX, axisY;
        int64_t n;
        double overrun;
    } cases[] = {
        {"defaults", 100, 100, 0.3, 0.3, 'X', 'Y', 333, 0.1},
        {"2.5 steps round to 2", 10, 2.5, 1, 0.3, 'X', 'Y', 2, 0.1},
        {"3.5 steps round to 4", 10, 3.5, 1, 0.3, 'X', 'Y', 4, 0.1},
        {"negative Y counts down", 10, -0.9, 0.3, 0.3, 'X', 'Y', 3, 0.1},
        {"negative half rounds to even too", 10, -2.5, 1, 0.3, 'X', 'Y', 2, 0.1},
        {"large X step keeps 0.1", 10, 1, 0.5, 0.5, 'X', 'Y', 2, 0.1},
        {"small X step halves", 10, 1, 0.5, 0.05, 'X', 'Y', 2, 0.025},
        {"axes A and C", 20, 3, 1, 0.3, 'A', 'C', 3, 0.1},
        {"one letter for both", 20, 3, 1, 0.3, 'Z', 'Z', 3, 0.1},
        {"no step", 20, 0.4, 1, 0.3, 'X', 'Y', 0, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCncSettings s = DefaultProgram();
        s.LengthX = c.lengthX, s.LengthY = c.lengthY, s.YStep = c.yStep, s.StepX = c.stepX;
        s.AxisX = c.axisX, s.AxisY = c.axisY;
        // The cases pin the rounding: 2.5 steps give 2 and 3.5 give 4, so halves go to even. A
        // negative length such as -0.9 / 0.3 gives 3 steps with the sign kept for Y. The overrun
        // is 0.1 for X steps 0.3 and 0.5 and 0.025 for 0.05.
        EXPECT_EQ(CncStepCount(s), c.n);
        const Walk w = ReadProgram(CncProgramText(s), c.axisX, c.axisY);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.axisX, c.axisX);
        EXPECT_EQ(w.axisY, c.axisY);
        EXPECT_EQ(w.feed, 5000);
        ASSERT_EQ(int64_t(w.passEnds.size()), c.n + 1);
        ASSERT_EQ(int64_t(w.stepYs.size()), c.n);
        // Step k lies at sign × (k + 1) × YStep, so for LengthY -0.9 the steps are at -0.3, -0.6
        // and -0.9.
        const double sign = c.lengthY < 0 ? -1 : 1;
        for (int64_t i = 0; i <= c.n; ++i) {
            // Even passes end past LengthX and odd ones before 0, each by the case's overrun. The
            // tolerance of 5e-4 covers the three-decimal rounding.
            const double end = i % 2 == 0 ? c.lengthX + c.overrun : -c.overrun;
            EXPECT_NEAR(w.passEnds[i], end, 5e-4) << "pass " << i;
            if (i < c.n) {
                EXPECT_NEAR(w.stepYs[i], sign * (i + 1) * c.yStep, 5e-4) << "step " << i;
            }
        }
        // Compared exactly: the case lengths parse back from three decimals without error, and the
        // final move ends at LengthX after an odd count and at 0 after an even one.
        EXPECT_EQ(w.finalX, c.n % 2 == 1 ? c.lengthX : 0.0);
    }
}

TEST(CncProgram, NumbersAreWrittenWithThreeDecimals) {
    TCncSettings s = DefaultProgram();
    // LengthY -0.6 gives 2 steps toward -Y, and StepX 0.05 makes the overrun 0.025. Both are
    // printed with three decimals, as 100.025, -0.025 and -0.300.
    s.LengthY = -0.6;
    s.StepX = 0.05;
    const std::vector<std::string> lines = Lines(CncProgramText(s));
    const std::vector<std::string> expected = {"M05\r",         "G1 X0.000 Y0.000 F5000\r",
                                               "G1 X100.025\r", "G1 Y-0.300\r",
                                               "G1 X-0.025\r",  "G1 Y-0.600\r",
                                               "G1 X100.025\r", "G1 X0.000"};
    EXPECT_EQ(lines, expected);
}

TEST(CncProgram, SettingsFromThePage) {
    TCncSettings s;
    // Axis indexes 3 and 5 select the letters A and C. Index -1 and index 6 are refused below.
    ASSERT_TRUE(CncSettingsFrom(DefaultFields(), 3, 5, s));
    EXPECT_EQ(s.LengthX, 100);
    EXPECT_EQ(s.LengthY, 100);
    EXPECT_DOUBLE_EQ(s.YStep, 0.3);
    EXPECT_DOUBLE_EQ(s.StepX, 0.3);
    EXPECT_EQ(s.Feed, 5000);
    EXPECT_EQ(s.AxisX, 'A');
    EXPECT_EQ(s.AxisY, 'C');

    const struct {
        const char* name;
        void (*change)(TScanFields&);
        int axisX, axisY;
    } refused[] = {
        {"X length not a number", [](TScanFields& f) { f.LengthX = "x"; }, 0, 1},
        {"Y length empty", [](TScanFields& f) { f.LengthY = ""; }, 0, 1},
        {"Y step 0", [](TScanFields& f) { f.YStep = "0"; }, 0, 1},
        {"negative Y step", [](TScanFields& f) { f.YStep = "-0,3"; }, 0, 1},
        {"negative Y length", [](TScanFields& f) { f.LengthY = "-100"; }, 0, 1},
        {"negative X length", [](TScanFields& f) { f.LengthX = "-100"; }, 0, 1},
        {"feed text with a separator", [](TScanFields& f) { f.ScanSpeedText = "50.5"; }, 0, 1},
        {"divider text with a separator", [](TScanFields& f) { f.DivXText = "3,5"; }, 0, 1},
        {"no X step", [](TScanFields& f) { f.PulsesPerMm = "0"; }, 0, 1},
        {"no X axis letter", [](TScanFields&) {}, -1, 1},
        {"Y axis past the letters", [](TScanFields&) {}, 0, 6},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        TScanFields f = DefaultFields();
        r.change(f);
        TCncSettings out;
        // Feed is preset to -7 so that each refused page shows the output settings were left
        // untouched.
        out.Feed = -7;
        EXPECT_FALSE(CncSettingsFrom(f, r.axisX, r.axisY, out));
        EXPECT_EQ(out.Feed, -7);
    }
}

TEST(CncProgram, FileIsWrittenWholeOrReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/sweep.nc");
    ASSERT_TRUE(WriteCncProgramFile(path, DefaultProgram()));
    EXPECT_EQ(ReadWholeFile(path), CncProgramText(DefaultProgram()));
    // A path into a folder that does not exist makes the write fail and report false.
    EXPECT_FALSE(
        WriteCncProgramFile(dir.path() + QStringLiteral("/missing/sweep.nc"), DefaultProgram()));
    EXPECT_EQ(CncFileNameFilter(QStringLiteral("nc")), QStringLiteral("G-code file (.nc) (*.nc)"));
}

}  // namespace
