// The polling thread against the sensor emulator: monitor turns over TCP and RTU, the
// write drain, a lost and returning sensor, the block modes with their intakes and timer
// hand-over, and stopping. The test thread plays the GUI thread.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "LinkTestSupport.h"
#include "core/Global.h"
#include "core/Paths.h"
#include "link/ComPorts.h"
#include "link/ModBus.h"
#include "link/OprosContr.h"
#include "sensor_emulator/BufferMode.h"
#include "sensor_emulator/SampleSignal.h"
#include "support/MessageRecorder.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

constexpr uint8_t kCom = 7;
const QString kLoopback = QStringLiteral("127.000.000.001");

class LinkPoll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(exeDir.isValid());
        SetExeDirOverride(exeDir.path());
        ASSERT_TRUE(state.AllocateRegImage());
        thread = std::make_unique<TOprosContr>(state);
        thread->RefreshDistanceView = [this] {
            ++refreshes;
            refreshedThisTurn = true;
            if (onRefresh) onRefresh();
        };
        thread->UpdateStatusLine = [this] {
            ++statuses;
            turnLog.push_back({state.ErrCount.load(), refreshedThisTurn});
            refreshedThisTurn = false;
        };
    }

    void TearDown() override {
        onRefresh = nullptr;  // it may refer to the finished test's locals
        if (thread) StopPolling(*thread, state);
        thread.reset();
        TCP_Disconnect();
        ClosePort(kCom);
        SetExeDirOverride({});
    }

    // The emulator on TCP and the thread polling it, as the connect handler leaves them.
    void StartTcp(const QStringList& emulatorArgs = {}, uint16_t timeoutMs = 1000) {
        ASSERT_TRUE(emu.Start(emulatorArgs)) << emu.ErrorText().toStdString();
        TLinkTarget target;
        target.IP = kLoopback;
        target.Port = emu.TcpPort();
        TCP_Connect(kLoopback.toStdU16String().c_str(), target.Port, timeoutMs);
        state.LinkKind = lkTcp;
        thread->SetTarget(target);
        thread->Start();
    }

    uint16_t Image(int reg) const { return state.RegImage[reg].load(); }

    // Waits until the thread has taken every pending write and finished the turn that
    // sent them.
    bool WaitWritesSent() {
        if (!WaitUntil([&] { return state.Writes.WriteMask() == 0; })) return false;
        const uint64_t after = thread->Turns() + 2;
        return WaitUntil([&] { return thread->Turns() >= after; });
    }

    struct TurnRecord {
        uint32_t ErrCount;
        bool Refreshed;
    };

    QTemporaryDir exeDir;
    TPollState state;
    std::unique_ptr<TOprosContr> thread;
    EmulatorProcess emu;
    // Written by the callbacks, which run on this thread.
    int refreshes = 0;
    int statuses = 0;
    bool refreshedThisTurn = false;
    std::vector<TurnRecord> turnLog;
    std::function<void()> onRefresh;
};

TEST_F(LinkPoll, MonitorTurnsMirrorTheEmulatorOverTcp) {
    StartTcp();
    OutsideMaster outside(emu.TcpPort());
    ASSERT_TRUE(outside.Ok());

    // Inside the refresh the polling thread waits, so the image is exactly what its read
    // brought; the outside master reads right after it.
    std::optional<std::array<uint16_t, 73>> direct;
    std::array<uint16_t, 73> image{};
    onRefresh = [&] {
        if (direct) return;
        for (int i = 0; i < 73; ++i) image[i] = Image(i);
        direct = outside.ReadParams();
    };
    ASSERT_TRUE(WaitUntil([&] { return direct.has_value(); }));
    for (int i = 0; i < 73; ++i) {
        if (i == 6) continue;
        EXPECT_EQ(image[i], (*direct)[i]) << "register " << i;
    }
    // The distance moves at most ~20000 counts/s; the two reads are a millisecond apart.
    EXPECT_NEAR(image[6], (*direct)[6], 2000);
    EXPECT_EQ(state.DistScale.load(), 100 / 32768.0);
    EXPECT_TRUE(state.LinkOk.load());
    EXPECT_EQ(state.ErrCount.load(), 0u);
    EXPECT_FALSE(state.ScanTurn.load());

    std::set<uint16_t> distances;
    onRefresh = [&] {
        const uint16_t d = Image(6);
        EXPECT_GE(d, MinDistanceCounts);
        EXPECT_LE(d, MaxDistanceCounts);
        distances.insert(d);
    };
    EXPECT_TRUE(WaitUntil([&] { return distances.size() >= 5; }));

    // Whatever changes in the sensor shows in the image.
    ASSERT_TRUE(outside.Write(17, 1234));
    EXPECT_TRUE(WaitUntil([&] { return Image(17) == 1234; }));
    // Every good turn refreshed before it updated the status line.
    for (const TurnRecord& t : turnLog) EXPECT_TRUE(t.Refreshed);
}

