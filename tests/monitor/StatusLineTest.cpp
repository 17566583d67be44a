/*
 * Checks the status-line helpers without a window. DeviceText decodes the model from word 0, and
 * StatusPanel0Text and UpdateStatusTexts pick the texts from the connection state, the poll flags
 * and the counters. Panel0Look and Panel0TextX/Y set panel 0's colours, its bar image and where
 * its text goes.
 */
#include <gtest/gtest.h>

#include "core/Global.h"
#include "monitor/StatusLine.h"

namespace {

// Only the low byte counts: 3, 4, 5 and 6 give RZ1 to RZ4, and 0, 2 and 7 give the unknown text.
// Words 4 and 5 are printed unsigned, up to 65535.
TEST(MonitorStatusLine, DeviceTextFromTheLowByteOfWordZero) {
    const struct {
        uint16_t word0, word4, word5;
        const char* expected;
    } cases[] = {
        {4, 100, 50, "Устройство: RZ2-100/50  "},
        {0x0204, 100, 50, "Устройство: RZ2-100/50  "},
        {3, 0, 0, "Устройство: RZ1-0/0  "},
        {5, 20, 65535, "Устройство: RZ3-20/65535  "},
        {0xFF06, 65535, 1, "Устройство: RZ4-65535/1  "},
        {7, 100, 50, "Неизвесное устройство"},
        {0, 100, 50, "Неизвесное устройство"},
        {2, 100, 50, "Неизвесное устройство"},
        {0x0300, 100, 50, "Неизвесное устройство"},  // code 3 in the high byte does not count
        {0x0103, 100, 50, "Устройство: RZ1-100/50  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceText(c.word0, c.word4, c.word5), QString::fromUtf8(c.expected)) << c.word0;
}

// When connected, LinkOk alone chooses MsgStr 2 or 4 and TurnDone is ignored. When disconnected,
// TurnDone alone chooses 3 or 5 and LinkOk is ignored.
TEST(MonitorStatusLine, PanelZeroByConnectionAndFlags) {
    const struct {
        bool connected, linkOk, turnDone;
        int msgStr;
    } cases[] = {
        {true, true, true, 2},   {true, true, false, 2},   {true, false, true, 4},
        {true, false, false, 4}, {false, true, true, 3},   {false, false, true, 3},
        {false, true, false, 5}, {false, false, false, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusPanel0Text(c.connected, c.linkOk, c.turnDone), MsgStr[c.msgStr])
            << c.connected << c.linkOk << c.turnDone;
    EXPECT_TRUE(IsConnectedCaption("Отключить"));
    EXPECT_FALSE(IsConnectedCaption("Подключить"));
}

// The rate is word 13 times ten, so 65535 gives 655350 Hz with no overflow. The error count holds
// up to INT32_MAX.
TEST(MonitorStatusLine, CountsAndRate) {
    const struct {
        TStatusInputs in;
        TStatusTexts out;
    } cases[] = {
        {{true, true, true, 0, 250, 0},
         {"Устройство подключено", "Ошибки связи: 0", "Текущ. частота измерения: 2500 Гц",
          "Количество записей: 0"}},
        {{true, false, true, 12, 0, 157680000},
         {"Нет связи", "Ошибки связи: 12", "Текущ. частота измерения: 0 Гц",
          "Количество записей: 157680000"}},
        {{false, false, false, 2147483647, 65535, 1},
         {"Завершение опроса", "Ошибки связи: 2147483647", "Текущ. частота измерения: 655350 Гц",
          "Количество записей: 1"}},
    };
    for (const auto& c : cases) {
        const TStatusTexts t = UpdateStatusTexts(c.in);
        EXPECT_EQ(t.Panel0, c.out.Panel0);
        EXPECT_EQ(t.Panel2, c.out.Panel2);
        EXPECT_EQ(t.Label62, c.out.Label62);
        EXPECT_EQ(t.Label63, c.out.Label63);
    }
}

// Looks are background, text colour and bar image: green on black with image 1, red with image 2,
// and grey with white text and image 0 for any other text, even one with a trailing space.
TEST(MonitorStatusLine, PanelZeroLook) {
    const TPanel0Look connected{{0, 255, 0}, {0, 0, 0}, 1};
    const TPanel0Look noLink{{255, 0, 0}, {0, 0, 0}, 2};
    const TPanel0Look other{{128, 128, 128}, {255, 255, 255}, 0};
    EXPECT_EQ(Panel0Look(MsgStr[2]), connected);
    EXPECT_EQ(Panel0Look(MsgStr[4]), noLink);
    for (int i : {3, 5}) EXPECT_EQ(Panel0Look(MsgStr[i]), other) << i;
    EXPECT_EQ(Panel0Look(""), other);
    EXPECT_EQ(Panel0Look("Устройство подключено "), other);  // exact text only

    // Centred on the bar with integer halving of the text width.
    EXPECT_EQ(Panel0TextX(0, 100), 66);
    EXPECT_EQ(Panel0TextX(10, 101), 76);
    EXPECT_EQ(Panel0TextY(3), 4);
}

}  // namespace
