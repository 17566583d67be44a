// Modbus framing and request handling, fault counting and the command line, without I/O.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sensor_emulator/FaultPlan.h"
#include "sensor_emulator/ModbusCodec.h"
#include "sensor_emulator/SimOptions.h"

using namespace sensorsim;

namespace {

// Checks the emulator's Modbus logic without sockets: PDU answers and exception codes from
// `AnswerPdu`, RTU and TCP frame building and reassembly, the counting schedule in `FaultPlan`,
// malformed frame building, and option parsing in `ParseOptions`. `Pdu` turns a list of ints into
// `Bytes`, keeping the low 8 bits of each. The receivers take bytes as they arrive with `Append`
// and return whole frames with `Take`. `RtuReceiver` also takes a timestamp in seconds for each
// call, so silence gaps are part of its input. Each answer case uses a fresh `SensorBank` and
// `LinkState`, so writes in one case never reach another.
Bytes Pdu(std::initializer_list<int> bytes) {
    Bytes b;
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
    return b;
}

TEST(EmulatorProtocol, AnswersAndExceptions) {
    struct Case {
        const char* Name;
        Bytes Request;
        Bytes Reply;  // whole reply, or its first two bytes when longer
    };
    // Worked addresses: 0x9CA3 is 40099, so a one-word read there is the last buffer word and a
    // two-word read runs past the end. 0x9C27 is 39975, and 39975 plus 125 is 40100, so 125 words
    // end exactly at 40099. Counts of 126 and 0, or a four-byte read PDU, give exception 0x03. A
    // write PDU has the function, a two-byte address, a count, a byte count and then the data.
    const std::vector<Case> cases = {
        {"read device id", Pdu({0x03, 0, 0, 0, 1}), Pdu({0x03, 2, 0x01, 0x04})},
        {"read the last buffer word", Pdu({0x03, 0x9C, 0xA3, 0, 1}),
         Pdu({0x03, 2, PatternBuffer::PatternWord(40099) >> 8,
              PatternBuffer::PatternWord(40099) & 0xFF})},
        {"read 125 up to the end", Pdu({0x03, 0x9C, 0x27, 0, 125}), Pdu({0x03, 250})},
        {"read past the end", Pdu({0x03, 0x9C, 0xA3, 0, 2}), Pdu({0x83, 0x02})},
        {"read 126", Pdu({0x03, 0, 0, 0, 126}), Pdu({0x83, 0x03})},
        {"read 0", Pdu({0x03, 0, 0, 0, 0}), Pdu({0x83, 0x03})},
        {"read with a short PDU", Pdu({0x03, 0, 0, 0}), Pdu({0x83, 0x03})},
        {"write single echoes", Pdu({0x06, 0, 21, 0, 50}), Pdu({0x06, 0, 21, 0, 50})},
        {"write single refused", Pdu({0x06, 0, 21, 0, 101}), Pdu({0x86, 0x03})},
        {"write multiple answers first and count", Pdu({0x10, 0, 21, 0, 2, 4, 0, 60, 0, 5}),
         Pdu({0x10, 0, 21, 0, 2})},
        {"write multiple with a wrong byte count", Pdu({0x10, 0, 21, 0, 2, 3, 0, 60, 0, 5}),
         Pdu({0x90, 0x03})},
        {"write multiple with missing data", Pdu({0x10, 0, 21, 0, 2, 4, 0, 60}), Pdu({0x90, 0x03})},
        {"write to a read-only row", Pdu({0x10, 0, 6, 0, 1, 2, 0, 1}), Pdu({0x90, 0x02})},
        {"input registers are not served", Pdu({0x04, 0, 0, 0, 1}), Pdu({0x84, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SensorBank bank;
        LinkState link;
        const Bytes reply = AnswerPdu(bank, link, c.Request.data(), c.Request.size(), 0);
        // A two-byte expectation against a longer reply checks only the function and byte count,
        // as for the 250-byte read.
        if (c.Reply.size() == 2 && reply.size() > 2)
            EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 2), c.Reply);
        else
            EXPECT_EQ(reply, c.Reply);
    }
}

TEST(EmulatorProtocol, RtuFramesAcrossReads) {
    const Bytes read10 = Pdu({0x01, 0x03, 0, 0, 0, 0x0A, 0xC5, 0xCD});  // a textbook frame
    // `MakeRtuFrame` must add the address and the CRC so that the result matches this frame byte
    // for byte.
    EXPECT_EQ(MakeRtuFrame(1, Pdu({0x03, 0, 0, 0, 0x0A})), read10);

    // Timestamps passed to this receiver are in seconds. The tests below rely on gaps longer than
    // 0.05 s counting as silence and on shorter gaps not counting.
    RtuReceiver rx(0.05);
    // Split over two reads: nothing until the last byte.
    rx.Append(read10.data(), 5, 0.0);
    // Only 5 of the 8 bytes have arrived, so no frame can be taken yet.
    EXPECT_FALSE(rx.Take(0.001));
    rx.Append(read10.data() + 5, 3, 0.002);
    auto f = rx.Take(0.002);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Address, 1);
    EXPECT_EQ(f->Pdu, Pdu({0x03, 0, 0, 0, 0x0A}));

    // A frame with a bad CRC is dropped; the next request is taken.
    Bytes bad = read10;
    // Flipping the low bit of the last CRC byte makes the check fail. The next whole frame must
    // still be taken, so the bad bytes are not left in front of it.
    bad[7] ^= 1;
    rx.Append(bad.data(), bad.size(), 1.0);
    EXPECT_FALSE(rx.Take(1.0));
    rx.Append(read10.data(), read10.size(), 1.001);
    EXPECT_TRUE(rx.Take(1.001));

    // Half a frame followed by silence is forgotten.
    rx.Append(read10.data(), 4, 2.0);
    // After 0.01 s the half frame is still incomplete. By the time the next bytes arrive at 2.2 s
    // the 0.2 s gap has passed, so the old four bytes are gone and the new frame parses on its
    // own.
    EXPECT_FALSE(rx.Take(2.01));
    rx.Append(read10.data(), read10.size(), 2.2);
    EXPECT_TRUE(rx.Take(2.2));

    // A function without a fixed layout ends with the pause.
    const Bytes unknown = MakeRtuFrame(1, Pdu({0x2B, 0x0E, 0x01, 0x00}));
    rx.Append(unknown.data(), unknown.size(), 3.0);
    EXPECT_FALSE(rx.Take(3.0));
    // For a function whose length cannot be known from its bytes, `Deadline` gives the time when
    // the pause closes the frame, and a `Take` at that time returns it.
    ASSERT_TRUE(rx.Deadline());
    f = rx.Take(*rx.Deadline());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Pdu, Pdu({0x2B, 0x0E, 0x01, 0x00}));