TEST_F(LinkPoll, MonitorTurnsOverRtuOnALinkedPort) {
    ASSERT_TRUE(emu.Start(
        {"--no-tcp", "--rtu", "--link-dir", ComLinkDir(), "--com", QString::number(kCom)}))
        << emu.ErrorText().toStdString();
    TLinkTarget target;
    target.ComPort = TComPort{kCom, 115200, 8, 0, 0, 1000, 1};
    OpenPort(kCom, 115200, 0, 0, 1000);
    state.LinkKind = lkSerial;
    thread->SetTarget(target);
    ASSERT_TRUE(QueueWrite(state, 17, 1250));
    thread->Start();

    ASSERT_TRUE(WaitUntil([&] { return refreshes >= 3; }));
    const struct {
        int Reg;
        uint16_t Value;
    } known[] = {{0, 0x0104}, {1, 0x0308}, {4, 50}, {5, 100}, {13, 1000}, {42, 1}, {71, 365}};
    for (const auto& k : known) EXPECT_EQ(Image(k.Reg), k.Value) << "register " << k.Reg;
    EXPECT_TRUE(WaitUntil([&] { return Image(17) == 1250; }));
    EXPECT_TRUE(state.LinkOk.load());
    EXPECT_EQ(state.ErrCount.load(), 0u);
}

TEST_F(LinkPoll, PendingWritesAreSentTwiceAtMostThenDropped) {
    StartTcp();
    OutsideMaster outside(emu.TcpPort());
    ASSERT_TRUE(outside.Ok());
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= 1; }));

    const struct {
        const char* Name;
        std::vector<TPendingWrite> Writes;
        int Reg;
        uint16_t Expected;
        uint32_t Errors;  // failed attempts this case adds
    } cases[] = {
        {"plain row", {{17, 1250}}, 17, 1250, 0},
        {"read-only row", {{0, 5}}, 0, 0x0104, 2},
        {"value out of range", {{17, 9999}}, 17, 1250, 2},
        {"protected row without the unlock", {{58, 0x0202}}, 58, 0x0200, 2},
        {"protected row after 16 := 5", {{16, 5}, {58, 0x0202}}, 58, 0x0202, 0},
        {"a refused write does not hold back the next", {{0, 1}, {18, 20}}, 18, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const uint32_t before = state.ErrCount.load();
        for (const TPendingWrite& w : c.Writes) ASSERT_TRUE(QueueWrite(state, w.Reg, w.Val));
        ASSERT_TRUE(WaitWritesSent());
        EXPECT_EQ(outside.Read(c.Reg), c.Expected);
        EXPECT_EQ(state.ErrCount.load() - before, c.Errors);
        EXPECT_TRUE(WaitUntil([&] { return Image(c.Reg) == c.Expected; }));
    }
}

TEST_F(LinkPoll, WriteQueuedWhileStoppedGoesOutAtTheFirstGoodRead) {
    ASSERT_TRUE(QueueWrite(state, 17, 1300));
    Pump(50);
    EXPECT_EQ(state.Writes.WriteMask(), 1);  // nobody takes it while stopped
    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return Image(17) == 1300; }));
    OutsideMaster outside(emu.TcpPort());
    EXPECT_EQ(outside.Read(17), 1300);
}

