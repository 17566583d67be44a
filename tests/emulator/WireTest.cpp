// The emulator over real links: what outside masters (mbpoll, libmodbus) read and write,
// many short connections, and the injected faults.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include "support/emulator/EmulatorProcess.h"
#include "core/Global.h"
#include "sensor_emulator/ModbusCodec.h"
#include "sensor_emulator/SensorBank.h"
#include "WireClient.h"

using namespace sensorsim;

namespace {

// The distance register is the only start value not compared exactly; ExpectStartValues accepts
// any reading from DistanceMin to DistanceMax inclusive.
constexpr uint16_t DistanceMin = 3884;
constexpr uint16_t DistanceMax = 28884;

// Checks a register map printed by mbpoll against a freshly built SensorBank. The map must hold
// exactly ConfigRegisterCount entries keyed from 0 upward, with the distance inside its range and
// every other register equal to the bank's value. The ASSERTs here end only this helper, not the
// calling test, so the caller's later checks still run.
void ExpectStartValues(const std::map<int, int>& got, const char* where) {
    const SensorBank want(1);
    ASSERT_EQ(got.size(), size_t{ConfigRegisterCount}) << where;
    for (int a = 0; a < ConfigRegisterCount; ++a) {
        ASSERT_TRUE(got.count(a)) << where << ": register " << a;
        if (a == RegDistance) {
            EXPECT_GE(got.at(a), DistanceMin) << where;
            EXPECT_LE(got.at(a), DistanceMax) << where;
        } else {
            EXPECT_EQ(got.at(a), want.Value(a)) << where << ": register " << a;
        }
    }
}

// Runs the mbpoll program as an outside master, once over TCP and once over RTU through the COM3
// link the emulator makes in a temporary folder. The test is skipped when MBPOLL_PATH does not
// exist.
TEST(EmulatorWire, MbpollReadsTheConfigurationOverTcpAndRtu) {
    if (!QFileInfo::exists(MBPOLL_PATH)) GTEST_SKIP() << "mbpoll is not installed";
    QTemporaryDir dir;
    EmulatorProcess emu;
    // Passing "--com 3" together with "--link-dir" is what puts the COM3 entry, which the RTU run
    // opens, into dir.
    ASSERT_TRUE(emu.Start({"--rtu", "--link-dir", dir.path(), "--com", "3"}))
        << emu.ErrorText().toStdString();

    // -0: references are register addresses, so [0] .. [72] are registers 0 .. 72.
    const MbpollResult tcp =
        RunMbpoll({"-m", "tcp", "-p", QString::number(emu.TcpPort()), "-a", "1", "-0", "-r", "0",
                   "-c", "73", "-1", "-o", "2", "127.0.0.1"});
    // Ran is false when mbpoll did not finish within RunMbpoll's 20 s. The count 73 asked for
    // above must equal ConfigRegisterCount, since ExpectStartValues asserts the map's size.
    ASSERT_TRUE(tcp.Ran);
    EXPECT_EQ(tcp.ExitCode, 0) << tcp.Output.toStdString();
    ExpectStartValues(tcp.Values, "tcp");

    // Through the COM link, as the program opens a port.
    const MbpollResult rtu =
        RunMbpoll({"-m", "rtu", "-a", "1", "-b", "115200", "-P", "none", "-0", "-r", "0", "-c",
                   "73", "-1", "-o", "2", dir.filePath("COM3")});
    ASSERT_TRUE(rtu.Ran);
    EXPECT_EQ(rtu.ExitCode, 0) << rtu.Output.toStdString();
    ExpectStartValues(rtu.Values, "rtu");

    // A refused write is reported to mbpoll as a Modbus exception.
    const MbpollResult refused = RunMbpoll({"-m", "tcp", "-p", QString::number(emu.TcpPort()), "-0",
                                            "-r", "21", "-1", "127.0.0.1", "101"});
    // Writing 101 to register 21 is also refused as an illegal data value in
    // WritesLandOrComeBackAsExceptions; mbpoll must exit non-zero and print the exception's text.
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_TRUE(refused.Output.contains("Illegal data value")) << refused.Output.toStdString();
}

// Fills all with the whole register map, read in blocks of at most 125 registers, the most one
// Modbus read-holding-registers request may ask for. With RegisterCount 300, for example, the
// reads would cover 0..124, 125..249 and 250..299. A failed block ends the helper early and leaves
// the rest zero.
void ReadEverything(modbus_t* ctx, std::vector<uint16_t>& all) {
    all.assign(RegisterCount, 0);
    for (uint32_t first = 0; first < RegisterCount; first += 125) {
        const int n = static_cast<int>(std::min<uint32_t>(125, RegisterCount - first));
        ASSERT_EQ(modbus_read_registers(ctx, static_cast<int>(first), n, &all[first]), n)
            << "at " << first << ": " << modbus_strerror(errno);
    }
}

TEST(EmulatorWire, AllRegistersReadInPiecesOverTcpAndRtu) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu"})) << emu.ErrorText().toStdString();
    ModbusPtr tcp = ConnectTcp(emu.TcpPort());
    ModbusPtr rtu = ConnectRtu(emu.PtyPath());
    ASSERT_TRUE(tcp && rtu);
    const SensorBank start(1);
    // The same layout must hold over both links: configuration values except distance, then zeros
    // from ConfigRegisterCount up to Buffer1First, then the pattern words.
    for (modbus_t* ctx : {tcp.get(), rtu.get()}) {
        std::vector<uint16_t> all;
        ReadEverything(ctx, all);
        for (int a = 0; a < ConfigRegisterCount; ++a)
            if (a != RegDistance) {
                ASSERT_EQ(all[a], start.Value(a)) << "register " << a;
            }
        for (int a = ConfigRegisterCount; a < Buffer1First; ++a) ASSERT_EQ(all[a], 0);
        for (uint32_t a = Buffer1First; a < RegisterCount; ++a)
            ASSERT_EQ(all[a], PatternBuffer::PatternWord(a)) << "register " << a;
        uint16_t word = 0;
        // A read at 40099 must come back as an illegal-data-address exception rather than as data.
        EXPECT_EQ(modbus_read_registers(ctx, 40099, 2, &word), -1);
        EXPECT_EQ(errno, EMBXILADD);
    }
}

