/*
 * Decides each reply's faults by counting replies and testing divisibility, and places the one
 * stall and one disconnect at fixed offsets after an origin set once. FaultPlan only counts;
 * TimedFaults only compares clock values with the origin plus the configured milliseconds.
 */
#include "sensor_emulator/FaultPlan.h"

#include <algorithm>

namespace sensorsim {

FaultDecision FaultPlan::Next() {
    // Pre-increment numbers replies from 1, so with DropEvery 3 the replies 3, 6, 9 are dropped
    // and reply 1 never is.
    const uint64_t n = ++count;
    FaultDecision d;
    d.Drop = Hits(n, settings.DropEvery);
    // Returning here leaves Corrupt, Malform and DelayMs at their defaults for a dropped reply.
    if (d.Drop) return d;
    d.Corrupt = Hits(n, settings.CorruptEvery);
    d.Malform = settings.Malformed != Malformation::None && Hits(n, settings.MalformedEvery);
    if (settings.DelayMs > 0 && Hits(n, settings.DelayEvery)) d.DelayMs = settings.DelayMs;
    return d;
}

std::optional<double> TimedFaults::StallStart() const {
    if (!origin || settings.StallAtMs < 0 || settings.StallMs <= 0) return std::nullopt;
    return *origin + settings.StallAtMs / 1000.0;
}

std::optional<double> TimedFaults::DisconnectTime() const {
    if (!origin || settings.DisconnectAtMs < 0) return std::nullopt;
    return *origin + settings.DisconnectAtMs / 1000.0;
}

bool TimedFaults::Stalled(double now) const {
    const auto from = StallStart();
    return from && now >= *from && now < *from + settings.StallMs / 1000.0;
}

bool TimedFaults::TakeDisconnect(double now) {
    const auto at = DisconnectTime();
    // The disconnected flag makes this fire at most once.
    if (disconnected || !at || now < *at) return false;
    disconnected = true;
    return true;
}

std::optional<double> TimedFaults::NextChange(double now) const {
    std::optional<double> next;
    auto consider = [&](double t) {
        if (t > now) next = next ? std::min(*next, t) : t;
    };
    if (const auto from = StallStart()) {
        consider(*from);
        consider(*from + settings.StallMs / 1000.0);
    }
    if (const auto at = DisconnectTime(); at && !disconnected) {
        // A disconnect that is due already wants the loop at once.
        next = *at > now ? (next ? std::min(*next, *at) : *at) : now;
    }
    return next;
}

}  // namespace sensorsim