TEST_F(LinkPoll, SeventeenthPendingWriteIsRefusedWithNoAccess) {
    MessageRecorder messages;
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(QueueWrite(state, uint16_t(20 + i), uint16_t(i)));
    EXPECT_TRUE(messages.Entries().isEmpty());
    EXPECT_FALSE(QueueWrite(state, 40, 1));
    EXPECT_EQ(messages.PlainMessages(), QStringList{"Нет доступа"});
    // WriteAndWait gives up at once on a full queue, with the same message.
    EXPECT_FALSE(WriteAndWait(state, 41, 1));
    EXPECT_EQ(messages.PlainMessages(), QStringList({"Нет доступа", "Нет доступа"}));
    EXPECT_TRUE(messages.Warnings().isEmpty());
    const std::vector<TPendingWrite> kept = state.Writes.Take();
    ASSERT_EQ(kept.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kept[i], (TPendingWrite{uint16_t(20 + i), uint16_t(i)}));
}

TEST_F(LinkPoll, WriteAndWaitReportsWhetherTheThreadTookTheWrite) {
    // Stopped: about a second of waiting, then false; the write stays queued.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(WriteAndWait(state, 17, 1250));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(state.Writes.WriteMask(), 1);

    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return Image(17) == 1250; }));
    // Taken is all it promises: a write the sensor refuses twice still counts as taken.
    const uint32_t before = state.ErrCount.load();
    EXPECT_TRUE(WriteAndWait(state, 0, 7));
    ASSERT_TRUE(WaitWritesSent());
    EXPECT_EQ(state.ErrCount.load() - before, 2u);
}

TEST_F(LinkPoll, ABlockTurnSendsQueuedWritesRightBeforeItsRead) {
    // A recording starts by queuing the buffer reset with the change of mode: the turn
    // that takes it must read the ring the reset began, from sample 0 on.
    std::vector<uint16_t> first;
    std::atomic<bool> got{false};
    thread->StorageIntake = [&](std::span<const uint16_t> words, double) {
        if (got) return;
        first.assign(words.begin(), words.end());
        got = true;
    };
    ASSERT_TRUE(QueueWrite(state, 26, 0));
    ASSERT_TRUE(QueueWrite(state, 16, CmdResetBuffering));
    state.PollMode = pmStorage;  // no monitor turn ever runs
    StartTcp();
    const bool read = WaitUntil([&] { return got.load(); });
    // The intake refers to this test's locals.
    ASSERT_TRUE(StopPolling(*thread, state));
    ASSERT_TRUE(read);
    EXPECT_EQ(state.Writes.WriteMask(), 0);
    ASSERT_EQ(first.size(), std::size_t(TOprosContr::BlockRegs));
    const uint16_t written = first[sensorsim::RegRingWritePosition];
    // 10 kHz: the read came within a second of the reset.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 10000);
    for (uint32_t k = 0; k < sensorsim::RingEntries; ++k) {
        const uint16_t want = k < written ? sensorsim::SampleValue(k) : 0;
        ASSERT_EQ(first[sensorsim::RingFirstRegister + k], want) << "entry " << k;
    }
}

TEST_F(LinkPoll, LostSensorCountsEveryFailedTurnAndPollingResumesAlone) {
    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= 3; }));
    emu.Stop();
    const auto failedTurns = [&] {
        return std::count_if(turnLog.begin(), turnLog.end(),
                             [](const TurnRecord& t) { return !t.Refreshed; });
    };
    ASSERT_TRUE(WaitUntil([&] { return failedTurns() >= 20; }));
    EXPECT_FALSE(state.LinkOk.load());
    // A failed turn skips the refresh, still updates the status line, and adds one error.
    for (std::size_t i = 1; i < turnLog.size(); ++i) {
        if (turnLog[i].Refreshed || turnLog[i - 1].Refreshed) continue;
        EXPECT_EQ(turnLog[i].ErrCount, turnLog[i - 1].ErrCount + 1) << "turn " << i;
    }

    ASSERT_TRUE(emu.Restart()) << emu.ErrorText().toStdString();
    const int before = refreshes;
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= before + 3; }));
    EXPECT_TRUE(state.LinkOk.load());
    EXPECT_EQ(Image(0), 0x0104);
    const uint32_t errors = state.ErrCount.load();
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= before + 20; }));
    EXPECT_EQ(state.ErrCount.load(), errors);
}

