/*
 * Tests for the parameter edit dialog's logic without its widgets, as TParamEdit. A fixture builds
 * the menus and opens the dialog on a register with the same row texts the grid would show. It
 * then calls ChangeClick or CancelClick and checks the layout, the Ok flag, Val and the queued
 * writes. One TParamEdit object serves each whole test, and each check of Writes() expects only
 * the words of the latest change. The last tests cover the message boxes and how a double-clicked
 * grid cell gives its register and current word.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/MessageRecorder.h"
#include "params/ParamEdit.h"
#include "params/ParamGrid.h"

namespace {

// Indexes into the menu list BuildMenus fills; each trailing comment gives that menu's title.
constexpr int MenuAll = 0;       // "1.0 Все параметры"
constexpr int MenuControl = 2;   // "3.0 Управление и настройки"
constexpr int MenuEthernet = 8;  // "8.0 Настройки связи Ethernet"

// Each TEditInputs holds, in order, the typed text, the chosen list item, SE1 and SE2; each helper
// fills one kind of input and leaves the rest empty or zero.
TEditInputs Typed(const char* text) { return {QString::fromUtf8(text), std::nullopt, 0, 0}; }
TEditInputs Chosen(const QString& item) { return {QString(), item, 0, 0}; }
TEditInputs Bytes(int se1, int se2) { return {QString(), std::nullopt, se1, se2}; }
const TEditInputs NothingChosen{QString(), std::nullopt, 0, 0};

// Opens the dialog on a register the way a double click does: the row cells are the
// grid's own texts, the value cell either the formatted word or the placeholder.
class ParamsEdit : public ::testing::Test {
protected:
    void SetUp() override { BuildMenus(menus); }

    // Returns the 1-based row, matching the grid's numbering, of the first parameter with address
    // adr; returns 0 and fails the test when the menu lacks it.
    int RowOf(int menu, int adr) const {
        const TMasPar& pars = menus[menu].Par;
        for (int i = 0; i < pars.size(); ++i)
            if (pars[i].Adr == adr) return i + 1;
        ADD_FAILURE() << "no register " << adr;
        return 0;
    }

    // Builds the cells a double click passes: the register and name texts from the grid, and a
    // value cell that is either the grid's placeholder (texts[3]) or current formatted from an
    // image. That image is zero except at adr.
    TOpenResult Open(int menu, int adr, uint16_t current, bool placeholder = false) {
        const int row = RowOf(menu, adr);
        const TPar& par = menus[menu].Par[row - 1];
        const TGridRowTexts texts = ParamRowTexts(row, par);
        std::vector<uint16_t> image(65535, 0);
        image[adr] = current;
        const QString value = placeholder
                                  ? texts[3]
                                  : ParamValueText(par, TRegView(std::span<const uint16_t>(image)));
        return edit.EditParam(menus, menu, row, {texts[1], texts[2], value}, current);
    }

    TChangeResult Number(const char* text) { return edit.ChangeClick(Typed(text)); }

    TMasMenuPar menus;
    TParamEdit edit;
};

// 1250 fills the line edit as "12,50" with the unit dropped, and the range line shows the same
// scale.
TEST_F(ParamsEdit, NumberRowOpensWithRangeAndValue) {
    const TOpenResult r = Open(MenuAll, 17, 1250);
    ASSERT_EQ(r.Outcome, TOpenOutcome::Show);
    EXPECT_EQ(r.Layout.Input, TEditInput::Number);
    EXPECT_EQ(r.Layout.Panel1, "HR17-Минимальная частота измерения датчика");
    EXPECT_EQ(r.Layout.Panel2, "Диапазон параметра: (0,40 кГц : 32,68 кГц)");
    EXPECT_EQ(r.Layout.E1Text, "12,50");
    EXPECT_FALSE(edit.SpecialAccess);
    EXPECT_EQ(edit.CurrentValue, 1250);

    // Signed row: the prefill keeps the sign and drops the unit.
    TMasMenuPar custom{{"x", {menus[MenuAll].Par[RowOf(MenuAll, 71) - 1]}}};
    custom[0].Par[0].Acc = paWritable;
    const TOpenResult t = edit.EditParam(custom, 0, 1, {"HR71", "t", "-1,0 °C"}, 65526);
    EXPECT_EQ(t.Layout.E1Text, "-1,0");
}

// Message 13 means out of range and 12 means unreadable. Both ',' and '.' are accepted, and
// "0,404" keeps two decimals, so it stores 40. An accepted value queues exactly one write to
// register 17.
TEST_F(ParamsEdit, NumberChecksAgainstTheDisplayedRange) {
    const struct {
        const char* text;
        int message;  // -1: accepted
        int32_t val;
    } cases[] = {
        {"12.5", -1, 1250}, {"12,5", -1, 1250}, {"0,4", -1, 40},   {"32,68", -1, 3268},
        {"0,404", -1, 40},  {"32,69", 13, 0},   {"0,39", 13, 0},   {"-1", 13, 0},
        {"???", 12, 0},     {"", 12, 0},        {"12 кГц", 12, 0}, {"1e3", 12, 0},
    };
    for (const auto& c : cases) {
        Open(MenuAll, 17, 1250);
        const TChangeResult r = Number(c.text);
        EXPECT_EQ(r.Close, c.message < 0) << c.text;
        EXPECT_EQ(edit.Ok, c.message < 0) << c.text;
        EXPECT_EQ(r.Message, (TEditMessage{c.message, false})) << c.text;
        if (c.message < 0) {
            EXPECT_EQ(edit.Val, c.val) << c.text;
            EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{17, uint16_t(c.val)}})) << c.text;
        } else {
            EXPECT_TRUE(edit.Writes().isEmpty()) << c.text;
        }
    }
}

TEST_F(ParamsEdit, PlaceholderCellPrefillsMarksThatAreRefused) {
    const TOpenResult r = Open(MenuAll, 17, 0, true);
    EXPECT_EQ(r.Layout.E1Text, "???");
    EXPECT_EQ(Number("???").Message.Index, 12);

    // The same with an empty unit: "??? " still prefills "???".
    EXPECT_EQ(Open(MenuAll, 21, 0, true).Layout.E1Text, "???");
}

// 0x00F3 has field value 3 in the low four bits, so item 3 is preselected. Choosing item 1 changes
// only that field: 0x00F0 | 1 = 0x00F1.
TEST_F(ParamsEdit, EnumerationKeepsTheBitsOutsideTheMask) {
    const TOpenResult r = Open(MenuAll, 23, 0x00F3);
    ASSERT_EQ(r.Outcome, TOpenOutcome::Show);
    EXPECT_EQ(r.Layout.Input, TEditInput::Enum);
    EXPECT_TRUE(r.Layout.Panel2.isEmpty());
    ASSERT_EQ(r.Layout.CB1Items.size(), 5);
    EXPECT_EQ(r.Layout.CB1Items[1], "1-Минимальная фильтрация");
    EXPECT_EQ(r.Layout.CB1Index, 3);  // field 3: "Максимальная фильтрация"

    const TChangeResult c = edit.ChangeClick(Chosen(r.Layout.CB1Items[1]));
    EXPECT_TRUE(c.Close);
    EXPECT_TRUE(edit.Ok);
    EXPECT_EQ(edit.Val, 0x00F1);
    EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{23, 0x00F1}}));
}

// An index of -1 means no item matched the cell, so the list opens with nothing selected.
TEST_F(ParamsEdit, EnumerationSelectsTheItemShownInTheCell) {
    const struct {
        int menu;
        int adr;
        uint16_t value;
        int index;
    } cases[] = {
        {MenuAll, 25, 10, 10},  // column-aligned items with runs of blanks
        {MenuAll, 25, 0, 0},         {MenuAll, 44, 257, 4}, {MenuAll, 16, 5, 5},
        {MenuControl, 16, 5, -1},     // "5 Enum Invalid": the list there ends at 4
        {MenuControl, 23, 0x13, -1},  // no mask in this menu: 19 has no item
        {MenuAll, 44, 4, -1},         // not item 514, which merely contains "4-"
    };
    for (const auto& c : cases)
        EXPECT_EQ(Open(c.menu, c.adr, c.value).Layout.CB1Index, c.index) << c.adr << " " << c.value;

    // With nothing chosen the dialog asks for a choice and stays open.
    Open(MenuControl, 23, 0x13);
    const TChangeResult r = edit.ChangeClick(NothingChosen);
    EXPECT_FALSE(r.Close);
    EXPECT_FALSE(edit.Ok);
    EXPECT_EQ(r.Message, (TEditMessage{14, false}));
}

// An item whose key is not a number closes the dialog with no message, leaves Ok false and queues
// nothing.
TEST_F(ParamsEdit, EnumerationItemWithoutANumberClosesWithoutAValue) {
    TPar par;
    par.Adr = 30;
    par.TypeP = ptEnum;
    par.Acc = paWritable;
    par.Ed_Enum = "a-Нет/1-Да";
    TMasMenuPar custom{{"x", {par}}};
    edit.EditParam(custom, 0, 1, {"HR30", "y", "Да"}, 0);
    const TChangeResult r = edit.ChangeClick(Chosen(QString("a-Нет")));
    EXPECT_TRUE(r.Close);
    EXPECT_FALSE(r.Message);
    EXPECT_FALSE(edit.Ok);
    EXPECT_TRUE(edit.Writes().isEmpty());
}

// SE1 is the high byte and SE2 the low byte: 258 = 1 * 256 + 2, and 0xC0A8 splits into 192 and
// 168.
TEST_F(ParamsEdit, TwoBytes) {
    TOpenResult r = Open(MenuAll, 51, 258);
    ASSERT_EQ(r.Outcome, TOpenOutcome::Show);
    EXPECT_EQ(r.Layout.Input, TEditInput::TwoBytes);
    EXPECT_EQ(r.Layout.Panel2, "Диапазон параметра: (0 : 255) . (0 : 255)");
    EXPECT_EQ(r.Layout.SE1, 1);
    EXPECT_EQ(r.Layout.SE2, 2);
    EXPECT_TRUE(edit.ChangeClick(Bytes(1, 2)).Close);
    EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{51, 258}}));

    r = Open(MenuAll, 51, 0xC0A8);
    EXPECT_EQ(r.Layout.SE1, 192);
    EXPECT_EQ(r.Layout.SE2, 168);

    // A placeholder leaves both at the range minimum.
    TPar narrow = menus[MenuAll].Par[RowOf(MenuAll, 51) - 1];
    // Min 0x0102 and Max 0x0304 are shown byte by byte as (1 : 3) . (2 : 4).
    narrow.Min = 0x0102;
    narrow.Max = 0x0304;
    TMasMenuPar custom{{"x", {narrow}}};
    r = edit.EditParam(custom, 0, 1, {"HR51", "n", "???"}, 0);
    EXPECT_EQ(r.Layout.Panel2, "Диапазон параметра: (1 : 3) . (2 : 4)");
    EXPECT_EQ(r.Layout.SE1, 1);
    EXPECT_EQ(r.Layout.SE2, 2);

    // The range is checked on the whole word.
    const struct {
        int se1, se2;
        bool accepted;
    } cases[] = {{1, 1, false}, {1, 2, true},  {2, 255, true},
                 {3, 4, true},  {3, 5, false}, {4, 0, false}};
    // Acceptance compares the whole word with Min..Max, not each byte with its own range. So 2.255
    // (0x02FF) passes though 255 > 4, while 1.1 (0x0101) is below Min and 3.5 (0x0305) is above
    // Max.
    for (const auto& c : cases) {
        edit.EditParam(custom, 0, 1, {"HR51", "n", "???"}, 0);
        const TChangeResult cr = edit.ChangeClick(Bytes(c.se1, c.se2));
        EXPECT_EQ(cr.Close, c.accepted) << c.se1 << "." << c.se2;
        EXPECT_EQ(cr.Message.Index, c.accepted ? -1 : 13) << c.se1 << "." << c.se2;
        if (c.accepted) {
            EXPECT_EQ(edit.Val, c.se1 * 256 + c.se2);
        }
    }
}

// Register 13 is refused with warning 15 and no dialog. Protected register 14 queues the unlock
// word 5 to register 16 before its own value.
TEST_F(ParamsEdit, AccessDecidesTheDialogAndTheWrites) {
    // Read-only: a warning box, no dialog.
    TOpenResult r = Open(MenuAll, 13, 4000);
    EXPECT_EQ(r.Outcome, TOpenOutcome::Refused);
    EXPECT_EQ(r.Message, (TEditMessage{15, true}));
    EXPECT_FALSE(edit.Ok);

    // Protected: the unlock command goes first.
    r = Open(MenuAll, 14, 7);
    ASSERT_EQ(r.Outcome, TOpenOutcome::Show);
    EXPECT_TRUE(edit.SpecialAccess);
    EXPECT_TRUE(Number("9").Close);
    EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{16, 5}, {14, 9}}));

    // The MAC words are protected only in the full menu.
    Open(MenuAll, 58, 0);
    edit.ChangeClick(Bytes(1, 2));
    EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{16, 5}, {58, 258}}));
    Open(MenuEthernet, 58, 0);
    edit.ChangeClick(Bytes(1, 2));
    EXPECT_EQ(edit.Writes(), (QList<TQueuedWrite>{{58, 258}}));
}

// Opening a row or cancelling clears Ok. After a cancel nothing stays queued even though the
// change was accepted first.
TEST_F(ParamsEdit, OpeningAndCancellingClearOk) {
    Open(MenuAll, 17, 1250);
    ASSERT_TRUE(Number("12").Close);
    ASSERT_TRUE(edit.Ok);
    Open(MenuAll, 17, 1200);
    EXPECT_FALSE(edit.Ok);
    ASSERT_TRUE(Number("12").Close);
    edit.CancelClick();
    EXPECT_FALSE(edit.Ok);
    EXPECT_TRUE(edit.Writes().isEmpty());

    // Rows that are not parameters, or whose address is invalid, open nothing and still clear Ok.
    ASSERT_TRUE(Number("12").Close);
    const TGridRowCells cells{"HR17", "x", "12,00 кГц"};
    // Ignored openings: menu indexes -1 and 10, row 0, row 71 of the full menu, and a value cell
    // reading "Address Invalid".
    const struct {
        int menu, row;
        const char* value;
    } ignored[] = {{-1, 1, "1"},
                   {10, 1, "1"},
                   {MenuAll, 0, "1"},
                   {MenuAll, 71, "1"},
                   {MenuAll, RowOf(MenuAll, 17), "Address Invalid"}};
    for (const auto& c : ignored) {
        // Ok is forced true before each call, so the check shows that EditParam clears it even
        // when it ignores the row.
        edit.Ok = true;
        const TOpenResult r =
            edit.EditParam(menus, c.menu, c.row, {cells.Register, cells.Name, c.value}, 0);
        EXPECT_EQ(r.Outcome, TOpenOutcome::Ignore) << c.menu << " " << c.row;
        EXPECT_FALSE(edit.Ok);
    }
}

// With Msk 0x0FF0 and Sh 4, typed 18 (0x12) is shifted to 0x120 and merged into 0xA00B outside the
// mask, giving 0xA12B. Max is read through the same mask, so 256 is out of range.
TEST_F(ParamsEdit, MergeShiftsTheFieldIntoItsBits) {
    TPar par;
    par.Adr = 40;
    par.TypeP = ptUnsigned;
    par.Acc = paWritable;
    par.Max = 0x0FF0;  // the range is shown through the mask too: 0 to 255
    par.Msk = 0x0FF0;
    par.Sh = 4;
    TMasMenuPar custom{{"x", {par}}};
    const TOpenResult r = edit.EditParam(custom, 0, 1, {"HR40", "m", "0 "}, 0xA00B);
    EXPECT_EQ(r.Layout.Panel2, "Диапазон параметра: (0  : 255 )");
    ASSERT_TRUE(Number("18").Close);
    EXPECT_EQ(edit.Val, 0xA12B);
    EXPECT_EQ(Number("256").Message.Index, 13);

    // An enumeration key wider than the mask loses its extra bits, never the neighbours'.
    par.TypeP = ptEnum;
    par.Ed_Enum = "0-a/31-b";
    par.Msk = 0x00F0;
    custom[0].Par[0] = par;
    edit.EditParam(custom, 0, 1, {"HR40", "m", "a"}, 0xA00B);
    ASSERT_TRUE(edit.ChangeClick(Chosen(QString("31-b"))).Close);
    EXPECT_EQ(edit.Val, 0xA0FB);
}

// The flag in TEditMessage picks the box: true goes to the warning box, false to a plain message
// box. A default message shows nothing.
TEST_F(ParamsEdit, MessagesGoToTheRightBox) {
    MessageRecorder rec;
    ShowEditMessage({15, true});
    ShowEditMessage({12, false});
    ShowEditMessage({});
    EXPECT_EQ(rec.Warnings(), QStringList{"Параметр только для чтения"});
    EXPECT_EQ(rec.PlainMessages(), QStringList{"Не корректное значение параметра"});
}

// Only "HR" followed directly by decimal digits that fit in 16 bits names a register. Signs,
// blanks, a missing prefix or 65536 give nullopt.
TEST(ParamsGridCell, RegisterOfADoubleClickedRow) {
    const struct {
        const char* cell;
        std::optional<uint16_t> adr;
    } cases[] = {
        {"HR17", 17},           {"HR0", 0},
        {"HR65535", 65535},     {"HR65536", std::nullopt},
        {"HR", std::nullopt},   {"17", std::nullopt},
        {"HRx", std::nullopt},  {"HR-1", std::nullopt},
        {"HR 1", std::nullopt}, {"HR1234567", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GridCellRegister(c.cell), c.adr) << c.cell;

    // CurrentWordForCell yields a word only when the address lies inside the image. With 20 words,
    // HR20 is already outside.
    std::vector<uint16_t> image(20, 0);
    image[17] = 1250;
    const TRegView view{std::span<const uint16_t>(image)};
    EXPECT_EQ(CurrentWordForCell("HR17", view), 1250);
    EXPECT_EQ(CurrentWordForCell("HR20", view), std::nullopt);
    EXPECT_EQ(CurrentWordForCell("HR65535", view), std::nullopt);
}

}  // namespace
