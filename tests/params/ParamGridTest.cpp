#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "params/ParamGrid.h"

namespace {

class ParamsGrid : public ::testing::Test {
protected:
    void SetUp() override { BuildMenus(menus); }
    TMasMenuPar menus;
};

TEST_F(ParamsGrid, HeaderAndRowTexts) {
    EXPECT_EQ(ParamGridHeader(), (TGridRowTexts{"№", "Регистр", "Параметр", "Значение"}));

    // Menu "2.0 Основные параметры для чтения": registers 0..14 and 71.
    const auto rows = ParamGridRows(menus, 1);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 16);
    EXPECT_EQ(rows->at(0), (TGridRowTexts{"1", "HR0", "Идентификатор устройства", "???"}));
    EXPECT_EQ(rows->at(8)[3], "???");  // enumeration
    EXPECT_EQ(rows->at(13), (TGridRowTexts{"14", "HR13", "Частота обновления данных", "??? кГц"}));
    EXPECT_EQ(rows->at(15), (TGridRowTexts{"16", "HR71", "Текущая температура", "??? °C"}));
    // A number row with no unit keeps the blank after the marks.
    EXPECT_EQ(rows->at(2)[3], "??? ");

    // Numbers follow the row position, not the register.
    const auto rs485 = ParamGridRows(menus, 7);
    ASSERT_TRUE(rs485);
    EXPECT_EQ(rs485->at(1)[0], "2");
    EXPECT_EQ(rs485->at(1)[1], "HR46");

    for (int bad : {-1, 10, 1000}) EXPECT_FALSE(ParamGridRows(menus, bad)) << bad;
}

TEST_F(ParamsGrid, RowCountTellsWhichMenuIsShown) {
    const struct {
        int menu;
        int rows;
        bool shows;
    } cases[] = {
        {0, 71, true}, {0, 70, false}, {0, 72, false},  {1, 17, true},   {1, 71, false},
        {3, 4, true},  {9, 11, true},  {10, 11, false}, {-1, 71, false}, {0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridShowsMenu(menus, c.menu, c.rows), c.shows) << c.menu << " " << c.rows;
}

TEST_F(ParamsGrid, NameColumnTakesTheRest) {
    EXPECT_EQ(ParamNameColumnWidth(400, 26, 48, 100, true), 202);
    EXPECT_EQ(ParamNameColumnWidth(400, 26, 48, 100, false), 219);
}

TEST_F(ParamsGrid, ValuesFromTheLiveImage) {
    const auto image = std::make_unique<std::atomic<uint16_t>[]>(65535);
    image[0] = 0x0304;
    image[13] = 4000;
    image[71] = 65526;
    image[8] = 1;
    const TRegView view(image.get(), 65535);

    const auto texts = ParamValueTexts(menus, 1, 17, view);
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->size(), 16);
    EXPECT_EQ(texts->at(0), "3 . 4");
    EXPECT_EQ(texts->at(8), "Буфер 2");
    EXPECT_EQ(texts->at(13), "40,00 кГц");
    EXPECT_EQ(texts->at(15), "-1,0 °C");

    // A grid still showing another menu, or no menu, is left alone.
    EXPECT_FALSE(ParamValueTexts(menus, 1, 71, view));
    EXPECT_FALSE(ParamValueTexts(menus, 10, 17, view));
}

TEST_F(ParamsGrid, AddressesOutsideTheImage) {
    TPar last;
    last.Adr = 0xFFFF;
    last.TypeP = ptUnsigned;
    TPar mid = last;
    mid.Adr = 5;
    TMasMenuPar custom{{"x", {mid, last}}};

    // A full image: 0xFFFF is one past its end.
    std::vector<uint16_t> full(65535, 7);
    auto texts = ParamValueTexts(custom, 0, 3, TRegView(std::span<const uint16_t>(full)));
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (QStringList{"7 ", "Address Invalid"}));

    // A short image ends earlier; nothing past it is read.
    std::vector<uint16_t> shortImage(5, 7);
    texts = ParamValueTexts(custom, 0, 3, TRegView(std::span<const uint16_t>(shortImage)));
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (QStringList{"Address Invalid", "Address Invalid"}));
    EXPECT_EQ(ParamValueText(mid, TRegView()), "Address Invalid");
    // No image at all (its allocation failed): nothing is read.
    EXPECT_EQ(ParamValueText(mid, TRegView(nullptr, 65535)), "Address Invalid");
}

}  // namespace
