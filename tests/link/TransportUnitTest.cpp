// The transport without a sensor: address and rate mapping, COM numbers, argument checks,
// links that are not there.

#include <gtest/gtest.h>
#include <termios.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "link/ComPorts.h"
#include "link/ModBus.h"
#include "link/ModBusFrame.h"
#include "core/Paths.h"
#include "TransportTestUtil.h"

namespace {

TEST(TransportAddress, EveryOctetIsDecimal) {
    struct Case {
        std::u16string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {u"192.168.010.020", "192.168.10.20"},  // read as octal this would be .8.16
        {u"127.000.000.001", "127.0.0.1"},
        {u"010.008.009.255", "10.8.9.255"},  // 008 and 009 are not even octal
        {u"192.168.1.103", "192.168.1.103"},
        {u"192.168.  1.103", "192.168.1.103"},  // blanks of a half-typed masked edit
        {u"256.000.000.001", std::nullopt},
        {u"192.168.001", std::nullopt},
        {u"192.168.001.103.1", std::nullopt},
        {u"192.168..103", std::nullopt},
        {u"192.168.0x1.103", std::nullopt},
        {u"192.168.0001.103", std::nullopt},
        {u"", std::nullopt},
        {u"localhost", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeIPv4(c.in), c.out) << std::string(c.in.begin(), c.in.end());
    }
}

TEST(TransportSerialRate, RatesWithoutCodeUseBother) {
    struct Case {
        uint32_t rate;
        uint32_t cbaud;
    };
    const Case cases[] = {
        {1200, B1200},
        {9600, B9600},
        {115200, B115200},
        {921600, B921600},
        {4000000, B4000000},
        {7000000, SerialRateOther},
        {250000, SerialRateOther},
        {12345, SerialRateOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TermiosRate(c.rate), (SerialRateCode{c.cbaud, c.rate})) << c.rate;
    }
}

TEST(TransportSerialRate, FrameSettings) {
    struct Case {
        uint8_t parity, stopBits;
        std::optional<SerialFrame> frame;
    };
    const Case cases[] = {
        {0, 0, SerialFrame{'N', 1}}, {1, 0, SerialFrame{'O', 1}}, {2, 0, SerialFrame{'E', 1}},
        {0, 1, SerialFrame{'N', 2}},  // 1.5 does not exist on Linux
        {2, 2, SerialFrame{'E', 2}}, {3, 0, std::nullopt},        {0, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SerialFrameFor(c.parity, c.stopBits), c.frame)
            << int(c.parity) << "/" << int(c.stopBits);
    }
}

// A pty keeps the rate (though not parity or stop bits, which it drops) it is given, so the whole
// open path with 7000000 can run here.
TEST(TransportSerialRate, OpenSetsRateWithoutCodeOnTheTty) {
    TempExeDir exe;
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    exe.Link(9, pty.SlavePath());

    OpenPort(9, 7000000, 0, 0, 200);
    EXPECT_EQ(GetSerialRate(pty.SlaveFd()), 7000000u);
    OpenPort(9, 115200, 2, 2, 200);  // reopening takes the new settings
    EXPECT_EQ(GetSerialRate(pty.SlaveFd()), 115200u);
    ClosePort(9);
}

TEST(TransportComPorts, BlocksMapBothWays) {
    TempExeDir exe;  // no links at all
    struct Case {
        uint8_t n;
        const char* device;  // "" = none
    };
    const Case cases[] = {
        {0, ""},
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComPortDevice(c.n), QString::fromLatin1(c.device)) << int(c.n);
        if (*c.device) {
            EXPECT_EQ(ComPortNumber(QString::fromLatin1(c.device)), c.n) << c.device;
        }
    }
    for (const char* other :
         {"/dev/ttyS32", "/dev/ttyUSB", "/dev/ttyS01", "/dev/ttyAMA0", "/tmp/ttyS0", ""}) {
        EXPECT_EQ(ComPortNumber(QString::fromLatin1(other)), 0) << other;
    }
}

