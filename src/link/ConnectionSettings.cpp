/*
 * Keeps the connection settings as a fixed array of 16-bit words stored low byte first, checks
 * their ranges, and builds them, together with a TComPort, from the dialog's choices. The rest is
 * text handling for the dialog: IP groups, clamping to 255 and friendly port names.
 */
#include "link/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "core/Paths.h"

// Stored words are indexes into these lists, so reordering or removing an entry changes what
// existing files mean and what ConnectionWordsUsable accepts.
const QStringList SpeedList = {"1200",  "2400",   "4800",   "9600",   "19200", "38400",
                               "57600", "115200", "230400", "460800", "921600"};
const QStringList ParityList = {QStringLiteral("Нет"), QStringLiteral("Нечетный"),
                                QStringLiteral("Четный")};
const QStringList StopBitsList = {"1", "1.5", "2"};

QString ConnectionFilePath() { return ConfigDir() + QStringLiteral("ConfigConnections.cfg"); }

bool ReadConnectionFile(const QString& path, TConnectionWords& words) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Exactly ConnectionWordCount*2 bytes are read; a shorter file fails and extra bytes are
    // ignored.
    const QByteArray bytes = f.read(ConnectionWordCount * 2);
    if (bytes.size() != ConnectionWordCount * 2) return false;
    for (int i = 0; i < ConnectionWordCount; ++i)
        words[i] = uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return true;
}

bool ConnectionWordsUsable(const TConnectionWords& w) {
    // The port is opened by an 8-bit number: COM300 would open COM44.
    if (w[cwComPort] > 255) return false;
    if (w[cwSpeedIndex] >= SpeedList.size() || w[cwParity] >= ParityList.size() ||
        w[cwStopBits] >= StopBitsList.size())
        return false;
    for (int i = 0; i < 4; ++i)
        if (w[cwIp1 + i] > 255) return false;
    return true;
}

bool WriteConnectionFile(const QString& path, const TConnectionWords& words) {
    QByteArray bytes;
    bytes.reserve(ConnectionWordCount * 2);
    for (uint16_t w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool WriteDefaultConnectionFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteConnectionFile(path, DefaultConnectionWords);
}

namespace {

// Every character must be a digit, so text such as " 5" or "+5" is refused even where toUInt might
// accept it.
bool ToNumber(const QString& text, uint16_t& out) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (!ok || v > 0xFFFF) return false;
    out = uint16_t(v);
    return true;
}

}  // namespace

bool IpOctets(const QString& ipText, std::array<uint16_t, 4>& octets) {
    for (int i = 0; i < 4; ++i)
        if (!ToNumber(ipText.mid(i * 4, 3), octets[i])) return false;
    return true;
}

QString IpText(const TConnectionWords& words) {
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QStringLiteral("%1").arg(words[cwIp1 + i], 3, 10, QChar(u'0'));
    return parts.join(u'.');
}

// PortItem "COM7" yields 7 from the text after its first three letters, and anything without
// digits there yields 0. The port fields are filled before the speed and IP checks, so a false
// result can leave them partly set.
bool BuildConnectionWords(const TConnectionChoice& c, TConnectionWords& w, TComPort& port) {
    uint16_t n = 0;
    w[cwComPort] = ToNumber(c.PortItem.mid(3), n) ? n : 0;
    port.Port = uint8_t(w[cwComPort] & 0xFF);
    if (c.SpeedIndex < 0 || c.SpeedIndex >= SpeedList.size()) return false;
    w[cwSpeedIndex] = uint16_t(c.SpeedIndex);
    port.Speed = SpeedList[c.SpeedIndex].toInt();
    w[cwParity] = w[cwParityAgain] = uint16_t(c.ParityIndex);
    port.Parity = uint8_t(c.ParityIndex);
    port.ByteSize = 8;
    w[cwStopBits] = uint16_t(c.StopBitsIndex);
    port.StopBits = uint8_t(c.StopBitsIndex);
    w[cwTimeOut] = uint16_t(c.TimeOut);
    port.TimeOut = uint16_t(c.TimeOut);
    w[cwSlaveAddr] = uint16_t(c.SlaveAddr);
    port.SlaveAddr = uint8_t(c.SlaveAddr);
    std::array<uint16_t, 4> octets{};
    if (!IpOctets(c.IP, octets)) return false;
    std::copy(octets.begin(), octets.end(), w.begin() + cwIp1);
    w[cwTcpPort] = uint16_t(c.TcpPort);
    w[cwPage] = c.Page ? 1 : 0;
    return true;
}

QString ClampIpText(const QString& ipText, int& caret) {
    QString t = ipText;
    for (int p = 0; p + 2 < t.size(); p += 4) {
        const QChar d1 = t[p], d2 = t[p + 1], d3 = t[p + 2];
        if (d1 > u'2' && d1 <= u'9') {
            t.replace(p, 3, QStringLiteral("255"));
            caret = p;
        } else if (d1 == u'2' && d2 > u'5' && d2 <= u'9') {
            t.replace(p + 1, 2, QStringLiteral("55"));
            caret = p + 1;
        } else if (d1 == u'2' && d2 == u'5' && d3 > u'5' && d3 <= u'9') {
            t[p + 2] = u'5';
            caret = p + 2;
        }
    }
    return t;
}

// The number follows the first " (COM": "USB-Serial - Vendor (COM33)" yields 33 and "USB-Serial -
// Vendor". The stable sort keeps equal numbers in input order.
QList<TComList> ParseFriendlyNames(const QStringList& friendlyNames) {
    static const QString marker = QStringLiteral(" (COM");
    QList<TComList> out;
    for (const QString& friendly : friendlyNames) {
        const qsizetype at = friendly.indexOf(marker);
        if (at < 0) continue;
        qsizetype end = at + marker.size();
        while (end < friendly.size() && friendly[end] >= u'0' && friendly[end] <= u'9') ++end;
        const QString digits = friendly.mid(at + marker.size(), end - at - marker.size());
        bool ok = false;
        const uint n = digits.toUInt(&ok);
        // The settings keep the number in one byte: a larger one cannot be chosen.
        if (!ok || n < 1 || n > 255) continue;
        QString name = friendly.left(at);
        if (friendly.size() > 33 && name.size() > 25) name = name.left(26) + QStringLiteral("...");
        out.append({uint8_t(n), name});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TComList& a, const TComList& b) { return a.Port < b.Port; });
    return out;
}

QStringList ComportItems(const QList<TComList>& ports) {
    QStringList items;
    for (const TComList& p : ports) items << QStringLiteral("COM%1 %2").arg(p.Port).arg(p.Name);
    return items;
}

QString ShortPortItem(const QString& item) {
    if (!item.startsWith(QStringLiteral("COM"))) return item;
    qsizetype end = 3;
    while (end < item.size() && end < 6 && item[end] >= u'0' && item[end] <= u'9') ++end;
    return item.left(end);
}

bool IsVirtualPortName(const QList<TComList>& ports, int n) {
    // The trailing space keeps COM7 from matching "COM70 ..."; the first item containing the key
    // decides, by whether it carries the fixed virtual-port description.
    const QString key = QStringLiteral("COM%1 ").arg(n);
    for (const QString& item : ComportItems(ports))
        if (item.contains(key)) return item.contains(QStringLiteral("NORDA Virtual COM Port"));
    return false;
}
