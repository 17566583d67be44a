// The parameter menus, the parameter grid and the double click that edits a register.

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTableWidget>

#include "app/Form1.h"
#include "params/ChangePar.h"
#include "params/ParamGrid.h"

namespace {

// Lays out `widget`'s ancestors from the window down, so that its width is the real
// one even before the window is first shown.
void SettleLayouts(QWidget* widget) {
    QList<QWidget*> chain;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) chain.prepend(w);
    for (QWidget* w : chain)
        if (w->layout()) w->layout()->activate();
}

}  // namespace

void TForm1::FillMenuSel() {
    try {
        BuildMenus(MasMenuPar);
        const QSignalBlocker quiet(CB_MenuSel);
        CB_MenuSel->clear();
        for (const TMenuPar& menu : MasMenuPar) CB_MenuSel->addItem(menu.Name);
        if (CB_MenuSel->count() > 0) CB_MenuSel->setCurrentIndex(0);
    } catch (...) {
        // What was filled stays.
    }
}

void TForm1::CB_MenuSelChange() { FillParamGrid(CB_MenuSel->currentIndex()); }

void TForm1::FillParamGrid(int menuIndex) {
    try {
        const std::optional<QList<TGridRowTexts>> rows = ParamGridRows(MasMenuPar, menuIndex);
        if (!rows) return;
        SG1->clearContents();
        SG1->verticalHeader()->setMinimumSectionSize(ParamGridRowHeight);
        SG1->verticalHeader()->setDefaultSectionSize(ParamGridRowHeight);
        SG1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // An empty menu still leaves one (empty) row under the header.
        SG1->setRowCount(std::max<int>(int(rows->size()), 1));
        for (int r = 0; r < rows->size(); ++r)
            for (int c = 0; c < ParamGridColumns; ++c)
                SG1->setItem(r, c, new QTableWidgetItem((*rows)[r][c]));
        if (!SG1->isVisible()) SettleLayouts(SG1);
        const int width =
            ParamNameColumnWidth(SG1->width(), SG1->columnWidth(0), SG1->columnWidth(1),
                                 SG1->columnWidth(3), SG1->verticalScrollBar()->isVisible());
        if (width > 0) SG1->setColumnWidth(2, width);
    } catch (...) {
        // What was filled stays.
    }
}

void TForm1::ShowParamValues(int menuIndex) {
    // The header row is not one of the table's rows, so it is added to the count.
    const std::optional<QStringList> texts =
        ParamValueTexts(MasMenuPar, menuIndex, SG1->rowCount() + 1, DeviceLink->RegImageView());
    if (!texts) return;
    for (int r = 0; r < texts->size(); ++r) {
        QTableWidgetItem* item = SG1->item(r, 3);
        if (!item) {
            SG1->setItem(r, 3, new QTableWidgetItem((*texts)[r]));
        } else if (item->text() != (*texts)[r]) {
            // Unchanged cells are left alone, so a refresh repaints only what moved.
            item->setText((*texts)[r]);
        }
    }
}

void TForm1::SG1DblClick() {
    if (!Form4) return;
    const int row = SG1->currentRow();
    const QTableWidgetItem* registerCell = row >= 0 ? SG1->item(row, 1) : nullptr;
    if (!registerCell) return;
    const std::optional<uint16_t> word =
        CurrentWordForCell(registerCell->text(), DeviceLink->RegImageView());
    if (!word) return;
    if (!Form4->EditParam(MasMenuPar, CB_MenuSel, SG1, *word)) return;
    // The unlock command goes first; when the queue refuses a write, the ones after it
    // are not queued, so a protected value never goes out without its unlock.
    for (const TQueuedWrite& write : Form4->Writes())
        if (!DeviceLink->QueueWrite(write.Adr, write.Value)) break;
}
