#pragma once
// Shared by the scan tests: the fixture folder, whole-file reads, the page's fields at
// their defaults and a settings record with every field away from its default.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "scan/ScanConfig.h"
#include "scan/ScanSettings.h"

inline QString ScanTestData(const char* name) {
    return QStringLiteral(SCAN_TEST_DATA "/") + QLatin1String(name);
}

inline QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The settings page's fields as a first start shows them.
inline TScanFields DefaultFields() {
    TScanFields f;
    f.PulsesPerMm = QStringLiteral("1000");
    f.DivXText = QStringLiteral("300");
    f.DivX = 300;
    f.YStep = QStringLiteral("0,3");
    f.LengthX = QStringLiteral("100");
    f.LengthY = QStringLiteral("100");
    f.ScanSpeedText = QStringLiteral("5000");
    f.ScanSpeed = 5000;
    return f;
}

inline TScanConfig OtherScanConfig() {
    TScanConfig c;
    c.PulsesPerMm = 2500.5;
    c.DivX = 65535;
    c.YStep = 0.125;
    c.LengthX = -12.75;
    c.LengthY = 300;
    c.AxisX = 3;
    c.AxisY = 5;
    c.ScanSpeed = 1200;
    c.NcFileExt = QStringLiteral("txt");
    c.SettingsExpanded = false;
    c.ControlSignal = 1;
    c.InvertX = true;
    c.InvertY = true;
    c.InvertZ = false;
    c.StyleIndex = 2;
    return c;
}

inline QByteArray ConfigBytes(const TScanConfig& c) {
    const TScanConfigBytes b = EncodeScanConfig(c);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}
