#pragma once
// Conversions between a register's raw word and the text the user sees or types, by
// the register-map row that describes it. Shared by the parameter grid and the edit
// dialog, so both always agree on what a value looks like.

#include <QString>
#include <cstdint>
#include <optional>

#include "core/Global.h"

// The register's field as display text: (raw AND Msk) >> Sh, then by TypeP a number
// divided by Divr with CDig decimals ("," separator), the text of the enumeration
// item whose key is the field (<field> "-" at the start of an item; otherwise
// "<field> Enum Invalid"), two bytes "H . L", or the field in decimal. With `withUnit`, number
// types get one space and the unit appended, also when the unit is empty.
QString FormatParValue(uint16_t raw, const TPar& par, bool withUnit);

// The raw field for a number the user entered: times Divr for number types, rounded
// to the nearest integer with halves to the even neighbour, kept to 16 bits (a
// negative result becomes its two's complement). Not shifted: the merge does that.
uint16_t EncodeParValue(double number, const TPar& par);

// The key of an enumeration item: the decimal number before its first "-".
// Empty when there is no "-" or the text before it is not a number.
std::optional<int> ParseEnumKey(const QString& item);

// The items of an enumeration row's list, each whole ("2-Синхронизация SYNC").
QStringList EnumItems(const TPar& par);

// True for the types shown as numbers with a unit (signed and unsigned).
inline bool IsNumberType(const TPar& par) {
    return par.TypeP == ptSigned || par.TypeP == ptUnsigned;
}
