/*
 * Turns the scan page's fields into CNC settings and writes a serpentine G-code sweep from them.
 * CncSettingsFrom validates the fields and fills TCncSettings. WriteCncProgram streams the program
 * through TLineWriter to any QIODevice: CncProgramText points it at a byte array,
 * WriteCncProgramFile at a QSaveFile. The step count n from CncStepCount fixes both the number of
 * passes and where the final move ends.
 */
#include "scan/CncProgram.h"

#include <QBuffer>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Global.h"
#include "core/NumberFormat.h"
#include "scan/ScanConfig.h"
#include "scan/ScanMath.h"

namespace {

// Cap, in millimetres, on how far each pass runs past the scan area's ends.
constexpr double MaxOverrun = 0.1;
// Buffered text is written out once it reaches 64 KiB.
constexpr std::size_t FlushBytes = 1 << 16;

std::string Coordinate(double v) { return PointFormat.FormatFixedUtf8(v, 3); }

// Collects lines and hands them to the device in large writes.
class TLineWriter {
public:
    // The extra 256 bytes leave room for the line that pushes the buffer over the flush limit.
    explicit TLineWriter(QIODevice& out) : out(out) { buffer.reserve(FlushBytes + 256); }
    void Line(const std::string& text) {
        // The separator goes before every line but the first, so the program ends without CR LF.
        if (!first) buffer += "\r\n";
        first = false;
        buffer += text;
        if (buffer.size() >= FlushBytes) Flush();
    }
    bool Flush() {
        // A failed write sticks: later flushes drop their text and keep returning false.
        if (ok && !buffer.empty())
            ok = out.write(buffer.data(), qint64(buffer.size())) == qint64(buffer.size());
        buffer.clear();
        return ok;
    }
    bool Ok() const { return ok; }

private:
    QIODevice& out;
    std::string buffer;
    bool first = true;
    bool ok = true;
};

}  // namespace

bool CncSettingsFrom(const TScanFields& f, int axisXIndex, int axisYIndex, TCncSettings& out) {
    bool failedX = false, failedY = false, failedStep = false;
    TCncSettings s;
    s.LengthX = StrToFloatSafe(f.LengthX, failedX);
    s.LengthY = StrToFloatSafe(f.LengthY, failedY);
    // Only the step's magnitude is kept; the sign of LengthY alone gives the direction.
    s.YStep = std::abs(StrToFloatSafe(f.YStep, failedStep));
    if (failedX || failedY || failedStep) return false;
    if (HasDecimalSeparator(f.ScanSpeedText) || HasDecimalSeparator(f.DivXText)) return false;
    const TStepXFigure step = CalcStepX(f);
    if (step.Text == UnknownFigureText || CalcMinTime(f).Text == UnknownFigureText) return false;
    if (axisXIndex < 0 || axisXIndex >= AxisLetterCount || axisYIndex < 0 ||
        axisYIndex >= AxisLetterCount)
        return false;
    s.Feed = f.ScanSpeed;
    s.StepX = step.StepX;
    s.AxisX = AxisLetters[axisXIndex];
    s.AxisY = AxisLetters[axisYIndex];
    // The caller's settings change only once every check has passed.
    out = s;
    return true;
}

int64_t CncStepCount(const TCncSettings& s) {
    // For example, LengthY -10 and YStep 0.3 give 33.33, which rounds to 33 steps.
    return int64_t(std::abs(RoundHalfEven(s.LengthY / s.YStep)));
}

bool WriteCncProgram(QIODevice& out, const TCncSettings& s) {
    // StepX 0.05 gives an overrun of 0.025 mm; StepX 1 gives the cap, 0.1 mm.
    const double overrun = std::min(s.StepX / 2, MaxOverrun);
    const int64_t n = CncStepCount(s);
    const double increment = s.LengthY < 0 ? -s.YStep : s.YStep;
    const std::string ax(1, s.AxisX), ay(1, s.AxisY);
    const std::string forward = "G1 " + ax + Coordinate(s.LengthX + overrun);
    const std::string back = "G1 " + ax + Coordinate(-overrun);

    TLineWriter w(out);
    w.Line("M05");
    w.Line("G1 " + ax + "0.000 " + ay + "0.000 F" + std::to_string(s.Feed));
    double y = 0;
    // Even passes run forward and odd ones back, and a step follows every pass but the last. The
    // loop stops once a write has failed.
    for (int64_t i = 0; i <= n && w.Ok(); ++i) {
        w.Line(i % 2 == 0 ? forward : back);
        if (i < n) {
            y += increment;
            w.Line("G1 " + ay + Coordinate(y));
        }
    }
    // When n is odd, pass n ran back, so this line takes the tool to LengthX; when n is even, it
    // goes to 0.
    w.Line("G1 " + ax + (n % 2 == 1 ? Coordinate(s.LengthX) : std::string("0.000")));
    return w.Flush();
}

QByteArray CncProgramText(const TCncSettings& s) {
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    WriteCncProgram(buffer, s);
    return text;
}

bool WriteCncProgramFile(const QString& path, const TCncSettings& s) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file. Commit replaces the target, and cancelWriting leaves
    // any existing file as it was.
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (!WriteCncProgram(f, s)) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString CncFileNameFilter(const QString& ext) {
    return QStringLiteral("G-code file (.%1) (*.%1)").arg(ext);
}
