#pragma once
// The fixed vocabulary shared by the whole program: the sensor's register map in ten
// menus, the two message tables and the parser for numbers the user types.

#include <QList>
#include <QString>
#include <cstdint>

// Value types of a register-map row.
enum TParType : uint16_t {
    ptSigned = 0,    // signed 16-bit number / Divr, CDig decimals, unit
    ptUnsigned = 1,  // unsigned 16-bit number / Divr, CDig decimals, unit
    ptEnum = 2,      // "key-text" items joined by "/"
    ptTwoBytes = 3,  // high byte " . " low byte
};

// Access of a register-map row.
enum TParAccess : uint8_t {
    paReadOnly = 0,
    paWritable = 1,
    paProtected = 2,  // writable right after the unlock command 16 := 5
};

// One row of the register map.
struct TPar {
    uint16_t Adr = 0;
    QString Name;
    uint16_t TypeP = ptSigned;
    uint16_t Divr = 1;
    uint8_t CDig = 0;
    QString Ed_Enum;  // unit for numbers, item list for enumerations
    uint8_t Acc = paReadOnly;
    uint16_t Min = 0;
    uint16_t Max = 0;
    uint16_t Msk = 0xFFFF;
    uint16_t Sh = 0;
};
using TMasPar = QList<TPar>;

struct TMenuPar {
    QString Name;
    TMasPar Par;
};
using TMasMenuPar = QList<TMenuPar>;

// One constant table of the register map as compiled into the program: the first
// row is the menu header (its Name is the menu title), the rest are parameters.
struct TParRow {
    uint16_t Adr;
    const char* Name;  // UTF-8
    uint16_t TypeP;
    uint16_t Divr;
    uint8_t CDig;
    const char* Ed_Enum;  // UTF-8
    uint8_t Acc;
    uint16_t Min;
    uint16_t Max;
    uint16_t Msk;
    uint16_t Sh;
};
struct TParTable {
    const TParRow* Rows;  // header row + parameters
    int ParamCount;       // rows after the header
};

inline constexpr int MenuCount = 10;
// The ten tables in the order of the menu chooser.
extern const TParTable MenuTables[MenuCount];

// Appends one menu built from a constant table: the header's name and copies of the
// `paramCount` rows that follow it.
void AddMenu(TMasMenuPar& MasMenuPar, const TParRow* table, int paramCount);
// Empties MasMenuPar and adds the ten menus. Never throws: a failure leaves the menus
// built so far.
void BuildMenus(TMasMenuPar& MasMenuPar);

inline constexpr int MsgTextCount = 29;
inline constexpr int MsgStrCount = 12;
// Texts of message boxes; two-line entries are joined by a carriage return.
extern const QString MsgText[MsgTextCount];
// Captions and status texts.
extern const QString MsgStr[MsgStrCount];

// Parses a number typed by the user with "," or "." as decimal separator. On failure
// sets `failed` and returns 0. A separator as the first or last character is refused
// whichever of the two is typed (",5", ".5", "5,", "5." all fail).
double StrToFloatSafe(const QString& text, bool& failed);

// Address-keyed registers the program uses outside the menus.
inline constexpr uint16_t RegDeviceId = 0;
inline constexpr uint16_t RegRange = 5;
// While a storage recording runs: the ring entry the sensor writes next.
inline constexpr uint16_t RegRingWritePosition = 9;
inline constexpr uint16_t RegDistance = 6;
inline constexpr uint16_t RegUpdateRate = 13;
inline constexpr uint16_t RegCommand = 16;
inline constexpr uint16_t RegBuffering = 25;
inline constexpr uint16_t RegSampleDivider = 26;
inline constexpr uint16_t RegTemperature = 71;
inline constexpr uint16_t LastConfigRegister = 72;     // 73 registers: 0..72
inline constexpr uint16_t Buffer1First = 100;          // 20000 words
inline constexpr uint16_t Buffer2First = 20100;        // 20000 words
inline constexpr uint16_t LastBufferRegister = 40099;  // 40100 registers: 0..40099
inline constexpr uint16_t CmdResetBuffering = 2;
inline constexpr uint16_t CmdUnlockProtected = 5;
