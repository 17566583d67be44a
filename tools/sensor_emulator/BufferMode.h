#pragma once
// What fills the measurement buffers (registers 100..40099) and their bookkeeping
// registers 8..12. The bank asks for a fresh mode whenever buffering is reset
// (16 := 2), chosen by the buffering register 25. The scan modes (CncScan.h) also set
// the live distance 6, which follows the machine over its surface.

#include <cstdint>
#include <memory>
#include <vector>

namespace sensorsim {

struct CncSetup;

using RegisterFile = std::vector<uint16_t>;  // indexed by register address, 0..40099

// The sample clocks of time buffering, fixed for the emulator's run.
struct SampleClocks {
    double BaseClockHz = 10000.0;  // the internal generator (register 25 = 0)
    double SyncHz = 1000.0;        // pulses on the SYNC input (register 25 = 1)
};

class BufferMode {
public:
    virtual ~BufferMode() = default;
    // Buffering was reset at `now` seconds: start from empty buffers.
    virtual void Reset(RegisterFile& regs, double now) = 0;
    // Runs before every request so the buffers follow the emulator's clock.
    virtual void Advance(RegisterFile& regs, double now) = 0;
};

// The fixed pattern: the buffers keep PatternWord(addr) whatever happens; a reset only
// clears the bookkeeping registers.
class PatternBuffer final : public BufferMode {
public:
    // Word of a buffer register: (addr * 31 + 7) mod 65536. 31 is odd, so the 40000
    // buffer words are all different and a word read from the wrong place shows.
    static uint16_t PatternWord(uint32_t addr) {
        return static_cast<uint16_t>((addr * 31u + 7u) & 0xFFFFu);
    }
    // Fills 100..40099 with the pattern and reports both buffers full (8 = 1, 9 and
    // 10 = 20000), as a sensor that has been running for a while.
    static void Fill(RegisterFile& regs);

    void Reset(RegisterFile& regs, double now) override;
    void Advance(RegisterFile&, double) override {}
};

// Time buffering: the 40000 entries of 100..40099 form a ring that takes one sample per
// clock period, sample n (SampleValue(n) of SampleSignal.h) at n / rate seconds after the
// reset. Nothing runs per sample: Advance computes from the elapsed time how many samples
// are due and writes only those, at most the last 40000 of them.
class TimeRing final : public BufferMode {
public:
    explicit TimeRing(double rateHz) : rate(rateHz) {}
    // Samples due `elapsed` seconds after the reset: those with n / rate < elapsed.
    static uint64_t DueSamples(double elapsed, double rateHz);

    // Clears the ring to 0 and the bookkeeping 8..12 (9 = write position 0); the clock
    // starts at `now`.
    void Reset(RegisterFile& regs, double now) override;
    void Advance(RegisterFile& regs, double now) override;

private:
    double rate;
    double start = 0;
    uint64_t written = 0;
};

// The mode that 16 := 2 starts, by the buffering register 25: 0 time buffering at
// BaseClockHz / (register 26 + 1), 1 at SyncHz / (register 26 + 1); with a machine, 2
// (STEP/DIR) and 13 (encoder A/B with position) run it with a reading every register
// 26 + 1 pulses; the fixed pattern for everything else.
std::unique_ptr<BufferMode> MakeBufferMode(
    const RegisterFile& regs, const SampleClocks& clocks,
    const std::shared_ptr<const CncSetup>& machine = nullptr);

}  // namespace sensorsim
