#pragma once
// The parameter edit dialog: one register's new value, entered as an enumeration item,
// a number or two bytes. The checks and the merge live in TParamEdit; this window only
// copies its layout into the controls and the controls' contents back.

#include <QDialog>

#include "core/Global.h"
#include "params/ParamEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TForm4 : public QDialog, public TParamEdit {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Panel1;  // "HR17-<name>"
    QLabel* Panel2;  // the range text
    QComboBox* CB1;  // enumeration items
    QLineEdit* E1;   // a number
    QWidget* P_HiLo;
    QSpinBox* SE1;  // high byte
    QSpinBox* SE2;  // low byte
    QPushButton* B_Change;
    QPushButton* B_Cancel;

    // Prepares the dialog for the row selected in `grid` of the menu chosen in `menuSel`
    // and shows it modally; `currentValue` is the register's image word. Returns Ok.
    // A read-only row is refused with its message and no dialog.
    bool EditParam(const TMasMenuPar& menus, const QComboBox* menuSel, const QTableWidget* grid,
                   uint16_t currentValue);

    void B_ChangeClick();
    void B_CancelClick();

    // Esc and the close box end here too: no value.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyLayout(const TEditLayout& layout);
};