// Two TCP connections and the RTU line at slave 9 share one register map, so a write through one
// link must be visible through the others, and each refused write must return its own Modbus
// exception code.
TEST(EmulatorWire, WritesLandOrComeBackAsExceptions) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu", "--slave", "9"})) << emu.ErrorText().toStdString();
    ModbusPtr a = ConnectTcp(emu.TcpPort());
    ModbusPtr b = ConnectTcp(emu.TcpPort());
    ModbusPtr rtu = ConnectRtu(emu.PtyPath(), 9);
    ASSERT_TRUE(a && b && rtu);
    uint16_t word = 0;

    EXPECT_EQ(modbus_write_register(a.get(), 21, 55), 1);
    ASSERT_EQ(modbus_read_registers(rtu.get(), 21, 1, &word), 1);
    EXPECT_EQ(word, 55);
    const uint16_t pair[] = {30, 40};
    // Writes 30 and 40 to registers 21 and 22 in one request; only register 21 is read back.
    EXPECT_EQ(modbus_write_registers(rtu.get(), 21, 2, pair), 2);
    ASSERT_EQ(modbus_read_registers(b.get(), 21, 1, &word), 1);
    EXPECT_EQ(word, 30);

    struct Refusal {
        int Reg;
        uint16_t Value;
        int Errno;
    };
    // Registers 0 and 100 are refused as illegal addresses, the value 101 in register 21 as an
    // illegal value, and register 58 as an illegal function while this connection has not been
    // unlocked.
    for (const Refusal& r : {Refusal{0, 1, EMBXILADD}, Refusal{21, 101, EMBXILVAL},
                             Refusal{58, 1, EMBXILFUN}, Refusal{100, 1, EMBXILADD}}) {
        EXPECT_EQ(modbus_write_register(a.get(), r.Reg, r.Value), -1) << r.Reg;
        EXPECT_EQ(errno, r.Errno) << r.Reg;
    }
    // The unlock is per connection.
    EXPECT_EQ(modbus_write_register(a.get(), 16, 5), 1);
    // Connection b never wrote register 16, so register 58 stays refused for it even after a's
    // unlock; a's write then shows through b.
    EXPECT_EQ(modbus_write_register(b.get(), 58, 0x0A0B), -1);
    EXPECT_EQ(modbus_write_register(a.get(), 58, 0x0A0B), 1);
    ASSERT_EQ(modbus_read_registers(b.get(), 58, 1, &word), 1);
    EXPECT_EQ(word, 0x0A0B);

    // Other slave addresses on the line get no answer; TCP answers any unit.
    SetTimeout(rtu.get(), 200);
    // Addressing slave 1 while the emulator listens as 9 gets no reply at all, so the read waits
    // out the 200 ms timeout instead of returning an exception.
    modbus_set_slave(rtu.get(), 1);
    EXPECT_EQ(modbus_read_registers(rtu.get(), 0, 1, &word), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    modbus_set_slave(rtu.get(), 9);
    EXPECT_EQ(modbus_read_registers(rtu.get(), 0, 1, &word), 1);
    // A TCP request with unit id 77 still gets an answer.
    modbus_set_slave(a.get(), 77);
    EXPECT_EQ(modbus_read_registers(a.get(), 0, 1, &word), 1);
}

