/*
 * Builds the status-line texts and panel 0's look from plain inputs, each picking a message string
 * or literal by a fixed rule.
 */
#include "monitor/StatusLine.h"

#include "core/Global.h"

QString DeviceText(uint16_t word0, uint16_t word4, uint16_t word5) {
    // The high byte of word 0 carries other identification; only the low byte is the model.
    const int code = word0 & 0xFF;
    if (code < 3 || code > 6) return MsgStr[11];
    // Codes 3 to 6 index the four entries, e.g. word 0 = 0x0105 gives code 5 and " RZ3-", followed
    // by word 4, "/", word 5 and two blanks.
    static const char* const models[] = {" RZ1-", " RZ2-", " RZ3-", " RZ4-"};
    return MsgStr[10] + QString::fromLatin1(models[code - 3]) + QString::number(word4) + u'/' +
           QString::number(word5) + QStringLiteral("  ");
}

bool IsConnectedCaption(const QString& connectCaption) { return connectCaption == MsgStr[1]; }

QString StatusPanel0Text(bool connected, bool linkOk, bool turnDone) {
    // The connection decides first: LinkOk matters only when connected, and TurnDone only when
    // not.
    if (connected) return linkOk ? MsgStr[2] : MsgStr[4];
    return turnDone ? MsgStr[3] : MsgStr[5];
}

QString ErrorCountText(int32_t errCount) { return MsgStr[6] + QString::number(errCount); }

QString RateLabelText(uint16_t rateWord) {
    // The word counts tens of hertz, e.g. 25 gives "250 Гц".
    return QStringLiteral("Текущ. частота измерения: ") + QString::number(int32_t(rateWord) * 10) +
           QStringLiteral(" Гц");
}

QString RecordCountText(int32_t storeCount) {
    return QStringLiteral("Количество записей: ") + QString::number(storeCount);
}

TStatusTexts UpdateStatusTexts(const TStatusInputs& in) {
    return {StatusPanel0Text(in.Connected, in.LinkOk, in.TurnDone), ErrorCountText(in.ErrCount),
            RateLabelText(in.RateWord), RecordCountText(in.StoreCount)};
}

TPanel0Look Panel0Look(const QString& panelText) {
    constexpr TRgb black{0, 0, 0}, white{255, 255, 255};
    // The match is exact text, so a panel text from any other source falls to the grey look with
    // bar 0.
    if (panelText == MsgStr[2]) return {{0, 255, 0}, black, 1};
    if (panelText == MsgStr[4]) return {{255, 0, 0}, black, 2};
    return {{128, 128, 128}, white, 0};
}
