#include "sensor_emulator/CncScan.h"

#include <algorithm>
#include <cmath>

#include "core/Global.h"

namespace sensorsim {

namespace {

constexpr uint16_t RegBusyBuffer = 8;
constexpr uint16_t RegCount1 = 9;
constexpr uint16_t RegCount2 = 10;
constexpr uint16_t RegPositionX = 11;
constexpr uint16_t RegPositionY = 12;
constexpr int64_t BufferWords = Buffer2First - Buffer1First;  // 20000

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Index of a position in readings inside a 20000-word buffer: -k wraps to 20000 - k.
uint16_t BufferIndex(int64_t position) {
    return static_cast<uint16_t>(((position % BufferWords) + BufferWords) % BufferWords);
}

bool AxisLetter(const std::string& text, int& axis) {
    axis = text.size() == 1 ? CncAxisIndex(text[0]) : -1;
    return axis >= 0;
}

}  // namespace

std::string CheckCncSettings(const CncSettings& settings) {
    if (settings.Program.empty()) {
        CncSettings defaults;
        return settings == defaults ? "" : "the --cnc-* options need --cnc-program";
    }
    int axis = 0;
    if (!AxisLetter(settings.AxisX, axis))
        return "--cnc-axis needs one of X, Y, Z, A, B, C, got '" + settings.AxisX + "'";
    if (!AxisLetter(settings.AxisY, axis))
        return "--cnc-y-axis needs one of X, Y, Z, A, B, C, got '" + settings.AxisY + "'";
    SurfaceKind kind;
    if (!SurfaceFromName(settings.Surface, kind))
        return "--cnc-surface needs 'plane', 'step' or 'cap', got '" + settings.Surface + "'";
    return "";
}

std::shared_ptr<const CncSetup> MakeCncSetup(const CncSettings& settings, const CncProgram& program,
                                             std::string& error) {
    error = CheckCncSettings(settings);
    if (!error.empty()) return nullptr;
    auto setup = std::make_shared<CncSetup>();
    AxisLetter(settings.AxisX, setup->AxisX);
    AxisLetter(settings.AxisY, setup->AxisY);
    SurfaceFromName(settings.Surface, setup->Surface);
    setup->PulsesPerMm = settings.PulsesPerMm;
    setup->TimeFactor = settings.TimeFactor;
    setup->ReverseX = settings.ReverseX;
    setup->Motion = CncMotion(program);
    const int x = setup->AxisX;
    const auto& segments = setup->Motion.Segments();
    if (std::none_of(segments.begin(), segments.end(),
                     [&](const CncMotion::Segment& s) { return s.From[x] != s.To[x]; })) {
        error = "the program never moves axis " + settings.AxisX + ", the scan X axis";
        return nullptr;
    }
    return setup;
}

std::shared_ptr<const CncSetup> LoadCncSetup(const CncSettings& settings, std::string& error) {
    error = CheckCncSettings(settings);
    if (!error.empty()) return nullptr;
    CncProgram program;
    if (!LoadCncProgram(settings.Program, program, error)) return nullptr;
    return MakeCncSetup(settings, program, error);
}

ScanBuffer::ScanBuffer(std::shared_ptr<const CncSetup> machine, ScanInputs inputs,
                       uint32_t pulsesPerReading)
    : machine(std::move(machine)),
      inputs(inputs),
      perReading(std::max<uint32_t>(1, pulsesPerReading)) {}

int64_t ScanBuffer::MachinePulses(double mm) const {
    return std::llround(mm * machine->PulsesPerMm);
}

void ScanBuffer::Reset(RegisterFile& regs, double now) {
    std::fill(regs.begin() + Buffer1First, regs.begin() + LastBufferRegister + 1, 0);
    start = now;
    reached = 0;
    segment = 0;
    segmentDone = 0;
    count = 0;
    passStart = true;
    stored[0] = stored[1] = 0;
    if (inputs == ScanInputs::StepDirection) {
        // The buffer follows the DIR input, which says +X until the machine first moves
        // along -X: a program that starts with a +X pass fills buffer 2 without a switch.
        direction = machine->ReverseX ? -1 : 1;
        regs[RegBusyBuffer] = direction > 0 ? 1 : 0;
    } else {
        // Counting up fills buffer 1 until the first reversal.
        direction = 1;
        regs[RegBusyBuffer] = 0;
    }
    regs[RegCount1] = regs[RegCount2] = regs[RegPositionX] = regs[RegPositionY] = 0;
    Advance(regs, now);
}

void ScanBuffer::Advance(RegisterFile& regs, double now) {
    // The machine never runs backwards, whatever order the clock values come in.
    reached = std::max(reached, (now - start) * machine->TimeFactor);
    const double t = reached;
    const auto& segments = machine->Motion.Segments();
    const int x = machine->AxisX;
    while (segment < segments.size()) {
        const CncMotion::Segment& s = segments[segment];
        const int64_t total = std::llabs(MachinePulses(s.To[x]) - MachinePulses(s.From[x]));
        int64_t due = total;
        if (t < s.End) {
            const double part = std::max(0.0, (t - s.Start) / (s.End - s.Start));
            due = std::min(total,
                           static_cast<int64_t>(std::floor(static_cast<double>(total) * part)));
        }
        if (due > segmentDone) {
            TakePulses(regs, s, segmentDone, due);
            segmentDone = due;
        }
        if (t < s.End) break;
        ++segment;
        segmentDone = 0;
    }
    const CncPosition at = machine->Motion.PositionAt(t);
    regs[RegDistance] = DistanceCounts(SurfaceDistance(machine->Surface, at[x], at[machine->AxisY]),
                                       regs[RegRange]);
    if (inputs == ScanInputs::Encoder)
        regs[RegPositionX] = BufferIndex(FloorDiv(count, perReading));
}

void ScanBuffer::TakePulses(RegisterFile& regs, const CncMotion::Segment& s, int64_t from,
                            int64_t to) {
    const int x = machine->AxisX;
    const int64_t p0 = MachinePulses(s.From[x]);
    const int64_t p1 = MachinePulses(s.To[x]);
    const int64_t total = std::llabs(p1 - p0);
    const int machineStep = p1 > p0 ? 1 : -1;
    const int sign = machine->ReverseX ? -1 : 1;
    const int step = machineStep * sign;  // as the sensor sees it
    const int64_t c0 = sign * p0;
    // The reading of point `multiple`, taken when pulse j of this segment arrives: X is the
    // point itself, the other axes are where that pulse finds them.
    const auto storeAt = [&](int64_t j, int64_t multiple) {
        const CncPosition at = CncMotion::Between(s, static_cast<double>(j) / total);
        const double mm = static_cast<double>(sign * multiple * perReading) / machine->PulsesPerMm;
        Store(regs, multiple, mm, at[machine->AxisY]);
    };

    if (from == 0) {
        if (step != direction) {
            SwitchBuffer(regs, step);
            passStart = true;
        }
        // A pass reads the point it starts from too, with its first pulse, so a pass that
        // turns on a reading point and the pass after it both hold that point.
        if (passStart) {
            passStart = false;
            if (c0 % perReading == 0) storeAt(1, c0 / perReading);
        }
    }
    // The reading points passed from pulse `from` (exclusive) to `to` (inclusive).
    const int64_t a = c0 + step * from;
    const int64_t b = c0 + step * to;
    int64_t first = step > 0 ? FloorDiv(a, perReading) + 1 : -FloorDiv(-a, perReading) - 1;
    const int64_t last = step > 0 ? FloorDiv(b, perReading) : -FloorDiv(-b, perReading);
    int64_t points = step > 0 ? last - first + 1 : first - last + 1;
    // Bounds the work for absurd inputs: a full buffer takes no more, and where readings
    // land by position only the last buffer's worth can still show.
    if (inputs == ScanInputs::StepDirection) {
        points = std::min<int64_t>(points, BufferWords - stored[regs[RegBusyBuffer] & 1]);
    } else if (points > BufferWords) {
        first += step * (points - BufferWords);
        points = BufferWords;
    }
    for (int64_t k = 0; k < points; ++k) {
        const int64_t multiple = first + step * k;
        storeAt(std::llabs(multiple * perReading - c0), multiple);
    }
    count = b;
}

void ScanBuffer::SwitchBuffer(RegisterFile& regs, int newDirection) {
    direction = newDirection;
    regs[RegBusyBuffer] ^= 1;
    stored[regs[RegBusyBuffer] & 1] = 0;
    regs[RegCount1] = stored[0];
    regs[RegCount2] = stored[1];
}

void ScanBuffer::Store(RegisterFile& regs, int64_t multiple, double x, double y) {
    const int busy = regs[RegBusyBuffer] & 1;
    const uint32_t first = busy == 0 ? Buffer1First : Buffer2First;
    const uint16_t value = DistanceCounts(SurfaceDistance(machine->Surface, x, y), regs[RegRange]);
    if (inputs == ScanInputs::StepDirection) {
        // One after another; a full buffer takes no more.
        if (stored[busy] >= BufferWords) return;
        regs[first + stored[busy]] = value;
    } else {
        regs[first + BufferIndex(multiple)] = value;
    }
    stored[busy] = static_cast<uint16_t>(std::min<int64_t>(stored[busy] + 1, BufferWords));
    regs[busy == 0 ? RegCount1 : RegCount2] = stored[busy];
}

}  // namespace sensorsim
