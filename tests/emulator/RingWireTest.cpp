// Time buffering and the time faults as a master sees them over a real link. The test
// cannot stop the emulator's clock, so it brackets it instead: it notes the time around
// the reset and around the request that reads word 9, and accepts exactly the sample
// counts and values those brackets allow.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/emulator/EmulatorProcess.h"
#include "core/Global.h"
#include "sensor_emulator/SampleSignal.h"
#include "sensor_emulator/SensorBank.h"
#include "WireClient.h"

using namespace sensorsim;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The emulator acted on a request somewhere between Lo and Hi (seconds).
struct Bracket {
    double Lo = 0;
    double Hi = 0;
};

// Writes 26, 25 and 16 := 2, as the program does before it records; the bracket is the
// one of the reset.
Bracket StartBuffering(modbus_t* ctx, uint16_t reg25, uint16_t reg26) {
    EXPECT_EQ(modbus_write_register(ctx, RegSampleDivider, reg26), 1);
    EXPECT_EQ(modbus_write_register(ctx, RegBuffering, reg25), 1);
    Bracket b;
    b.Lo = Seconds(Clock::now());
    EXPECT_EQ(modbus_write_register(ctx, RegCommand, CmdResetBuffering), 1);
    b.Hi = Seconds(Clock::now());
    return b;
}

struct Sweep {
    std::vector<uint16_t> Words;  // registers 0..40099
    Bracket First;                // the request that read word 9
    Bracket Last;
    bool Ok = false;
};

// One pass over all registers in 125-register requests, as the program's block read.
Sweep ReadAll(modbus_t* ctx) {
    Sweep s;
    s.Words.assign(RegisterCount, 0);
    for (uint32_t first = 0; first < RegisterCount; first += 125) {
        const int n = static_cast<int>(std::min<uint32_t>(125, RegisterCount - first));
        Bracket b;
        b.Lo = Seconds(Clock::now());
        if (modbus_read_registers(ctx, static_cast<int>(first), n, &s.Words[first]) != n) {
            ADD_FAILURE() << "read at " << first << ": " << modbus_strerror(errno);
            return s;
        }
        b.Hi = Seconds(Clock::now());
        if (first == 0) s.First = b;
        s.Last = b;
    }
    s.Ok = true;
    return s;
}

// Checks a sweep against the ring of a reset at `reset` and `rate` samples per second:
// word 9 must be the count due when it was read, within the brackets; every entry must hold
// the sample it held then, or a newer sample for that entry written during the sweep, or
// 0 if no sample had reached it. Returns the count at the read of word 9.
uint64_t ExpectRing(const Sweep& s, const Bracket& reset, double rate) {
    const uint64_t lo = TimeRing::DueSamples(s.First.Lo - reset.Hi, rate);
    const uint64_t hi = TimeRing::DueSamples(s.First.Hi - reset.Lo, rate);
    const uint64_t end = TimeRing::DueSamples(s.Last.Hi - reset.Lo, rate);
    if (hi - lo >= RingEntries) {
        ADD_FAILURE() << "the requests were too slow to place word 9: " << lo << ".." << hi;
        return 0;
    }
    const uint16_t position = s.Words[RegRingWritePosition];
    uint64_t due = lo + (position + RingEntries - lo % RingEntries) % RingEntries;
    if (due > hi) {
        ADD_FAILURE() << "word 9 = " << position << " does not fit " << lo << ".." << hi
                      << " samples at " << rate << " Hz";
        return 0;
    }
    int wrong = 0;
    for (uint64_t k = 0; k < RingEntries; ++k) {
        const uint16_t got = s.Words[RingFirstRegister + k];
        // The newest sample of this entry when word 9 was read, and the later ones.
        uint64_t n = k < due ? k + (due - 1 - k) / RingEntries * RingEntries : k;
        bool fits = got == 0 && k >= due;
        for (; !fits && n < end; n += RingEntries) fits = got == SampleValue(n);
        if (!fits && ++wrong <= 5)
            ADD_FAILURE() << "entry " << k << " = " << got << " with " << due << " samples due";
    }
    EXPECT_EQ(wrong, 0);
    return due;
}

