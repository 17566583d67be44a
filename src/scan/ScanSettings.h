#pragma once
// The scan settings as typed on the scan page, and the figures derived from them: the X
// step between readings, the time per line and the estimated scan time. Headless: the
// page hands in its controls' texts and shows what comes back.

#include <QString>
#include <cstdint>

// Shown in place of a figure that cannot be computed; such a figure blocks the CNC
// program and the scan start.
inline const QString UnknownFigureText = QStringLiteral("???");

// The controls' contents. Spin edits give their text (a separator in it makes the
// setting invalid) and their value.
struct TScanFields {
    QString PulsesPerMm;  // E_X_CntStpOn1mm
    QString DivXText;     // SE_DivX
    int DivX = 0;
    QString YStep;          // E_Y_step
    QString LengthX;        // E_L_Scan_X
    QString LengthY;        // E_L_Scan_Y
    QString ScanSpeedText;  // SE_ScanSpeed, mm/min
    int ScanSpeed = 0;
};

// True when a spin edit's text holds "," or ".": its value is not the typed number.
bool HasDecimalSeparator(const QString& spinText);

struct TStepXFigure {
    double StepX = 0;  // 0 when it cannot be computed
    QString Text;      // "0.3000000" or "???"
};
// X step = divider / pulses per mm. Pulses per mm must parse and be above 0: zero or a
// negative count gives no step (a negative one would turn the CNC overrun inwards).
TStepXFigure CalcStepX(const TScanFields& fields);

struct TMinTimeFigure {
    bool SecPerLineSet = false;  // false: SecPerLine keeps its old value
    double SecPerLine = 0;       // X length * 60 / feed
    QString Text;                // ScanTimeText of the whole scan, or "???"
};
// Time per line and for the whole scan: Trunc(LY / step) + 1 lines of SecPerLine
// each. "???" when a field does not parse, the feed text has a separator, the step is
// 0, any of X length, Y length and Y step is negative, or the figures leave the range
// of a line count (32-bit) or of a second count (unsigned 32-bit).
TMinTimeFigure CalcMinTime(const TScanFields& fields);

// "hh:nn:ss" below a day; "<days>д hh:nn:ss" from one day on ("1д 01:01:01").
QString ScanTimeText(uint32_t seconds);

// Seconds from a real number of seconds, truncated toward zero; 0 for what is not a
// positive number, the largest count for what exceeds it.
uint32_t WholeSeconds(double seconds);

// How a stored setting is shown in its edit: up to 15 significant digits with the
// program's decimal comma and no exponent ("0,3", "1000", "12,5", "0,00001").
QString SettingText(double value);
