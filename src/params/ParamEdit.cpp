/*
 * Holds the parameter dialog's logic, with no widgets. EditParam checks the chosen menu row and
 * stores the parameter, its access, the register's current word and the input kind, then returns
 * the layout to show. ChangeClick needs that state: it checks the entered value against the
 * parameter and sets Ok and Val. Writes then turns Ok, access, address and Val into queued
 * register writes. Free helpers show a message by index and map a grid "HR" cell to a register and
 * its current word.
 */
#include "params/ParamEdit.h"

#include <algorithm>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "params/ParamFormat.h"
#include "params/ParamGrid.h"

namespace {

constexpr int MsgBadValue = 12;
constexpr int MsgOutOfRange = 13;
constexpr int MsgChooseValue = 14;
constexpr int MsgReadOnly = 15;

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The run of digits starting at `from`, as a spin-edit value (0 to 255); empty when
// there is none.
std::optional<int> DigitRun(const QString& text, qsizetype& from) {
    const qsizetype start = from;
    while (from < text.size() && IsAsciiDigit(text[from])) ++from;
    if (from == start) return std::nullopt;
    // Long runs saturate instead of overflowing; the spin edits stop at 255 anyway.
    int value = 0;
    for (qsizetype i = start; i < from; ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), 1000);
    return std::clamp(value, 0, 255);
}

// The displayed range bound read back: what the user sees is what is enforced.
std::optional<double> DisplayedBound(uint16_t raw, const TPar& par) {
    double value = 0;
    if (!DecimalFormat.TryParse(FormatParValue(raw, par, false), value)) return std::nullopt;
    return value;
}

}  // namespace

void ShowEditMessage(const TEditMessage& message) {
    // An index outside the message table shows nothing.
    if (message.Index < 0 || message.Index >= MsgTextCount) return;
    if (message.Warning)
        ShowWarningBox(MsgText[message.Index]);
    else
        ShowPlainMessage(MsgText[message.Index]);
}

TOpenResult TParamEdit::EditParam(const TMasMenuPar& menus, int menuIndex, int selectedRow,
                                  const TGridRowCells& cells, uint16_t currentValue) {
    Ok = false;
    TOpenResult result;
    // An unknown menu or row, or a value cell showing the invalid-address text, returns the result
    // as constructed, with no layout filled.
    if (menuIndex < 0 || menuIndex >= menus.size()) return result;
    const TMasPar& pars = menus[menuIndex].Par;
    if (selectedRow < 1 || selectedRow > pars.size()) return result;
    if (cells.Value == AddressInvalidText) return result;
    // selectedRow counts from 1, so row 1 is pars[0].
    const TPar& row = pars[selectedRow - 1];
    if (row.Acc == paReadOnly) {
        result.Outcome = TOpenOutcome::Refused;
        result.Message = {MsgReadOnly, true};
        return result;
    }

    Par = row;
    // A protected row is still editable, but Writes then sends the unlock command first.
    SpecialAccess = row.Acc == paProtected;
    CurrentValue = currentValue;
    TEditLayout& layout = result.Layout;
    layout.Panel1 = cells.Register + u'-' + cells.Name;
    switch (Par.TypeP) {
        case ptEnum:
            FillEnum(layout, cells.Value);
            break;
        case ptTwoBytes:
            FillTwoBytes(layout, cells.Value);
            break;
        default:
            FillNumber(layout, cells.Value);
            break;
    }
    Input = layout.Input;
    result.Outcome = TOpenOutcome::Show;
    return result;
}

void TParamEdit::FillEnum(TEditLayout& layout, const QString& valueCell) const {
    layout.Input = TEditInput::Enum;
    layout.CB1Items = EnumItems(Par);
    for (int i = 0; i < layout.CB1Items.size(); ++i) {
        const QString& item = layout.CB1Items[i];
        // The cell shows the text after the key, so compare with the text after the first "-".
        if (item.mid(item.indexOf(u'-') + 1) == valueCell) {
            layout.CB1Index = i;
            break;
        }
    }
}

void TParamEdit::FillTwoBytes(TEditLayout& layout, const QString& valueCell) const {
    layout.Input = TEditInput::TwoBytes;
    // The range minimum is the default, e.g. Min 0x0102 gives 1 and 2.
    layout.SE1 = Par.Min >> 8;
    layout.SE2 = Par.Min & 0xFF;
    layout.Panel2 = MsgStr[8] + QStringLiteral(" (%1 : %2) . (%3 : %4)")
                                    .arg(layout.SE1)
                                    .arg(Par.Max >> 8)
                                    .arg(layout.SE2)
                                    .arg(Par.Max & 0xFF);
    // "1 . 2" gives 1 and 2; a placeholder leaves the range minimum.
    qsizetype at = 0;
    if (auto high = DigitRun(valueCell, at)) layout.SE1 = *high;
    while (at < valueCell.size() && !IsAsciiDigit(valueCell[at])) ++at;
    if (auto low = DigitRun(valueCell, at)) layout.SE2 = *low;
}

