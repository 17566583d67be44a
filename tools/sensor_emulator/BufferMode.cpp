#include "BufferMode.h"

#include "Global.h"

namespace sensorsim {

namespace {
constexpr uint16_t RegBusyBuffer = 8;
constexpr uint16_t RegLastBookkeeping = 12;
constexpr uint16_t BufferWords = 20000;
}  // namespace

void PatternBuffer::Fill(RegisterFile& regs) {
    for (uint32_t a = Buffer1First; a <= LastBufferRegister; ++a) regs[a] = PatternWord(a);
    regs[RegBusyBuffer] = 1;
    regs[9] = BufferWords;
    regs[10] = BufferWords;
    regs[11] = 0;
    regs[12] = 0;
}

void PatternBuffer::Reset(RegisterFile& regs, double) {
    for (uint16_t a = RegBusyBuffer; a <= RegLastBookkeeping; ++a) regs[a] = 0;
}

std::unique_ptr<BufferMode> MakeBufferMode(uint16_t) { return std::make_unique<PatternBuffer>(); }

}  // namespace sensorsim
