#pragma once
// What fills the measurement buffers (registers 100..40099) and their bookkeeping
// registers 8..12. The bank asks for a fresh mode whenever buffering is reset
// (16 := 2), chosen by the buffering register 25; the time-buffering ring and the
// scan modes plug in here as further modes.

#include <cstdint>
#include <memory>
#include <vector>

namespace sensorsim {

using RegisterFile = std::vector<uint16_t>;  // indexed by register address, 0..40099

class BufferMode {
public:
    virtual ~BufferMode() = default;
    // Buffering was reset: start from empty buffers.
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

// The mode for a value of the buffering register 25. For now every value gets the
// fixed pattern.
std::unique_ptr<BufferMode> MakeBufferMode(uint16_t buffering);

}  // namespace sensorsim