TEST_F(LinkPoll, BlockModesFeedTheirIntakeAndHandTheTimerToTheGui) {
    // Both intakes check every buffer word of every read against the emulator's pattern.
    std::atomic<int> scanReads{0}, storageReads{0}, badReads{0};
    const auto check = [&badReads](std::span<const uint16_t> words, double scale) {
        bool good =
            words.size() == TOprosContr::BlockRegs && words[0] == 0x0104 && scale == 100 / 32768.0;
        for (std::size_t a = 100; good && a < words.size(); ++a)
            good = words[a] == sensorsim::PatternBuffer::PatternWord(uint32_t(a));
        if (!good) ++badReads;
    };
    thread->ScanIntake = [&](std::span<const uint16_t> w, double s) {
        check(w, s);
        ++scanReads;
    };
    thread->StorageIntake = [&](std::span<const uint16_t> w, double s) {
        check(w, s);
        ++storageReads;
    };
    // The turns' signals arm the timers as the tabs do; the timers' handlers disarm them
    // first, as the real ones do.
    QTimer scanTimer, storageTimer;
    int scanTicks = 0, storageTicks = 0;
    for (auto [timer, ticks, done] :
         {std::tuple{&scanTimer, &scanTicks, &TOprosContr::ScanTurnDone},
          {&storageTimer, &storageTicks, &TOprosContr::StorageTurnDone}}) {
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, [timer, ticks] {
            timer->stop();
            ++*ticks;
        });
        QObject::connect(thread.get(), done, timer, [timer] {
            if (!timer->isActive()) timer->start();
        });
    }
    std::atomic<bool>& storageTimerBusy = state.StorageTimerBusy;
    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= 1; }));

    state.PollMode = pmScan;
    const int monitorRefreshes = refreshes;
    ASSERT_TRUE(WaitUntil([&] { return scanReads >= 5 && scanTicks >= 3; }));
    EXPECT_TRUE(state.ScanTurn.load());
    EXPECT_LE(refreshes, monitorRefreshes + 1);  // only a turn already under way
    EXPECT_EQ(Image(100), sensorsim::PatternBuffer::PatternWord(100));
    EXPECT_EQ(Image(40099), sensorsim::PatternBuffer::PatternWord(40099));

    // While the storage timer's handler runs, the turns leave the timer alone.
    storageTimerBusy = true;
    state.PollMode = pmStorage;
    ASSERT_TRUE(WaitUntil([&] { return storageReads >= 5; }));
    Pump(200);
    EXPECT_EQ(storageTicks, 0);
    EXPECT_FALSE(storageTimer.isActive());
    EXPECT_FALSE(state.ScanTurn.load());
    storageTimerBusy = false;
    EXPECT_TRUE(WaitUntil([&] { return storageTicks >= 3; }));
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(state.ErrCount.load(), 0u);
    StopPolling(*thread, state);
}

// One reply in a hundred is lost, about three in every block read: no block turn fails,
// every word of every block is the sensor's, and every loss shows in the error count.
TEST_F(LinkPoll, LightReplyLossCostsNoBlockTurnAndEveryLossIsCounted) {
    std::atomic<int> intakes{0}, badBlocks{0};
    thread->StorageIntake = [&](std::span<const uint16_t> words, double) {
        bool good = words.size() == TOprosContr::BlockRegs && words[0] == 0x0104;
        for (std::size_t a = 100; good && a < words.size(); ++a)
            good = words[a] == sensorsim::PatternBuffer::PatternWord(uint32_t(a));
        if (!good) ++badBlocks;
        ++intakes;
    };
    state.PollMode = pmStorage;  // every turn is a block read
    StartTcp({"--drop-every", "100"}, 500);
    const bool enough = WaitUntil([&] { return intakes >= 4; }, 30000);
    // The intake refers to this test's locals. A turn that waits out lost replies on a
    // busy machine may outlast one StopPolling.
    ASSERT_TRUE(WaitUntil([&] { return StopPolling(*thread, state); }, 30000));
    ASSERT_TRUE(enough);

    const uint64_t turns = thread->Turns();
    EXPECT_EQ(uint64_t(intakes.load()), turns) << "a block turn failed";
    EXPECT_EQ(badBlocks, 0);
    // Every request sent is a reply the emulator counts, those sent again included.
    const uint32_t errors = state.ErrCount.load();
    const uint64_t lost = (turns * 321 + errors) / 100;
    EXPECT_GE(lost, 12u);
    EXPECT_GE(errors, lost);
    EXPECT_TRUE(state.LinkOk.load());
}

