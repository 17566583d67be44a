// The polling thread against a sick sensor: replies lost now and then, and replies that
// trickle in. The test thread plays the GUI thread.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <span>

#include "core/Paths.h"
#include "link/ModBus.h"
#include "link/OprosContr.h"
#include "sensor_emulator/BufferMode.h"
#include "support/WaitUntil.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

const QString kLoopback = QStringLiteral("127.000.000.001");

class LinkPollLoss : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(exeDir.isValid());
        SetExeDirOverride(exeDir.path());
        ASSERT_TRUE(state.AllocateRegImage());
        thread = std::make_unique<TOprosContr>(state);
        thread->RefreshDistanceView = [this] { ++refreshes; };
    }

    void TearDown() override {
        if (thread) StopPolling(*thread, state);
        thread.reset();
        TCP_Disconnect();
        SetExeDirOverride({});
    }

    // Polls the emulator started with `faults` over TCP, as the connect handler leaves it.
    void StartTcp(const QStringList& faults, uint16_t timeoutMs) {
        ASSERT_TRUE(emu.Start(faults)) << emu.ErrorText().toStdString();
        TLinkTarget target;
        target.IP = kLoopback;
        target.Port = emu.TcpPort();
        TCP_Connect(kLoopback.toStdU16String().c_str(), target.Port, timeoutMs);
        state.LinkKind = lkTcp;
        thread->SetTarget(target);
        thread->Start();
    }

    QTemporaryDir exeDir;
    TPollState state;
    std::unique_ptr<TOprosContr> thread;
    EmulatorProcess emu;
    int refreshes = 0;  // written on this thread
};

// One reply in a hundred is lost, about three in every block read: no block turn fails,
// every word of every block is the sensor's, and every loss shows in the error count.
TEST_F(LinkPollLoss, LightReplyLossCostsNoBlockTurnAndEveryLossIsCounted) {
    std::atomic<int> intakes{0}, badBlocks{0};
    thread->StorageIntake = [&](std::span<const uint16_t> words, double) {
        bool good = words.size() == TOprosContr::BlockRegs && words[0] == 0x0104;
        for (std::size_t a = 100; good && a < words.size(); ++a)
            good = words[a] == sensorsim::PatternBuffer::PatternWord(uint32_t(a));
        if (!good) ++badBlocks;
        ++intakes;
    };
    state.PollMode = pmStorage;  // every turn is a block read
    StartTcp({"--drop-every", "100"}, 300);
    const bool enough = WaitUntil([&] { return intakes >= 5; }, 30000);
    // The intake refers to this test's locals.
    ASSERT_TRUE(StopPolling(*thread, state));
    ASSERT_TRUE(enough);

    const uint64_t turns = thread->Turns();
    EXPECT_EQ(uint64_t(intakes.load()), turns) << "a block turn failed";
    EXPECT_EQ(badBlocks, 0);
    // Every request sent is a reply the emulator counts, those sent again included.
    const uint32_t errors = state.ErrCount.load();
    const uint64_t lost = (turns * 321 + errors) / 100;
    EXPECT_GE(lost, 16u);
    EXPECT_GE(errors, lost);
    EXPECT_TRUE(state.LinkOk.load());
}

// Every gap between the bytes is far inside the timeout, yet each reply would take 3 s:
// the turns fail and count, and no distance is shown as if the sensor answered.
TEST_F(LinkPollLoss, TricklingSensorFailsEveryTurnAndIsCounted) {
    StartTcp({"--trickle-ms", "20"}, 1000);
    EXPECT_TRUE(WaitUntil([&] { return state.ErrCount.load() >= 2; }, 10000));
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(state.LinkOk.load());
}

}  // namespace