    // Two requests in one read: a write multiple and a read.
    Bytes both = MakeRtuFrame(2, Pdu({0x10, 0, 21, 0, 1, 2, 0, 9}));
    both.insert(both.end(), read10.begin(), read10.end());
    // Both frames arrive in one `Append` and come out one `Take` each. The write multiple PDU has
    // 8 bytes: function, address, count, byte count and one word. Once the buffer is empty there
    // is no deadline left.
    rx.Append(both.data(), both.size(), 4.0);
    f = rx.Take(4.0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Address, 2);
    EXPECT_EQ(f->Pdu.size(), 8u);
    EXPECT_TRUE(rx.Take(4.0));
    EXPECT_FALSE(rx.Deadline());
}

TEST(EmulatorProtocol, TcpFrames) {
    TcpReceiver rx;
    Bytes two = MakeTcpFrame(0x1234, 7, Pdu({0x03, 0, 0, 0, 1}));
    const Bytes second = MakeTcpFrame(0x1235, 0xFF, Pdu({0x06, 0, 21, 0, 5}));
    two.insert(two.end(), second.begin(), second.end());
    // Ten bytes hold the 7-byte MBAP header and only 3 of the 5 PDU bytes, so `Take` must wait.
    rx.Append(two.data(), 10);
    EXPECT_FALSE(rx.Take());
    rx.Append(two.data() + 10, two.size() - 10);
    auto f = rx.Take();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Transaction, 0x1234);
    EXPECT_EQ(f->Unit, 7);
    EXPECT_EQ(f->Pdu, Pdu({0x03, 0, 0, 0, 1}));
    f = rx.Take();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Transaction, 0x1235);
    EXPECT_FALSE(rx.Take());
    // Two well-formed frames must leave the receiver usable.
    EXPECT_FALSE(rx.Broken());

    const Bytes notModbus = Pdu({'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'});
    // Text that is not a Modbus TCP header sets `Broken` instead of leaving the receiver waiting
    // for more bytes.
    rx.Append(notModbus.data(), notModbus.size());
    EXPECT_FALSE(rx.Take());
    EXPECT_TRUE(rx.Broken());
}

