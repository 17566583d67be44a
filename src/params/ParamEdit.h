#pragma once
// The logic of the parameter edit dialog TForm4: which input it offers for a row, what
// its strips and inputs say when it opens, the checks of "Изменить", and the merge of
// the new field into the register's other bits. The dialog copies TEditLayout into its
// controls, hands the controls' contents to ChangeClick, and shows the returned message.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/Global.h"
#include "core/RegView.h"

// The input the dialog shows; the other two are hidden.
enum class TEditInput : uint8_t {
    None,
    Enum,      // CB1
    Number,    // E1
    TwoBytes,  // P_HiLo with SE1 and SE2
};

// A message to show. Index is a MsgText entry, -1 for none.
struct TEditMessage {
    int Index = -1;
    bool Warning = false;  // warning box (caption "DId") rather than a plain message
    explicit operator bool() const { return Index >= 0; }
    bool operator==(const TEditMessage&) const = default;
};
// Shows the message through ShowWarningBox or ShowPlainMessage; nothing for none.
void ShowEditMessage(const TEditMessage& message);

// Columns 1 to 3 of the grid row the user double-clicked.
struct TGridRowCells {
    QString Register;  // "HR17"
    QString Name;
    QString Value;
};

// What the dialog's controls receive when it opens.
struct TEditLayout {
    TEditInput Input = TEditInput::None;
    QString Panel1;
    QString Panel2;
    QStringList CB1Items;  // whole items, "2-Синхронизация SYNC"
    int CB1Index = -1;     // -1: no item selected
    QString E1Text;
    int SE1 = 0;
    int SE2 = 0;
};

enum class TOpenOutcome : uint8_t {
    Ignore,   // not a parameter row, or its address is invalid: nothing happens
    Refused,  // read-only row: show Message, no dialog
    Show,     // fill the controls from Layout and show the dialog modally
};

struct TOpenResult {
    TOpenOutcome Outcome = TOpenOutcome::Ignore;
    TEditMessage Message;
    TEditLayout Layout;
};

// The inputs' contents when "Изменить" (or Enter) is pressed.
struct TEditInputs {
    QString E1;
    std::optional<QString> CB1Selected;  // the selected item's text, none when nothing is selected
    int SE1 = 0;
    int SE2 = 0;
};

struct TChangeResult {
    bool Close = false;    // the dialog closes; Ok tells whether a value was confirmed
    TEditMessage Message;  // shown, and the dialog stays open, when refused
};

struct TQueuedWrite {
    uint16_t Adr;
    uint16_t Value;
    bool operator==(const TQueuedWrite&) const = default;
};

class TParamEdit {
public:
    // The dialog's fields.
    TPar Par;                    // copy of the row being edited
    int32_t Val = 0;             // the new register value, valid while Ok
    bool Ok = false;             // the user confirmed a valid value
    bool SpecialAccess = false;  // protected row: the unlock command goes first
    int32_t CurrentValue = 0;    // the register's image word when the dialog opened
    TEditInput Input = TEditInput::None;

    // EditParam: prepares the dialog for grid row `selectedRow` (1-based) of menu
    // `menuIndex`. Clears Ok in every case.
    TOpenResult EditParam(const TMasMenuPar& menus, int menuIndex, int selectedRow,
                          const TGridRowCells& cells, uint16_t currentValue);

    // B_ChangeClick: checks the shown input; on success sets Val (merged with the
    // register's other bits) and Ok, and asks to close.
    TChangeResult ChangeClick(const TEditInputs& inputs);

    // B_CancelClick, Esc and the close box.
    void CancelClick() { Ok = false; }

    // The writes to queue after the dialog closed: register 16 := 5 first for a
    // protected row, then the row's register := Val. Empty unless Ok.
    QList<TQueuedWrite> Writes() const;

private:
    void FillEnum(TEditLayout& layout, const QString& valueCell) const;
    void FillTwoBytes(TEditLayout& layout, const QString& valueCell) const;
    void FillNumber(TEditLayout& layout, const QString& valueCell) const;
    // The bits of Msk replaced by the field, the others kept from CurrentValue.
    int32_t Merge(int64_t field) const;
};

// SG1DblClick: the register named by a grid cell "HR<adr>". Empty when the cell does
// not name one.
std::optional<uint16_t> GridCellRegister(const QString& registerCell);
// The image word of that register; empty when the cell names none or the address lies
// outside the image (then the row shows "Address Invalid" and no dialog opens).
std::optional<uint16_t> CurrentWordForCell(const QString& registerCell, const TRegView& image);
