#include "FaultPlan.h"

namespace sensorsim {

FaultDecision FaultPlan::Next() {
    const uint64_t n = ++count;
    FaultDecision d;
    d.Drop = Hits(n, settings.DropEvery);
    if (d.Drop) return d;
    d.Corrupt = Hits(n, settings.CorruptEvery);
    if (settings.DelayMs > 0 && Hits(n, settings.DelayEvery)) d.DelayMs = settings.DelayMs;
    return d;
}

}  // namespace sensorsim