TEST(TransportComPorts, LinkWinsAndIsFollowedAfterRecreation) {
    TempExeDir exe;
    QTemporaryDir devs;
    const QString a = devs.filePath("a"), b = devs.filePath("b");
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);

    exe.Link(5, a);  // COM5 would otherwise be /dev/ttyS4
    exe.Link(200, b);
    EXPECT_EQ(ComPortDevice(5), a);
    EXPECT_EQ(ComPortDevice(200), b);
    EXPECT_EQ(ComPortNumber(a), 5);
    EXPECT_EQ(ComPortNumber(b), 200);
    EXPECT_EQ(ComPortNumber("/dev/ttyS4"), 0);  // its number now belongs to the link

    exe.Link(5, b);  // re-created: the same number, another device
    EXPECT_EQ(ComPortDevice(5), b);
    EXPECT_EQ(ComPortNumber(b), 5);  // two links to one device: the smaller number
    EXPECT_EQ(ComPortNumber(a), 0);

    // A dangling link still owns its number: nothing else is opened in its place.
    QFile::remove(b);
    EXPECT_EQ(ComPortDevice(5), b);
}

TEST(TransportComPorts, ListsLinksAndRealDevices) {
    TempExeDir exe;
    QTemporaryDir sys, devs;
    const QString target = devs.filePath("pty");
    QFile(target).open(QIODevice::WriteOnly);
    exe.Link(7, target);
    exe.Link(8, devs.filePath("gone"));  // dangling: not present

    auto addTty = [&](const QString& name, bool device, const char* type = nullptr) {
        QDir(sys.path()).mkpath(name + (device ? "/device" : ""));
        if (type) {
            QFile f(sys.filePath(name + "/type"));
            f.open(QIODevice::WriteOnly);
            f.write(type);
        }
    };
    addTty("ttyS0", true, "4\n");
    addTty("ttyS1", true, "0\n");  // placeholder UART
    addTty("ttyUSB1", true);
    addTty("ttyACM0", true);
    addTty("tty5", false);
    addTty("ttyUSB3", false);  // no device behind it
    addTty("ttyACM6", true);   // would be COM71, but a link owns that number
    const QString other = devs.filePath("other");
    QFile(other).open(QIODevice::WriteOnly);
    exe.Link(71, other);

    const QList<ComPortEntry> want{
        {1, "/dev/ttyS0"}, {7, target}, {34, "/dev/ttyUSB1"}, {65, "/dev/ttyACM0"}, {71, other}};
    EXPECT_EQ(ListComPorts(sys.path() + "/"), want);
}

TEST(TransportArguments, RefusedBeforeAnythingIsSent) {
    // Refusal does not need a link; with one the same calls must not reach it.
    TempExeDir exe;
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    exe.Link(3, pty.SlavePath());
    OpenPort(3, 115200, 0, 0, 100);

    std::vector<uint16_t> buf(80, 0xBEEF);
    const uint32_t last = 72;  // the buffer is declared 73 words long
    struct Case {
        uint16_t first, count;
        uint16_t* buffer;
        uint8_t slave;
    };
    // clang-format off
    const Case cases[] = {
        {0, 74, buf.data(), 1},    // one word past the end
        {1, 73, buf.data(), 1},    // shifted past the end
        {72, 2, buf.data(), 1},
        {0, 0, buf.data(), 1},     // nothing to read
        {0, 10, nullptr, 1},
        {0, 10, buf.data(), 248},  // reserved slave address
        {0, 10, buf.data(), 0},    // broadcast: nobody would answer
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ReadHR(3, c.slave, c.first, c.count, c.buffer, last), MbBadArgs)
            << c.first << "+" << c.count;
        EXPECT_EQ(TCP_ReadHR(c.first, c.count, c.buffer, last),
                  c.slave == 1 ? MbBadArgs : MbNotOpen);
    }
    // Registers above 65535 do not exist, however large the buffer.
    std::vector<uint16_t> big(70000);
    EXPECT_EQ(ReadHR(3, 1, 65500, 100, big.data(), big.size() - 1), MbBadArgs);
    EXPECT_EQ(WriteHR(3, 250, 16, 5), MbBadArgs);

    for (size_t i = 73; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xBEEF) << i;
    EXPECT_TRUE(pty.ReadAvailable().empty()) << "a refused call sent a request";
    ClosePort(3);
}

