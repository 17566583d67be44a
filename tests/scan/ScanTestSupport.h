#pragma once
// Shared by the scan tests: the fixture folder and whole-file reads.

#include <QByteArray>
#include <QFile>
#include <QString>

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