TEST(EmulatorProtocol, FaultsCountEveryReply) {
    FaultSettings s;
    s.DelayMs = 250;
    s.DelayEvery = 4;
    s.DropEvery = 3;
    s.CorruptEvery = 2;
    FaultPlan plan(s);
    std::string got;
    // With delay every 4, drop every 3 and corrupt every 2: reply 6 is a multiple of 2 and 3 and
    // reply 12 of 2, 3 and 4, yet both show X. The chain of checks below and the expected string
    // rely on a drop hiding any corruption or delay.
    for (int n = 1; n <= 12; ++n) {
        const FaultDecision d = plan.Next();
        got += d.Drop                   ? 'X'
               : d.Corrupt && d.DelayMs ? 'B'
               : d.Corrupt              ? 'C'
               : d.DelayMs              ? 'D'
                                        : '.';
        if (d.DelayMs) {
            EXPECT_EQ(d.DelayMs, 250);
        }
    }
    // 3, 6, 9, 12 dropped; 2, 10 corrupted; 4, 8 corrupted and late.
    EXPECT_EQ(got, ".CXB.X.BXC.X");
    // Each call to `Next` counts as one reply, whatever fault it brings.
    EXPECT_EQ(plan.Replies(), 12u);

    // Default settings must never bring any fault, checked over 100 replies.
    FaultPlan none{FaultSettings{}};
    for (int n = 0; n < 100; ++n) {
        const FaultDecision d = none.Next();
        ASSERT_FALSE(d.Drop || d.Corrupt || d.Malform || d.DelayMs);
    }

    // Malform every 2 and drop every 3. Reply 6 is dropped, not malformed, so the drop takes
    // precedence here as well.
    FaultSettings m;
    m.Malformed = Malformation::Unit;
    m.MalformedEvery = 2;
    m.DropEvery = 3;
    FaultPlan malformed(m);
    got.clear();
    for (int n = 1; n <= 6; ++n) {
        const FaultDecision d = malformed.Next();
        got += d.Drop ? 'X' : d.Malform ? 'M' : '.';
    }
    EXPECT_EQ(got, ".MXM.X");
}