// Counts the entries of /proc/<pid>/fd, which only Linux provides; each open descriptor of the
// emulator is one entry.
int OpenDescriptors(qint64 pid) {
    return static_cast<int>(QDir(QString("/proc/%1/fd").arg(pid))
                                .entryList(QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

// Opens 1500 TCP connections one after another and closes each ModbusPtr at the end of its
// iteration, so the emulator must notice every disconnect and release its descriptor.
TEST(EmulatorWire, SurvivesManyShortConnections) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start()) << emu.ErrorText().toStdString();
    const int before = OpenDescriptors(emu.Pid());
    uint16_t word = 0;
    for (int i = 0; i < 1500; ++i) {
        ModbusPtr ctx = ConnectTcp(emu.TcpPort());
        ASSERT_TRUE(ctx) << "connection " << i;
        ASSERT_EQ(modbus_read_registers(ctx.get(), 0, 1, &word), 1) << "connection " << i;
    }
    ModbusPtr last = ConnectTcp(emu.TcpPort());
    ASSERT_TRUE(last);
    ASSERT_EQ(modbus_read_registers(last.get(), 0, 1, &word), 1);
    // Signal 0 sends nothing; kill returns 0 only while the emulator process still exists.
    EXPECT_EQ(::kill(static_cast<pid_t>(emu.Pid()), 0), 0);
    // Finished connections are closed: nothing near 1500 descriptors piles up.
    EXPECT_LT(OpenDescriptors(emu.Pid()), before + 10);
}

// A read that either succeeds or reports why not.
int ReadOnce(modbus_t* ctx) {
    uint16_t word = 0;
    // errno is cleared first so that the value returned on failure comes from this read and not
    // from an earlier call; success returns 0.
    errno = 0;
    return modbus_read_registers(ctx, 0, 1, &word) == 1 ? 0 : errno;
}

// With --drop-every 2 the emulator sends no reply to its 2nd, 4th and 6th request, and each
// dropped reply shows up as a timeout after 300 ms.
TEST(EmulatorWire, DroppedRepliesAreCountedOverBothLinks) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu", "--drop-every", "2"})) << emu.ErrorText().toStdString();
    ModbusPtr tcp = ConnectTcp(emu.TcpPort(), 300);
    ModbusPtr rtu = ConnectRtu(emu.PtyPath(), 1, 300);
    ASSERT_TRUE(tcp && rtu);
    // The order mixes the links so that a single count across both links can be told apart from a
    // count per link. Replies 2, 4 and 6 fall on a TCP, a TCP and an RTU read, while a count of
    // TCP alone would drop its own second read, which is reply 3.
    modbus_t* order[] = {tcp.get(), rtu.get(), tcp.get(), tcp.get(), rtu.get(), rtu.get()};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(ReadOnce(order[n - 1]), n % 2 == 0 ? ETIMEDOUT : 0) << "reply " << n;
}

