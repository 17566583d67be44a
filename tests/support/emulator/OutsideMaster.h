/*
 * Opens its own libmodbus TCP connection to a loopback port and reads or writes holding registers
 * through it. Each read gives an empty optional and each write false on any failure. A failed
 * create or connect leaves ctx null, which Ok() reports and every later call refuses without using
 * the link.
 */
#pragma once
// A second Modbus master on the emulator's TCP port: looks at the emulator independently
// of the program's transport. Users link libmodbus.

#include <modbus/modbus.h>

#include <array>
#include <cstdint>
#include <optional>

class OutsideMaster {
public:
    explicit OutsideMaster(uint16_t port) : ctx(modbus_new_tcp("127.0.0.1", port)) {
        if (ctx == nullptr) return;
        modbus_set_response_timeout(ctx, 1, 0);
        // A failed connect frees the context at once and nulls it, so the destructor only closes
        // contexts that did connect.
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
    // Reads registers 0 to 72 in one request; a short or failed read gives nullopt rather than a
    // partly filled array.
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
