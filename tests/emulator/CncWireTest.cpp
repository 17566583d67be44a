// The virtual CNC in the running emulator: a program it cannot run stops it at start,
// and a libmodbus master that follows the scan intake rebuilds a whole scan from the
// registers while the machine runs (a few times faster than its feeds).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <thread>

#include "ReferenceIntake.h"
#include "WireClient.h"
#include "core/Global.h"
#include "sensor_emulator/CncMotion.h"
#include "support/emulator/EmulatorProcess.h"

using namespace sensorsim;

namespace {

// Tests the virtual CNC in a running emulator. The first test hands it three programs it cannot
// run and expects each start to fail with a matching reason. The second test writes a scan program
// to a file and starts the emulator with that program, a time factor and a surface. It then polls
// the registers for the program's scaled duration plus slack, feeding each read into a reference
// intake. At the end it checks the intake's lines against the pass count, the points per line and
// the surface. `WriteFile` stores text under the temporary directory and returns the path for
// `--cnc-program`.
std::string WriteFile(const QTemporaryDir& dir, const char* name, const std::string& text) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(EmulatorCnc, AProgramItCannotRunStopsItAtStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        std::string Path;
        const char* Error;
    } cases[] = {
        {WriteFile(dir, "arc.nc", "G1 X1 F100\nG2 X3 Y3 I1\n"), "line 2: G2 is not supported"},
        {WriteFile(dir, "other.nc", "G1 A5 F100\n"), "never moves axis X"},
        {dir.filePath("missing.nc").toStdString(), "cannot read"},
    };
    for (const auto& c : cases) {
        EmulatorProcess emu;
        // A fresh emulator per case, so one failed start cannot affect the next.
        EXPECT_FALSE(emu.Start({"--cnc-program", QString::fromStdString(c.Path)}));
        EXPECT_TRUE(emu.ErrorText().contains(c.Error)) << emu.ErrorText().toStdString();
    }
}

TEST(EmulatorCnc, MasterRebuildsTheScanWhileTheMachineRuns) {
    using Clock = std::chrono::steady_clock;
    // Emulated time runs this many times faster than the program's feeds, so every duration
    // derived from the program is divided by it.
    constexpr double factor = 4;
    // Five passes of 1 s at the feed: a quarter second at factor 4, dozens of turns of
    // this master in each half pass.
    const refscan::Serpentine program = refscan::Serpentine::Coarse(40);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = WriteFile(dir, "scan.nc", program.Text());
    CncProgram parsed;
    std::string error;
    // The program is parsed here as well as in the emulator, only to compute its duration for the
    // polling deadline.
    ASSERT_TRUE(ParseCncProgram(program.Text(), parsed, error)) << error;
    // For example, a program lasting 1 s at feed gives 0.25 s of wall time at factor 4.
    const double seconds = CncMotion(parsed).Duration() / factor;

    const struct {
        refscan::Inputs Kind;
        uint16_t Mode;
        SurfaceKind Surface;
    } cases[] = {
        {refscan::Inputs::StepDirection, 2, SurfaceKind::Plane},
        {refscan::Inputs::Encoder, 13, SurfaceKind::Cap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        EmulatorProcess emu;
        ASSERT_TRUE(emu.Start({"--cnc-program", QString::fromStdString(file), "--cnc-time-factor",
                               QString::number(factor), "--cnc-surface", SurfaceName(c.Surface)}))
            << emu.ErrorText().toStdString();
        ModbusPtr ctx = ConnectTcp(emu.TcpPort());
        ASSERT_TRUE(ctx);
        // The sample divider and buffering mode are written before the reset command, so the reset
        // starts buffering with both settings in place.
        ASSERT_EQ(modbus_write_register(ctx.get(), RegSampleDivider, 999), 1);
        ASSERT_EQ(modbus_write_register(ctx.get(), RegBuffering, c.Mode), 1);
        ASSERT_EQ(modbus_write_register(ctx.get(), RegCommand, CmdResetBuffering), 1);
        // Half a second of slack beyond the scaled run time lets the master collect the final pass
        // after the machine stops.
        const Clock::time_point end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(seconds + 0.5));

        bool failed = false;
        // Returns the requested words, or an empty vector if the read fails. Only the first
        // failure is reported, and `failed` then ends the polling loop.
        const auto read = [&](uint32_t first, uint32_t count) {
            std::vector<uint16_t> v(count);
            if (modbus_read_registers(ctx.get(), int(first), int(count), v.data()) != int(count)) {
                if (!failed) ADD_FAILURE() << "read at " << first << ": " << modbus_strerror(errno);
                failed = true;
                v.clear();
            }
            return v;
        };
        // Register 8 is read once, and its value is passed to the intake's constructor as its
        // starting point.
        const std::vector<uint16_t> r8 = read(8, 1);
        ASSERT_EQ(r8.size(), 1u);
        refscan::Intake::Settings is;
        is.Kind = c.Kind;
        is.StepX = program.StepX;
        is.StepY = program.StepY;
        is.LengthX = program.LengthX;
        refscan::Intake intake(is, r8[0]);
        // Each turn lets the intake choose its own reads. The 1 ms sleep keeps the master far
        // faster than the half-pass rate while not spinning.
        while (Clock::now() < end && !failed) {
            refscan::RunTurn(intake, read);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The intake must have rebuilt exactly one line per pass of the program, each line holding
        // 101 points.
        ASSERT_EQ(int(intake.Lines.size()), program.Passes());
        for (const refscan::Line& line : intake.Lines) EXPECT_EQ(line.size(), 101u);
        std::string first;
        // On failure, `first` describes the first point that lies off the surface.
        EXPECT_EQ(refscan::PointsOffSurface(intake.Lines, c.Surface, first), 0) << first;
    }
}

}  // namespace
