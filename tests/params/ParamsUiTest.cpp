// The parameter grid SG1 and the edit dialog TForm4 inside the main window, driven by
// control names on a real X server. The register image is filled by hand; the writes
// the dialog queues are read back from the poll state's queue.

#include <QFontInfo>
#include <QHeaderView>
#include <new>

#include "ParamsUiSupport.h"
#include "support/MessageRecorder.h"

namespace {

using ParamsUi = ParamsUiFixture;

TEST_F(ParamsUi, GridRowsPlaceholdersAndNameColumnWidth) {
    TForm1& f = MakeForm();
    QTableWidget* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const TMasPar& first = f.MasMenuPar[0].Par;
    // The table's rows are the parameters; the header is separate.
    ASSERT_EQ(grid->rowCount(), first.size());
    EXPECT_EQ(grid->item(0, 0)->text(), "1");
    EXPECT_EQ(grid->item(0, 1)->text(), "HR0");
    EXPECT_EQ(grid->item(0, 2)->text(), "Идентификатор устройства");
    EXPECT_EQ(grid->item(0, 3)->text(), "???");
    EXPECT_EQ(grid->item(17, 0)->text(), "18");
    EXPECT_EQ(grid->item(17, 1)->text(), "HR17");
    EXPECT_EQ(ValueCell(13), "??? кГц");
    EXPECT_EQ(ValueCell(2), "??? ");  // empty unit: still one space
    // Row 15 is an enumeration row (see the next test), so it shows the bare placeholder with no
    // unit separator, unlike row 2.
    EXPECT_EQ(ValueCell(15), "???");
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 15);
    // The name column takes what the other three leave, already before the first show.
    const auto nameWidth = [grid] {
        return grid->width() - grid->columnWidth(0) - grid->columnWidth(1) - grid->columnWidth(3) -
               7;
    };
    EXPECT_EQ(grid->columnWidth(0), 26);
    EXPECT_EQ(grid->columnWidth(1), 48);
    EXPECT_EQ(grid->columnWidth(3), 100);
    EXPECT_GT(grid->columnWidth(2), 200);
    EXPECT_EQ(grid->columnWidth(2), nameWidth());

    // The resize and the first show change the grid width, so the same formula must still hold
    // after the layout is recomputed.
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(grid->columnWidth(2), nameWidth());
    // The columns fill the grid exactly: no horizontal overflow.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
}

// SetWord only writes the hand-filled register image. The cells change only after
// RefreshDistanceView.
TEST_F(ParamsUi, GridShowsEveryKindOfValue) {
    TForm1& f = ShownForm();
    // 4000 / 100 = 40.00, shown with a comma as the decimal separator and followed by the unit.
    SetWord(13, 4000);   // unsigned, divisor 100, unit
    // 65526 read as a signed 16-bit word is -10, and -10 / 10 gives "-1,0".
    SetWord(71, 65526);  // signed, divisor 10
    SetWord(2, 5);       // unsigned, empty unit
    // 0x13 masked to its low 4 bits is 3, which picks item 3. The editing test below finds the
    // same item at combo index 3.
    SetWord(23, 0x13);   // enumeration masked to its low 4 bits in this menu
    SetWord(15, 7);      // enumeration without an item for 7
    SetWord(44, 257);
    // 258 is (1 << 8) | 2, shown as the high byte, " . ", then the low byte.
    SetWord(51, 258);  // two bytes
    f.RefreshDistanceView();
    EXPECT_EQ(ValueCell(13), "40,00 кГц");
    EXPECT_EQ(ValueCell(71), "-1,0 °C");
    EXPECT_EQ(ValueCell(2), "5 ");
    EXPECT_EQ(ValueCell(23), "Максимальная фильтрация");
    EXPECT_EQ(ValueCell(15), "7 Enum Invalid");
    EXPECT_EQ(ValueCell(44), "Стоп бит 1.5, паритет чет.");
    EXPECT_EQ(ValueCell(51), "1 . 2");

    // Another menu: placeholders until the next refresh, then its own decoding.
    const int controlMenu = 2;
    ASSERT_EQ(f.MasMenuPar[controlMenu].Name, "3.0 Управление и настройки");
    PickMenu(controlMenu);
    ASSERT_EQ(MenuSel()->currentIndex(), controlMenu);
    ASSERT_EQ(Grid()->rowCount(), f.MasMenuPar[controlMenu].Par.size());
    EXPECT_EQ(ValueCell(23), "???");
    EXPECT_EQ(ValueCell(17), "??? кГц");
    f.RefreshDistanceView();
    // Unmasked here, 0x13 is 19, which has no item. Register 17 was never set, so it reads as
    // zero.
    EXPECT_EQ(ValueCell(23), "19 Enum Invalid");  // the whole word in this menu
    EXPECT_EQ(ValueCell(17), "0,00 кГц");
}

