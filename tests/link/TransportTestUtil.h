#pragma once
// Small real fixtures for the transport tests: a temporary ExeDir with COM links, a pty
// pair, a stopwatch, and loopback TCP ports that refuse or hang.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/ComPorts.h"
#include "core/Paths.h"

// ExeDir points into a fresh temporary folder for the life of the object.
class TempExeDir {
public:
    TempExeDir() {
        SetExeDirOverride(dir.path());
        QDir().mkpath(ComLinkDir());
    }
    ~TempExeDir() { SetExeDirOverride({}); }
    TempExeDir(const TempExeDir&) = delete;
    TempExeDir& operator=(const TempExeDir&) = delete;

    QString Path() const { return dir.path() + "/"; }
    // (Re)creates Config/ports/COM<n> pointing at `target`.
    void Link(int n, const QString& target) const {
        const QString link = ComLinkDir() + QStringLiteral("COM%1").arg(n);
        QFile::remove(link);
        QFile::link(target, link);
    }

private:
    QTemporaryDir dir;
};

// A pty pair; the test holds the master side and keeps the slave open so the line does
// not hang up between the transport's opens.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool Ok() const { return master >= 0; }
    QString SlavePath() const { return path; }
    int SlaveFd() const { return slave; }
    int MasterFd() const { return master; }
    // Everything the transport has written so far (waits briefly for it to arrive).
    std::vector<uint8_t> ReadAvailable();

private:
    int master = -1;
    int slave = -1;
    QString path;
};

class Stopwatch {
public:
    double Ms() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A loopback port nobody listens on (bound and released: refused on connect).
uint16_t UnusedTcpPort();

// A loopback listener that never accepts and whose queue is full: a connect to it gets no
// answer at all, like one to a dead address.
class BlackholeListener {
public:
    BlackholeListener();
    ~BlackholeListener();
    BlackholeListener(const BlackholeListener&) = delete;
    BlackholeListener& operator=(const BlackholeListener&) = delete;

    bool Ok() const { return hanging; }
    uint16_t Port() const { return port; }

private:
    int listener = -1;
    uint16_t port = 0;
    std::vector<int> clients;
    bool hanging = false;
};