// Every field of a reply is checked against its request; a reply is refused as soon as
// one disagrees, without waiting for the rest of it.
TEST(TransportFrames, RepliesMustAgreeInEveryField) {
    using namespace mbframe;
    using V = Verdict;
    Request tcpRead{Framing::Tcp, TcpUnit, 0x0102, FnReadHolding, 0, 2};
    Request tcpWrite{Framing::Tcp, TcpUnit, 0x0103, FnWriteSingle, 21, 50};
    Request rtuRead{Framing::Rtu, 7, 0, FnReadHolding, 0, 2};
    Request rtuWrite{Framing::Rtu, 7, 0, FnWriteSingle, 21, 50};
    using Bytes = std::vector<uint8_t>;
    const auto rtu = [](Bytes b) {
        const uint16_t crc = Crc16(b.data(), b.size());
        b.push_back(uint8_t(crc & 0xFF));
        b.push_back(uint8_t(crc >> 8));
        return b;
    };
    Bytes badCrc = rtu({7, 0x03, 4, 1, 4, 0, 9});
    badCrc.back() ^= 1;
    Bytes extraByte = rtu({7, 0x03, 4, 1, 4, 0, 9});
    extraByte.push_back(0);
    struct Case {
        const char* Name;
        const Request* Req;
        Bytes Reply;
        V Want;
        size_t Need;  // Incomplete: bytes the frame needs
    };
    // clang-format off
    const Case cases[] = {
        {"TCP good read", &tcpRead, {1, 2, 0, 0, 0, 7, 0xFF, 0x03, 4, 1, 4, 0, 9}, V::Good, 0},
        {"TCP good write", &tcpWrite, {1, 3, 0, 0, 0, 6, 0xFF, 0x06, 0, 21, 0, 50}, V::Good, 0},
        {"TCP exception", &tcpRead, {1, 2, 0, 0, 0, 3, 0xFF, 0x83, 2}, V::Exception, 0},
        {"TCP header only", &tcpRead, {1, 2, 0, 0, 0, 7, 0xFF}, V::Incomplete, 13},
        {"TCP half a read", &tcpRead, {1, 2, 0, 0, 0, 7, 0xFF, 0x03, 4, 1}, V::Incomplete, 13},
        {"TCP another transaction", &tcpRead, {1, 3, 0, 0, 0, 7, 0xFF, 0x03}, V::Bad, 0},
        {"TCP protocol 1", &tcpRead, {1, 2, 0, 1, 0, 7, 0xFF, 0x03}, V::Bad, 0},
        {"TCP another unit", &tcpRead, {1, 2, 0, 0, 0, 7, 0x01, 0x03}, V::Bad, 0},
        {"TCP length 0", &tcpRead, {1, 2, 0, 0, 0, 0, 0xFF, 0x03}, V::Bad, 0},
        {"TCP length 3 on a read", &tcpRead, {1, 2, 0, 0, 0, 3, 0xFF, 0x03}, V::Bad, 0},
        {"TCP length 65535", &tcpRead, {1, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x03}, V::Bad, 0},
        {"TCP another function", &tcpRead, {1, 2, 0, 0, 0, 7, 0xFF, 0x04}, V::Bad, 0},
        {"TCP wrong byte count", &tcpRead, {1, 2, 0, 0, 0, 7, 0xFF, 0x03, 5, 1, 4, 0, 9}, V::Bad, 0},
        {"TCP write echo of another value", &tcpWrite, {1, 3, 0, 0, 0, 6, 0xFF, 0x06, 0, 21, 0, 51}, V::Bad, 0},
        {"RTU good read", &rtuRead, rtu({7, 0x03, 4, 1, 4, 0, 9}), V::Good, 0},
        {"RTU good write", &rtuWrite, rtu({7, 0x06, 0, 21, 0, 50}), V::Good, 0},
        {"RTU exception", &rtuRead, rtu({7, 0x83, 2}), V::Exception, 0},
        {"RTU nothing yet", &rtuRead, {}, V::Incomplete, 9},
        {"RTU three bytes", &rtuRead, {7, 0x03, 4}, V::Incomplete, 9},
        {"RTU another slave", &rtuRead, {8}, V::Bad, 0},
        {"RTU wrong byte count", &rtuRead, {7, 0x03, 6}, V::Bad, 0},
        {"RTU bad CRC", &rtuRead, badCrc, V::Bad, 0},
        {"RTU a byte beyond the frame", &rtuRead, extraByte, V::Bad, 0},
        {"RTU write echo of another register", &rtuWrite, rtu({7, 0x06, 0, 22, 0, 50}), V::Bad, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const ReplyCheck check = CheckReply(*c.Req, c.Reply.data(), c.Reply.size());
        EXPECT_EQ(check.State, c.Want) << c.Name;
        if (c.Want == V::Incomplete) {
            EXPECT_EQ(check.Size, c.Need) << c.Name;
        }
    }
    uint16_t words[2] = {};
    const Bytes good = rtu({7, 0x03, 4, 1, 4, 0, 9});
    DecodeRegisters(rtuRead, good.data(), words);
    EXPECT_EQ(words[0], 0x0104);
    EXPECT_EQ(words[1], 9);
    const Frame request = Encode(tcpRead);
    EXPECT_EQ(Bytes(request.Bytes.begin(), request.Bytes.begin() + request.Size),
              (Bytes{1, 2, 0, 0, 0, 6, 0xFF, 0x03, 0, 0, 0, 2}));
    EXPECT_EQ(Encode(rtuWrite).Size, 8u);
}

TEST(TransportNoLink, ToleratedAndReportedByTheNextCall) {
    TempExeDir exe;
    std::vector<uint16_t> buf(73);
    ClosePort(11);  // never opened
    ClosePort(11);
    EXPECT_EQ(ReadHR(11, 1, 0, 73, buf.data(), 72), MbNotOpen);
    EXPECT_EQ(WriteHR(11, 1, 16, 5), MbNotOpen);

    OpenPort(0, 115200, 0, 0, 100);  // COM0 has no device
    EXPECT_EQ(ReadHR(0, 1, 0, 73, buf.data(), 72), MbNotOpen);
    exe.Link(12, exe.Path() + "missing");
    OpenPort(12, 115200, 0, 0, 100);  // the open fails
    EXPECT_EQ(ReadHR(12, 1, 0, 73, buf.data(), 72), MbNotOpen);
    OpenPort(12, 115200, 7, 0, 100);  // no such parity
    EXPECT_EQ(ReadHR(12, 1, 0, 73, buf.data(), 72), MbNotOpen);

    TCP_Disconnect();  // never connected
    TCP_Disconnect();
    EXPECT_EQ(TCP_ReadHR(0, 73, buf.data(), 72), MbNotOpen);
    TCP_Connect(u"999.000.000.001", 502, 1000);  // garbage address: no connect at all
    EXPECT_EQ(TCP_ReadHR(0, 73, buf.data(), 72), MbNotOpen);
    TCP_Connect(nullptr, 502, 1000);
    EXPECT_EQ(TCP_WriteHR(16, 5), MbNotOpen);
}

TEST(TransportNoLink, SilentSerialLineFailsWithinTheTimeout) {
    TempExeDir exe;
    Pty pty;  // nobody answers on the other side
    ASSERT_TRUE(pty.Ok());
    exe.Link(4, pty.SlavePath());
    const int timeoutMs = 150;
    OpenPort(4, 115200, 0, 0, timeoutMs);
    std::vector<uint16_t> buf(40100);
    for (uint16_t count : {uint16_t{73}, uint16_t{40100}}) {
        const Stopwatch sw;
        EXPECT_EQ(ReadHR(4, 1, 0, count, buf.data(), buf.size() - 1), MbNoReply);
        EXPECT_LT(sw.Ms(), 3 * timeoutMs) << count;
        // One request went out; after it timed out the other parts were not tried.
        EXPECT_EQ(pty.ReadAvailable().size(), 8u) << count;
    }
    ClosePort(4);
    ClosePort(4);
}

TEST(TransportNoLink, TcpConnectHonoursItsTimeout) {
    std::vector<uint16_t> buf(73);
    {
        // Nothing listening: refused at once.
        const uint16_t port = UnusedTcpPort();
        const Stopwatch sw;
        TCP_Connect(u"127.000.000.001", port, 1000);
        EXPECT_EQ(TCP_ReadHR(0, 73, buf.data(), 72), MbNotOpen);
        EXPECT_LT(sw.Ms(), 1000);
    }
    {
        // A listener whose accept queue is full drops the handshake: the connect hangs
        // until the timeout, as a dead address would.
        BlackholeListener hole;
        ASSERT_TRUE(hole.Ok());
        const int timeoutMs = 300;
        const Stopwatch sw;
        TCP_Connect(u"127.000.000.001", hole.Port(), timeoutMs);
        const double ms = sw.Ms();
        EXPECT_GE(ms, timeoutMs * 0.8);
        EXPECT_LT(ms, 3 * timeoutMs);
        EXPECT_EQ(TCP_ReadHR(0, 73, buf.data(), 72), MbNotOpen);
    }
    TCP_Disconnect();
}

}  // namespace
