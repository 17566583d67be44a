/*
 * Builds the program's folder paths from the executable's directory, or from an override guarded
 * by a mutex; each returned folder ends in "/".
 */
#include "core/Paths.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex overrideLock;
QString exeDirOverride;
}  // namespace

QString ExeDir() {
    {
        QMutexLocker lock(&overrideLock);
        if (!exeDirOverride.isEmpty()) return exeDirOverride;
    }
    return QCoreApplication::applicationDirPath() + u'/';
}

QString ConfigDir() { return ExeDir() + QStringLiteral("Config/"); }
QString StylesDir() { return ExeDir() + QStringLiteral("Styles/"); }
QString PluginsDir() { return ExeDir() + QStringLiteral("Plugins/"); }

void SetExeDirOverride(const QString& dir) {
    QMutexLocker lock(&overrideLock);
    exeDirOverride = dir;
    // So "/tmp/x" gives ConfigDir "/tmp/x/Config/"; an empty text stays empty.
    if (!exeDirOverride.isEmpty() && !exeDirOverride.endsWith(u'/')) exeDirOverride += u'/';
}
