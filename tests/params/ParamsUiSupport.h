#pragma once
// A main window with its edit dialog over a temporary program folder, and the steps a
// user takes on them: picking a menu, double-clicking a register's row, typing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/Form1.h"
#include "core/Paths.h"
#include "params/ChangePar.h"

class ParamsUiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        SetExeDirOverride(programDir.path());
    }
    void TearDown() override {
        dialog.reset();
        form.reset();
        SetExeDirOverride(QString());
    }
    TForm1& MakeForm(const TRegImageAllocator& allocate = {}) {
        form = std::make_unique<TForm1>(allocate);
        dialog = std::make_unique<TForm4>(form.get());
        form->Form4 = dialog.get();
        return *form;
    }
    TForm1& ShownForm() {
        TForm1& f = MakeForm();
        f.resize(1400, 900);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }
    QTableWidget* Grid() const { return form->findChild<QTableWidget*>("SG1"); }
    QComboBox* MenuSel() const { return form->findChild<QComboBox*>("CB_MenuSel"); }
    template <typename W>
    W* InDialog(const char* name) const {
        return dialog->findChild<W*>(name);
    }
    void SetWord(uint16_t adr, uint16_t value) {
        form->DeviceLink->PollState.RegImage[adr].store(value);
    }

    // The grid row (0-based) showing register `adr`, or -1.
    int RowOf(uint16_t adr) const {
        const QString cell = QStringLiteral("HR%1").arg(adr);
        for (int r = 0; r < Grid()->rowCount(); ++r)
            if (Grid()->item(r, 1) && Grid()->item(r, 1)->text() == cell) return r;
        return -1;
    }
    QString ValueCell(uint16_t adr) const {
        const int r = RowOf(adr);
        return r < 0 ? QStringLiteral("<no row>") : Grid()->item(r, 3)->text();
    }
    // Picks a menu the way a user does: through the chooser's keyboard.
    void PickMenu(int index) {
        QComboBox* box = MenuSel();
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    }

    // Double-clicks the row of register `adr`; `act` runs once the dialog is up (it
    // must close it). Returns whether the dialog was shown.
    bool EditRow(uint16_t adr, const std::function<void()>& act) {
        QTableWidget* grid = Grid();
        const int row = RowOf(adr);
        EXPECT_GE(row, 0) << adr;
        if (row < 0) return false;
        grid->scrollToItem(grid->item(row, 2));
        const QRect cell = grid->visualItemRect(grid->item(row, 2));
        bool shown = false;
        QTimer poll, safety;
        poll.setInterval(5);
        // A dialog left open would block the test: close it after the checks.
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the dialog was left open";
            dialog->reject();
        });
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != dialog.get()) return;
            poll.stop();
            shown = true;
            safety.start(10000);
            act();
        });
        poll.start();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return shown;
    }
    void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    std::vector<TPendingWrite> Queued() { return form->DeviceLink->PollState.Writes.Take(); }

    QTemporaryDir programDir;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm4> dialog;
};
