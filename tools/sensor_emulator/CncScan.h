#pragma once
// The sensor's side of a 3D scan: the scan buffering modes (register 25 = 2, STEP/DIR
// inputs; 25 = 13, encoder A/B with position) fed by the virtual CNC, which runs its
// program over the virtual surface from the moment the master resets buffering. The
// README's section "The virtual CNC" states the behaviour a master sees.

#include <cstdint>
#include <memory>
#include <string>

#include "sensor_emulator/BufferMode.h"
#include "sensor_emulator/CncMotion.h"
#include "sensor_emulator/VirtualSurface.h"

namespace sensorsim {

// The machine as the command line gives it.
struct CncSettings {
    std::string Program;        // G-code file; empty: no machine, the scan modes idle
    std::string AxisX = "X";    // machine axis that carries the sensor along scan X
    std::string AxisY = "Y";    // machine axis that carries it along scan Y
    double PulsesPerMm = 1000;  // X pulses per millimetre, on STEP or as encoder counts
    double TimeFactor = 1;      // machine seconds per second of the emulator's clock
    std::string Surface = "plane";
    bool ReverseX = false;  // the sensor sees X the other way round: DIR inverted, A/B swapped

    bool operator==(const CncSettings&) const = default;
};

// Empty when the settings are usable, else the reason in one line.
std::string CheckCncSettings(const CncSettings& settings);

// The machine, fixed for the emulator's run.
struct CncSetup {
    CncMotion Motion;
    int AxisX = 0;  // indexes into CncPosition
    int AxisY = 1;
    double PulsesPerMm = 1000;
    double TimeFactor = 1;
    SurfaceKind Surface = SurfaceKind::Plane;
    bool ReverseX = false;
};

// Checks the settings and reads the program; null with `error` when either is wrong,
// also when the program never moves the X axis (no pulse would ever reach the sensor).
std::shared_ptr<const CncSetup> LoadCncSetup(const CncSettings& settings, std::string& error);
// The same with the program already parsed.
std::shared_ptr<const CncSetup> MakeCncSetup(const CncSettings& settings, const CncProgram& program,
                                             std::string& error);

enum class ScanInputs { StepDirection, Encoder };

// One run of the machine's program from a buffering reset, and the two buffers it fills.
// Every X pulse is worked out from the motion, so the result depends only on the clock
// values Advance is given, not on how often it is called.
class ScanBuffer final : public BufferMode {
public:
    // `pulsesPerReading` is register 26 + 1.
    ScanBuffer(std::shared_ptr<const CncSetup> machine, ScanInputs inputs,
               uint32_t pulsesPerReading);

    // Empties both buffers and their counts, zeroes the position and starts the program
    // with the machine at the origin.
    void Reset(RegisterFile& regs, double now) override;
    // Runs the machine to machine time (now - reset) × TimeFactor: buffer switches and
    // readings in order, then the position (11) and the live distance (6) under the sensor.
    void Advance(RegisterFile& regs, double now) override;

private:
    void TakePulses(RegisterFile& regs, const CncMotion::Segment& s, int64_t from, int64_t to);
    void SwitchBuffer(RegisterFile& regs, int newDirection);
    void Store(RegisterFile& regs, int64_t multiple, double x, double y);
    int64_t MachinePulses(double mm) const;

    std::shared_ptr<const CncSetup> machine;
    ScanInputs inputs;
    int64_t perReading;
    double start = 0;
    double reached = 0;       // machine time run so far
    size_t segment = 0;       // the segment being run
    int64_t segmentDone = 0;  // X pulses of that segment already taken
    int64_t count = 0;        // X pulse count as the sensor sees it
    int direction = 1;        // of the pass in progress, as the sensor sees it
    bool passStart = true;    // the next pulse begins a pass
    uint16_t stored[2] = {0, 0};
};

}  // namespace sensorsim
