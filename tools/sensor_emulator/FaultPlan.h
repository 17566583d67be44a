#pragma once
// Deterministic fault injection: replies are counted from 1 over all links together,
// and every K-th reply of a kind is delayed, dropped or corrupted.

#include <cstdint>

namespace sensorsim {

struct FaultSettings {
    int DelayMs = 0;       // 0: no delay
    int DelayEvery = 1;    // with DelayMs: every K-th reply is late
    int DropEvery = 0;     // 0: none dropped
    int CorruptEvery = 0;  // 0: none corrupted
};

struct FaultDecision {
    bool Drop = false;
    bool Corrupt = false;
    int DelayMs = 0;
};

class FaultPlan {
public:
    explicit FaultPlan(const FaultSettings& settings) : settings(settings) {}
    // Decision for the next reply. A dropped reply is neither delayed nor corrupted.
    FaultDecision Next();
    uint64_t Replies() const { return count; }

private:
    static bool Hits(uint64_t n, int every) {
        return every > 0 && n % static_cast<uint64_t>(every) == 0;
    }

    FaultSettings settings;
    uint64_t count = 0;
};

}  // namespace sensorsim
