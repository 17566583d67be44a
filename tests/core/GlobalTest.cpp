/*
 * Tests StrToFloatSafe, the register menus that BuildMenus fills, and the MsgText and MsgStr
 * message tables. The parser cases come from one table. Each row gives a text, whether it must be
 * refused, and the number it must yield. The menu tests build a fresh TMasMenuPar each time. They
 * check the menu and row counts, that menu 0 holds each address once, and the rows whose mask,
 * enumeration list or access differ between the full menu and the control or Ethernet menus.
 */
#include "core/Global.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// A refused row expects value 0, so the test also checks that StrToFloatSafe returns 0 whenever it
// sets the failure flag.
struct ParseCase {
    const char* text;
    bool fails;
    double value;
};

// One table for everything the parser must accept or refuse.
const ParseCase kParseCases[] = {
    {"", true, 0},
    {"-", true, 0},
    {"-,5", true, 0},
    {"-.5", true, 0},
    {",5", true, 0},
    {"5,", true, 0},
    // The same positions with a point are refused too: both separators mean the same.
    {".5", true, 0},
    {"5.", true, 0},
    {"1.5", false, 1.5},
    {"1,5", false, 1.5},
    {"-0,25", false, -0.25},
    {"0", false, 0},
    {"007", false, 7},
    {"65535", false, 65535},
    {"12,50", false, 12.5},
    {"1 5", true, 0},
    {"1e5", true, 0},
    {"+1", true, 0},
    {" 1", true, 0},
    {"1,2,3", true, 0},
    {"1.2,3", true, 0},
    {"1-2", true, 0},
    {"--5", true, 0},
    {"١", true, 0},  // an Arabic-Indic digit is not a digit here
};

