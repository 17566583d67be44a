#pragma once
// Deterministic fault injection. Reply faults: replies are counted from 1 over all links
// together, and every K-th reply of a kind is delayed, dropped, corrupted or malformed;
// every reply may trickle out byte by byte. Time faults: one stall and one disconnect at
// fixed times after an origin (the emulator's start, or the first buffering reset).

#include <cstdint>
#include <optional>

namespace sensorsim {

// How a malformed reply breaks the header a master must check. Every malformed read reply
// also carries its data words inverted, so a word taken from one shows.
enum class Malformation : uint8_t {
    None,
    Unit,      // TCP unit id, or RTU slave address, of another device (CRC made to fit)
    Protocol,  // TCP protocol id 1 instead of 0
    Length,    // TCP length field set to FaultSettings::BadLength
};

struct FaultSettings {
    int DelayMs = 0;       // 0: no delay
    int DelayEvery = 1;    // with DelayMs: every K-th reply is late
    int DropEvery = 0;     // 0: none dropped
    int CorruptEvery = 0;  // 0: none corrupted
    Malformation Malformed = Malformation::None;
    int MalformedEvery = 1;   // with Malformed: every K-th reply
    uint16_t BadLength = 0;   // with Malformation::Length
    int TrickleMs = 0;        // 0: replies go out whole; else one byte every TrickleMs ms
    int StallAtMs = -1;       // -1: no stall
    int StallMs = 0;          // with StallAtMs: how long nothing is answered
    int DisconnectAtMs = -1;  // -1: no disconnect
    bool FromReset = false;   // time faults count from the first 16 := 2, not the start
};

struct FaultDecision {
    bool Drop = false;
    bool Corrupt = false;
    bool Malform = false;
    int DelayMs = 0;
};

class FaultPlan {
public:
    explicit FaultPlan(const FaultSettings& settings) : settings(settings) {}
    // Decision for the next reply. A dropped reply is neither delayed nor damaged.
    FaultDecision Next();
    uint64_t Replies() const { return count; }

private:
    static bool Hits(uint64_t n, int every) {
        return every > 0 && n % static_cast<uint64_t>(every) == 0;
    }

    FaultSettings settings;
    uint64_t count = 0;
};

// The time faults, on the server's clock (seconds). Nothing happens before the origin
// is set; each fault happens once.
class TimedFaults {
public:
    explicit TimedFaults(const FaultSettings& settings) : settings(settings) {}
    bool FromReset() const { return settings.FromReset; }
    // Sets the time the fault times count from; later calls change nothing.
    void SetOrigin(double t) {
        if (!origin) origin = t;
    }
    // Inside the stall: requests are discarded and nothing is sent.
    bool Stalled(double now) const;
    // True exactly once, on the first call at or after the disconnect time.
    bool TakeDisconnect(double now);
    // The next time at which Stalled or TakeDisconnect changes its answer, if any.
    std::optional<double> NextChange(double now) const;

private:
    std::optional<double> StallStart() const;
    std::optional<double> DisconnectTime() const;

    FaultSettings settings;
    std::optional<double> origin;
    bool disconnected = false;
};

}  // namespace sensorsim
