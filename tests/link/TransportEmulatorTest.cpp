// The transport against the sensor emulator: over loopback TCP (always addressed as
// "127.000.000.001", the form the settings hand over) and over a pty reached through a
// Config/ports/COM<n> link. Each case runs on both links.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "link/ComPorts.h"
#include "support/emulator/EmulatorProcess.h"
#include "core/Global.h"
#include "link/ModBus.h"
#include "sensor_emulator/SensorBank.h"
#include "TransportTestUtil.h"

namespace {

enum class Kind { Tcp, Rtu };
constexpr uint8_t kCom = 21;
constexpr uint8_t kSlave = 1;
constexpr uint16_t kSentinel = 0xA55A;

class TransportLink : public ::testing::TestWithParam<Kind> {
protected:
    void TearDown() override {
        Close();
        Close();  // twice: must be harmless
    }

    bool Rtu() const { return GetParam() == Kind::Rtu; }

    bool StartEmulator(const QStringList& extra = {}) {
        QStringList args;
        if (Rtu()) {
            args << "--no-tcp"
                 << "--rtu"
                 << "--link-dir" << ComLinkDir() << "--com" << QString::number(kCom) << "--slave"
                 << QString::number(kSlave);
        }
        return emu.Start(args + extra);
    }

    void Open(uint32_t baud = 115200) {
        if (Rtu()) {
            OpenPort(kCom, baud, 0, 0, timeoutMs);
        } else {
            TCP_Connect(u"127.000.000.001", emu.TcpPort(), timeoutMs);
        }
    }
    void Close() {
        if (Rtu()) {
            ClosePort(kCom);
        } else {
            TCP_Disconnect();
        }
    }
    // What the polling thread does after a failed read.
    void Reopen() {
        Close();
        Open();
    }

    uint8_t Read(uint16_t first, uint16_t count, std::vector<uint16_t>& buf,
                 uint32_t* failedRequests = nullptr) {
        const auto last = static_cast<uint32_t>(buf.size() - 1);
        return Rtu() ? ReadHR(kCom, kSlave, first, count, buf.data(), last, failedRequests)
                     : TCP_ReadHR(first, count, buf.data(), last, failedRequests);
    }
    uint8_t Write(uint16_t reg, uint16_t value) {
        return Rtu() ? WriteHR(kCom, kSlave, reg, value) : TCP_WriteHR(reg, value);
    }

    // Words of [first, first+count) that differ from a freshly started sensor; the live
    // distance is left out, it changes with time.
    static std::vector<uint32_t> Mismatches(const std::vector<uint16_t>& buf, uint32_t first,
                                            uint32_t count) {
        static const sensorsim::SensorBank fresh(kSlave);
        std::vector<uint32_t> bad;
        for (uint32_t a = first; a < first + count; ++a) {
            if (a != RegDistance && buf[a] != fresh.Value(a)) bad.push_back(a);
        }
        return bad;
    }

