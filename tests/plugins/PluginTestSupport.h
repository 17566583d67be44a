#pragma once
// A plug-in folder of a test's own: fixture plug-ins (and the real libTopmira.so) copied
// in under chosen names, and the call log the fixture plug-ins write.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "plugins/PluginTypes.h"

class TPluginFolder {
public:
    TPluginFolder() {
        qputenv("SONDREL_PLUGIN_LOG", QFile::encodeName(LogPath()));
        QFile(LogPath()).open(QIODevice::WriteOnly);
    }
    ~TPluginFolder() { qunsetenv("SONDREL_PLUGIN_LOG"); }

    QString Path() const { return dir.path(); }
    QString FilePath(const QString& name) const { return dir.filePath(name); }

    // Copies the fixture library `fixture` ("Recorder", "Partial", ...) in as `as`.
    void Add(const char* fixture, const QString& as) {
        const QString from =
            QStringLiteral(PLUGIN_FIXTURE_DIR "/lib%1.so").arg(QLatin1String(fixture));
        ASSERT_TRUE(QFile::copy(from, FilePath(as))) << from.toStdString();
    }
    void AddTopmira(const QString& as = QStringLiteral("libTopmira.so")) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOPMIRA_LIBRARY), FilePath(as)));
    }
    void AddFile(const QString& name, const QByteArray& content) {
        QFile f(FilePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The calls logged so far, one line each: "<file name> <call>".
    QStringList Log() const {
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void ClearLog() { QFile(LogPath()).open(QIODevice::WriteOnly | QIODevice::Truncate); }

private:
    QString LogPath() const { return dir.filePath(QStringLiteral("calls.log")); }

    QTemporaryDir dir;
};

// A small grid: `rows` lines of `points` points at x = j, y = i, z = 10 i + j.
inline T3DXYField SmallGrid(int rows, int points) {
    T3DXYField grid(rows);
    for (int i = 0; i < rows; ++i) {
        grid[i].SetLength(points);
        for (int j = 0; j < points; ++j) grid[i][j] = {float(j), float(i), float(10 * i + j)};
    }
    return grid;
}