TEST(EmulatorProtocol, MalformedFramesBreakOneHeaderFieldAndInvertTheData) {
    const Bytes read = Pdu({0x03, 4, 0x01, 0x04, 0x00, 0xFF});
    // The data bytes after the byte count are bitwise inverted: 0x01 becomes 0xFE, 0x04 becomes
    // 0xFB, 0x00 becomes 0xFF and 0xFF becomes 0x00.
    const Bytes inverted = Pdu({0x03, 4, 0xFE, 0xFB, 0xFF, 0x00});
    struct Case {
        const char* Name;
        bool Tcp;
        Malformation How;
        uint16_t BadLength;
        Bytes Pdu;
        Bytes Want;
    };
    // The RTU address changes from 1 to 2, and the CRC is built over the changed frame so that
    // only the address is wrong.
    const Bytes crcFor2 = MakeRtuFrame(2, inverted);
    // A TCP header is transaction 0x1234, protocol id, length and unit. The length is 7 for the
    // unit byte plus 6 PDU bytes. Each TCP case breaks one of these fields. In the write echo case
    // only the length changes and the echo keeps its bytes.
    const std::vector<Case> cases = {
        {"TCP unit", true, Malformation::Unit, 0, read,
         Pdu({0x12, 0x34, 0, 0, 0, 7, 0x00, 0x03, 4, 0xFE, 0xFB, 0xFF, 0x00})},
        {"TCP protocol", true, Malformation::Protocol, 0, read,
         Pdu({0x12, 0x34, 0, 1, 0, 7, 0xFF, 0x03, 4, 0xFE, 0xFB, 0xFF, 0x00})},
        {"TCP length 65535", true, Malformation::Length, 65535, read,
         Pdu({0x12, 0x34, 0, 0, 0xFF, 0xFF, 0xFF, 0x03, 4, 0xFE, 0xFB, 0xFF, 0x00})},
        {"TCP write echo: header only", true, Malformation::Length, 3, Pdu({0x06, 0, 21, 0, 5}),
         Pdu({0x12, 0x34, 0, 0, 0, 3, 0xFF, 0x06, 0, 21, 0, 5})},
        {"RTU address, with a CRC that fits it", false, Malformation::Unit, 0, read, crcFor2},
        {"RTU has no protocol id: intact", false, Malformation::Protocol, 0, read,
         MakeRtuFrame(1, read)},
        {"RTU has no length field: intact", false, Malformation::Length, 0, read,
         MakeRtuFrame(1, read)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The unit is 0xFF for TCP and 1 for RTU, so the TCP unit case can be seen turning 0xFF
        // into 0x00.
        const uint8_t unit = c.Tcp ? 0xFF : 1;
        EXPECT_EQ(MakeMalformedFrame(c.Tcp, 0x1234, unit, c.Pdu, c.How, c.BadLength), c.Want);
    }
}

TEST(EmulatorOptions, Accepted) {
    // With no arguments the parser gives TCP on port 1502, no RTU and slave 1.
    ParseResult r = ParseOptions({});
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Options.Tcp);
    EXPECT_EQ(r.Options.TcpPort, 1502);
    EXPECT_FALSE(r.Options.Rtu);
    EXPECT_EQ(r.Options.Slave, 1);

    // Options are accepted both as `--name=value` and as `--name value`.
    r = ParseOptions({"--tcp-port=0", "--rtu", "--link-dir", "/tmp/x", "--com", "7", "--slave",
                      "247", "--delay-ms", "30", "--drop-every", "5", "--corrupt-every=9"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Options.TcpPort, 0);
    EXPECT_TRUE(r.Options.Rtu);
    EXPECT_EQ(r.Options.LinkDir, "/tmp/x");
    EXPECT_EQ(r.Options.Com, 7);
    EXPECT_EQ(r.Options.Slave, 247);
    EXPECT_EQ(r.Options.Faults.DelayMs, 30);
    // Giving only `--delay-ms` leaves `DelayEvery` at 1, which delays every reply.
    EXPECT_EQ(r.Options.Faults.DelayEvery, 1);
    EXPECT_EQ(r.Options.Faults.DropEvery, 5);
    EXPECT_EQ(r.Options.Faults.CorruptEvery, 9);

    EXPECT_EQ(r.Options.Clocks.BaseClockHz, 10000.0);
    EXPECT_EQ(r.Options.Clocks.SyncHz, 1000.0);
    // The stall and disconnect times default to -1, and faults start from process start rather
    // than from reset.
    EXPECT_EQ(r.Options.Faults.StallAtMs, -1);
    EXPECT_EQ(r.Options.Faults.DisconnectAtMs, -1);
    EXPECT_FALSE(r.Options.Faults.FromReset);

    r = ParseOptions({"--base-clock-hz", "1e6", "--sync-hz=2500.5", "--stall-at-ms", "0",
                      "--stall-ms", "750", "--disconnect-at-ms=3000", "--fault-origin", "reset"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Options.Clocks.BaseClockHz, 1e6);
    EXPECT_EQ(r.Options.Clocks.SyncHz, 2500.5);
    EXPECT_EQ(r.Options.Faults.StallAtMs, 0);
    EXPECT_EQ(r.Options.Faults.StallMs, 750);
    EXPECT_EQ(r.Options.Faults.DisconnectAtMs, 3000);
    EXPECT_TRUE(r.Options.Faults.FromReset);
    r = ParseOptions({"--fault-origin", "start"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_FALSE(r.Options.Faults.FromReset);

    r = ParseOptions({"--no-tcp", "--rtu"});
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.Options.Tcp);
    EXPECT_EQ(r.Options.Faults.Malformed, Malformation::None);
    EXPECT_EQ(r.Options.Faults.TrickleMs, 0);

    // `--malformed-every` defaults to 1. The `length=N` form sets the bad length, including the
    // edge values 0 and 65535.
    const struct {
        std::vector<std::string> Args;
        Malformation How;
        uint16_t BadLength;
        int Every;
    } malformed[] = {
        {{"--malformed", "unit", "--no-tcp", "--rtu"}, Malformation::Unit, 0, 1},
        {{"--malformed=protocol", "--malformed-every", "7"}, Malformation::Protocol, 0, 7},
        {{"--malformed=length=0"}, Malformation::Length, 0, 1},
        {{"--malformed", "length=65535"}, Malformation::Length, 65535, 1},
    };
    for (const auto& c : malformed) {
        r = ParseOptions(c.Args);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Options.Faults.Malformed, c.How);
        EXPECT_EQ(r.Options.Faults.BadLength, c.BadLength);
        EXPECT_EQ(r.Options.Faults.MalformedEvery, c.Every);
    }
    r = ParseOptions({"--trickle-ms", "25"});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Options.Faults.TrickleMs, 25);

    r = ParseOptions({"--slave", "oops", "--help"});
    EXPECT_FALSE(r.Ok);  // a bad value is an error even next to --help
    // `--help` is accepted alongside other options and sets `Help`, as long as no value is bad.
    r = ParseOptions({"--help", "--no-tcp"});
    EXPECT_TRUE(r.Ok && r.Options.Help);
}

// Each argument list must fail with a nonempty error. The cases cover non-decimal or out-of-range
// numbers, options missing a value, options given without the option they require, clashing
// transport choices, and unknown words.
TEST(EmulatorOptions, Refused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--tcp-port", "12x"},
        {"--tcp-port", "-1"},
        {"--tcp-port", "65536"},
        {"--tcp-port", ""},
        {"--tcp-port", " 5"},
        {"--tcp-port"},
        {"--slave", "0"},
        {"--slave", "248"},
        {"--com", "256", "--rtu", "--link-dir", "/tmp"},
        {"--delay-ms", "1.5"},
        {"--drop-every", "0"},
        {"--corrupt-every", "99999999999999999999"},
        {"--delay-every", "2"},
        {"--no-tcp"},
        {"--no-tcp", "--rtu", "--tcp-port", "5"},
        {"--rtu", "--link-dir", "/tmp"},
        {"--rtu", "--com", "3"},
        {"--link-dir", "/tmp", "--com", "3"},
        {"--base-clock-hz", "0"},
        {"--base-clock-hz", "-5"},
        {"--base-clock-hz", "abc"},
        {"--base-clock-hz", "inf"},
        {"--base-clock-hz", "nan"},
        {"--base-clock-hz", "10kHz"},
        {"--sync-hz", "2e9"},
        {"--sync-hz"},
        {"--stall-at-ms", "100"},
        {"--stall-ms", "100"},
        {"--stall-at-ms", "100", "--stall-ms", "0"},
        {"--stall-at-ms", "-1", "--stall-ms", "10"},
        {"--disconnect-at-ms", "1.5"},
        {"--disconnect-at-ms", "10", "--no-tcp", "--rtu"},
        {"--malformed", "crc"},
        {"--malformed", "length"},
        {"--malformed", "length="},
        {"--malformed", "length=65536"},
        {"--malformed", "length=-1"},
        {"--malformed-every", "2"},
        {"--malformed", "unit", "--malformed-every", "0"},
        {"--malformed", "protocol", "--no-tcp", "--rtu"},
        {"--malformed", "length=3", "--no-tcp", "--rtu"},
        {"--trickle-ms", "0"},
        {"--trickle-ms", "600001"},
        {"--fault-origin", "later"},
        {"--fault-origin", ""},
        {"--rtu=1"},
        {"--tcp"},
        {"1502"},
    };
    for (const auto& args : cases) {
        std::string joined;
        // Each argument is wrapped in brackets so that empty and space-padded values stay visible
        // in the failure message.
        for (const auto& a : args) joined += "[" + a + "]";
        const ParseResult r = ParseOptions(args);
        EXPECT_FALSE(r.Ok) << joined;
        EXPECT_FALSE(r.Error.empty()) << joined;
    }
}

}  // namespace