// With --corrupt-every 3 the third reply is corrupted. Over TCP, reply 3 arrives but libmodbus
// rejects it with an error other than a timeout. The count then continues on the RTU line, where
// reply 6 fails its CRC check.
TEST(EmulatorWire, CorruptedRepliesAreRejected) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--rtu", "--corrupt-every", "3"})) << emu.ErrorText().toStdString();
    ModbusPtr tcp = ConnectTcp(emu.TcpPort(), 500);
    ModbusPtr rtu = ConnectRtu(emu.PtyPath(), 1, 500);
    ASSERT_TRUE(tcp && rtu);
    for (int n = 1; n <= 3; ++n) {
        const int err = ReadOnce(tcp.get());
        if (n == 3) {
            EXPECT_NE(err, 0);
            EXPECT_NE(err, ETIMEDOUT);  // the reply came, with another transaction id
        } else {
            EXPECT_EQ(err, 0) << "reply " << n;
        }
    }
    for (int n = 4; n <= 6; ++n)
        EXPECT_EQ(ReadOnce(rtu.get()), n == 6 ? EMBBADCRC : 0) << "reply " << n;
}

// With --delay-every 2 every second reply waits 600 ms, longer than the 250 ms timeout, so reads 2
// and 4 time out while reads 1 and 3 succeed.
TEST(EmulatorWire, DelayedRepliesArriveLate) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--delay-ms", "600", "--delay-every", "2"}))
        << emu.ErrorText().toStdString();
    ModbusPtr tcp = ConnectTcp(emu.TcpPort(), 250);
    ASSERT_TRUE(tcp);
    EXPECT_EQ(ReadOnce(tcp.get()), 0);
    EXPECT_EQ(ReadOnce(tcp.get()), ETIMEDOUT);
    // The second reply was only late: it still comes, whole, with its transaction id (2).
    pollfd p{modbus_get_socket(tcp.get()), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    uint8_t late[32];
    const ssize_t got = recv(p.fd, late, sizeof late, 0);
    // A Modbus TCP reply to a one-register read is 11 bytes: the 7-byte MBAP header, then the
    // function code, the byte count and one 16-bit word, so byte 7 is the function code 0x03.
    ASSERT_EQ(got, 11);
    // The transaction id is the first two header bytes, high byte first.
    EXPECT_EQ(late[0] << 8 | late[1], 2);
    EXPECT_EQ(late[7], 0x03);
    // The recv above took the late reply off the socket, so read 3 finds only its own reply.
    EXPECT_EQ(ReadOnce(tcp.get()), 0);
    EXPECT_EQ(ReadOnce(tcp.get()), ETIMEDOUT);
}

// Sends `request` on a connected socket and collects what comes back until `quietMs` pass
// without a byte; each element of `pieces` is one receive.
Bytes RawExchange(int fd, const Bytes& request, int quietMs,
                  std::vector<size_t>* pieces = nullptr) {
    Bytes got;
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE. A short
    // or failed send returns an empty result.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return got;
    pollfd p{fd, POLLIN, 0};
    // The loop ends when quietMs pass with no data, or when recv reports that the peer closed (0)
    // or an error.
    while (poll(&p, 1, quietMs) == 1) {
        uint8_t chunk[512];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        got.insert(got.end(), chunk, chunk + n);
        if (pieces) pieces->push_back(size_t(n));
    }
    return got;
}

// A raw request with transaction id 0x0102, unit 0xFF and function 3 for one register at address
// 0; its normal reply carries the data bytes 0x01 0x04.
const Bytes kReadDeviceId = MakeTcpFrame(0x0102, 0xFF, Bytes{0x03, 0, 0, 0, 1});

