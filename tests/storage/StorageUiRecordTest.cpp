// Recordings from the sensor emulator through the main window, by control names: over
// TCP with and without live drawing, over a pty, through a stall and a dropped
// connection, up to a full store, and a Record whose store the address space cannot
// hold. After Stop every stored value must be the emulator's sample of that number.

#include <sys/resource.h>

#include <QCheckBox>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "StorageTestSupport.h"
#include "StorageUiSupport.h"
#include "link/ComPorts.h"
#include "link/ModBus.h"
#include "monitor/DistanceTab.h"
#include "sensor_emulator/SampleSignal.h"
#include "storage/StorageFiles.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

// Register 5 of the emulator is 100: 100 / 32768 mm per count.
constexpr double kScale = 100.0 / 32768.0;
constexpr int kCom = 11;
// At the emulator's 10 kHz the ring of 40000 entries spans 4 s; a recording this long
// goes round it more than twice.
constexpr int kRecordMs = 9000;
constexpr int kRate = 10000;

// The first stored value that is not the emulator's sample of its number, or -1.
int64_t FirstWrongValue(const TDataStore& store) {
    for (int64_t i = 0; i < store.StoreCount(); ++i) {
        const float want = float(double(sensorsim::SampleValue(uint64_t(i))) * kScale);
        if (std::memcmp(&store.D()[i], &want, 4) != 0) return i;
    }
    return -1;
}

class StorageUiRecord : public StorageWindow {
protected:
    void TearDown() override {
        Disconnect();
        StorageWindow::TearDown();
        TCP_Disconnect();
        ClosePort(kCom);
        emu.Stop();
    }

    void StartEmulator(const QStringList& args = {}) {
        ASSERT_TRUE(emu.Start(args)) << emu.ErrorText().toStdString();
    }
    // Records for `ms`, then Stop. `drawn` tells whether the live charts were drawn.
    void Record(int ms, bool& drawn) {
        QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
        ASSERT_EQ(PollMode(), pmStorage);
        ASSERT_FALSE(tab->BB_DS_Record->isEnabled());
        Pump(ms);
        drawn = charts->DrawnCount() > 0;
        QTest::mouseClick(tab->BB_DS_Stop, Qt::LeftButton);
        EXPECT_EQ(PollMode(), pmMonitor);
        EXPECT_TRUE(tab->BB_DS_Record->isEnabled());
    }
    // Every value of a recording of about `ms` at 10 kHz, in order, none missing.
    void ExpectWholeRecording(int ms) {
        EXPECT_GE(Store().StoreCount(), int64_t(kRate) * ms / 1000 * 8 / 10);
        EXPECT_EQ(FirstWrongValue(Store()), -1);
        EXPECT_EQ(Store().AllocatedValues(), std::size_t(Store().StoreCount()));
        EXPECT_TRUE(messages.Entries().isEmpty());
        ExpectWholeRecordShown();
    }

public:
    // Connects, limits the address space below what a full store needs and presses
    // Record; returns 0 when the refusal was reported and the program went on polling.
    int RecordUnderAddressLimit() {
        const int code = RecordUnderLimit();
        // The process ends without destructors: the emulator must not outlive it.
        Disconnect();
        emu.Stop();
        return code;
    }

private:
    int RecordUnderLimit() {
        if (!emu.Start()) return 2;
        ConnectTcp(emu.TcpPort());
        if (!form->LinkConnected()) return 3;
        if (!WaitUntil([&] { return form->DeviceLink->PollState.LinkOk.load(); })) return 4;
        const int64_t vm = VmSizeBytes();
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(vm + (int64_t(256) << 20));
        if (vm <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 5;
        QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
        if (messages.PlainMessages() != QStringList{MsgText[0]}) return 6;
        if (PollMode() != pmMonitor || !tab->BB_DS_Record->isEnabled()) return 7;
        if (Store().IsRecording() || Store().StoreCount() != 0) return 8;
        const uint64_t turns = form->DeviceLink->Opros_Contr->Turns();
        if (!WaitUntil([&] { return form->DeviceLink->Opros_Contr->Turns() > turns + 5; }))
            return 9;
        std::fputs("survived\n", stderr);
        return 0;
    }

protected:
    EmulatorProcess emu;
};

TEST_F(StorageUiRecord, TcpRecordingsKeepEverySampleWithAndWithoutDrawing) {
    StartEmulator();
    ConnectTcp(emu.TcpPort());
    for (bool visualisation : {true, false}) {
        SCOPED_TRACE(visualisation ? "drawn" : "not drawn");
        tab->CB_OffVisualization->setChecked(!visualisation);
        bool drawn = false;
        Record(kRecordMs, drawn);
        EXPECT_EQ(drawn, visualisation);
        ExpectWholeRecording(kRecordMs);
    }
    EXPECT_EQ(form->DeviceLink->PollState.ErrCount.load(), 0u);

    // The recording saved as .bin and opened again is the same, bit for bit.
    const std::vector<float> recorded(Store().D(), Store().D() + Store().StoreCount());
    Save(1, exeDir.filePath("recording.bin"));
    ASSERT_EQ(QFile(exeDir.filePath("recording.bin")).size(), qint64(recorded.size() * 4));
    Open(1, exeDir.filePath("recording.bin"));
    ASSERT_EQ(Store().StoreCount(), int32_t(recorded.size()));
    EXPECT_EQ(std::memcmp(Store().D(), recorded.data(), recorded.size() * 4), 0);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(StorageUiRecord, PtyRecordingKeepsEverySample) {
    StartEmulator(
        {"--no-tcp", "--rtu", "--link-dir", ComLinkDir(), "--com", QString::number(kCom)});
    ConnectRtu(kCom);
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLink->PollState.LinkOk.load(); }));
    bool drawn = false;
    Record(kRecordMs, drawn);
    EXPECT_TRUE(drawn);
    ExpectWholeRecording(kRecordMs);
}

