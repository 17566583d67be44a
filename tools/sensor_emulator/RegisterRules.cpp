/*
 * Builds one write rule per configuration register from a menu table's rows, then judges writes by
 * address, access and value. Enumeration rows carry the keys parsed from their list text, and
 * values are tested after masking and shifting.
 */
#include "sensor_emulator/RegisterRules.h"

#include <algorithm>

#include "core/Global.h"

namespace sensorsim {

std::vector<uint32_t> ParseEnumKeys(const char* utf8List) {
    std::vector<uint32_t> keys;
    if (utf8List == nullptr) return keys;
    const char* p = utf8List;
    // "0-off/1-on" gives {0, 1}; an item like "a-b" adds nothing. Nine digits at most keep the key
    // within uint32_t; a tenth digit stops the scan before '-', so that item is skipped.
    while (*p != '\0') {
        // One item runs to the next "/" or the end; its key is the digits before "-".
        uint32_t key = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9' && digits < 9) {
            key = key * 10 + static_cast<uint32_t>(*p - '0');
            ++p;
            ++digits;
        }
        if (digits > 0 && *p == '-') keys.push_back(key);
        while (*p != '\0' && *p != '/') ++p;
        if (*p == '/') ++p;
    }
    return keys;
}

RegisterRules::RegisterRules(const TParTable& menu) {
    // Row 0 is the header. A later row with the same address overwrites an earlier one, and
    // addresses past 72 are ignored.
    for (int i = 1; i <= menu.ParamCount; ++i) {
        const TParRow& row = menu.Rows[i];
        if (row.Adr >= ConfigRegisterCount) continue;
        RegisterRule& r = rules[row.Adr];
        r.Known = true;
        r.Acc = row.Acc;
        r.TypeP = row.TypeP;
        r.Min = row.Min;
        r.Max = row.Max;
        r.Msk = row.Msk;
        r.Sh = row.Sh;
        if (row.TypeP == ptEnum) r.Keys = ParseEnumKeys(row.Ed_Enum);
    }
}

const RegisterRules& RegisterRules::Default() {
    // Built on the first call and shared after that.
    static const RegisterRules rules(MenuTables[0]);
    return rules;
}

// at() throws std::out_of_range for an address of 73 or more.
const RegisterRule& RegisterRules::Rule(uint16_t addr) const { return rules.at(addr); }

bool RegisterRules::ValueFits(uint16_t addr, uint16_t value) const {
    const RegisterRule& r = Rule(addr);
    if (!r.Known) return false;
    // Msk 0xFF00 with Sh 8 turns 0x1234 into 0x12, the field that is then judged.
    const uint32_t field = static_cast<uint32_t>(value & r.Msk) >> r.Sh;
    if (r.TypeP == ptEnum) return std::find(r.Keys.begin(), r.Keys.end(), field) != r.Keys.end();
    // Min and Max are raw values; the only signed row (temperature) is read-only.
    return field >= r.Min && field <= r.Max;
}

ModbusException RegisterRules::CheckWrite(uint32_t addr, uint16_t value, bool unlocked) const {
    if (addr >= ConfigRegisterCount) return ExIllegalAddress;
    const RegisterRule& r = Rule(static_cast<uint16_t>(addr));
    // Checks run address, access, then value: a protected row written without the unlock gets 0x01
    // even when its value is also out of range.
    if (!r.Known || r.Acc == paReadOnly) return ExIllegalAddress;
    if (r.Acc == paProtected && !unlocked) return ExIllegalFunction;
    if (!ValueFits(static_cast<uint16_t>(addr), value)) return ExIllegalValue;
    return ExNone;
}

}  // namespace sensorsim