// With --trickle-ms 40 the reply's bytes are sent one at a time. RawExchange must still collect
// the whole frame, and pieces records how many receives that took.
TEST(EmulatorWire, TrickledRepliesComeByteByByte) {
    EmulatorProcess emu;
    ASSERT_TRUE(emu.Start({"--trickle-ms", "40"})) << emu.ErrorText().toStdString();
    ModbusPtr tcp = ConnectTcp(emu.TcpPort());
    ASSERT_TRUE(tcp);
    std::vector<size_t> pieces;
    const Bytes reply = RawExchange(modbus_get_socket(tcp.get()), kReadDeviceId, 1000, &pieces);
    EXPECT_EQ(reply, MakeTcpFrame(0x0102, 0xFF, Bytes{0x03, 2, 0x01, 0x04}));
    // Eleven bytes, 40 ms apart: a reader that falls behind may take two at once.
    EXPECT_GE(pieces.size(), 6u);
}

TEST(EmulatorWire, MalformedRepliesCarryTheirFaultAndInvertedData) {
    // The normal data bytes 0x01 0x04 with every bit flipped: 0xFE 0xFB.
    const Bytes inverted{0x03, 2, 0xFE, 0xFB};
    const struct {
        const char* Option;
        Bytes Want;
    } cases[] = {
        {"unit", MakeTcpFrame(0x0102, 0x00, inverted)},
        {"protocol", MakeMalformedFrame(true, 0x0102, 0xFF, Bytes{0x03, 2, 0x01, 0x04},
                                        Malformation::Protocol, 0)},
        {"length=0", MakeMalformedFrame(true, 0x0102, 0xFF, Bytes{0x03, 2, 0x01, 0x04},
                                        Malformation::Length, 0)},
    };
    // Each case starts a new emulator so the every-2 count begins again: the first reply is normal
    // and the second carries the fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        EmulatorProcess emu;
        ASSERT_TRUE(emu.Start({"--malformed", c.Option, "--malformed-every", "2"}))
            << emu.ErrorText().toStdString();
        ModbusPtr tcp = ConnectTcp(emu.TcpPort());
        ASSERT_TRUE(tcp);
        const int fd = modbus_get_socket(tcp.get());
        EXPECT_EQ(RawExchange(fd, kReadDeviceId, 200),
                  MakeTcpFrame(0x0102, 0xFF, Bytes{0x03, 2, 0x01, 0x04}));
        EXPECT_EQ(RawExchange(fd, kReadDeviceId, 200), c.Want);
    }
    // On the serial line: another slave's address, with a CRC that fits it.
    EmulatorProcess emu;
    // Without --malformed-every, the very first RTU reply is already malformed.
    ASSERT_TRUE(emu.Start({"--no-tcp", "--rtu", "--malformed", "unit"}))
        << emu.ErrorText().toStdString();
    ModbusPtr rtu = ConnectRtu(emu.PtyPath(), 1, 300);
    ASSERT_TRUE(rtu);
    const Bytes request = MakeRtuFrame(1, Bytes{0x03, 0, 0, 0, 1});
    // The request is written and the reply read on the raw descriptor, so the bytes are compared
    // exactly as they came.
    const int fd = modbus_get_socket(rtu.get());
    ASSERT_EQ(write(fd, request.data(), request.size()), ssize_t(request.size()));
    Bytes got;
    pollfd p{fd, POLLIN, 0};
    // An RTU reply to this read is 7 bytes: address, function, byte count, two data bytes and two
    // CRC bytes. Reading stops there, or after 1 s without data.
    while (got.size() < 7 && poll(&p, 1, 1000) == 1) {
        uint8_t chunk[64];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.insert(got.end(), chunk, chunk + n);
    }
    // The reply carries slave address 2 and the inverted data, with the CRC MakeRtuFrame computes
    // for that address.
    EXPECT_EQ(got, MakeRtuFrame(2, inverted));
}

}  // namespace