// The image factory throws bad_alloc, so the form is left with no register image at all.
TEST_F(ParamsUi, WithoutRegisterImageEveryValueIsAddressInvalidAndNothingOpens) {
    MessageRecorder messages;
    TForm1& f = MakeForm([](std::size_t) -> TRegImage { throw std::bad_alloc(); });
    // The fixture's dialog is replaced by one built on this form and attached through Form4, so
    // EditRow works against this form's dialog.
    dialog.reset();
    dialog = std::make_unique<TForm4>(&f);
    f.Form4 = dialog.get();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.RefreshDistanceView();
    for (int r = 0; r < Grid()->rowCount(); ++r)
        EXPECT_EQ(Grid()->item(r, 3)->text(), "Address Invalid") << r;
    // Messages produced while building and showing the form are dropped, so the checks see only
    // what the edit attempt produced.
    messages.Clear();
    // EditRow reports false because the dialog never appears. The reject callback only runs if it
    // does appear.
    EXPECT_FALSE(EditRow(17, [this] { dialog->reject(); }));
    EXPECT_TRUE(messages.Entries().isEmpty());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ParamsUi, DialogControlsAndFixedPitchInputs) {
    ShownForm();
    EXPECT_EQ(dialog->windowTitle(), "Изменить параметр");
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // fixed size
    // All four input controls must use a fixed-pitch font.
    for (const char* name : {"CB1", "E1", "SE1", "SE2"}) {
        auto* input = InDialog<QWidget>(name);
        ASSERT_NE(input, nullptr) << name;
        EXPECT_TRUE(QFontInfo(input->font()).fixedPitch()) << name;
    }
    EXPECT_EQ(InDialog<QComboBox>("CB1")->maxVisibleItems(), 21);
    // SE1 and SE2 each hold one byte of a two-byte row, so their range is 0 to 255.
    EXPECT_EQ(InDialog<QSpinBox>("SE1")->maximum(), 255);
    EXPECT_EQ(InDialog<QSpinBox>("SE2")->minimum(), 0);
    EXPECT_EQ(InDialog<QPushButton>("B_Change")->text(), "Изменить");
    EXPECT_EQ(InDialog<QPushButton>("B_Cancel")->text(), "Отмена");
    EXPECT_TRUE(InDialog<QLabel>("Panel1")->font().bold());
    EXPECT_NE(InDialog<QWidget>("P_HiLo"), nullptr);
}