TEST(StrToFloatSafe, AcceptsAndRefusesAsTheTableSays) {
    for (const auto& c : kParseCases) {
        // The flag starts as the opposite of the expected result, so a case passes only if
        // StrToFloatSafe writes the flag itself.
        bool failed = !c.fails;
        const double v = StrToFloatSafe(QString::fromUtf8(c.text), failed);
        EXPECT_EQ(failed, c.fails) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(RegisterMap, MenusHaveTheirTitlesAndCounts) {
    TMasMenuPar menus;
    BuildMenus(menus);
    // These are per-menu row counts, indexed like menus; they add up to 141.
    const int counts[] = {70, 16, 14, 3, 5, 5, 3, 4, 11, 10};
    ASSERT_EQ(menus.size(), 10);
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(menus[i].Par.size(), counts[i]) << i;
        total += menus[i].Par.size();
    }
    EXPECT_EQ(total, 141);
    EXPECT_EQ(menus[0].Name, "1.0 Все параметры");
    EXPECT_EQ(menus[9].Name, "9.0 Настройки связи CAN");

    // Building again replaces, not appends.
    BuildMenus(menus);
    // This is the same container a second time: the size stays 10, so BuildMenus clears it before
    // filling.
    EXPECT_EQ(menus.size(), 10);
}

TEST(RegisterMap, FirstMenuHoldsEveryRegisterOnce) {
    TMasMenuPar menus;
    BuildMenus(menus);
    QSet<int> seen;
    for (const TPar& p : menus[0].Par) {
        EXPECT_FALSE(seen.contains(p.Adr)) << p.Adr;
        seen.insert(p.Adr);
    }
    // Addresses 0..72 less the three gaps 28, 45 and 49 leave 70 rows, which matches counts[0].
    for (int a = 0; a <= 72; ++a)
        EXPECT_EQ(seen.contains(a), a != 28 && a != 45 && a != 49) << a;
}

// Returns the first row of the menu with that address, or nullptr; the pointer points into m.Par.
const TPar* Find(const TMenuPar& m, int adr) {
    for (const TPar& p : m.Par)
        if (p.Adr == adr) return &p;
    return nullptr;
}

TEST(RegisterMap, RowsThatDifferByMenu) {
    TMasMenuPar menus;
    BuildMenus(menus);
    const TMenuPar &all = menus[0], &control = menus[2], &ethernet = menus[8];

    // Register 23: masked to the low four bits only in the full menu; row 24 of it.
    EXPECT_EQ(all.Par[23].Adr, 23);
    // Indexing by 23 works because menu 0 has no gap before address 28, so row index equals
    // address up to there.
    EXPECT_EQ(all.Par[23].Msk, 0x000F);
    EXPECT_EQ(Find(control, 23)->Msk, 0xFFFF);

    // Register 16: six commands in the full menu, five in the control menu.
    EXPECT_EQ(Find(all, 16)->Ed_Enum.split('/').size(), 6);
    // In both menus Max is one less than the number of '/'-separated items.
    EXPECT_EQ(Find(all, 16)->Max, 5);
    EXPECT_EQ(Find(control, 16)->Ed_Enum.split('/').size(), 5);
    EXPECT_EQ(Find(control, 16)->Max, 4);
    EXPECT_TRUE(Find(all, 16)->Ed_Enum.contains(QStringLiteral("2-Cброс")));  // Latin C

    // The three registers are protected in the full menu but plainly writable in the Ethernet
    // menu, menus[8].
    for (int adr : {58, 59, 60}) {
        EXPECT_EQ(Find(all, adr)->Acc, paProtected) << adr;
        EXPECT_EQ(Find(ethernet, adr)->Acc, paWritable) << adr;
    }
}

TEST(RegisterMap, RowsOutsideTheDefaultsKeepTheirFields) {
    TMasMenuPar menus;
    BuildMenus(menus);
    const TMenuPar& all = menus[0];
    const TPar* r17 = Find(all, 17);
    EXPECT_EQ(r17->Divr, 100);
    EXPECT_EQ(r17->CDig, 2);
    EXPECT_EQ(r17->Ed_Enum, "кГц");
    EXPECT_EQ(r17->Min, 40);
    EXPECT_EQ(r17->Max, 3268);
    const TPar* r71 = Find(all, 71);
    EXPECT_EQ(r71->TypeP, ptSigned);
    EXPECT_EQ(r71->Divr, 10);
    EXPECT_EQ(r71->Ed_Enum, "°C");
    EXPECT_EQ(Find(all, 44)->Ed_Enum.split('/').at(3), "256-Стоп бит 1, паритет чет.");
    EXPECT_EQ(Find(all, 46)->Ed_Enum.split('/').size(), 21);
    EXPECT_EQ(Find(all, 25)->Ed_Enum.split('/').at(6),
              "6- Абс. буф. 2-оси:   DI1:STEP1 DI2:DIR1   DI3:STEP2 DI4:DIR2");
    // No list ends with a separator, and every item has a decimal key without leading zeros.
    for (const TMenuPar& m : menus)
        for (const TPar& p : m.Par) {
            if (p.TypeP != ptEnum) continue;
            for (const QString& item : p.Ed_Enum.split('/')) {
                // The key is the text before the first '-'; for "6- Абс. буф…" that is "6". A key
                // such as "07" fails the check below, while "0" alone passes.
                const QString key = item.section('-', 0, 0);
                bool ok = false;
                key.toUInt(&ok);
                EXPECT_TRUE(ok && (key == "0" || !key.startsWith('0'))) << p.Adr << " " << item.toStdString();
            }
        }
}

TEST(MessageTables, SizesAndTwoLineEntries) {
    EXPECT_EQ(MsgText[0], "Не хватает памяти");
    // '\r' separates the two lines of one message, as the split in the next check relies on.
    EXPECT_EQ(MsgText[27], "Ошибка записи файла\rВозможно диск защищен от записи");
    EXPECT_EQ(MsgText[28].split('\r').size(), 2);
    EXPECT_EQ(MsgStr[6], "Ошибки связи: ");
    EXPECT_EQ(MsgStr[11], "Неизвесное устройство");
}

}  // namespace
