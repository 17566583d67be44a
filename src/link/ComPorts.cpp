#include "link/ComPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "core/Paths.h"

// termios2 lives in the kernel headers; glibc's <termios.h> must stay out of this file,
// the two define the same names differently.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

struct Family {
    const char* Prefix;  // device name without the index
    int FirstNumber;     // COM number of index 0
};
constexpr int kBlockSize = 32;
constexpr std::array<Family, 3> kFamilies{{{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}}};

QString LinkPath(int n) { return ComLinkDir() + QStringLiteral("COM%1").arg(n); }

// Target of a COM link, absolute; empty when `path` is not a link.
QString LinkTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return {};
    QString target = info.symLinkTarget();  // already absolute, made from the link's folder
    return target;
}

// The number a plain device name has by its family block; 0 when none.
int BlockNumber(const QString& name) {
    for (const Family& f : kFamilies) {
        const QString prefix = QString::fromLatin1(f.Prefix);
        if (!name.startsWith(prefix)) continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 2) continue;
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        if (digits.size() == 2 && digits[0] == u'0') continue;  // "ttyS01" is not ttyS1
        const int index = digits.toInt();
        if (index < kBlockSize) return f.FirstNumber + index;
    }
    return 0;
}

bool ReadsAsZero(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.readAll().trimmed() == "0";
}

}  // namespace

QString CanonicalDevicePath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString ComLinkDir() { return ConfigDir() + QStringLiteral("ports/"); }

QString ComPortDevice(uint8_t n) {
    if (n == 0) return {};
    // An existing link decides even when its target is gone: falling back to a real
    // /dev/ttyS<k> would talk to whatever happens to be wired there.
    const QString target = LinkTarget(LinkPath(n));
    if (!target.isEmpty()) return target;
    for (const Family& f : kFamilies) {
        if (n >= f.FirstNumber && n < f.FirstNumber + kBlockSize)
            return QStringLiteral("/dev/%1%2").arg(QLatin1String(f.Prefix)).arg(n - f.FirstNumber);
    }
    return {};
}

uint8_t ComPortNumber(const QString& device) {
    if (device.isEmpty()) return 0;
    const QString wanted = CanonicalDevicePath(device);
    const QDir linkDir(ComLinkDir());
    const QStringList links = linkDir.entryList({QStringLiteral("COM*")},
                                                QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    static const QRegularExpression linkName(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    int best = 0;
    for (const QString& name : links) {
        const auto m = linkName.match(name);
        if (!m.hasMatch()) continue;
        const int n = m.captured(1).toInt();
        if (n > 255) continue;
        const QString target = LinkTarget(linkDir.filePath(name));
        if (target.isEmpty() || CanonicalDevicePath(target) != wanted) continue;
        if (best == 0 || n < best) best = n;
    }
    if (best != 0) return static_cast<uint8_t>(best);
    const QFileInfo info(wanted);
    if (info.path() != QLatin1String("/dev")) return 0;
    const int n = BlockNumber(info.fileName());
    // A block number that a link has taken over belongs to the link's device.
    if (n != 0 && !LinkTarget(LinkPath(n)).isEmpty()) return 0;
    return static_cast<uint8_t>(n);
}

QList<ComPortEntry> ListComPorts(const QString& sysClassTty) {
    QList<ComPortEntry> ports;
    QStringList linked;  // canonical devices already listed through a link
    for (int n = 1; n <= 255; ++n) {
        const QString target = LinkTarget(LinkPath(n));
        if (target.isEmpty() || !QFileInfo::exists(target)) continue;
        ports.append({static_cast<uint8_t>(n), target});
        linked.append(CanonicalDevicePath(target));
    }

    const QDir sys(sysClassTty);
    for (const QString& name : sys.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const int n = BlockNumber(name);
        if (n == 0) continue;
        const QString entry = sys.filePath(name);
        if (!QFileInfo::exists(entry + QStringLiteral("/device"))) continue;  // virtual tty
        // The 8250 driver registers ttyS0..ttyS31 whether or not a UART answers; the
        // missing ones report type 0.
        if (name.startsWith(QLatin1String("ttyS")) && ReadsAsZero(entry + QStringLiteral("/type")))
            continue;
        if (!LinkTarget(LinkPath(n)).isEmpty()) continue;  // the number belongs to a link
        const QString device = QStringLiteral("/dev/") + name;
        if (linked.contains(CanonicalDevicePath(device))) continue;
        ports.append({static_cast<uint8_t>(n), device});
    }
    std::sort(ports.begin(), ports.end(),
              [](const ComPortEntry& a, const ComPortEntry& b) { return a.Number < b.Number; });
    return ports;
}

std::optional<SerialFrame> SerialFrameFor(uint8_t parity, uint8_t stopBits) {
    static constexpr char kParity[] = {'N', 'O', 'E'};
    if (parity > 2 || stopBits > 2) return std::nullopt;
    return SerialFrame{kParity[parity], stopBits == 0 ? 1 : 2};
}

const uint32_t SerialRateOther = BOTHER;

SerialRateCode TermiosRate(uint32_t rate) {
    struct Known {
        uint32_t Rate;
        uint32_t Code;
    };
    static constexpr Known kKnown[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const Known& k : kKnown) {
        if (k.Rate == rate) return {k.Code, rate};
    }
    return {BOTHER, rate};
}

bool SetSerialRate(int fd, uint32_t rate) {
    if (fd < 0 || rate == 0) return false;
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    const SerialRateCode code = TermiosRate(rate);
    // Input speed bits left 0: the input runs at the output rate.
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= code.CBaud;
    tio.c_ispeed = code.Speed;
    tio.c_ospeed = code.Speed;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

uint32_t GetSerialRate(int fd) {
    struct termios2 tio {};
    if (fd < 0 || ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return tio.c_ospeed;
}