// Register 17: Min 40, Max 3268, divisor 100, two decimals.
TEST_F(ParamsUi, NumberRowChecksTypedValueAgainstShownRange) {
    TForm1& f = ShownForm();
    SetWord(17, 100);
    f.RefreshDistanceView();
    ASSERT_EQ(ValueCell(17), "1,00 кГц");

    // Worked values: "12,5" and "12.5" both give 1250, so both separators are accepted. "0,4" is
    // exactly Min 40 and "32,68" is exactly Max 3268. "32,69" (3269) and "0,39" (39) fall outside
    // the range and get MsgText[13]. Text that does not parse, including empty text, gets
    // MsgText[12].
    struct Case {
        const char* typed;
        int expected;  // queued value, or -1 when refused
        int message;   // MsgText entry shown first, or -1
    } cases[] = {
        {"12,5", 1250, -1}, {"12.5", 1250, -1}, {"0,4", 40, -1}, {"32,68", 3268, -1},
        {"32,69", -1, 13},  {"0,39", -1, 13},   {"abc", -1, 12}, {"", -1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh recorder per case keeps each case's messages separate.
        MessageRecorder messages;
        const bool shown = EditRow(17, [&] {
            EXPECT_EQ(InDialog<QLabel>("Panel1")->text(),
                      "HR17-Минимальная частота измерения датчика");
            EXPECT_EQ(InDialog<QLabel>("Panel2")->text(),
                      "Диапазон параметра: (0,40 кГц : 32,68 кГц)");
            QLineEdit* e1 = InDialog<QLineEdit>("E1");
            EXPECT_TRUE(e1->isVisible());
            EXPECT_FALSE(InDialog<QComboBox>("CB1")->isVisible());
            EXPECT_FALSE(InDialog<QWidget>("P_HiLo")->isVisible());
            EXPECT_EQ(e1->text(), "1,00");  // the cell up to its first space
            Type(e1, QString::fromUtf8(c.typed));
            QTest::keyClick(e1, Qt::Key_Return);  // Enter acts as "Изменить"
            if (c.expected < 0) {
                // Refused: the dialog stays open until Esc.
                EXPECT_TRUE(dialog->isVisible());
                QTest::keyClick(e1, Qt::Key_Escape);
            }
        });
        EXPECT_TRUE(shown);
        // Whether accepted or escaped, the dialog is closed once EditRow returns.
        EXPECT_FALSE(dialog->isVisible());
        if (c.expected >= 0) {
            EXPECT_TRUE(dialog->Ok);
            // Exactly one write is queued, holding the raw scaled value and not the typed text.
            EXPECT_EQ(Queued(), (std::vector<TPendingWrite>{{17, uint16_t(c.expected)}}));
            EXPECT_TRUE(messages.Entries().isEmpty());
        } else {
            EXPECT_FALSE(dialog->Ok);
            EXPECT_TRUE(Queued().empty());
            // A refusal produces exactly one message entry, with its flag false. The read-only
            // test below expects the flag true.
            EXPECT_EQ(messages.Entries(),
                      (QList<MessageRecorder::Entry>{{false, MsgText[c.message]}}));
        }
    }
}

TEST_F(ParamsUi, PlaceholderCellPrefillsQuestionMarksAndIsRefused) {
    ShownForm();  // no refresh yet: the cells show placeholders
    MessageRecorder messages;
    EXPECT_TRUE(EditRow(17, [&] {
        EXPECT_EQ(InDialog<QLineEdit>("E1")->text(), "???");
        QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(InDialog<QPushButton>("B_Cancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(messages.PlainMessages(), QStringList{MsgText[12]});
    EXPECT_TRUE(Queued().empty());
}

// 0x00F3 has 3 in its low 4 bits, so item 3 is preselected. Choosing item 1 replaces only those
// bits: (0x00F3 & ~0xF) | 1 = 0x00F1.
TEST_F(ParamsUi, EnumerationKeepsBitsOutsideItsMask) {
    TForm1& f = ShownForm();
    SetWord(23, 0x00F3);
    f.RefreshDistanceView();
    EXPECT_TRUE(EditRow(23, [&] {
        QComboBox* cb1 = InDialog<QComboBox>("CB1");
        EXPECT_TRUE(cb1->isVisible());
        EXPECT_FALSE(InDialog<QLineEdit>("E1")->isVisible());
        // An enumeration row shows no range line.
        EXPECT_EQ(InDialog<QLabel>("Panel2")->text(), "");
        ASSERT_EQ(cb1->count(), 5);
        EXPECT_EQ(cb1->itemText(1), "1-Минимальная фильтрация");  // whole items
        EXPECT_EQ(cb1->currentIndex(), 3);                        // the cell's item
        cb1->setCurrentIndex(1);
        QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
    }));
    EXPECT_EQ(Queued(), (std::vector<TPendingWrite>{{23, 0x00F1}}));
}

// The value 7 matches no item, so nothing is selected. Enter without a choice shows MsgText[14]
// and keeps the dialog open.
TEST_F(ParamsUi, EnumerationWithoutMatchingItemAsksForAChoice) {
    TForm1& f = ShownForm();
    SetWord(15, 7);
    f.RefreshDistanceView();
    MessageRecorder messages;
    EXPECT_TRUE(EditRow(15, [&] {
        QComboBox* cb1 = InDialog<QComboBox>("CB1");
        EXPECT_EQ(cb1->currentIndex(), -1);
        QTest::keyClick(cb1, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        cb1->setCurrentIndex(2);
        // Enter with the focus on "Отмена" still means "Изменить".
        InDialog<QPushButton>("B_Cancel")->setFocus();
        QTest::keyClick(InDialog<QPushButton>("B_Cancel"), Qt::Key_Return);
    }));
    EXPECT_EQ(messages.PlainMessages(), QStringList{MsgText[14]});
    // The chosen item's index 2 is the queued value.
    EXPECT_EQ(Queued(), (std::vector<TPendingWrite>{{15, 2}}));
}

// (192 << 8) | 168 = 49320, split into high byte 192 for SE1 and low byte 168 for SE2.
TEST_F(ParamsUi, TwoByteRowTakesHighAndLowByte) {
    TForm1& f = ShownForm();
    SetWord(51, (192 << 8) | 168);
    f.RefreshDistanceView();
    ASSERT_EQ(ValueCell(51), "192 . 168");
    EXPECT_TRUE(EditRow(51, [&] {
        EXPECT_TRUE(InDialog<QWidget>("P_HiLo")->isVisible());
        EXPECT_EQ(InDialog<QLabel>("Panel2")->text(), "Диапазон параметра: (0 : 255) . (0 : 255)");
        QSpinBox* se1 = InDialog<QSpinBox>("SE1");
        QSpinBox* se2 = InDialog<QSpinBox>("SE2");
        EXPECT_EQ(se1->value(), 192);
        EXPECT_EQ(se2->value(), 168);
        se1->selectAll();
        QTest::keyClicks(se1, "1");
        se2->selectAll();
        QTest::keyClicks(se2, "2");
        // After typing 1 and 2, Enter accepts and queues (1 << 8) | 2 = 258.
        QTest::keyClick(se2, Qt::Key_Enter);
    }));
    EXPECT_EQ(Queued(), (std::vector<TPendingWrite>{{51, 258}}));
}

// A SpecialAccess row first queues a write of 5 to register 16, and then the value itself.
TEST_F(ParamsUi, ProtectedRowQueuesUnlockFirst) {
    TForm1& f = ShownForm();
    SetWord(14, 3);
    f.RefreshDistanceView();
    EXPECT_TRUE(EditRow(14, [&] {
        EXPECT_TRUE(dialog->SpecialAccess);
        Type(InDialog<QLineEdit>("E1"), "9");
        QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
    }));
    EXPECT_EQ(Queued(), (std::vector<TPendingWrite>{{16, 5}, {14, 9}}));

    // With the queue full the unlock is refused once, and the value is not sent alone.
    for (int i = 0; i < TWriteQueue::Slots; ++i)
        ASSERT_TRUE(f.DeviceLink->PollState.Writes.Add(30, i));
    MessageRecorder messages;
    EXPECT_TRUE(EditRow(14, [&] {
        Type(InDialog<QLineEdit>("E1"), "9");
        QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
    }));
    EXPECT_EQ(messages.PlainMessages(), QStringList{"Нет доступа"});
    const std::vector<TPendingWrite> queued = Queued();
    ASSERT_EQ(queued.size(), std::size_t(TWriteQueue::Slots));
    // Neither the unlock nor the value was added, so only the register 30 writes remain.
    for (const TPendingWrite& w : queued) EXPECT_EQ(w.Reg, 30);
}

// Row 6 is read-only, so the refusal comes before the dialog opens. The single entry carries the
// flag true.
TEST_F(ParamsUi, ReadOnlyRowIsRefusedWithoutDialog) {
    TForm1& f = ShownForm();
    f.RefreshDistanceView();
    MessageRecorder messages;
    EXPECT_FALSE(EditRow(6, [this] { dialog->reject(); }));
    EXPECT_EQ(messages.Entries(),
              (QList<MessageRecorder::Entry>{{true, "Параметр только для чтения"}}));
    EXPECT_FALSE(dialog->Ok);
    EXPECT_TRUE(Queued().empty());
}

// Both Escape and the window's close box leave Ok false, even after a value was typed, and nothing
// is queued.
TEST_F(ParamsUi, EscapeAndCloseBoxCancel) {
    TForm1& f = ShownForm();
    f.RefreshDistanceView();
    EXPECT_TRUE(EditRow(18, [&] {
        Type(InDialog<QLineEdit>("E1"), "20");
        QTest::keyClick(InDialog<QLineEdit>("E1"), Qt::Key_Escape);
    }));
    EXPECT_FALSE(dialog->Ok);
    EXPECT_TRUE(EditRow(18, [&] {
        Type(InDialog<QLineEdit>("E1"), "20");
        dialog->close();
    }));
    EXPECT_FALSE(dialog->Ok);
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