void TParamEdit::FillNumber(TEditLayout& layout, const QString& valueCell) const {
    layout.Input = TEditInput::Number;
    layout.Panel2 = MsgStr[8] + QStringLiteral(" (") + FormatParValue(Par.Min, Par, true) +
                    QStringLiteral(" : ") + FormatParValue(Par.Max, Par, true) + u')';
    const qsizetype space = valueCell.indexOf(u' ');
    // Only the text before the first blank goes into E1, e.g. "12.5 x" gives "12.5".
    layout.E1Text = space < 0 ? valueCell : valueCell.left(space);
}

TChangeResult TParamEdit::ChangeClick(const TEditInputs& inputs) {
    TChangeResult result;
    int64_t field = 0;
    switch (Input) {
        case TEditInput::Number: {
            bool failed = true;
            const double number = StrToFloatSafe(inputs.E1, failed);
            if (failed) {
                result.Message = {MsgBadValue, false};
                return result;
            }
            const auto upper = DisplayedBound(Par.Max, Par);
            const auto lower = DisplayedBound(Par.Min, Par);
            // A bound that does not read back as a number cannot be checked: refuse.
            if (!upper || !lower || number > *upper || *lower > number) {
                result.Message = {MsgOutOfRange, false};
                return result;
            }
            field = EncodeParValue(number, Par);
            Ok = true;
            break;
        }
        case TEditInput::Enum: {
            if (!inputs.CB1Selected) {
                result.Message = {MsgChooseValue, false};
                return result;
            }
            const std::optional<int> key = ParseEnumKey(*inputs.CB1Selected);
            Ok = key.has_value();
            field = key.value_or(0);
            break;
        }
        case TEditInput::TwoBytes: {
            // E.g. SE1 1 and SE2 2 give 258, which is checked against Min and Max as a whole word.
            const int number = inputs.SE1 * 256 + inputs.SE2;
            if (number > Par.Max || number < Par.Min) {
                result.Message = {MsgOutOfRange, false};
                return result;
            }
            field = EncodeParValue(number, Par);
            Ok = true;
            break;
        }
        case TEditInput::None:
            Ok = false;
            break;
    }
    // Val is merged whichever branch ran; Writes ignores it unless Ok is set.
    Val = Merge(field);
    result.Close = true;
    return result;
}

int32_t TParamEdit::Merge(int64_t field) const {
    // Shifted here once; EncodeParValue and the enumeration key give the unshifted field.
    const uint32_t shifted = Par.Sh >= 16 ? 0 : uint32_t(uint64_t(field) << Par.Sh);
    // Bits outside Msk come from the current word and bits inside from the field. E.g. current
    // 0xABCD, Msk 0x00F0, Sh 4, field 3: 0xAB0D + 0x30 = 0xAB3D.
    return int32_t((uint32_t(CurrentValue) & ~uint32_t(Par.Msk) & 0xFFFF) + (shifted & Par.Msk));
}

QList<TQueuedWrite> TParamEdit::Writes() const {
    QList<TQueuedWrite> writes;
    if (!Ok) return writes;
    // The unlock write to RegCommand is listed before the value write, so the order of the list
    // matters.
    if (SpecialAccess) writes.append({RegCommand, CmdUnlockProtected});
    writes.append({Par.Adr, uint16_t(Val)});
    return writes;
}

std::optional<uint16_t> GridCellRegister(const QString& registerCell) {
    if (!registerCell.startsWith(QStringLiteral("HR"))) return std::nullopt;
    const QStringView digits = QStringView(registerCell).mid(2);
    // Only "HR" plus one to five ASCII digits passes: "HR17" gives 17, while "HR", "HR1a" and
    // "HR123456" give nothing.
    if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
    for (QChar c : digits)
        if (!IsAsciiDigit(c)) return std::nullopt;
    const int adr = digits.toInt();
    // Five digits can still exceed a 16-bit address, e.g. "HR70000".
    if (adr > 0xFFFF) return std::nullopt;
    return uint16_t(adr);
}

std::optional<uint16_t> CurrentWordForCell(const QString& registerCell, const TRegView& image) {
    const auto adr = GridCellRegister(registerCell);
    // Address 0xFFFF is refused here too, although GridCellRegister accepts it.
    if (!adr || *adr >= 0xFFFF) return std::nullopt;
    return image.Read(*adr);
}
