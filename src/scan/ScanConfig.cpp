/*
 * Converts TScanConfig to and from its fixed 57-byte little-endian image and keeps that image in a
 * file. Encoding writes each field at its TOffset into a zeroed array. Decoding reads the fields
 * into a local copy and hands it over only when every list index is in range, so a rejected image
 * leaves the caller's settings as they were. The file is written through QSaveFile, which replaces
 * it only on commit.
 */
#include "scan/ScanConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace {

enum TOffset {
    // Byte offsets into the image; each double takes 10 bytes, so the next field starts 10 further
    // on, and the last field (at 55, two bytes) ends at 57.
    ofPulsesPerMm = 0,
    ofDivX = 10,
    ofYStep = 12,
    ofLengthX = 22,
    ofLengthY = 32,
    ofAxisX = 42,
    ofAxisY = 43,
    ofScanSpeed = 44,
    ofNcFileExt = 46,
    ofSettingsExpanded = 50,
    ofControlSignal = 51,
    ofInvertX = 52,
    ofInvertY = 53,
    ofInvertZ = 54,
    ofStyleIndex = 55,
};

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A double in 10 bytes: its 8 bytes little-endian, then 2 filler bytes.
void PutDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Bytes go out low first whatever the host's byte order; memcpy carries the bits over without
    // converting the value.
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
    p[8] = p[9] = 0;
}
double GetDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

}  // namespace

TScanConfigBytes EncodeScanConfig(const TScanConfig& c) {
    // Zeroed, so filler bytes and unused extension characters are 0: "nc" is stored as length 2,
    // 'n', 'c' and a zero byte.
    TScanConfigBytes b{};
    PutDouble(&b[ofPulsesPerMm], c.PulsesPerMm);
    PutU16(&b[ofDivX], c.DivX);
    PutDouble(&b[ofYStep], c.YStep);
    PutDouble(&b[ofLengthX], c.LengthX);
    PutDouble(&b[ofLengthY], c.LengthY);
    b[ofAxisX] = c.AxisX;
    b[ofAxisY] = c.AxisY;
    PutU16(&b[ofScanSpeed], c.ScanSpeed);
    const QByteArray ext = c.NcFileExt.left(NcFileExtMaxLength).toLatin1();
    b[ofNcFileExt] = uint8_t(ext.size());
    for (qsizetype i = 0; i < ext.size(); ++i) b[ofNcFileExt + 1 + i] = uint8_t(ext[i]);
    b[ofSettingsExpanded] = c.SettingsExpanded ? 1 : 0;
    b[ofControlSignal] = c.ControlSignal;
    b[ofInvertX] = c.InvertX ? 1 : 0;
    b[ofInvertY] = c.InvertY ? 1 : 0;
    b[ofInvertZ] = c.InvertZ ? 1 : 0;
    PutU16(&b[ofStyleIndex], c.StyleIndex);
    return b;
}

bool DecodeScanConfig(const QByteArray& bytes, TScanConfig& out) {
    // Bytes past the 57th are ignored.
    if (bytes.size() < ScanConfigSize) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    TScanConfig c;
    c.PulsesPerMm = GetDouble(b + ofPulsesPerMm);
    c.DivX = GetU16(b + ofDivX);
    c.YStep = GetDouble(b + ofYStep);
    c.LengthX = GetDouble(b + ofLengthX);
    c.LengthY = GetDouble(b + ofLengthY);
    c.AxisX = b[ofAxisX];
    c.AxisY = b[ofAxisY];
    c.ScanSpeed = GetU16(b + ofScanSpeed);
    // A longer length byte (an extension of 4 saved once) still yields the 3 stored.
    const int extLength = std::min<int>(b[ofNcFileExt], NcFileExtMaxLength);
    c.NcFileExt =
        QString::fromLatin1(reinterpret_cast<const char*>(b + ofNcFileExt + 1), extLength);
    c.SettingsExpanded = b[ofSettingsExpanded] != 0;
    c.ControlSignal = b[ofControlSignal];
    c.InvertX = b[ofInvertX] != 0;
    c.InvertY = b[ofInvertY] != 0;
    c.InvertZ = b[ofInvertZ] != 0;
    c.StyleIndex = GetU16(b + ofStyleIndex);
    if (c.AxisX >= AxisLetterCount || c.AxisY >= AxisLetterCount ||
        c.ControlSignal >= ControlSignalCount)
        return false;
    out = c;
    return true;
}

QString ScanConfigFilePath(const QString& configDir) {
    return configDir + QStringLiteral("ConfigScan.cfg");
}

bool ReadScanConfigFile(const QString& path, TScanConfig& config) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Reads at most 57 bytes; a shorter file makes DecodeScanConfig return false.
    return DecodeScanConfig(f.read(ScanConfigSize), config);
}

bool WriteScanConfigFile(const QString& path, const TScanConfig& config) {
    // A folder that cannot be made shows up as the write failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const TScanConfigBytes bytes = EncodeScanConfig(config);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
        qint64(bytes.size())) {
        // Drops the temporary file, so the old file stays as it was.
        f.cancelWriting();
        return false;
    }
    // commit returns false when the new file cannot be put in place.
    return f.commit();
}
