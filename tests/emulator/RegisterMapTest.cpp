// The emulator takes its write rules from the program's own register map, so a slip in
// that map would be confirmed by every test against the emulator. These facts are
// written out by hand from the sensor's register table instead, and held against the
// emulator's rules and its register bank.

#include <gtest/gtest.h>

#include "sensor_emulator/SensorBank.h"

using namespace sensorsim;

namespace {

// The numbers are compared as integers with the emulator's own access kinds, so they must keep the
// same values as the emulator's enum.
enum class Access { ReadOnly = 0, Writable = 1, Protected = 2 };

// One row of the hand-written table. For writable registers Min and Max are the inclusive bounds a
// write must accept. For protected ones Max is the value written before and after the unlock.
struct RegisterFact {
    uint16_t Adr;
    Access Acc;
    uint16_t Min;
    uint16_t Max;
    const char* What;
};

const RegisterFact Facts[] = {
    {0, Access::ReadOnly, 0, 65535, "device identifier"},
    {6, Access::ReadOnly, 0, 65535, "current distance"},
    {71, Access::ReadOnly, 0, 65535, "current temperature"},
    {14, Access::Protected, 0, 65535, "sensor status register"},
    {58, Access::Protected, 0, 65535, "MAC address MAC0 . MAC1"},
    {17, Access::Writable, 40, 3268, "minimum measuring frequency"},
    {18, Access::Writable, 0, 65535, "result hold"},
    {21, Access::Writable, 0, 100, "laser power"},
    {25, Access::Writable, 0, 13, "buffering and discrete inputs"},
    {42, Access::Writable, 1, 255, "Modbus device address"},
    {48, Access::Writable, 0, 50, "RS485 reply delay"},
    {61, Access::Writable, 1, 200, "CAN speed"},
};

constexpr double Now = 1.0;
// Writing 5 to register 16 lets exactly one later write to a protected register through.
constexpr uint16_t CommandRegister = 16, UnlockCommand = 5;

ModbusException WriteOne(SensorBank& bank, LinkState& link, uint16_t adr, uint16_t value) {
    return bank.Write(link, adr, &value, 1, Now);
}

TEST(EmulatorRegisterMap, AccessAndRangesMatchTheSensorTable) {
    for (const RegisterFact& f : Facts) {
        SCOPED_TRACE(testing::Message() << "register " << f.Adr << " (" << f.What << ")");
        const RegisterRule& rule = RegisterRules::Default().Rule(f.Adr);
        ASSERT_TRUE(rule.Known);
        EXPECT_EQ(int(rule.Acc), int(f.Acc));

        // A fresh bank and link for each fact, so an unlock or a value left behind by one register
        // cannot change the outcome for the next.
        SensorBank bank;
        LinkState link;
        const uint16_t before = bank.Value(f.Adr);
        switch (f.Acc) {
            case Access::ReadOnly:
                // `before ^ 1` differs from the stored word in its lowest bit, so an unchanged
                // value proves the write was refused and did not just rewrite the same word.
                EXPECT_EQ(WriteOne(bank, link, f.Adr, uint16_t(before ^ 1)), ExIllegalAddress);
                EXPECT_EQ(bank.Value(f.Adr), before);
                break;
            case Access::Protected:
                EXPECT_EQ(WriteOne(bank, link, f.Adr, f.Max), ExIllegalFunction);
                EXPECT_EQ(bank.Value(f.Adr), before);
                ASSERT_EQ(WriteOne(bank, link, CommandRegister, UnlockCommand), ExNone);
                EXPECT_EQ(WriteOne(bank, link, f.Adr, f.Max), ExNone);
                EXPECT_EQ(bank.Value(f.Adr), f.Max);
                // The unlock covers the one write right after it.
                EXPECT_EQ(WriteOne(bank, link, f.Adr, f.Min), ExIllegalFunction);
                EXPECT_EQ(bank.Value(f.Adr), f.Max);
                break;
            case Access::Writable:
                for (const uint16_t v : {f.Min, f.Max}) {
                    EXPECT_EQ(WriteOne(bank, link, f.Adr, v), ExNone) << "value " << v;
                    EXPECT_EQ(bank.Value(f.Adr), v);
                }
                // The probes just outside the range run only where such a value exists in 16 bits.
                // For laser power (0..100) only 101 is tried, and it must fail with an illegal
                // value.
                if (f.Min > 0) {
                    EXPECT_EQ(WriteOne(bank, link, f.Adr, f.Min - 1), ExIllegalValue);
                }
                if (f.Max < 65535) {
                    EXPECT_EQ(WriteOne(bank, link, f.Adr, f.Max + 1), ExIllegalValue);
                }
                // The loop's last accepted write was Max, so Max must survive both refused writes.
                EXPECT_EQ(bank.Value(f.Adr), f.Max);
                break;
        }
    }
}

}  // namespace