    TempExeDir exe;
    EmulatorProcess emu;
    int timeoutMs = 300;
};

TEST_P(TransportLink, ReadsEqualTheSensorsRegisters) {
    ASSERT_TRUE(StartEmulator()) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(65535, kSentinel);  // the size the program passes

    ASSERT_EQ(Read(0, 73, image), MbOk);
    EXPECT_TRUE(Mismatches(image, 0, 73).empty());
    EXPECT_EQ(image[73], kSentinel);
    const uint32_t distance = image[RegDistance];
    EXPECT_TRUE(distance >= 3884 && distance <= 28884) << distance;

    std::fill(image.begin(), image.end(), kSentinel);
    ASSERT_EQ(Read(0, 40100, image), MbOk);  // 321 requests, the last one of 100
    const std::vector<uint32_t> bad = Mismatches(image, 0, 40100);
    EXPECT_TRUE(bad.empty()) << bad.size() << " wrong words, first at " << bad.front();
    EXPECT_EQ(image[40100], kSentinel) << "written past the registers read";

    // A block that does not start at 0 lands at its own addresses.
    std::fill(image.begin(), image.end(), kSentinel);
    ASSERT_EQ(Read(20050, 300, image), MbOk);
    EXPECT_TRUE(Mismatches(image, 20050, 300).empty());
    EXPECT_EQ(image[20049], kSentinel);
    EXPECT_EQ(image[20350], kSentinel);
}

TEST_P(TransportLink, WritesLandAndRefusedWritesFail) {
    ASSERT_TRUE(StartEmulator()) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(73);
    constexpr uint16_t kLaserPower = 21;  // writable, 0..100 %

    EXPECT_EQ(Write(kLaserPower, 55), MbOk);
    ASSERT_EQ(Read(0, 73, image), MbOk);
    EXPECT_EQ(image[kLaserPower], 55);

    EXPECT_EQ(Write(kLaserPower, 101), MbException);  // out of range
    EXPECT_EQ(Write(0, 0x0105), MbException);         // device code: read-only
    ASSERT_EQ(Read(0, 73, image), MbOk);              // the link is fine after a refusal
    EXPECT_EQ(image[kLaserPower], 55);
    EXPECT_EQ(image[0], 0x0104);
}

class TransportSerialLink : public TransportLink {};

TEST_P(TransportSerialLink, NonStandardRateOpens) {
    ASSERT_TRUE(StartEmulator()) << emu.ErrorText().toStdString();
    Open(7000000);  // the sensor's own USB port; a pty carries it unchanged
    std::vector<uint16_t> image(73);
    EXPECT_EQ(Read(0, 73, image), MbOk);
}

// A reply's deadline counts its time on the wire: at 1200 baud (a character every 9.2 ms)
// a 73-register reply takes 1.4 s, far more than the timeout, and must still be taken.
TEST_P(TransportSerialLink, SlowLineGetsTheReplysTimeOnTheWire) {
    ASSERT_TRUE(StartEmulator({"--trickle-ms", "8"})) << emu.ErrorText().toStdString();
    Open(1200);
    std::vector<uint16_t> image(73);
    EXPECT_EQ(Read(0, 73, image), MbOk);
    EXPECT_TRUE(Mismatches(image, 0, 73).empty());
}

TEST_P(TransportLink, SilentSensorFailsWithinTheTimeout) {
    ASSERT_TRUE(StartEmulator({"--drop-every", "1"})) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(40100);
    for (uint16_t count : {uint16_t{73}, uint16_t{40100}}) {
        const Stopwatch sw;
        EXPECT_EQ(Read(0, count, image), MbNoReply) << count;
        EXPECT_LT(sw.Ms(), 3 * timeoutMs) << count;
    }
    EXPECT_EQ(Write(21, 50), MbNoReply);
}

TEST_P(TransportLink, ReadsResumeAfterTheSensorRestarts) {
    ASSERT_TRUE(StartEmulator()) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(40100);
    ASSERT_EQ(Read(0, 73, image), MbOk);

    emu.Stop();
    {
        const Stopwatch sw;
        EXPECT_NE(Read(0, 40100, image), MbOk);
        EXPECT_LT(sw.Ms(), 3 * timeoutMs);
    }
    Reopen();  // nothing to reach: the open or connect fails
    EXPECT_EQ(Read(0, 73, image), MbNotOpen);

    ASSERT_TRUE(emu.Restart()) << emu.ErrorText().toStdString();
    Reopen();  // RTU: the link now names a new pty
    ASSERT_EQ(Read(0, 40100, image), MbOk);
    EXPECT_TRUE(Mismatches(image, 0, 40100).empty());
}

// Every fifth reply comes after the timeout, and beyond twice the timeout (waiting one
// more timeout and flushing, as libmodbus's own link recovery does, would not catch it).
// Every read asks for another block of the same length, so a late reply taken for a later
// request would put one block's words in place of another's. Each read must either fail
// or hold exactly its own registers. After a failure the link is reopened, as the polling
// thread does.
TEST_P(TransportLink, LateReplyNeverPassesForALaterOne) {
    timeoutMs = 200;
    ASSERT_TRUE(StartEmulator({"--delay-ms", "500", "--delay-every", "5"}))
        << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(40100);
    int ok = 0, failed = 0;
    for (int i = 0; i < 20; ++i) {
        const auto first = static_cast<uint16_t>(100 + 997 * i);
        std::fill(image.begin() + first, image.begin() + first + 60, kSentinel);
        if (Read(first, 60, image) != MbOk) {
            ++failed;
            Reopen();
            continue;
        }
        ++ok;
        EXPECT_TRUE(Mismatches(image, first, 60).empty()) << "read " << i << " at " << first;
    }
    EXPECT_GT(failed, 0) << "no reply was late: the fault did not happen";
    EXPECT_GE(ok, 5) << "the link did not recover";
}

// The program never does this, but a second thread reopening the link while reads run must
// not tear a context apart under a read (the calls are serialised), and whatever succeeds
// must still hold the right words.
TEST_P(TransportLink, ConcurrentMisuseIsSerialised) {
    ASSERT_TRUE(StartEmulator()) << emu.ErrorText().toStdString();
    Open();
    std::atomic<bool> done{false};
    std::thread reopener([&] {
        for (int i = 0; i < 100; ++i) {
            Reopen();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    std::vector<uint16_t> image(73);
    int ok = 0, wrong = 0;
    while (!done) {
        if (Read(0, 73, image) != MbOk) continue;
        ++ok;
        if (!Mismatches(image, 0, 73).empty()) ++wrong;
    }
    reopener.join();
    EXPECT_GT(ok, 0) << "no read got through between the reopens";
    EXPECT_EQ(wrong, 0);
    Open();
    EXPECT_EQ(Read(0, 73, image), MbOk);
}

// A peer that sends each byte well inside the timeout would keep one reply going for
// seconds: the reply as a whole must come within its deadline.
TEST_P(TransportLink, TricklingReplyFailsWithinItsDeadline) {
    ASSERT_TRUE(StartEmulator({"--trickle-ms", "20"})) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(73, kSentinel);
    uint32_t failed = 99;
    const Stopwatch sw;
    EXPECT_EQ(Read(0, 73, image, &failed), MbNoReply);  // ~3 s of bytes, 20 ms apart
    EXPECT_LT(sw.Ms(), 3 * timeoutMs);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(std::count(image.begin(), image.end(), kSentinel), 73);
}

// Disconnecting must not wait for the exchange under way, whatever the peer does: the
// close aborts it.
TEST_P(TransportLink, CloseDuringATricklingExchangeReturnsAtOnce) {
    timeoutMs = 10000;  // the exchange would run for seconds without the close
    ASSERT_TRUE(StartEmulator({"--trickle-ms", "20"})) << emu.ErrorText().toStdString();
    Open();
    std::atomic<bool> reading{false};
    std::atomic<uint8_t> status{MbOk};
    double readerMs = 0;
    std::thread reader([&] {
        std::vector<uint16_t> image(73);
        reading = true;
        const Stopwatch sw;
        status = Read(0, 73, image);
        readerMs = sw.Ms();
    });
    while (!reading) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the reply
    const Stopwatch sw;
    Close();
    const double closeMs = sw.Ms();
    reader.join();
    EXPECT_LT(closeMs, 100);
    EXPECT_EQ(status, MbNoReply);
    EXPECT_LT(readerMs, timeoutMs / 4) << "the exchange was not aborted";
    std::vector<uint16_t> image(73);
    EXPECT_EQ(Read(0, 73, image), MbNotOpen);
}

// Replies with the right transaction id but another unit, a protocol id other than 0 or a
// length field that disagrees with the PDU carry inverted words: none may reach the buffer.
// Every second reply is malformed; the request it answered is sent again.
TEST_P(TransportLink, MalformedRepliesNeverReachTheBuffer) {
    const std::vector<const char*> kinds =
        Rtu()
            ? std::vector<const char*>{"unit"}
            : std::vector<const char*>{"unit", "protocol", "length=0", "length=3", "length=65535"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(StartEmulator({"--malformed", kind, "--malformed-every", "2"}))
            << emu.ErrorText().toStdString();
        Open();
        std::vector<uint16_t> image(73);
        constexpr int kReads = 8;
        uint32_t failedTotal = 0;
        for (int i = 0; i < kReads; ++i) {
            std::fill(image.begin(), image.end(), kSentinel);
            uint32_t failed = 0;
            const uint8_t status = Read(0, 73, image, &failed);
            failedTotal += failed;
            if (status == MbOk) {
                const std::vector<uint32_t> bad = Mismatches(image, 0, 73);
                EXPECT_TRUE(bad.empty()) << "read " << i << ": register " << bad.front();
                EXPECT_GE(image[RegDistance], 3884) << "read " << i;
                EXPECT_LE(image[RegDistance], 28884) << "read " << i;
            }
            EXPECT_EQ(status, MbOk) << "read " << i << ": the request was not sent again";
        }
        // Replies 2, 4, ... 14: one for each read after the first.
        EXPECT_EQ(failedTotal, uint32_t(kReads - 1));
        Close();
        emu.Stop();
    }
}

// One reply in a hundred is lost: about three in each 40100-register read. The read sends
// a lost request again and still delivers every value, and reports each loss.
TEST_P(TransportLink, BlockReadsKeepEveryValueUnderLightLoss) {
    timeoutMs = 300;
    ASSERT_TRUE(StartEmulator({"--drop-every", "100"})) << emu.ErrorText().toStdString();
    Open();
    std::vector<uint16_t> image(65535);
    constexpr uint32_t kReads = 4, kRequestsPerRead = 321;
    uint32_t failedTotal = 0;
    for (uint32_t i = 0; i < kReads; ++i) {
        std::fill(image.begin(), image.end(), kSentinel);
        uint32_t failed = 0;
        ASSERT_EQ(Read(0, 40100, image, &failed), MbOk) << "read " << i;
        failedTotal += failed;
        const std::vector<uint32_t> bad = Mismatches(image, 0, 40100);
        EXPECT_TRUE(bad.empty()) << "read " << i << ": " << bad.size() << " wrong words";
    }
    // Every request sent counts as a reply, the lost ones and those sent again included.
    const uint32_t lost = (kReads * kRequestsPerRead + failedTotal) / 100;
    EXPECT_GE(lost, 12u);
    EXPECT_GE(failedTotal, lost);
}

INSTANTIATE_TEST_SUITE_P(, TransportLink, ::testing::Values(Kind::Tcp, Kind::Rtu),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Tcp ? "Tcp" : "Rtu");
                         });
INSTANTIATE_TEST_SUITE_P(, TransportSerialLink, ::testing::Values(Kind::Rtu),
                         [](const auto&) { return std::string("Rtu"); });

}  // namespace
