#pragma once
// Texts and looks of the status bar SB1 and of the two rate/count labels of the storage
// tab. UpdateStatusLine and SB1DrawPanel read their inputs, call these, and write the
// results into the panels and labels.

#include <QString>
#include <cstdint>

// Status panel 3: "Устройство:" + model literal + word 4 + "/" + word 5 + two blanks,
// or "Неизвесное устройство" for a device code (low byte of word 0) outside 3..6.
QString DeviceText(uint16_t word0, uint16_t word4, uint16_t word5);

// Inputs of UpdateStatusLine.
struct TStatusInputs {
    bool Connected = false;  // the connect button shows "Отключить"
    bool LinkOk = false;
    bool TurnDone = true;
    int32_t ErrCount = 0;
    uint16_t RateWord = 0;  // RegImage word 13, in units of 10 Hz
    int32_t StoreCount = 0;
};

// The texts UpdateStatusLine writes.
struct TStatusTexts {
    QString Panel0;
    QString Panel2;
    QString Label62;
    QString Label63;
};

// Whether a connect-button caption means "connected".
bool IsConnectedCaption(const QString& connectCaption);

// Panel 0: connected and LinkOk "Устройство подключено", connected without LinkOk
// "Нет связи"; disconnected with TurnDone "Устройство отключено", else "Завершение опроса".
QString StatusPanel0Text(bool connected, bool linkOk, bool turnDone);
// Panel 2: "Ошибки связи: " and the count.
QString ErrorCountText(int32_t errCount);
// Label62: "Текущ. частота измерения: <word 13 × 10> Гц".
QString RateLabelText(uint16_t rateWord);
// Label63: "Количество записей: <n>".
QString RecordCountText(int32_t storeCount);

TStatusTexts UpdateStatusTexts(const TStatusInputs& in);

struct TRgb {
    uint8_t R, G, B;
    bool operator==(const TRgb&) const = default;
};

// How SB1DrawPanel paints panel 0 for its current text.
struct TPanel0Look {
    TRgb Background;  // behind the text
    TRgb Text;
    int BarImage;  // index of the 234 × 16 bar bitmap
    bool operator==(const TPanel0Look&) const = default;
};

inline constexpr int StatusBarImageWidth = 234;
inline constexpr int StatusBarImageHeight = 16;
inline constexpr int StatusPanelWidths[4] = {237, 23, 216, 50};

// Green with bar 1 for "Устройство подключено", red with bar 2 for "Нет связи",
// grey with white text and bar 0 for anything else.
TPanel0Look Panel0Look(const QString& panelText);

// Where panel 0's text starts so that it is centred on the bar: x = left + 116 − w / 2
// (integer halving), y = top + 1.
inline int Panel0TextX(int rectLeft, int textWidth) { return rectLeft + 116 - textWidth / 2; }
inline int Panel0TextY(int rectTop) { return rectTop + 1; }
