#pragma once
// ConfigScan.cfg, the scan settings kept between runs: 57 bytes, no header, written
// field by field, little-endian.
//
//  off size  field
//    0  10   pulses per mm of X travel: double + 2 filler bytes
//   10   2   X pulse divider, u16
//   12  10   Y step, double + 2 filler bytes
//   22  10   X length, double + 2 filler bytes
//   32  10   Y length, double + 2 filler bytes
//   42   1   item index of the X axis letter
//   43   1   item index of the Y axis letter
//   44   2   feed in mm/min, u16
//   46   4   CNC file extension: length byte, then 3 single-byte (Latin-1) characters
//   50   1   settings group expanded, 0/1
//   51   1   item index of the control signal kind
//   52   3   invert X, Y, Z, 0/1 each
//   55   2   item index of the visual style, u16

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

inline constexpr int ScanConfigSize = 57;
// The extension field holds this many characters; the edit is limited to it too.
inline constexpr int NcFileExtMaxLength = 3;

// Items of the axis lists and the control signal list, in list order.
inline constexpr int AxisLetterCount = 6;
inline constexpr char AxisLetters[AxisLetterCount + 1] = "XYZABC";
inline constexpr int ControlSignalCount = 2;

struct TScanConfig {
    double PulsesPerMm = 1000.0;
    uint16_t DivX = 300;
    double YStep = 0.3;
    double LengthX = 100.0;
    double LengthY = 100.0;
    uint8_t AxisX = 0;
    uint8_t AxisY = 1;
    uint16_t ScanSpeed = 5000;
    QString NcFileExt = QStringLiteral("nc");
    bool SettingsExpanded = true;
    uint8_t ControlSignal = 0;
    bool InvertX = false;
    bool InvertY = false;
    bool InvertZ = true;
    uint16_t StyleIndex = 0;

    bool operator==(const TScanConfig&) const = default;
};

using TScanConfigBytes = std::array<uint8_t, ScanConfigSize>;

// The filler bytes are written as zeros; an extension is cut to 3 characters and
// characters outside Latin-1 become "?".
TScanConfigBytes EncodeScanConfig(const TScanConfig& config);
// False when there are fewer than 57 bytes or a list index names no item of its list
// (a damaged file: the axis letters would be missing from a CNC program). The style
// index is taken as it is: the style list differs from run to run.
bool DecodeScanConfig(const QByteArray& bytes, TScanConfig& config);

// configDir + "ConfigScan.cfg"; configDir ends with "/".
QString ScanConfigFilePath(const QString& configDir);
// False when the file is missing, short, unreadable or damaged; `config` is then untouched.
bool ReadScanConfigFile(const QString& path, TScanConfig& config);
// Creates the folder if missing, then replaces the file as a whole: a failed write
// never leaves a truncated file behind.
bool WriteScanConfigFile(const QString& path, const TScanConfig& config);
