// ConfigConnections.cfg as the connection dialog loads it: 13 little-endian words. The
// reader takes any file of at least 26 bytes and nothing shorter; words the dialog
// accepts come back unchanged, and with the same COM port, when it saves them.

#include <QTemporaryDir>
#include <cstring>

#include "FuzzSupport.h"
#include "link/ConnectionSettings.h"

namespace {

// The choice the dialog's controls hold after showing `w`, as it builds it on "Ok".
TConnectionChoice ChoiceShowing(const TConnectionWords& w) {
    TConnectionChoice c;
    c.PortItem = ShortPortItem(w[cwComPort] == 0 ? QStringLiteral("Select COM")
                                                 : QStringLiteral("COM%1").arg(w[cwComPort]));
    c.SpeedIndex = w[cwSpeedIndex];
    c.ParityIndex = w[cwParity];
    c.StopBitsIndex = w[cwStopBits];
    c.TimeOut = w[cwTimeOut];
    c.SlaveAddr = w[cwSlaveAddr];
    c.IP = IpText(w);
    c.TcpPort = w[cwTcpPort];
    c.Page = w[cwPage] != 0;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TMemFile file(data, size);
    TConnectionWords words;
    words.fill(0xA5A5);
    const TConnectionWords untouched = words;
    const bool read = ReadConnectionFile(file.Path(), words);
    FUZZ_CHECK(read == (size >= 2 * ConnectionWordCount));
    if (!read) {
        FUZZ_CHECK(words == untouched);
        return 0;
    }
    for (int i = 0; i < ConnectionWordCount; ++i)
        FUZZ_CHECK(words[i] == (data[2 * i] | data[2 * i + 1] << 8));
    if (!ConnectionWordsUsable(words)) return 0;

    // The dialog shows the words and the user presses "Ok" at once.
    TConnectionWords saved{};
    TComPort port;
    FUZZ_CHECK(BuildConnectionWords(ChoiceShowing(words), saved, port));
    TConnectionWords expected = words;
    expected[cwParityAgain] = expected[cwParity];
    expected[cwPage] = words[cwPage] != 0;
    FUZZ_CHECK(saved == expected);
    FUZZ_CHECK(port.Port == words[cwComPort]);

    int caret = -1;
    FUZZ_CHECK(ClampIpText(IpText(words), caret) == IpText(words) && caret == -1);

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ConfigConnections.cfg"));
    FUZZ_CHECK(WriteConnectionFile(path, saved));
    TConnectionWords back{};
    FUZZ_CHECK(ReadConnectionFile(path, back) && back == saved);
    return 0;
}
