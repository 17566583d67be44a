#include <gtest/gtest.h>

#include <cmath>

#include "params/ParamFormat.h"

namespace {

const TMasMenuPar& Menus() {
    static const TMasMenuPar menus = [] {
        TMasMenuPar m;
        BuildMenus(m);
        return m;
    }();
    return menus;
}

const TPar& Row(int menu, int adr) {
    for (const TPar& p : Menus()[menu].Par)
        if (p.Adr == adr) return p;
    ADD_FAILURE() << "no register " << adr << " in menu " << menu;
    static const TPar none;
    return none;
}

constexpr int MenuAll = 0;      // "1.0 Все параметры"
constexpr int MenuControl = 2;  // "3.0 Управление и настройки"

struct MapCase {
    int menu;
    int adr;
    uint16_t raw;
    bool withUnit;
    const char* expected;
};

const MapCase kMapCases[] = {
    {MenuAll, 13, 4000, true, "40,00 кГц"},
    {MenuAll, 13, 4000, false, "40,00"},
    {MenuAll, 13, 65535, true, "655,35 кГц"},
    {MenuAll, 71, 65526, true, "-1,0 °C"},
    {MenuAll, 71, 0, true, "0,0 °C"},
    {MenuAll, 71, 32767, true, "3276,7 °C"},
    {MenuAll, 71, 32768, true, "-3276,8 °C"},
    // Register 23 keeps only its low four bits in the full menu: 0x13 reads as 3.
    {MenuAll, 23, 19, true, "Максимальная фильтрация"},
    {MenuControl, 23, 19, true, "19 Enum Invalid"},
    {MenuAll, 44, 257, true, "Стоп бит 1.5, паритет чет."},
    {MenuAll, 44, 514, false, "Стоп бит 2, паритет неч."},
    // Unlisted values that occur inside a longer key ("4-" in "514-") are not items.
    {MenuAll, 44, 3, false, "3 Enum Invalid"},
    {MenuAll, 44, 4, false, "4 Enum Invalid"},
    {MenuAll, 47, 56, false, "56 Enum Invalid"},
    // The last item of a list runs to the end of the text.
    {MenuAll, 16, 5, true, "Доступ к защищенному регистру"},
    {MenuControl, 16, 5, true, "5 Enum Invalid"},
    {MenuAll, 46, 20, true, "10500000"},
    {MenuAll, 25, 0, true, " Буф. по времени:   DI1:-     DI2:Защел. DI3:Уст 0 DI4:Энерг."},
    {MenuAll, 25, 10, true, "Отн. буф1 SD поз:  DI1:STEP  DI2:DIR    DI3:Уст 0 DI4:Энерг."},
    {MenuAll, 72, 1, true, "Вкл. без подогрева (Контроль температуры без подогрева)"},
    {MenuAll, 0, 258, true, "1 . 2"},
    {MenuAll, 51, 0xC0A8, true, "192 . 168"},
    // A number with an empty unit still gets its separating space.
    {MenuAll, 21, 55, true, "55 "},
    {MenuAll, 2, 65535, true, "65535 "},
    {MenuAll, 18, 250, true, "250 мс"},
};

TEST(ParamsFormat, RegisterMapRows) {
    for (const auto& c : kMapCases) {
        const TPar& par = Row(c.menu, c.adr);
        EXPECT_EQ(FormatParValue(c.raw, par, c.withUnit), QString::fromUtf8(c.expected))
            << "menu " << c.menu << " register " << c.adr << " raw " << c.raw;
    }
}

TPar Made(uint16_t type, uint16_t divr, uint8_t cdig, const char* list = "", uint16_t msk = 0xFFFF,
          uint16_t sh = 0) {
    TPar p;
    p.TypeP = type;
    p.Divr = divr;
    p.CDig = cdig;
    p.Ed_Enum = QString::fromUtf8(list);
    p.Msk = msk;
    p.Sh = sh;
    return p;
}

struct MadeCase {
    TPar par;
    uint16_t raw;
    bool withUnit;
    const char* expected;
};

TEST(ParamsFormat, RowsOutsideTheMap) {
    const MadeCase cases[] = {
        {Made(ptUnsigned, 1, 2), 65535, false, "65535,00"},
        // Six significant digits first: 65535 / 7 = 9362.142857… shows as 9362,1400.
        {Made(ptUnsigned, 7, 4), 65535, false, "9362,1400"},
        {Made(ptSigned, 3, 8), 1, false, "0,33333300"},
        {Made(ptSigned, 3, 8), 65535, false, "-0,33333300"},
        {Made(ptUnsigned, 1000, 1), 12345, false, "12,3"},
        // Mask, then shift: 0xABCD AND 0x0FF0 >> 4 = 0xBC.
        {Made(ptUnsigned, 1, 0, "", 0x0FF0, 4), 0xABCD, false, "188"},
        // The sign is taken after masking: the field 0x00FF is 255, not -1.
        {Made(ptSigned, 1, 0, "", 0x00FF), 0xFFFF, false, "255"},
        {Made(ptTwoBytes, 1, 0, "", 0xFF00, 8), 0x1234, true, "0 . 18"},
        {Made(ptEnum, 1, 0, "0-Выкл/1-Вкл", 0x0010, 4), 0x0013, true, "Вкл"},
        // A key is matched where an item starts, not inside a longer key.
        {Made(ptEnum, 1, 0, "11-Одиннадцать/1-Один"), 1, true, "Один"},
        {Made(ptEnum, 1, 0, "11-Одиннадцать/1-Один"), 11, true, "Одиннадцать"},
        {Made(ptEnum, 1, 0, "11-Одиннадцать/21-Два"), 1, true, "1 Enum Invalid"},
        {Made(ptEnum, 1, 0, "0-a-b/1-c"), 0, true, "a-b"},
        {Made(ptEnum, 1, 0, ""), 0, true, "0 Enum Invalid"},
        // Other types show the field and never a unit.
        {Made(7, 100, 2, "кГц"), 1234, true, "1234"},
        // A shift past the word leaves nothing rather than shifting out of range.
        {Made(ptUnsigned, 1, 0, "", 0xFFFF, 16), 0xFFFF, false, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatParValue(c.raw, c.par, c.withUnit), QString::fromUtf8(c.expected))
            << c.expected;
}

struct EncodeCase {
    uint16_t type;
    uint16_t divr;
    double number;
    uint16_t expected;
};

TEST(ParamsFormat, EncodeParValue) {
    const EncodeCase cases[] = {
        {ptUnsigned, 100, 12.5, 1250},
        {ptUnsigned, 100, 0.4, 40},
        {ptUnsigned, 100, 32.68, 3268},
        {ptUnsigned, 100, 0.405, 40},
        // Halves go to the even neighbour, both ways.
        {ptUnsigned, 1, 12.5, 12},
        {ptUnsigned, 1, 13.5, 14},
        {ptUnsigned, 1, 0.5, 0},
        {ptUnsigned, 1, 12.5000001, 13},
        {ptUnsigned, 1, 13.4999999, 13},
        {ptSigned, 1, -0.5, 0},
        {ptSigned, 1, -1.5, 0xFFFE},
        {ptSigned, 1, -2.5, 0xFFFE},
        // Negative results are stored as 16-bit two's complement.
        {ptSigned, 10, -1.0, 65526},
        {ptSigned, 1, -32768, 0x8000},
        {ptUnsigned, 1, 65535, 65535},
        {ptUnsigned, 1, 65536, 0},
        // Only number types scale by Divr.
        {ptEnum, 100, 3, 3},
        {ptTwoBytes, 100, 258, 258},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeParValue(c.number, Made(c.type, c.divr, 0)), c.expected)
            << c.number << " type " << c.type << " Divr " << c.divr;
    // Values no register can hold stay well defined.
    EXPECT_EQ(EncodeParValue(std::nan(""), Made(ptUnsigned, 1, 0)), 0);
    EXPECT_EQ(EncodeParValue(1e300, Made(ptUnsigned, 1, 0)),
              EncodeParValue(9e18, Made(ptUnsigned, 1, 0)));
}

TEST(ParamsFormat, ParseEnumKey) {
    const struct {
        const char* item;
        std::optional<int> key;
    } cases[] = {
        {"2-Синхронизация SYNC", 2},
        {"0- Буф. по времени:   DI1:-", 0},
        {"10-Отн. буф1 SD поз:", 10},
        {"256-Стоп бит 1, паритет чет.", 256},
        {"Работа", std::nullopt},
        {"-5", std::nullopt},
        {"x-Работа", std::nullopt},
        {" 1-Работа", std::nullopt},
        {"1 -Работа", std::nullopt},
        {"+1-Работа", std::nullopt},
        {"99999999999-Много", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseEnumKey(QString::fromUtf8(c.item)), c.key) << c.item;
}

TEST(ParamsFormat, EveryListedItemFormatsToItsOwnText) {
    // Display and selection in the edit dialog both rely on this round trip.
    for (const TMenuPar& menu : Menus())
        for (const TPar& par : menu.Par) {
            if (par.TypeP != ptEnum) continue;
            for (const QString& item : EnumItems(par)) {
                const auto key = ParseEnumKey(item);
                ASSERT_TRUE(key) << item.toStdString();
                EXPECT_EQ(FormatParValue(uint16_t(*key), par, true),
                          item.mid(item.indexOf('-') + 1))
                    << item.toStdString();
            }
        }
}

}  // namespace
