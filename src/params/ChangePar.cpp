/*
 * Dialog for changing one parameter register; TForm4 takes its logic from TParamEdit and only
 * moves data between it and the widgets. EditParam reads the grid row and asks
 * TParamEdit::EditParam for a layout or a refusal. It then copies the layout into the controls
 * through ApplyLayout and blocks in exec. B_ChangeClick gathers the controls into TEditInputs for
 * ChangeClick, which either names a message and keeps the dialog open or lets it close. Ok is set
 * there and reset on open and show, and it is what EditParam returns.
 */
#include "params/ChangePar.h"
#include "params/FixedPitchFont.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/Named.h"

namespace {

// A sunken, framed label used for both text strips above the input.
QLabel* MakeStrip(QWidget* parent, const char* name) {
    auto* strip = Named(new QLabel(parent), name);
    strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    strip->setMinimumHeight(22);
    strip->setMargin(2);
    return strip;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell without an item reads as empty instead of being dereferenced.
    return item ? item->text() : QString();
}

// Enough room for the longest enumeration item, whose columns line up in a fixed font.
constexpr int LongestItemChars = 68;

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Изменить параметр"));
    setModal(true);

    Panel1 = MakeStrip(this, "Panel1");
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel2 = MakeStrip(this, "Panel2");

    const QFont fixed = FixedPitchFont();
    CB1 = Named(new QComboBox(this), "CB1");
    CB1->setMaxVisibleItems(21);
    E1 = Named(new QLineEdit(this), "E1");
    P_HiLo = Named(new QWidget(this), "P_HiLo");
    SE1 = Named(new QSpinBox(P_HiLo), "SE1");
    SE2 = Named(new QSpinBox(P_HiLo), "SE2");
    for (QWidget* input : {static_cast<QWidget*>(CB1), static_cast<QWidget*>(E1),
                           static_cast<QWidget*>(SE1), static_cast<QWidget*>(SE2)})
        input->setFont(fixed);
    for (QSpinBox* box : {SE1, SE2}) {
        // Each spin box holds one byte of the register value.
        box->setRange(0, 255);
        box->setMinimumWidth(80);
    }
    auto* hiLo = new QHBoxLayout(P_HiLo);
    hiLo->setContentsMargins(0, 0, 0, 0);
    hiLo->addWidget(SE1);
    hiLo->addWidget(new QLabel(QStringLiteral("."), P_HiLo));
    hiLo->addWidget(SE2);
    hiLo->addStretch(1);

    // The three inputs share one place; only the one for the row's type is shown.
    auto* inputArea = new QWidget(this);
    auto* inputs = new QVBoxLayout(inputArea);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->addWidget(CB1);
    inputs->addWidget(E1);
    inputs->addWidget(P_HiLo);
    // One input row's fixed height, so swapping which input is visible never resizes the dialog.
    inputArea->setFixedHeight(CB1->sizeHint().height() + 6);

    B_Change = Named(new QPushButton(QStringLiteral("Изменить"), this), "B_Change");
    B_Cancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "B_Cancel");
    // Enter anywhere, also with the focus on "Отмена", means "Изменить".
    B_Change->setDefault(true);
    B_Change->setAutoDefault(true);
    B_Cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Change);
    buttons->addWidget(B_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(inputArea);
    layout->addLayout(buttons);

    CB1->hide();
    // Only E1 starts visible; ApplyLayout picks the input for each row.
    P_HiLo->hide();
    const int width =
        std::max(520, QFontMetrics(fixed).horizontalAdvance(QString(LongestItemChars, u'0')) + 60);
    setFixedSize(width, sizeHint().height());

    connect(B_Change, &QPushButton::clicked, this, [this] { B_ChangeClick(); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { B_CancelClick(); });
}

bool TForm4::EditParam(const TMasMenuPar& menus, const QComboBox* menuSel, const QTableWidget* grid,
                       uint16_t currentValue) {
    // Cleared before any early return, so an ignored or refused row reports false.
    Ok = false;
    const int row = grid->currentRow();
    if (row < 0) return false;
    // The grid's rows are the menu's parameters; its header row is not counted.
    const TGridRowCells cells{CellText(grid, row, 1), CellText(grid, row, 2),
                              CellText(grid, row, 3)};
    const TOpenResult open =
        TParamEdit::EditParam(menus, menuSel->currentIndex(), row + 1, cells, currentValue);
    switch (open.Outcome) {
        case TOpenOutcome::Ignore:
            return false;
        case TOpenOutcome::Refused:
            ShowEditMessage(open.Message);
            return false;
        case TOpenOutcome::Show:
            break;
    }
    ApplyLayout(open.Layout);
    // Blocks until accept or reject; Ok is set by ChangeClick while B_ChangeClick runs.
    exec();
    return Ok;
}

void TForm4::ApplyLayout(const TEditLayout& layout) {
    Panel1->setText(layout.Panel1);
    Panel2->setText(layout.Panel2);
    CB1->setVisible(layout.Input == TEditInput::Enum);
    E1->setVisible(layout.Input == TEditInput::Number);
    P_HiLo->setVisible(layout.Input == TEditInput::TwoBytes);
    // Cleared first so that items from an earlier parameter do not stay in the list.
    CB1->clear();
    CB1->addItems(layout.CB1Items);
    CB1->setCurrentIndex(layout.CB1Index);
    E1->setText(layout.E1Text);
    SE1->setValue(layout.SE1);
    SE2->setValue(layout.SE2);
    // Any input kind other than Enum or Number focuses SE1.
    QWidget* focus = layout.Input == TEditInput::Enum     ? static_cast<QWidget*>(CB1)
                     : layout.Input == TEditInput::Number ? static_cast<QWidget*>(E1)
                                                          : static_cast<QWidget*>(SE1);
    focus->setFocus();
    // Selecting the prefilled number lets typing replace it outright.
    if (layout.Input == TEditInput::Number) E1->selectAll();
}

void TForm4::B_ChangeClick() {
    // Typed but not yet committed spin-box text counts.
    SE1->interpretText();
    SE2->interpretText();
    TEditInputs inputs;
    inputs.E1 = E1->text();
    // With no current item, CB1Selected stays unset, and ChangeClick refuses with a message.
    if (CB1->currentIndex() >= 0) inputs.CB1Selected = CB1->currentText();
    inputs.SE1 = SE1->value();
    inputs.SE2 = SE2->value();
    const TChangeResult result = ChangeClick(inputs);
    // A message keeps the dialog open for another try.
    if (result.Message) {
        ShowEditMessage(result.Message);
        return;
    }
    if (result.Close) accept();
}

void TForm4::B_CancelClick() { reject(); }

void TForm4::reject() {
    // CancelClick runs before the dialog closes, whether from the button, Esc or the close box.
    CancelClick();
    QDialog::reject();
}

void TForm4::showEvent(QShowEvent* event) {
    // Each showing starts without a value, whatever an earlier edit set.
    Ok = false;
    QDialog::showEvent(event);
}
