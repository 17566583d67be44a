#pragma once
// The emulated sensor's holding registers 0..40099 and what happens when a master
// reads or writes them. Pure logic: the server feeds it requests and its own clock.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "sensor_emulator/BufferMode.h"
#include "sensor_emulator/RegisterRules.h"

namespace sensorsim {

inline constexpr uint32_t RegisterCount = 40100;  // 0..40099

// What the bank remembers per link (one TCP connection, or the serial line).
struct LinkState {
    // The previous accepted write request on this link was 16 := 5 on its own.
    bool Unlocked = false;
};

class SensorBank {
public:
    // Starts with the buffers holding the fixed pattern (PatternBuffer): time buffering
    // starts with the first 16 := 2, as the program always resets before it records.
    explicit SensorBank(uint8_t slaveAddress = 1,
                        const RegisterRules& rules = RegisterRules::Default(),
                        const SampleClocks& clocks = {});
    SensorBank(uint8_t slaveAddress, const SampleClocks& clocks)
        : SensorBank(slaveAddress, RegisterRules::Default(), clocks) {}

    // Values of 0..72 after power-on, except the buffer bookkeeping 8..12 that the
    // buffer mode sets; the factory-reset command restores the writable rows to these.
    // Register 6 holds DistanceAt(0); 42 holds the slave address.
    static std::array<uint16_t, ConfigRegisterCount> InitialValues(uint8_t slaveAddress);
    // Live distance in counts at `t` seconds of the emulator's clock: a smooth wave
    // 16384 + 10000 sin(2πt/8) + 2500 sin(2πt/1.3), rounded; always in 3884..28884.
    static uint16_t DistanceAt(double t);

    // The virtual CNC that the scan modes (register 25 = 2, 13) run from the next 16 := 2 on;
    // without one those modes leave the buffers alone.
    void AttachMachine(std::shared_ptr<const CncSetup> cnc) { machine = std::move(cnc); }

    uint16_t Value(uint32_t addr) const { return regs.at(addr); }
    // When the first 16 := 2 was carried out, in the clock of Advance; the time faults
    // can count from it.
    std::optional<double> FirstBufferReset() const { return firstReset; }
    // Brings the time-driven registers (distance, buffers) to `now` seconds.
    void Advance(double now);
    // Copies `count` registers from `first`; the range must lie inside 0..40099.
    ModbusException Read(uint32_t first, uint32_t count, uint16_t* out) const;
    // One write request (function 0x06 or 0x10). Either every register is accepted and
    // written in address order, or nothing changes and the first refusal is returned.
    ModbusException Write(LinkState& link, uint32_t first, const uint16_t* values, uint32_t count,
                          double now);

private:
    void RunCommand(uint16_t command, double now);
    void ApplyWrite(uint16_t addr, uint16_t value, double now);

    const RegisterRules& rules;
    uint8_t slave;
    SampleClocks clocks;
    RegisterFile regs;
    std::unique_ptr<BufferMode> buffer;
    std::shared_ptr<const CncSetup> machine;
    std::optional<double> firstReset;
};

}  // namespace sensorsim
