#pragma once
// Small helpers for talking to the emulator as an outside master would: libmodbus
// contexts and the mbpoll program.

#include <modbus.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

struct ModbusDeleter {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusPtr = std::unique_ptr<modbus_t, ModbusDeleter>;

inline void SetTimeout(modbus_t* ctx, int ms) {
    modbus_set_response_timeout(ctx, static_cast<uint32_t>(ms / 1000),
                                static_cast<uint32_t>(ms % 1000) * 1000);
}

// A connected TCP master, or null.
inline ModbusPtr ConnectTcp(uint16_t port, int timeoutMs = 1000) {
    ModbusPtr ctx(modbus_new_tcp("127.0.0.1", port));
    if (!ctx) return nullptr;
    SetTimeout(ctx.get(), timeoutMs);
    if (modbus_connect(ctx.get()) != 0) return nullptr;
    return ctx;
}

// An RTU master on the pty (or a link to it), or null.
inline ModbusPtr ConnectRtu(const QString& path, int slave = 1, int timeoutMs = 1000) {
    ModbusPtr ctx(modbus_new_rtu(path.toLocal8Bit().constData(), 115200, 'N', 8, 1));
    if (!ctx) return nullptr;
    modbus_set_slave(ctx.get(), slave);
    SetTimeout(ctx.get(), timeoutMs);
    if (modbus_connect(ctx.get()) != 0) return nullptr;
    return ctx;
}

struct MbpollResult {
    bool Ran = false;
    int ExitCode = -1;
    QString Output;
    std::map<int, int> Values;  // "[ref]: value" lines
};

// Runs mbpoll once and collects the registers it printed.
inline MbpollResult RunMbpoll(const QStringList& args) {
    MbpollResult r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(MBPOLL_PATH, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Ran = true;
    r.ExitCode = p.exitCode();
    r.Output = QString::fromUtf8(p.readAll());
    static const QRegularExpression line(R"(^\[(\d+)\]:\s+(-?\d+))",
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(r.Output); it.hasNext();) {
        const auto m = it.next();
        r.Values[m.captured(1).toInt()] = m.captured(2).toInt();
    }
    return r;
}
