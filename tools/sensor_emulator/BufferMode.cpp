/*
 * Implements the buffer modes: the fixed pattern, which fills the buffer registers once and on
 * reset only clears the bookkeeping, and the time ring, which on each Advance writes just the
 * samples that fell due since the reset. MakeBufferMode reads RegBuffering and RegSampleDivider to
 * choose and configure the mode, and falls back to the pattern for any other code or a scan code
 * without a machine.
 */
#include "sensor_emulator/BufferMode.h"

#include <algorithm>
#include <cmath>

#include "core/Global.h"
#include "sensor_emulator/CncScan.h"
#include "sensor_emulator/SampleSignal.h"

namespace sensorsim {

namespace {
// Bookkeeping spans registers 8..12; ClearBookkeeping zeroes all five.
constexpr uint16_t RegBusyBuffer = 8;
constexpr uint16_t RegLastBookkeeping = 12;
// Words per buffer; Fill reports both buffers as holding this many.
constexpr uint16_t BufferWords = 20000;

void ClearBookkeeping(RegisterFile& regs) {
    for (uint16_t a = RegBusyBuffer; a <= RegLastBookkeeping; ++a) regs[a] = 0;
}
}  // namespace

void PatternBuffer::Fill(RegisterFile& regs) {
    // Every buffer register gets its own PatternWord, so a word read from the wrong address
    // differs from the expected one.
    for (uint32_t a = Buffer1First; a <= LastBufferRegister; ++a) regs[a] = PatternWord(a);
    regs[RegBusyBuffer] = 1;
    regs[9] = BufferWords;
    regs[10] = BufferWords;
    regs[11] = 0;
    regs[12] = 0;
}

void PatternBuffer::Reset(RegisterFile& regs, double) { ClearBookkeeping(regs); }

uint64_t TimeRing::DueSamples(double elapsed, double rateHz) {
    // The negated comparisons also return 0 for a NaN time or rate and for a clock read before the
    // reset. Then ceil counts the samples with n < elapsed * rate: at rate 10 Hz, 0.25 s gives 3
    // (samples 0, 1, 2), exactly 0.2 s gives 2.
    if (!(elapsed > 0) || !(rateHz > 0)) return 0;
    // Sample n is due once n / rate < elapsed: n < elapsed * rate.
    return static_cast<uint64_t>(std::ceil(elapsed * rateHz));
}

void TimeRing::Reset(RegisterFile& regs, double now) {
    // Entries not written since the reset read 0, a value no sample takes.
    std::fill(regs.begin() + RingFirstRegister, regs.begin() + RingFirstRegister + RingEntries, 0);
    ClearBookkeeping(regs);
    // Restarting the clock and the count makes the next Advance number samples from 0 again.
    start = now;
    written = 0;
}

void TimeRing::Advance(RegisterFile& regs, double now) {
    // due counts every sample since the reset and written those already in the ring, so no sample
    // is written twice.
    const uint64_t due = DueSamples(now - start, rate);
    if (due <= written) return;
    // Older samples would be overwritten within this call anyway.
    uint64_t n = std::max(written, due >= RingEntries ? due - RingEntries : 0);
    // Sample n always lives at entry n mod RingEntries, so the start position follows from n
    // alone.
    uint32_t k = static_cast<uint32_t>(n % RingEntries);
    uint16_t* ring = regs.data() + RingFirstRegister;
    for (; n < due; ++n) {
        ring[k] = SampleValue(n);
        if (++k == RingEntries) k = 0;
    }
    written = due;
    // The write position register gets the entry the next sample will go to.
    regs[RegRingWritePosition] = static_cast<uint16_t>(k);
}

std::unique_ptr<BufferMode> MakeBufferMode(const RegisterFile& regs, const SampleClocks& clocks,
                                           const std::shared_ptr<const CncSetup>& machine) {
    // The divider register holds the divisor minus one, so 0 runs at the full clock and the
    // divisor is never 0.
    const double divider = regs[RegSampleDivider] + 1.0;
    switch (regs[RegBuffering]) {
        case 0:
            return std::make_unique<TimeRing>(clocks.BaseClockHz / divider);
        case 1:
            return std::make_unique<TimeRing>(clocks.SyncHz / divider);
        case 2:
        case 13:
            // Without a machine the scan codes fall through to the pattern.
            if (!machine) break;
            return std::make_unique<ScanBuffer>(
                machine, regs[RegBuffering] == 2 ? ScanInputs::StepDirection : ScanInputs::Encoder,
                regs[RegSampleDivider] + 1u);
        default:
            break;
    }
    return std::make_unique<PatternBuffer>();
}

}  // namespace sensorsim