TEST_F(StorageUiRecord, StallAndDisconnectShorterThanTheRingLoseNothing) {
    // 2 s into the recording the emulator answers nothing for 1.5 s; at 5 s it drops
    // the connection. Both are shorter than the ring's 4 s.
    StartEmulator({"--fault-origin", "reset", "--stall-at-ms", "2000", "--stall-ms", "1500",
                   "--disconnect-at-ms", "5000"});
    ConnectTcp(emu.TcpPort());
    bool drawn = false;
    Record(7500, drawn);
    EXPECT_GT(form->DeviceLink->PollState.ErrCount.load(), 0u);  // the faults did happen
    ExpectWholeRecording(7500);
}

TEST_F(StorageUiRecord, FullStoreEndsTheRecordingAndShowsTheWholeRecord) {
    constexpr int32_t capacity = 25'000;  // 2.5 s at 10 kHz
    tab->ReplaceDataStore(capacity);
    StartEmulator();
    ConnectTcp(emu.TcpPort());
    QTest::mouseClick(tab->BB_DS_Record, Qt::LeftButton);
    ASSERT_EQ(PollMode(), pmStorage);
    ASSERT_TRUE(WaitUntil([&] { return tab->BB_DS_Record->isEnabled(); }, 10000));
    EXPECT_EQ(PollMode(), pmMonitor);
    // The recording ends once fewer than two places are left: the last read decides
    // whether it filled them.
    EXPECT_GE(Store().StoreCount(), capacity - TDataStore::CapacityReserve);
    EXPECT_LE(Store().StoreCount(), capacity);
    EXPECT_EQ(Store().AllocatedValues(), std::size_t(Store().StoreCount()));
    EXPECT_EQ(FirstWrongValue(Store()), -1);
    ExpectWholeRecordShown();
    // The polling goes back to monitoring: the distance keeps coming.
    const QString shown = form->TabSheet_Dis->P_Distance->text();
    EXPECT_TRUE(WaitUntil([&] { return form->TabSheet_Dis->P_Distance->text() != shown; }));
}

using StorageUiRecordDeathTest = StorageUiRecord;

// Record in a child process whose address space cannot hold the full store: the memory
// message is shown, nothing starts, and the program goes on.
TEST_F(StorageUiRecordDeathTest, RecordWithoutMemoryReportsItAndGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RecordUnderAddressLimit()), ::testing::ExitedWithCode(0), "survived");
#endif
}

}  // namespace
