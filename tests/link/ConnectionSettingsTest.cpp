/*
 * Tests the connection settings helpers without a window. It covers the 26-byte settings file
 * being written, read and refused, and the range checks that decide whether stored words are
 * usable. It also covers turning a dialog choice into words and serial port fields, clamping IP
 * text digit by digit, and parsing system port names into combo box items. The fixed array
 * TConnectionWords is the common form throughout: files are read into it, ConnectionWordsUsable
 * checks it, and BuildConnectionWords fills it from a TConnectionChoice.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/ConnectionSettings.h"

namespace {

// The Config folder does not yet exist in the fresh temporary folder, so
// WriteDefaultConnectionFile has to create it. The bytes are then compared one by one and read
// back as DefaultConnectionWords.
TEST(LinkConnectionFile, DefaultsAreTwentySixBytesInWordOrder) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/Config/ConfigConnections.cfg";
    ASSERT_TRUE(WriteDefaultConnectionFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray expected = QByteArray::fromHex(
        "0000"
        "0700"
        "0000"
        "0400"
        "0000"
        "e803"
        "0100"
        "c000"
        "a800"
        "0100"
        "6700"
        "f601"
        "0000");
    EXPECT_EQ(bytes, expected);
    TConnectionWords words{};
    ASSERT_TRUE(ReadConnectionFile(path, words));
    EXPECT_EQ(words, DefaultConnectionWords);
    // IpText writes each octet as three digits.
    EXPECT_EQ(IpText(words), "192.168.001.103");
}

TEST(LinkConnectionFile, ShortMissingOrUnwritableFiles) {
    QTemporaryDir tmp;
    TConnectionWords words = DefaultConnectionWords;
    // A missing file and a 25-byte file both fail, and a failed read leaves the passed words as
    // they were.
    EXPECT_FALSE(ReadConnectionFile(tmp.path() + "/none.cfg", words));
    QFile f(tmp.path() + "/short.cfg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(25, '\1'));
    f.close();
    EXPECT_FALSE(ReadConnectionFile(f.fileName(), words));
    EXPECT_EQ(words, DefaultConnectionWords);  // untouched on failure
    // A folder where the file should be cannot be replaced.
    QDir(tmp.path()).mkpath("blocked.cfg");
    EXPECT_FALSE(WriteConnectionFile(tmp.path() + "/blocked.cfg", words));
}

// Each field has its own range: COM port 0..255, speed index up to 10, parity and stop bits up to
// 2, and each IP octet up to 255. The second copy of the parity word is not checked.
TEST(LinkConnectionFile, AFieldOutsideItsRangeMakesTheFileUnusable) {
    // The port is kept in one byte: COM257 would connect COM1, COM1000 (shown as COM100
    // by the port item rules) would connect COM232.
    const struct {
        uint16_t ComPort;
        bool Usable;
    } ports[] = {{0, true},    {1, true},     {255, true},   {256, false},
                 {257, false}, {1000, false}, {65535, false}};
    for (const auto& c : ports) {
        TConnectionWords w = DefaultConnectionWords;
        w[cwComPort] = c.ComPort;
        EXPECT_EQ(ConnectionWordsUsable(w), c.Usable) << "port " << c.ComPort;
    }
    const struct {
        int Word;
        uint16_t Value;
        bool Usable;
    } fields[] = {
        {cwSpeedIndex, 10, true}, {cwSpeedIndex, 11, false}, {cwParity, 2, true},
        {cwParity, 3, false},     {cwStopBits, 2, true},     {cwStopBits, 3, false},
        {cwIp1, 255, true},       {cwIp1 + 3, 256, false},   {cwParityAgain, 999, true},
    };
    for (const auto& c : fields) {
        TConnectionWords w = DefaultConnectionWords;
        w[c.Word] = c.Value;
        EXPECT_EQ(ConnectionWordsUsable(w), c.Usable) << "word " << c.Word << " = " << c.Value;
    }
}

TEST(LinkConnectionFile, ChoiceBecomesWordsAndPortFields) {
    TConnectionChoice c;
    c.PortItem = "COM12";
    c.SpeedIndex = 10;
    c.ParityIndex = 2;
    c.StopBitsIndex = 1;
    c.TimeOut = 250;
    c.SlaveAddr = 17;
    c.IP = "010.000.002.255";
    c.TcpPort = 1502;
    c.Page = 1;
    TConnectionWords w{};
    TComPort port;
    ASSERT_TRUE(BuildConnectionWords(c, w, port));
    // The word order is port, speed index, parity, parity again, stop bits, timeout, slave, four
    // octets, TCP port and page; speed index 10 gives 921600 baud.
    EXPECT_EQ(w, (TConnectionWords{12, 10, 2, 2, 1, 250, 17, 10, 0, 2, 255, 1502, 1}));
    EXPECT_EQ(port.Port, 12);
    EXPECT_EQ(port.Speed, 921600);
    EXPECT_EQ(port.Parity, 2);
    EXPECT_EQ(port.StopBits, 1);
    EXPECT_EQ(port.TimeOut, 250);
    EXPECT_EQ(port.SlaveAddr, 17);

    // "Select COM" saves port 0; a bad octet fails after the port fields were set.
    c.PortItem = "Select COM";
    c.IP = "192.168.1  .103";
    TComPort port2;
    port2.Port = 99;
    // The octet "1  " makes the build fail, yet port2 already holds port 0 and the speed.
    EXPECT_FALSE(BuildConnectionWords(c, w, port2));
    EXPECT_EQ(port2.Port, 0);
    EXPECT_EQ(port2.Speed, 921600);
    c.SpeedIndex = -1;
    // A negative speed index also makes the build fail.
    EXPECT_FALSE(BuildConnectionWords(c, w, port2));

    // A number the byte cannot hold is no port either: never another port's low byte.
    c.SpeedIndex = 7;
    c.IP = "192.168.001.103";
    // Port numbers of 256 and above give port 0 in both the word and the port field, and the build
    // still succeeds.
    for (const char* item : {"COM256", "COM257", "COM999"}) {
        TComPort port3;
        port3.Port = 99;
        c.PortItem = item;
        ASSERT_TRUE(BuildConnectionWords(c, w, port3)) << item;
        EXPECT_EQ(w[cwComPort], 0) << item;
        EXPECT_EQ(port3.Port, 0) << item;
    }
}

TEST(LinkIpText, ClampsDigitByDigit) {
    struct Case {
        const char* in;
        const char* out;
        int caret;  // -1: unchanged
    } cases[] = {
        {"192.168.001.103", "192.168.001.103", -1}, {"392.168.001.103", "255.168.001.103", 0},
        {"192.168.001.3  ", "192.168.001.255", 12}, {"192.268.001.103", "192.255.001.103", 5},
        {"192.168.256.103", "192.168.255.103", 10}, {"192.168.250.103", "192.168.250.103", -1},
        {"2  .   .   .   ", "2  .   .   .   ", -1},
    };
    for (const auto& c : cases) {
        int caret = -1;
        // The caret moves to the first digit that breaks an octet's limit, which turns the octet
        // into 255. For example, the 6 of "268" is at position 5. An octet still being typed, such
        // as "2  ", stays as it is.
        EXPECT_EQ(ClampIpText(c.in, caret), c.out) << c.in;
        EXPECT_EQ(caret, c.caret) << c.in;
    }
}

TEST(LinkPortList, FriendlyNamesBecomeSortedItems) {
    const QStringList names = {
        "USB Serial Port (COM33)",
        "Communications Port (COM1)",
        "No number here",
        "Broken (COMx)",
        "A very long device description that goes on (COM7)",
        "Too big (COM300)",
        "NORDA Virtual COM Port (COM65)",
    };
    // Names without a "(COMn)" number, or with a number above 255, are dropped. Items are sorted
    // by number, and a long description is cut and ends in "...".
    const QList<TComList> ports = ParseFriendlyNames(names);
    EXPECT_EQ(ComportItems(ports),
              QStringList({"COM1 Communications Port", "COM7 A very long device descrip...",
                           "COM33 USB Serial Port", "COM65 NORDA Virtual COM Port"}));
    EXPECT_TRUE(IsVirtualPortName(ports, 65));
    EXPECT_FALSE(IsVirtualPortName(ports, 33));
    // IsVirtualPortName matches whole port numbers, so port 6 does not match the COM65 entry.
    EXPECT_FALSE(IsVirtualPortName(ports, 6));  // "COM65 " must not match COM6
    EXPECT_EQ(ShortPortItem("COM33 USB Serial Port"), "COM33");
    // ShortPortItem keeps "COM" and at most three digits; text without a port number is returned
    // unchanged.
    EXPECT_EQ(ShortPortItem("COM1234 x"), "COM123");
    EXPECT_EQ(ShortPortItem("Select COM"), "Select COM");
}

}  // namespace
