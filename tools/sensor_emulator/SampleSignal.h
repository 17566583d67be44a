#pragma once
// The signal the emulated sensor records into its measurement ring: the value of every
// sample is a fixed function of its number n, counted from the buffering reset, so a
// recording can be checked value by value. Header only, so any test can include it.

#include <cstdint>

#include "core/Global.h"

namespace sensorsim {

// The ring: entry k (0..39999) is register RingFirstRegister + k; register 9 holds the
// index of the entry written next. The register map is the program's own.
inline constexpr uint32_t RingEntries = LastBufferRegister - Buffer1First + 1;
inline constexpr uint32_t RingFirstRegister = Buffer1First;
using ::RegRingWritePosition;

// A slow wave of period 100002 samples (10 s at 10 kHz) made of two integer parabolas,
// 14336 ± 14000 counts.
inline constexpr uint64_t SlowPeriod = 100002;
// A fast term that repeats every 4096 samples and differs for each of them.
inline constexpr uint64_t FastPeriod = 4096;
inline constexpr uint64_t FastStep = 7919;

// Slow part of sample n: with m = n mod 100002, x = m mod 50001 and
// a = floor(14000 * 4x(50001 - x) / 50001²), it is 14336 + a for m < 50001, else 14336 - a.
// Integer arithmetic only, so every build computes the same values.
constexpr uint16_t SlowPart(uint64_t n) {
    constexpr uint64_t half = SlowPeriod / 2;
    const uint64_t m = n % SlowPeriod;
    const uint64_t x = m % half;
    const uint64_t a = 14000 * (4 * x * (half - x)) / (half * half);
    return static_cast<uint16_t>(m < half ? 14336 + a : 14336 - a);
}

// Fast part of sample n: (n * 7919) mod 4096, in 0..4095.
constexpr uint16_t FastPart(uint64_t n) {
    return static_cast<uint16_t>(((n % FastPeriod) * FastStep) % FastPeriod);
}

// Value in counts of sample n (n = 0 is the first sample after the reset): SlowPart(n) +
// FastPart(n), always in 336..32431 and never 0, so a ring entry of 0 is one not written
// since the reset. Neighbouring samples differ by at least 271 counts, and a sequence
// shifted by any number of samples up to 120000 agrees with the original in at most 3 % of
// its places: a lost, doubled or reordered sample shows.
constexpr uint16_t SampleValue(uint64_t n) {
    return static_cast<uint16_t>(SlowPart(n) + FastPart(n));
}

}  // namespace sensorsim