TEST(EmulatorRingWire, FillsAtTheChosenRateAndRestartsOnReset) {
    struct Case {
        const char* Name;
        QStringList Args;
        bool Rtu;
        uint16_t Reg25;
        uint16_t Reg26;
        double Rate;
        int WaitMs;
    };
    const std::vector<Case> cases = {
        {"internal generator, 10 kHz", {}, false, 0, 0, 10000, 300},
        {"divider 4, over the pty", {"--rtu"}, true, 0, 4, 2000, 300},
        {"SYNC at 2500 Hz, divider 1", {"--sync-hz", "2500"}, false, 1, 1, 1250, 300},
        {"base clock 100 kHz, wrapped", {"--base-clock-hz", "1e5"}, false, 0, 0, 1e5, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EmulatorProcess emu;
        ASSERT_TRUE(emu.Start(c.Args)) << emu.ErrorText().toStdString();
        ModbusPtr ctx = c.Rtu ? ConnectRtu(emu.PtyPath()) : ConnectTcp(emu.TcpPort());
        ASSERT_TRUE(ctx);
        // The second round shows that 16 := 2 restarts from sample 0 with an empty ring.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const Bracket reset = StartBuffering(ctx.get(), c.Reg25, c.Reg26);
            std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? c.WaitMs : 50));
            const Sweep s = ReadAll(ctx.get());
            ASSERT_TRUE(s.Ok);
            const uint64_t due = ExpectRing(s, reset, c.Rate);
            EXPECT_GT(due, 0u);
            if (round == 0 && c.WaitMs * c.Rate / 1000 > RingEntries) {
                EXPECT_GE(due, RingEntries) << "expected a wrapped ring";
            }
        }
    }
}

TEST(EmulatorRingWire, StallAnswersNothingWhileTheRingFills) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--fault-origin", "reset", "--stall-at-ms", "300", "--stall-ms", "400"}))
        << emu.ErrorText().toStdString();
    constexpr int timeoutMs = 100;
    ModbusPtr ctx = ConnectTcp(emu.TcpPort(), timeoutMs);
    ASSERT_TRUE(ctx);
    const Bracket reset = StartBuffering(ctx.get(), 0, 0);
    // Where the stall may lie, and where it lies for sure.
    const Bracket stall{reset.Lo + 0.3, reset.Hi + 0.7};
    const Bracket surely{reset.Hi + 0.3, reset.Lo + 0.7};

    // Runs of good and failed reads, in order: good, failed, good.
    std::vector<bool> runs;
    uint16_t words[10];
    while (Seconds(Clock::now()) < reset.Hi + 1.0) {
        const double sent = Seconds(Clock::now());
        const bool ok = modbus_read_registers(ctx.get(), 0, 10, words) == 10;
        const double back = Seconds(Clock::now());
        if (ok) {
            EXPECT_FALSE(sent >= surely.Lo && back < surely.Hi)
                << "answered inside the stall, " << sent - reset.Lo << " s after the reset";
        } else {
            EXPECT_TRUE(back >= stall.Lo && sent <= stall.Hi)
                << "failed outside the stall, " << sent - reset.Lo << " s after the reset";
        }
        if (runs.empty() || runs.back() != ok) runs.push_back(ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(runs, (std::vector<bool>{true, false, true}));

    // The ring went on during the stall: word 9 fits the time since the reset.
    const Sweep s = ReadAll(ctx.get());
    ASSERT_TRUE(s.Ok);
    EXPECT_GT(ExpectRing(s, reset, 10000), 10000u);
}

TEST(EmulatorRingWire, DisconnectClosesEveryConnectionOnce) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu", "--fault-origin", "reset", "--disconnect-at-ms", "300"}))
        << emu.ErrorText().toStdString();
    ModbusPtr a = ConnectTcp(emu.TcpPort(), 200);
    ModbusPtr b = ConnectTcp(emu.TcpPort(), 200);
    ModbusPtr rtu = ConnectRtu(emu.PtyPath(), 1, 200);
    ASSERT_TRUE(a && b && rtu);
    uint16_t word = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Nothing happens before the first reset.
    ASSERT_EQ(modbus_read_registers(a.get(), 0, 1, &word), 1);
    const Bracket reset = StartBuffering(a.get(), 0, 0);

    double failedAt = 0;
    while (Seconds(Clock::now()) < reset.Hi + 1.0) {
        if (modbus_read_registers(a.get(), 0, 1, &word) != 1) {
            failedAt = Seconds(Clock::now());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(failedAt, 0) << "the connection was not closed";
    EXPECT_GE(failedAt, reset.Lo + 0.3);
    EXPECT_EQ(modbus_read_registers(b.get(), 0, 1, &word), -1)
        << "the idle connection was left open";

    // The port still listens; a new connection is served and not closed again. The serial
    // line never noticed.
    ModbusPtr again = ConnectTcp(emu.TcpPort(), 200);
    ASSERT_TRUE(again);
    while (Seconds(Clock::now()) < reset.Hi + 1.0) {
        ASSERT_EQ(modbus_read_registers(again.get(), 0, 1, &word), 1);
        ASSERT_EQ(modbus_read_registers(rtu.get(), 0, 1, &word), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace
