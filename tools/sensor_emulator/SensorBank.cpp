#include "sensor_emulator/SensorBank.h"

#include <cmath>
#include <numbers>

#include "core/Global.h"

namespace sensorsim {

namespace {
constexpr uint16_t RegLatched = 7;
constexpr uint16_t RegLatch = 15;
constexpr uint16_t RegModbusAddress = 42;

enum Command : uint16_t {
    CmdWork = 0,
    CmdPowerSave = 1,
    CmdSetZero = 3,
    CmdFactoryReset = 4,
};
}  // namespace

std::array<uint16_t, ConfigRegisterCount> SensorBank::InitialValues(uint8_t slaveAddress) {
    std::array<uint16_t, ConfigRegisterCount> v{};
    v[0] = 0x0104;  // device code 4 in the low byte: an "RZ2-" sensor
    v[1] = 0x0308;  // device version 3, firmware 8
    v[2] = 0x0001;  // serial number 123456, high word
    v[3] = 0xE240;  //   low word
    v[4] = 50;      // range starts at 50 mm
    v[5] = 100;     // range 100 mm
    v[6] = DistanceAt(0);
    v[7] = 16384;  // latched distance: mid-range until the first latch
    v[13] = 1000;  // update rate 10.00 kHz
    v[17] = 100;   // minimum measuring rate 1.00 kHz
    v[18] = 10;    // result hold, ms
    v[21] = 80;    // laser power, %
    v[22] = 4;     // averaging
    v[23] = 2;     // medium noise filtering
    v[24] = 16;
    v[29] = 4;      // analog output 4..20 mA
    v[31] = 32767;  // analog output spans the whole range
    v[32] = 8192;   // DO1 window
    v[33] = 24576;
    v[34] = 100;
    v[35] = 100;
    v[37] = 4096;  // DO2 window
    v[38] = 28672;
    v[39] = 50;
    v[40] = 50;
    v[41] = 1;
    v[RegModbusAddress] = slaveAddress;
    v[43] = 7;       // RS232 115200
    v[46] = 7;       // RS485 115200
    v[48] = 2;       // RS485 reply delay, ms
    v[50] = 502;     // Ethernet port
    v[51] = 0xC0A8;  // IP 192.168.0.100
    v[52] = 0x0064;
    v[53] = 0xFFFF;  // mask 255.255.255.0
    v[54] = 0xFF00;
    v[55] = 0xC0A8;  // gateway 192.168.0.1
    v[56] = 0x0001;
    v[58] = 0x0200;  // MAC 02:00:5E:10:00:01 (locally administered)
    v[59] = 0x5E10;
    v[60] = 0x0001;
    v[61] = 50;  // CAN 250 kbaud
    v[63] = 0x0181;
    v[66] = 6;  // user registers point at distance, latch, rate, status
    v[67] = 7;
    v[68] = 13;
    v[69] = 14;
    v[70] = 2;
    v[RegTemperature] = 365;  // 36.5 °C
    v[72] = 1;
    return v;
}

uint16_t SensorBank::DistanceAt(double t) {
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const double d =
        16384.0 + 10000.0 * std::sin(twoPi * t / 8.0) + 2500.0 * std::sin(twoPi * t / 1.3);
    return static_cast<uint16_t>(std::lround(d));
}

SensorBank::SensorBank(uint8_t slaveAddress, const RegisterRules& rules, const SampleClocks& clocks)
    : rules(rules), slave(slaveAddress), clocks(clocks), regs(RegisterCount, 0) {
    const auto initial = InitialValues(slaveAddress);
    std::copy(initial.begin(), initial.end(), regs.begin());
    PatternBuffer::Fill(regs);
    buffer = std::make_unique<PatternBuffer>();
}

void SensorBank::Advance(double now) {
    regs[RegDistance] = DistanceAt(now);
    buffer->Advance(regs, now);
}

ModbusException SensorBank::Read(uint32_t first, uint32_t count, uint16_t* out) const {
    if (count == 0) return ExIllegalValue;
    if (first >= RegisterCount || count > RegisterCount - first) return ExIllegalAddress;
    std::copy_n(regs.begin() + first, count, out);
    return ExNone;
}

ModbusException SensorBank::Write(LinkState& link, uint32_t first, const uint16_t* values,
                                  uint32_t count, double now) {
    if (count == 0) return ExIllegalValue;
    // Protected rows count as unlocked for the whole request that follows 16 := 5, so a
    // master can write the three MAC words in one go.
    for (uint32_t i = 0; i < count; ++i) {
        const ModbusException ex = rules.CheckWrite(first + i, values[i], link.Unlocked);
        if (ex != ExNone) return ex;
    }
    for (uint32_t i = 0; i < count; ++i)
        ApplyWrite(static_cast<uint16_t>(first + i), values[i], now);
    link.Unlocked = count == 1 && first == RegCommand && values[0] == CmdUnlockProtected;
    return ExNone;
}

void SensorBank::ApplyWrite(uint16_t addr, uint16_t value, double now) {
    if (addr == RegCommand) {
        RunCommand(value, now);
        return;
    }
    regs[addr] = value;
    // The software latch copies the distance of this moment into register 7.
    if (addr == RegLatch && value == 1) regs[RegLatched] = DistanceAt(now);
}

void SensorBank::RunCommand(uint16_t command, double now) {
    // Register 16 reads back the operating state (0 work, 1 power saving); the one-shot
    // commands 2..5 act and leave it as it was.
    switch (command) {
        case CmdWork:
        case CmdPowerSave:
            regs[RegCommand] = command;
            break;
        case CmdResetBuffering:
            // Registers 25 and 26 take effect here, not when they are written.
            buffer = MakeBufferMode(regs, clocks, machine);
            buffer->Reset(regs, now);
            if (!firstReset) firstReset = now;
            break;
        case CmdFactoryReset: {
            const auto initial = InitialValues(slave);
            for (uint16_t a = 0; a < ConfigRegisterCount; ++a) {
                const RegisterRule& r = rules.Rule(a);
                if (r.Known && r.Acc != paReadOnly) regs[a] = initial[a];
            }
            break;
        }
        case CmdSetZero:          // zeroing needs optics; accepted and ignored
        case CmdUnlockProtected:  // handled by the caller through LinkState
        default:
            break;
    }
}

}  // namespace sensorsim
