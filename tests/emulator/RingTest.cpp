// Time buffering over a simulated clock: the sample function, the ring the bank fills
// from it, and the time faults. Nothing here sleeps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "sensor_emulator/FaultPlan.h"
#include "core/Global.h"
#include "sensor_emulator/SampleSignal.h"
#include "sensor_emulator/SensorBank.h"

using namespace sensorsim;

namespace {

TEST(EmulatorSample, ValuesAreFixedInRangeAndShowEveryShift) {
    // The function is documented; these pin it, so a recording made by one build can be
    // checked by another.
    EXPECT_EQ(SampleValue(0), 14336);
    EXPECT_EQ(SampleValue(1), 18160);
    EXPECT_EQ(SampleValue(25000), 31367);
    EXPECT_EQ(SampleValue(157679999), 2350);
    EXPECT_EQ(SampleValue(uint64_t{1} << 40), 24560);

    constexpr uint64_t span = SlowPeriod + 120001;
    std::vector<uint16_t> v(span);
    for (uint64_t n = 0; n < span; ++n) v[n] = SampleValue(n);
    for (uint64_t n = 0; n < span; ++n) {
        ASSERT_GE(v[n], 1) << n;  // 0 marks an entry never written
        ASSERT_LE(v[n], 32767) << n;
        if (n > 0) {
            ASSERT_GE(std::abs(int(v[n]) - int(v[n - 1])), 271) << n;
        }
    }
    for (uint64_t base : {uint64_t{157679000}, uint64_t{1} << 40}) {
        for (uint64_t n = base; n < base + 2000; ++n) ASSERT_LE(SampleValue(n), 32767) << n;
    }

    // A lost or doubled stretch of any of these lengths leaves almost every later value
    // wrong, including exactly one ring (40000) and multiples of the fast period.
    for (uint64_t shift :
         {1, 2, 15, 4095, 4096, 8192, 39999, 40000, 40001, 80000, 100002, 120000}) {
        int same = 0;
        for (uint64_t n = 0; n < SlowPeriod; ++n) same += v[n] == v[n + shift];
        EXPECT_LE(same, int(SlowPeriod * 3 / 100)) << "shift " << shift;
    }
}

constexpr double ResetAt = 3.25;  // any time of the emulator's clock

// Writes 26, 25 and then 16 := 2, as the program does before it records.
void StartBuffering(SensorBank& bank, uint16_t reg25, uint16_t reg26, double now) {
    LinkState link;
    bank.Advance(now);
    ASSERT_EQ(bank.Write(link, RegSampleDivider, &reg26, 1, now), ExNone);
    ASSERT_EQ(bank.Write(link, RegBuffering, &reg25, 1, now), ExNone);
    const uint16_t reset = CmdResetBuffering;
    ASSERT_EQ(bank.Write(link, RegCommand, &reset, 1, now), ExNone);
}

// The ring after `due` samples: entry k holds the newest sample n < due with
// n mod 40000 = k, or 0; register 9 is due mod 40000.
void ExpectRing(const SensorBank& bank, uint64_t due) {
    ASSERT_EQ(bank.Value(RegRingWritePosition), due % RingEntries);
    for (uint16_t a : {8, 10, 11, 12}) ASSERT_EQ(bank.Value(a), 0) << "register " << a;
    int wrong = 0;
    for (uint64_t k = 0; k < RingEntries; ++k) {
        uint16_t want = 0;
        if (k < due) want = SampleValue(k + (due - 1 - k) / RingEntries * RingEntries);
        const uint16_t got = bank.Value(static_cast<uint32_t>(RingFirstRegister + k));
        if (got != want && ++wrong <= 5)
            ADD_FAILURE() << "entry " << k << ": " << got << ", expected " << want;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(EmulatorRing, FillsAtTheRateChosenByRegisters25And26) {
    struct Case {
        const char* Name;
        SampleClocks Clocks;
        uint16_t Reg25;
        uint16_t Reg26;
        double Elapsed;  // seconds after the reset, between two sample times
        uint64_t Due;
    };
    const SampleClocks standard;
    const std::vector<Case> cases = {
        {"nothing before the first request", standard, 0, 0, 0.0, 0},
        {"10 kHz, first samples", standard, 0, 0, 0.01055, 106},
        {"10 kHz, wrapped once", standard, 0, 0, 4.50005, 45001},
        {"10 kHz, wrapped many times", standard, 0, 0, 61.23455, 612346},
        {"divider 9: 1 kHz", standard, 0, 9, 1.0005, 1001},
        {"divider 65535", standard, 0, 65535, 100.0, 16},
        {"SYNC at the default 1 kHz", standard, 1, 0, 0.0305, 31},
        {"SYNC at 2500 Hz, divider 1", {10000, 2500}, 1, 1, 2.0002, 2501},
        {"base clock 1 MHz, ten seconds at once", {1e6, 1000}, 0, 0, 10.0000005, 10000001},
        {"base clock 20 MHz, divider 3", {2e7, 1000}, 0, 3, 0.33333333, 1666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SensorBank bank(1, c.Clocks);
        StartBuffering(bank, c.Reg25, c.Reg26, ResetAt);
        bank.Advance(ResetAt + c.Elapsed);
        ExpectRing(bank, c.Due);
        // The live distance keeps its own function of time.
        EXPECT_EQ(bank.Value(RegDistance), SensorBank::DistanceAt(ResetAt + c.Elapsed));
    }
}

// However the requests fall, the ring holds what one look at the final time gives: sample
// n is the same value wherever it was computed, and no sample is skipped or repeated.
TEST(EmulatorRing, ManySmallStepsEqualOneLargeStep) {
    const SampleClocks fast{1e6, 1000};
    SensorBank stepped(1, fast);
    SensorBank once(1, fast);
    StartBuffering(stepped, 0, 0, ResetAt);
    StartBuffering(once, 0, 0, ResetAt);
    std::mt19937 rng(7);
    // Steps from a fraction of a sample to more than a ring.
    std::uniform_real_distribution<double> exponent(-8.0, -1.0);
    double t = ResetAt;
    uint16_t lastPosition = 0;
    int moves = 0;
    for (int i = 0; i < 3000; ++i) {
        t += std::pow(10.0, exponent(rng));
        stepped.Advance(t);
        moves += stepped.Value(RegRingWritePosition) != lastPosition;
        lastPosition = stepped.Value(RegRingWritePosition);
    }
    ASSERT_GT(moves, 1000);
    once.Advance(t);
    const uint64_t due = TimeRing::DueSamples(t - ResetAt, 1e6);
    ASSERT_GT(due, 4 * RingEntries);
    ExpectRing(stepped, due);
    ExpectRing(once, due);
}

TEST(EmulatorRing, ResetRestartsAndSettingsActOnlyAtTheReset) {
    SensorBank bank;
    EXPECT_FALSE(bank.FirstBufferReset());
    StartBuffering(bank, 0, 0, ResetAt);
    bank.Advance(ResetAt + 5.00005);  // 50001 samples, wrapped
    ExpectRing(bank, 50001);

    // A new divider waits for the next reset.
    LinkState link;
    const uint16_t divider = 9;
    const double later = ResetAt + 6.00005;
    ASSERT_EQ(bank.Write(link, RegSampleDivider, &divider, 1, later), ExNone);
    bank.Advance(ResetAt + 7.00005);
    ExpectRing(bank, 70001);

    // The reset empties the ring and counts from sample 0 at the new rate.
    const double second = ResetAt + 8.0;
    const uint16_t reset = CmdResetBuffering;
    ASSERT_EQ(bank.Write(link, RegCommand, &reset, 1, second), ExNone);
    ExpectRing(bank, 0);
    bank.Advance(second + 0.0125);
    ExpectRing(bank, 13);
    ASSERT_TRUE(bank.FirstBufferReset());
    EXPECT_EQ(*bank.FirstBufferReset(), ResetAt);

    // A scan mode stops the ring and leaves its words as they are.
    const uint16_t scan = 2;
    ASSERT_EQ(bank.Write(link, RegBuffering, &scan, 1, second + 1), ExNone);
    ASSERT_EQ(bank.Write(link, RegCommand, &reset, 1, second + 1), ExNone);
    bank.Advance(second + 2);
    EXPECT_EQ(bank.Value(RegRingWritePosition), 0);
    EXPECT_EQ(bank.Value(RingFirstRegister), SampleValue(0));
}

TEST(EmulatorFaults, StallAndDisconnectHappenOnceAtTheirTimes) {
    FaultSettings s;
    s.StallAtMs = 1000;
    s.StallMs = 500;
    s.DisconnectAtMs = 2000;

    TimedFaults fromStart(s);
    fromStart.SetOrigin(0.0);
    struct Probe {
        double Now;
        bool Stalled;
        std::optional<double> Next;
    };
    for (const Probe& p : {Probe{0.5, false, 1.0}, Probe{0.999, false, 1.0}, Probe{1.0, true, 1.5},
                           Probe{1.4999, true, 1.5}, Probe{1.5, false, 2.0}}) {
        EXPECT_EQ(fromStart.Stalled(p.Now), p.Stalled) << p.Now;
        EXPECT_EQ(fromStart.NextChange(p.Now), p.Next) << p.Now;
    }
    EXPECT_FALSE(fromStart.TakeDisconnect(1.999));
    EXPECT_TRUE(fromStart.TakeDisconnect(2.5));  // late, but it still happens
    EXPECT_FALSE(fromStart.TakeDisconnect(2.6));
    EXPECT_FALSE(fromStart.NextChange(2.6));

    s.FromReset = true;
    TimedFaults fromReset(s);
    EXPECT_FALSE(fromReset.Stalled(1.2));
    EXPECT_FALSE(fromReset.TakeDisconnect(100.0));
    EXPECT_FALSE(fromReset.NextChange(100.0));
    fromReset.SetOrigin(10.0);
    fromReset.SetOrigin(20.0);  // only the first reset counts
    EXPECT_FALSE(fromReset.Stalled(10.9));
    EXPECT_TRUE(fromReset.Stalled(11.2));
    EXPECT_FALSE(fromReset.TakeDisconnect(11.9));
    EXPECT_TRUE(fromReset.TakeDisconnect(12.0));

    TimedFaults none{FaultSettings{}};
    none.SetOrigin(0.0);
    EXPECT_FALSE(none.Stalled(0.0));
    EXPECT_FALSE(none.TakeDisconnect(1e9));
    EXPECT_FALSE(none.NextChange(0.0));
}

}  // namespace
