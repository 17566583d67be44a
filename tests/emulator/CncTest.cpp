// The virtual CNC on a simulated clock: the G-code reader, the motion, the surfaces, the
// scan buffering modes register by register, and whole scans rebuilt from the registers
// by the reference intake. Nothing here sleeps.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ReferenceIntake.h"
#include "core/Global.h"
#include "sensor_emulator/CncScan.h"
#include "sensor_emulator/SensorBank.h"
#include "sensor_emulator/SimOptions.h"

using namespace sensorsim;

namespace {

CncProgram Parse(const std::string& text) {
    CncProgram program;
    std::string error;
    EXPECT_TRUE(ParseCncProgram(text, program, error)) << error;
    return program;
}

// --- The G-code reader ---------------------------------------------------------------

TEST(CncProgram, ReadsTheWrittenProgramAndCommonExtras) {
    struct Case {
        const char* Text;
        size_t Moves;
        CncPosition Last;  // X Y Z A B C
        double LastFeed;
    };
    const Case cases[] = {
        // As the program writes it: CR LF, no line end after the last line.
        {"M05\r\nG1 X0.000 Y0.000 F5000\r\nG1 X100.100\r\nG1 Y0.300\r\nG1 X-0.100\r\nG1 X100.000",
         5,
         {100, 0.3, 0, 0, 0, 0},
         5000},
        // Modal motion and feed, lower case, comments, line numbers, tape marks, blanks.
        {"%\nN10 g1 f600 (feed first)\nN20 x1.5 ; then X\n  X 2 Y-.5\t\n\n%\n",
         2,
         {2, -0.5, 0, 0, 0, 0},
         600},
        {"G17 G21 G90 G94\nG01 X+3 F200\n", 1, {3, 0, 0, 0, 0, 0}, 200},
        {"G1 A5 B-5 C.5 Z1. F1", 1, {0, 0, 1, 5, -5, 0.5}, 1},
        // G0 needs no feed and runs at the rapid feed; a later G1 still needs one.
        {"G0 X10\nG1 Z-1.25 F100", 2, {10, 0, -1.25, 0, 0, 0}, 100},
        // A move to where the machine is stays a move of the program.
        {"G1 X1 F100\nX1", 2, {1, 0, 0, 0, 0, 0}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const CncProgram p = Parse(c.Text);
        ASSERT_EQ(p.Moves.size(), c.Moves);
        for (int a = 0; a < CncAxisCount; ++a)
            EXPECT_DOUBLE_EQ(p.Moves.back().Target[a], c.Last[a]) << a;
        EXPECT_EQ(p.Moves.back().Feed, c.LastFeed);
    }
    EXPECT_EQ(Parse("G0 X10\nG1 Z-1.25 F100").Moves[0].Feed, CncRapidFeed);
    EXPECT_EQ(Parse("M05\nG1 X0 Y0 F5000\nG1 X100.1").Moves[1].Line, 3);
}

TEST(CncProgram, RefusesWhatItCannotRunNamingTheLine) {
    struct Case {
        std::string Text;
        const char* Error;
    };
    const Case cases[] = {
        {"G1 X1 F100\nG2 X3 Y3 I1", "line 2: G2 is not supported"},
        {"G1 X1 F100\nG1 X2\nG91 X1", "line 3: G91 is not supported"},
        {"G1 X1", "line 1: G1 move before any feed"},
        {"X1 F100", "line 1: axis words before any G0 or G1"},
        {"G1 X1 X2 F100", "line 1: axis X given twice"},
        {"G1 X F100", "line 1: 'X' needs a number"},
        {"G1 X. F100", "line 1: 'X' needs a number"},
        {"G1 X--1 F100", "line 1: 'X' needs a number"},
        {"G1 X1e3 F100", "line 1: 'E' is not supported"},
        {"G1 X1,5 F100", "line 1: unexpected ','"},
        {"G1 X1 F0", "line 1: feed F0 is not in"},
        {"G1 X1 F-5", "line 1: feed F-5 is not in"},
        {"G1 X1 F100 F200", "line 1: feed given twice"},
        {"G1 X100001 F100", "line 1: X100001 is outside"},
        {"G1 X1 F100 (open", "line 1: comment without ')'"},
        {"G1 G0 X1 F100", "line 1: two motion codes"},
        {"G1 X1 F100 S1000", "line 1: 'S' is not supported"},
        {"G1 X1 F100\nG1 X2 %", "line 2: unexpected '%'"},
        {"G1 X1 F100\n\nG1 Y1 Q2", "line 3: 'Q' is not supported"},
        {std::string("G1 X1 F100\n\x01\x02", 13), "line 2: unexpected byte 0x01"},
        {"G1 X1 F100\nG1 \xC3\x84\n", "line 2: unexpected byte 0xC3"},
        {"", "the program moves no axis"},
        {"M05\nG1 F100\n", "the program moves no axis"},
    };
    for (const Case& c : cases) {
        CncProgram p;
        std::string error;
        EXPECT_FALSE(ParseCncProgram(c.Text, p, error)) << c.Text;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << " gave: " << error;
    }
}

TEST(CncProgram, FileErrorsNameThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string good = folder + "/scan.nc";
    std::ofstream(good) << "G1 X1 F100";
    CncProgram p;
    std::string error;
    EXPECT_TRUE(LoadCncProgram(good, p, error)) << error;

    const struct {
        std::string Path;
        const char* Error;
    } cases[] = {
        {folder + "/missing.nc", "cannot read"},
        {folder, "not a regular file"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadCncProgram(c.Path, p, error));
        EXPECT_NE(error.find(c.Path), std::string::npos) << error;
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
}

// --- Options --------------------------------------------------------------------------

TEST(CncOptions, ParsedCheckedAndDocumented) {
    ParseResult r = ParseOptions({"--cnc-program", "scan.nc", "--cnc-axis=a", "--cnc-y-axis", "C",
                                  "--cnc-pulses-per-mm", "400", "--cnc-time-factor", "12.5",
                                  "--cnc-surface", "cap", "--cnc-reverse-x"});
    ASSERT_TRUE(r.Ok) << r.Error;
    const CncSettings& c = r.Options.Cnc;
    EXPECT_EQ(c.Program, "scan.nc");
    EXPECT_EQ(c.AxisX, "a");
    EXPECT_EQ(c.AxisY, "C");
    EXPECT_EQ(c.PulsesPerMm, 400);
    EXPECT_EQ(c.TimeFactor, 12.5);
    EXPECT_EQ(c.Surface, "cap");
    EXPECT_TRUE(c.ReverseX);
    EXPECT_EQ(ParseOptions({}).Options.Cnc, CncSettings{});

    const std::vector<std::vector<std::string>> bad = {
        {"--cnc-axis", "Y"},  // without a program
        {"--cnc-surface", "cap"},
        {"--cnc-program", "p.nc", "--cnc-axis", "Q"},
        {"--cnc-program", "p.nc", "--cnc-axis", "XY"},
        {"--cnc-program", "p.nc", "--cnc-y-axis", ""},
        {"--cnc-program", "p.nc", "--cnc-surface", "ball"},
        {"--cnc-program", "p.nc", "--cnc-pulses-per-mm", "0"},
        {"--cnc-program", "p.nc", "--cnc-time-factor", "-1"},
        {"--cnc-program", "p.nc", "--cnc-reverse-x=1"},
    };
    for (const auto& args : bad) {
        const ParseResult b = ParseOptions(args);
        EXPECT_FALSE(b.Ok) << args[0] << " " << args[1];
        EXPECT_FALSE(b.Error.empty());
    }
    for (const char* option : {"--cnc-program", "--cnc-axis", "--cnc-y-axis", "--cnc-pulses-per-mm",
                               "--cnc-time-factor", "--cnc-surface", "--cnc-reverse-x"})
        EXPECT_NE(UsageText().find(std::string(option) + " "), std::string::npos) << option;
}

// --- Motion and surface ---------------------------------------------------------------

TEST(CncMotion, PositionsAtGivenTimes) {
    // 5 mm at 300 mm/min: 1 s; a move of length 0: no time; 2 mm at 60: 2 s; 3 mm rapid.
    const CncMotion m(Parse("G1 X3 Y4 F300\nG1 X3 Y4\nG1 Z-2 F60\nG0 X0"));
    ASSERT_EQ(m.Segments().size(), 3u);
    const double rapid = 3.0 / CncRapidFeed * 60.0;
    EXPECT_DOUBLE_EQ(m.Duration(), 3.0 + rapid);
    const struct {
        double T;
        double X, Y, Z;
    } cases[] = {
        {-1, 0, 0, 0},
        {0, 0, 0, 0},
        {0.5, 1.5, 2, 0},
        {1, 3, 4, 0},
        {2, 3, 4, -1},
        {3, 3, 4, -2},
        {3 + rapid / 2, 1.5, 4, -2},
        {100, 0, 4, -2},
    };
    for (const auto& c : cases) {
        const CncPosition p = m.PositionAt(c.T);
        EXPECT_NEAR(p[0], c.X, 1e-9) << c.T;
        EXPECT_NEAR(p[1], c.Y, 1e-9) << c.T;
        EXPECT_NEAR(p[2], c.Z, 1e-9) << c.T;
    }
}

TEST(VirtualSurface, HeightsAtKnownPointsAndAlwaysInRange) {
    const double top = 70.0 - (60.0 - std::sqrt(2000.0));
    const struct {
        SurfaceKind Kind;
        double X, Y, Mm;
    } cases[] = {
        {SurfaceKind::Plane, 0, 0, 30},
        {SurfaceKind::Plane, 100, 100, 60},
        {SurfaceKind::Plane, -50, -50, 15},
        {SurfaceKind::Plane, 1000, 0, 95},
        {SurfaceKind::Plane, -1000, 0, 5},
        {SurfaceKind::Step, 49.999, 7, 60},
        {SurfaceKind::Step, 50, 7, 45},
        {SurfaceKind::Cap, 50, 50, top},
        {SurfaceKind::Cap, 50, 70, 70 - (std::sqrt(3200.0) - std::sqrt(2000.0))},
        {SurfaceKind::Cap, 90, 50, 70},
        {SurfaceKind::Cap, 0, 0, 70},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SurfaceDistance(c.Kind, c.X, c.Y), c.Mm, 1e-9)
            << SurfaceName(c.Kind) << " at " << c.X << ", " << c.Y;

    for (const char* name : {"plane", "step", "cap"}) {
        SurfaceKind kind;
        ASSERT_TRUE(SurfaceFromName(name, kind));
        EXPECT_STREQ(SurfaceName(kind), name);
        for (double x = -300; x <= 400; x += 2.5)
            for (double y = -300; y <= 400; y += 2.5) {
                const double d = SurfaceDistance(kind, x, y);
                ASSERT_TRUE(d >= 5 && d <= 95) << name << " at " << x << ", " << y;
            }
    }
    SurfaceKind kind;
    EXPECT_FALSE(SurfaceFromName("Plane", kind));

    EXPECT_EQ(DistanceCounts(30, 100), 9830);  // 30 × 32768 / 100 = 9830.4
    EXPECT_EQ(DistanceCounts(0, 100), 1);
    EXPECT_EQ(DistanceCounts(200, 100), 32767);
}

// --- The scan modes, register by register ---------------------------------------------

constexpr double ResetAt = 10.0;  // any time of the emulator's clock

// A bank with a machine, and the writes the program makes before it records.
struct Rig {
    SensorBank Bank;
    LinkState Link;

    explicit Rig(const std::string& program, CncSettings s = {}) {
        s.Program = "test.nc";
        std::string error;
        auto machine = MakeCncSetup(s, Parse(program), error);
        EXPECT_TRUE(machine) << error;
        Bank.AttachMachine(machine);
    }
    // 26 := divider - 1, 25 := mode, 16 := 2, all at `now`.
    void Start(uint16_t mode, uint16_t divider, double now = ResetAt) {
        Bank.Advance(now);
        const uint16_t writes[][2] = {{RegSampleDivider, uint16_t(divider - 1)},
                                      {RegBuffering, mode},
                                      {RegCommand, CmdResetBuffering}};
        for (const auto& w : writes) ASSERT_EQ(Bank.Write(Link, w[0], &w[1], 1, now), ExNone);
    }
    // Registers at `t` seconds after the reset.
    uint16_t At(double t, uint32_t addr) {
        Bank.Advance(ResetAt + t);
        return Bank.Value(addr);
    }
    std::vector<uint16_t> All(double t) {
        Bank.Advance(ResetAt + t);
        std::vector<uint16_t> v(RegisterCount);
        for (uint32_t a = 0; a < RegisterCount; ++a) v[a] = Bank.Value(a);
        return v;
    }
};

uint16_t Plane(double x, double y) {
    return DistanceCounts(SurfaceDistance(SurfaceKind::Plane, x, y), 100);
}

// Readings every 0.1 mm (1000 pulses per mm, divider 100), 600 mm/min = 10 mm/s:
// pass 0 from 0 to 1.05 (0.105 s), a Y step of 0.3 (0.03 s), pass 1 back to -0.25
// (0.13 s), then forward to 1.0 (0.125 s).
const char* const ShortScan = "G1 X0 Y0 F600\nG1 X1.05\nG1 Y0.3\nG1 X-0.25\nG1 X1.0";
constexpr double Pass0End = 0.105;
constexpr double Pass1End = 0.265;
constexpr double ScanEnd = 0.39;

TEST(CncStepDirection, PassesGoOneAfterAnotherAndDirSwitchesTheBuffer) {
    Rig rig(ShortScan);
    rig.Start(2, 100);
    // Reset: nothing stored; DIR says +X, so buffer 2 is the one being filled.
    EXPECT_EQ(rig.At(0, 8), 1);
    EXPECT_EQ(rig.At(0, 9), 0);
    EXPECT_EQ(rig.At(0, 10), 0);
    EXPECT_EQ(rig.At(0, 20100), 0);
    EXPECT_EQ(rig.At(0, RegDistance), Plane(0, 0));

    // The first pass takes 0.0 with its first pulse, then 0.1, ... 1.0.
    EXPECT_EQ(rig.At(0.00015, 8), 1);
    EXPECT_EQ(rig.At(0.00015, 10), 1);
    EXPECT_EQ(rig.At(0.00015, 20100), Plane(0, 0));
    EXPECT_EQ(rig.At(0.0552, 10), 6);  // 0.0 .. 0.5 at X = 0.552
    EXPECT_EQ(rig.At(0.0552, RegDistance), Plane(0.552, 0));
    EXPECT_EQ(rig.At(Pass0End + 0.01, 10), 11);
    EXPECT_EQ(rig.At(Pass0End + 0.01, 8), 1);  // the Y step sends no X pulses
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(rig.At(Pass0End + 0.01, 20100 + k), Plane(0.1 * k, 0)) << k;
    EXPECT_EQ(rig.At(Pass0End + 0.01, 20100 + 11), 0);

    // Back along -X into buffer 1 from index 0: 1.0, 0.9, ... -0.2 at Y 0.3; buffer 2 keeps
    // its pass and count.
    EXPECT_EQ(rig.At(Pass1End, 8), 0);
    EXPECT_EQ(rig.At(Pass1End, 9), 13);
    EXPECT_EQ(rig.At(Pass1End, 10), 11);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(rig.At(Pass1End, 100 + k), Plane(1.0 - 0.1 * k, 0.3)) << k;
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(rig.At(Pass1End, 20100 + k), Plane(0.1 * k, 0)) << k;

    // Forward again: buffer 2 starts over at index 0 with -0.2 .. 1.0.
    EXPECT_EQ(rig.At(ScanEnd + 1, 8), 1);
    EXPECT_EQ(rig.At(ScanEnd + 1, 9), 13);
    EXPECT_EQ(rig.At(ScanEnd + 1, 10), 13);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(rig.At(ScanEnd + 1, 20100 + k), Plane(-0.2 + 0.1 * k, 0.3)) << k;
    EXPECT_EQ(rig.At(ScanEnd + 1, 11), 0);  // no position in this mode
    EXPECT_EQ(rig.At(ScanEnd + 1, RegDistance), Plane(1.0, 0.3));
}

TEST(CncStepDirection, APassTurningOnAReadingPointAndTheNextBothHoldIt) {
    Rig rig("G1 X0.5 F600\nG1 X0.2");
    rig.Start(2, 100);
    EXPECT_EQ(rig.At(1, 10), 6);  // 0.0 .. 0.5
    EXPECT_EQ(rig.At(1, 9), 4);   // 0.5, 0.4, 0.3, 0.2
    EXPECT_EQ(rig.At(1, 20105), Plane(0.5, 0));
    EXPECT_EQ(rig.At(1, 100), Plane(0.5, 0));
}

TEST(CncStepDirection, ReversedDirFillsBufferOneWithTheFirstPass) {
    CncSettings s;
    s.ReverseX = true;
    Rig rig(ShortScan, s);
    rig.Start(2, 100);
    EXPECT_EQ(rig.At(0, 8), 0);  // DIR reads -X until the machine moves along -X
    EXPECT_EQ(rig.At(Pass0End + 0.01, 8), 0);
    EXPECT_EQ(rig.At(Pass0End + 0.01, 9), 11);
    EXPECT_EQ(rig.At(Pass0End + 0.01, 10), 0);
    EXPECT_EQ(rig.At(Pass0End + 0.01, 110), Plane(1.0, 0));
    EXPECT_EQ(rig.At(Pass1End, 8), 1);
    EXPECT_EQ(rig.At(Pass1End, 10), 13);
}

TEST(CncEncoder, ReadingsLandAtTheirPositionAndNegativeTravelWraps) {
    Rig rig(ShortScan);
    rig.Start(13, 100);
    EXPECT_EQ(rig.At(0.0552, 8), 0);  // counting up fills buffer 1
    EXPECT_EQ(rig.At(0.0552, 11), 5);
    EXPECT_EQ(rig.At(Pass0End, 11), 10);  // 1.05 mm: 10.5 readings
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(rig.At(Pass0End, 100 + k), Plane(0.1 * k, 0)) << k;

    // The reversal switches to buffer 2; below 0 the position wraps: -0.25 mm is reading
    // -2.5, position floor(-2.5) = -3, register 19997.
    EXPECT_EQ(rig.At(Pass1End, 8), 1);
    EXPECT_EQ(rig.At(Pass1End, 11), 19997);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(rig.At(Pass1End, 20100 + k), Plane(0.1 * k, 0.3)) << k;
    EXPECT_EQ(rig.At(Pass1End, 20100 + 19999), Plane(-0.1, 0.3));
    EXPECT_EQ(rig.At(Pass1End, 20100 + 19998), Plane(-0.2, 0.3));
    EXPECT_EQ(rig.At(Pass1End, 20100 + 19997), 0);
    EXPECT_EQ(rig.At(Pass1End, 10), 13);
    EXPECT_EQ(rig.At(Pass1End, 100 + 3), Plane(0.3, 0));  // buffer 1 keeps the first pass

    // Forward again into buffer 1, over the old readings at the same positions.
    EXPECT_EQ(rig.At(ScanEnd + 1, 8), 0);
    EXPECT_EQ(rig.At(ScanEnd + 1, 11), 10);
    EXPECT_EQ(rig.At(ScanEnd + 1, 100 + 19998), Plane(-0.2, 0.3));
    EXPECT_EQ(rig.At(ScanEnd + 1, 100 + 3), Plane(0.3, 0.3));
}

TEST(CncEncoder, ReversedCountingStartsInBufferTwoBelowZero) {
    CncSettings s;
    s.ReverseX = true;
    Rig rig(ShortScan, s);
    rig.Start(13, 100);
    EXPECT_EQ(rig.At(0, 8), 0);
    EXPECT_EQ(rig.At(0.00015, 8), 1);      // the first count down is a reversal
    EXPECT_EQ(rig.At(0.0552, 11), 19994);  // X 0.552: count -552, position -6
    EXPECT_EQ(rig.At(0.0552, 20100), Plane(0, 0));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(rig.At(0.0552, 20100 + 20000 - k), Plane(0.1 * k, 0)) << k;
    // Back past X = 0 to -0.25: buffer 1 from position -10 (X 1.0) up to 2 (X -0.2).
    EXPECT_EQ(rig.At(Pass1End, 8), 0);
    EXPECT_EQ(rig.At(Pass1End, 11), 2);
    EXPECT_EQ(rig.At(Pass1End, 100 + 19990), Plane(1.0, 0.3));
    EXPECT_EQ(rig.At(Pass1End, 100 + 0), Plane(0, 0.3));
    EXPECT_EQ(rig.At(Pass1End, 100 + 2), Plane(-0.2, 0.3));
}

TEST(CncScanModes, APassLongerThanABuffer) {
    // 25001 readings in one pass (0 .. 25 mm, one every 0.001 mm), taken in one go.
    for (uint16_t mode : {2, 13}) {
        Rig rig("G1 X25 F6000");
        rig.Start(mode, 1);
        const std::vector<uint16_t> r = rig.All(1);
        if (mode == 2) {
            // One after another: the buffer keeps the first 20000 and takes no more.
            EXPECT_EQ(r[10], 20000);
            EXPECT_EQ(r[20100], Plane(0, 0));
            EXPECT_EQ(r[20100 + 19999], Plane(19.999, 0));
        } else {
            // By position: the last 20000 readings, 25000 wrapped to 5000.
            EXPECT_EQ(r[9], 20000);
            EXPECT_EQ(r[11], 5000);
            EXPECT_EQ(r[100 + 5000], Plane(25, 0));
            EXPECT_EQ(r[100 + 5001], Plane(5.001, 0));
            EXPECT_EQ(r[100 + 4999], Plane(24.999, 0));
        }
    }
}

TEST(CncScanModes, ResetRestartsTheProgramFromTheOrigin) {
    for (uint16_t mode : {2, 13}) {
        Rig rig(ShortScan);
        rig.Start(mode, 100);
        const std::vector<uint16_t> first = rig.All(0.2003);
        rig.Start(mode, 100, ResetAt + 0.2003);  // the same moment: nothing has moved yet
        const std::vector<uint16_t> fresh = rig.All(0.2003);
        EXPECT_EQ(fresh[8], mode == 2 ? 1 : 0);  // step/direction: DIR says +X
        for (uint32_t a = 9; a <= 12; ++a) EXPECT_EQ(fresh[a], 0) << a;
        EXPECT_EQ(std::count(fresh.begin() + 100, fresh.end(), 0), 40000);
        EXPECT_EQ(fresh[RegDistance], Plane(0, 0));
        rig.Bank.Advance(ResetAt + 0.4006);
        for (uint32_t a = 8; a < RegisterCount; ++a)
            ASSERT_EQ(rig.Bank.Value(a), first[a]) << mode << " " << a;
    }
}

TEST(CncScanModes, OnlyTheClockDecidesNotHowOftenItIsRead) {
    // One bank read every millisecond (each time from the reset on, so it also sees the
    // clock go back), one read only at the end, one with a 4 times faster machine read at a
    // quarter of the time: the same registers, in every mode.
    for (const bool reverse : {false, true}) {
        for (uint16_t mode : {2, 13}) {
            CncSettings s;
            s.ReverseX = reverse;
            Rig often(ShortScan, s), once(ShortScan, s);
            s.TimeFactor = 4;
            Rig fast(ShortScan, s);
            for (Rig* r : {&often, &once, &fast}) r->Start(mode, 100);
            // Times between pulses, where rounding cannot move one across.
            for (double end : {0.05213, 0.26127, ScanEnd + 1}) {
                for (double t = 0; t < end; t += 0.001) often.Bank.Advance(ResetAt + t);
                const std::vector<uint16_t> a = often.All(end);
                const std::vector<uint16_t> b = once.All(end);
                const std::vector<uint16_t> c = fast.All(end / 4);
                for (uint32_t k = 8; k < RegisterCount; ++k) {
                    ASSERT_EQ(a[k], b[k]) << "mode " << mode << " at " << end << ", register " << k;
                    ASSERT_EQ(a[k], c[k]) << "mode " << mode << " at " << end << ", register " << k;
                }
            }
        }
    }
}

// --- Whole scans through the reference intake -----------------------------------------

struct ScanCase {
    const char* Name;
    refscan::Inputs Kind;
    bool ReverseX;  // the emulator's --cnc-reverse-x
    bool InvertX;   // the intake's inversions that turn its lines into machine coordinates
    bool InvertY;
    SurfaceKind Surface;
    refscan::Serpentine Program;
    bool ReverseRun;  // the encoder start the intake must find
};

refscan::Serpentine Square() { return refscan::Serpentine::Coarse(100); }

refscan::Serpentine Mirrored() {
    refscan::Serpentine s = refscan::Serpentine::Coarse(-60);
    s.AxisX = 'A';
    s.AxisY = 'C';
    return s;
}

std::vector<ScanCase> ScanCases() {
    using refscan::Inputs;
    return {
        {"step/direction", Inputs::StepDirection, false, false, false, SurfaceKind::Plane, Square(),
         false},
        {"step/direction, DIR reversed, X inverted", Inputs::StepDirection, true, true, false,
         SurfaceKind::Cap, Square(), false},
        {"step/direction, axes A and C, Y down, Y inverted", Inputs::StepDirection, false, false,
         true, SurfaceKind::Plane, Mirrored(), false},
        {"encoder, forward start", Inputs::Encoder, false, false, false, SurfaceKind::Cap, Square(),
         false},
        {"encoder, reverse start", Inputs::Encoder, true, false, false, SurfaceKind::Step, Square(),
         true},
    };
}

TEST(CncScan, ReferenceIntakeRebuildsEveryPassOnTheSurface) {
    constexpr double pulsesPerMm = 1000;
    for (const ScanCase& c : ScanCases()) {
        SCOPED_TRACE(c.Name);
        CncSettings s;
        s.AxisX = std::string(1, c.Program.AxisX);
        s.AxisY = std::string(1, c.Program.AxisY);
        s.PulsesPerMm = pulsesPerMm;
        s.ReverseX = c.ReverseX;
        s.Surface = SurfaceName(c.Surface);
        Rig rig(c.Program.Text(), s);
        const uint16_t divider = static_cast<uint16_t>(c.Program.StepX * pulsesPerMm);
        rig.Start(c.Kind == refscan::Inputs::Encoder ? 13 : 2, divider);

        refscan::Intake::Settings is;
        is.Kind = c.Kind;
        is.StepX = c.Program.StepX;
        is.StepY = c.Program.StepY;
        is.LengthX = c.Program.LengthX;
        is.InvertX = c.InvertX;
        is.InvertY = c.InvertY;
        refscan::Intake intake(is, rig.At(0, 8));
        const double duration = CncMotion(Parse(c.Program.Text())).Duration();
        // A turn every 20 ms: 25 turns in each half pass.
        for (double t = 0; t < duration + 0.1; t += 0.02) {
            rig.Bank.Advance(ResetAt + t);
            refscan::RunTurn(intake, [&](uint32_t first, uint32_t count) {
                std::vector<uint16_t> v(count);
                EXPECT_EQ(rig.Bank.Read(first, count, v.data()), ExNone);
                return v;
            });
        }
        if (c.Kind == refscan::Inputs::Encoder) {
            EXPECT_FALSE(intake.Waiting());
            EXPECT_EQ(intake.ReverseRun(), c.ReverseRun);
        }
        ASSERT_EQ(int(intake.Lines.size()), c.Program.Passes());
        EXPECT_EQ(intake.Beeps, 0);  // no buffer finishes empty
        for (const refscan::Line& line : intake.Lines) ASSERT_EQ(line.size(), 101u);
        std::string first;
        EXPECT_EQ(refscan::PointsOffSurface(intake.Lines, c.Surface, first), 0) << first;
        // With the inversions the case needs, the lines lie on the machine's grid in the
        // order of travel: X from 0 or from 100, Y 10 mm further each line.
        for (size_t l = 0; l < intake.Lines.size(); ++l) {
            const refscan::Line& line = intake.Lines[l];
            EXPECT_NEAR(line.front().X, l % 2 == 0 ? 0 : 100, 1e-9) << "line " << l;
            EXPECT_NEAR(line.back().X, l % 2 == 0 ? 100 : 0, 1e-9) << "line " << l;
            EXPECT_NEAR(std::fabs(line.front().Y), 10.0 * l, 1e-9) << "line " << l;
        }
    }
}

}  // namespace