// Every gap between the bytes is far inside the timeout, yet each reply would take 3 s:
// the turns fail and count, and no distance is shown as if the sensor answered.
TEST_F(LinkPoll, TricklingSensorFailsEveryTurnAndIsCounted) {
    StartTcp({"--trickle-ms", "20"});
    EXPECT_TRUE(WaitUntil([&] { return state.ErrCount.load() >= 2; }, 10000));
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(state.LinkOk.load());
}

TEST_F(LinkPoll, AGuiThatFallsBehindGetsOneTurnDoneSignalNotOnePerTurn) {
    int storageDone = 0;
    QObject::connect(thread.get(), &TOprosContr::StorageTurnDone, [&] { ++storageDone; });
    state.PollMode = pmStorage;
    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return storageDone >= 1; }));
    // This thread leaves its events alone while several turns run, then stops the
    // thread without pumping (storage turns make no synchronised calls).
    const uint64_t turns = thread->Turns();
    while (thread->Turns() < turns + 5) QThread::msleep(5);
    thread->Stop();
    ASSERT_TRUE(thread->wait(10000));
    const int before = storageDone;
    QCoreApplication::sendPostedEvents(thread.get(), QEvent::MetaCall);
    EXPECT_EQ(storageDone, before + 1);
}

TEST_F(LinkPoll, AnExceptionInsideATurnCostsThatTurnOnly) {
    std::atomic<int> intakes{0};
    thread->StorageIntake = [&](std::span<const uint16_t>, double) {
        ++intakes;
        throw std::runtime_error("intake failed");
    };
    int throwingRefreshes = 0;
    thread->RefreshDistanceView = [&] {
        ++throwingRefreshes;
        throw std::bad_alloc();
    };
    StartTcp();
    // The refresh throws on the GUI thread; the turn ends there, before the status line.
    ASSERT_TRUE(WaitUntil([&] { return throwingRefreshes >= 5; }));
    EXPECT_EQ(statuses, 0);
    state.PollMode = pmStorage;
    ASSERT_TRUE(WaitUntil([&] { return intakes >= 5; }));
    EXPECT_TRUE(StopPolling(*thread, state));
    EXPECT_TRUE(state.TurnDone.load());
}

TEST_F(LinkPoll, StoppingWaitsOutASynchronisedCallAndDestructionNeverHangs) {
    // Never started: nothing to wait for.
    EXPECT_TRUE(StopPolling(*thread, state));

    // The thread waits inside a slow refresh; StopPolling runs it and the thread ends.
    onRefresh = [] { QThread::msleep(30); };
    StartTcp();
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= 2; }));
    EXPECT_TRUE(StopPolling(*thread, state));
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(state.TurnDone.load());
    const int afterStop = refreshes;
    Pump(50);
    EXPECT_EQ(refreshes, afterStop);

    // A stop asked for and taken back at once (a reconnect after a stop that gave up)
    // leaves a thread that still polls.
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return refreshes >= afterStop + 2; }));
    thread->Stop();
    thread->Start();
    const int restarted = refreshes;
    EXPECT_TRUE(WaitUntil([&] { return refreshes >= restarted + 5; }));
    EXPECT_TRUE(thread->isRunning());

    // Destroyed while polling: it stops, and calls it had queued are dropped rather than
    // run into a departed owner.
    thread.reset();
    const int afterDestroy = refreshes;
    Pump(50);
    EXPECT_EQ(refreshes, afterDestroy);
}

TEST_F(LinkPoll, PollingWithoutARegisterImageStillRuns) {
    // The image allocation failed at start-up: reads still run and set the link state.
    state.RegImage.reset();
    StartTcp();
    EXPECT_TRUE(WaitUntil([&] { return refreshes >= 3; }));
    EXPECT_TRUE(state.LinkOk.load());
    EXPECT_EQ(state.DistScale.load(), 100 / 32768.0);
}

}  // namespace
