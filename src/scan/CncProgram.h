#pragma once
// The CNC machine program (G-code) for a serpentine sweep over the scan area: passes
// along the machine axis of scan X, alternately forward and back with an overrun of
// d = min(StepX / 2, 0.1) mm at both ends, and a step along the axis of scan Y between
// passes.
//
//   M05
//   G1 X0.000 Y0.000 F5000
//   G1 X100.100        pass 0 to LX + d
//   G1 Y0.300          step
//   G1         pass 1 back to -d
//   ...
//   G1 X100.000        last line: back over the last pass to LX (n odd) or 0 (n even)
//
// n = |LY / step| rounded half to even; n + 1 passes, n steps, each step line holding the
// running Y (negative for a negative LY). Lines end in CR LF except the last; numbers
// are "0.000" with a decimal point whatever the locale.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "scan/ScanSettings.h"

class QIODevice;

struct TCncSettings {
    double LengthX = 0;  // signed
    double LengthY = 0;  // signed: a negative length steps toward -Y
    double YStep = 0;    // absolute value
    int Feed = 0;        // mm/min
    double StepX = 0;
    char AxisX = 'X';
    char AxisY = 'Y';
};

// The program's settings from the scan page. False, `out` untouched, when they are
// invalid: a field does not parse, a spin text has a separator, the step or time figure
// is "???", or an axis index names no letter.
bool CncSettingsFrom(const TScanFields& fields, int axisXIndex, int axisYIndex, TCncSettings& out);

// n, the number of Y steps.
int64_t CncStepCount(const TCncSettings& s);

// Writes the whole program; false when the device refuses a write.
bool WriteCncProgram(QIODevice& out, const TCncSettings& s);
QByteArray CncProgramText(const TCncSettings& s);
// Replaces the file as a whole; false when it cannot be created or written.
bool WriteCncProgramFile(const QString& path, const TCncSettings& s);

// The save dialog's name filter for extension `ext`: "G-code file (.nc) (*.nc)".
QString CncFileNameFilter(const QString& ext);
