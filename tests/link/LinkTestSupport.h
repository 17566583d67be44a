#pragma once
// Shared pieces of the polling and connect tests: waiting while the GUI thread's events
// run (the polling thread's synchronised calls need them), and an outside Modbus master
// that looks at the emulator independently of the program's transport.

#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Runs the GUI thread's events until `done` holds or `ms` pass; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return done();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Runs the GUI thread's events for `ms`.
inline void Pump(int ms) {
    WaitUntil([] { return false; }, ms);
}

// A second master on the emulator's TCP port.
class OutsideMaster {
public:
    explicit OutsideMaster(uint16_t port) : ctx(modbus_new_tcp("127.0.0.1", port)) {
        if (ctx == nullptr) return;
        modbus_set_response_timeout(ctx, 1, 0);
        if (modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
    }
    ~OutsideMaster() {
        if (ctx == nullptr) return;
        modbus_close(ctx);
        modbus_free(ctx);
    }
    OutsideMaster(const OutsideMaster&) = delete;
    OutsideMaster& operator=(const OutsideMaster&) = delete;

    bool Ok() const { return ctx != nullptr; }
    std::optional<std::array<uint16_t, 73>> ReadParams() {
        std::array<uint16_t, 73> words{};
        if (ctx == nullptr || modbus_read_registers(ctx, 0, 73, words.data()) != 73)
            return std::nullopt;
        return words;
    }
    std::optional<uint16_t> Read(int reg) {
        uint16_t w = 0;
        if (ctx == nullptr || modbus_read_registers(ctx, reg, 1, &w) != 1) return std::nullopt;
        return w;
    }
    bool Write(int reg, uint16_t value) {
        return ctx != nullptr && modbus_write_register(ctx, reg, value) == 1;
    }

private:
    modbus_t* ctx;
};

// The emulator's distance register stays inside these counts.
inline constexpr int MinDistanceCounts = 3884;
inline constexpr int MaxDistanceCounts = 28884;
