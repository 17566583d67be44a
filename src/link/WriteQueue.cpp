/*
 * Keeps up to sixteen register writes under one mutex: Add fills the lowest free slot, and Take
 * hands back every filled slot in slot order and empties them all at once.
 */
#include "link/WriteQueue.h"

#include <bit>

bool TWriteQueue::Add(uint16_t reg, uint16_t val) {
    std::lock_guard<std::mutex> guard(lock);
    if (mask == 0xFFFF) return false;
    // Take clears every bit together, so the taken slots always run from 0 upward; countr_one then
    // names the next one, e.g. mask 0b0111 gives slot 3 and mask 0b1111.
    const int k = std::countr_one(mask);
    writeReg[k] = reg;
    writeVal[k] = val;
    mask = uint16_t(mask | (1u << k));
    return true;
}

std::vector<TPendingWrite> TWriteQueue::Take() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<TPendingWrite> out;
    for (int k = 0; k < Slots; ++k)
        if (mask & (1u << k)) out.push_back({writeReg[k], writeVal[k]});
    mask = 0;
    return out;
}

uint16_t TWriteQueue::WriteMask() const {
    std::lock_guard<std::mutex> guard(lock);
    return mask;
}
