#pragma once
// Write rules of the sensor's configuration registers, taken from the register map
// the program itself uses (menu "1.0 Все параметры"), so the emulator and the program
// can never disagree about what a register accepts.

#include <array>
#include <cstdint>
#include <vector>

struct TParTable;

namespace sensorsim {

// Modbus exception codes the emulator answers with; 0 means accepted.
enum ModbusException : uint8_t {
    ExNone = 0,
    ExIllegalFunction = 0x01,  // also: protected register written without the unlock
    ExIllegalAddress = 0x02,   // unknown or read-only register, address past the buffers
    ExIllegalValue = 0x03,     // value outside the row's range or not a key of its list
};

inline constexpr int ConfigRegisterCount = 73;  // 0..72

struct RegisterRule {
    bool Known = false;  // has a row in the map (28, 45 and 49 have none)
    uint8_t Acc = 0;     // 0 read-only, 1 writable, 2 protected
    uint16_t TypeP = 0;
    uint16_t Min = 0;
    uint16_t Max = 0;
    uint16_t Msk = 0xFFFF;
    uint16_t Sh = 0;
    std::vector<uint32_t> Keys;  // enumeration keys, in list order
};

class RegisterRules {
public:
    // Rules of the given menu table (header row first, as compiled into the program).
    explicit RegisterRules(const TParTable& menu);
    // Rules of menu "1.0 Все параметры".
    static const RegisterRules& Default();

    const RegisterRule& Rule(uint16_t addr) const;  // addr < ConfigRegisterCount
    // Whether `value` fits the row of `addr` (range for numbers and byte pairs, list key
    // for enumerations; only the bits under Msk are judged). Ignores access.
    bool ValueFits(uint16_t addr, uint16_t value) const;
    // Full write check: address, access (protected rows need `unlocked`) and value.
    ModbusException CheckWrite(uint32_t addr, uint16_t value, bool unlocked) const;

private:
    std::array<RegisterRule, ConfigRegisterCount> rules{};
};

// Keys of a "key-text/key-text" list; an item without a leading decimal key is skipped.
std::vector<uint32_t> ParseEnumKeys(const char* utf8List);

}  // namespace sensorsim
