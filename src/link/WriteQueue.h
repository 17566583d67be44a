#pragma once
// The pending register writes: 16 slots filled by the GUI thread and emptied by the
// polling thread after a successful monitor read. Slot k+1 is taken while bit k of
// WriteMask is set; a new write takes the lowest free slot, so writes leave in the
// order they were queued (the unlock command 16 := 5 before the protected write).

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

struct TPendingWrite {
    uint16_t Reg;
    uint16_t Val;
    bool operator==(const TPendingWrite&) const = default;
};

class TWriteQueue {
public:
    static constexpr int Slots = 16;

    // Takes the lowest free slot; false when all 16 are taken.
    bool Add(uint16_t reg, uint16_t val);
    // Takes every pending write in slot order and frees the slots at once. The polling
    // thread sends them after this returns, so the GUI thread never waits on the link
    // to queue another write; a write added meanwhile goes out with the next drain.
    std::vector<TPendingWrite> Take();
    uint16_t WriteMask() const;

private:
    mutable std::mutex lock;
    uint16_t mask = 0;
    std::array<uint16_t, Slots> writeReg{};
    std::array<uint16_t, Slots> writeVal{};
};
