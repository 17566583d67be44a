/*
 * Derives the scan figures from the field texts and formats times and setting values as text;
 * input that cannot give a meaningful figure yields UnknownFigureText.
 */
#include "scan/ScanSettings.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/Global.h"
#include "core/NumberFormat.h"

bool HasDecimalSeparator(const QString& spinText) {
    return spinText.contains(u',') || spinText.contains(u'.');
}

TStepXFigure CalcStepX(const TScanFields& f) {
    const TStepXFigure unknown{0, UnknownFigureText};
    bool failed = false;
    const double pulses = StrToFloatSafe(f.PulsesPerMm, failed);
    // The negated compare also turns NaN away; a DivX of 300 over 1000 pulses gives a step of 0.3,
    // shown with seven decimals.
    if (failed || !(pulses > 0)) return unknown;
    if (HasDecimalSeparator(f.DivXText)) return unknown;
    const double step = f.DivX / pulses;
    if (!std::isfinite(step) || !(step > 0)) return unknown;
    return {step, PointFormat.FormatFixed(step, 7)};
}

TMinTimeFigure CalcMinTime(const TScanFields& f) {
    TMinTimeFigure out;
    out.Text = UnknownFigureText;
    if (HasDecimalSeparator(f.ScanSpeedText) || f.ScanSpeed <= 0) return out;
    bool failedX = false, failedY = false, failedStep = false;
    const double lx = StrToFloatSafe(f.LengthX, failedX);
    out.SecPerLineSet = true;
    // Set before the Y fields are checked, so a valid speed still gives the time per line when the
    // figure stays unknown: 100 mm at 5000 mm/min is 1.2 s.
    out.SecPerLine = lx * 60.0 / f.ScanSpeed;
    const double ly = StrToFloatSafe(f.LengthY, failedY);
    const double step = StrToFloatSafe(f.YStep, failedStep);
    if (failedX || failedY || failedStep) return out;
    // A negative length or step would make the count of lines or seconds negative.
    if (lx < 0 || ly < 0 || step <= 0) return out;
    const double quotient = ly / step;
    if (!std::isfinite(quotient) || quotient >= double(std::numeric_limits<int32_t>::max()))
        return out;
    // A Y length of 100 and a step of 0.3 give 333.3, so 334 lines; at 1.2 s each that is 400 s,
    // shown as "00:06:40".
    const double lines = std::trunc(quotient) + 1;
    const double total = std::trunc(out.SecPerLine * lines);
    if (!std::isfinite(total) || total > double(std::numeric_limits<uint32_t>::max())) return out;
    out.Text = ScanTimeText(uint32_t(total));
    return out;
}

QString ScanTimeText(uint32_t seconds) {
    constexpr uint32_t day = 86400;
    // 90061 seconds give 1 day and a rest of 3661, shown as "1д 01:01:01".
    const uint32_t rest = seconds % day;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QChar(u'0'))
                              .arg(rest / 60 % 60, 2, 10, QChar(u'0'))
                              .arg(rest % 60, 2, 10, QChar(u'0'));
    if (seconds < day) return clock;
    return QString::number(seconds / day) + QStringLiteral("д ") + clock;
}

uint32_t WholeSeconds(double seconds) {
    // Zero, negative values and NaN all give 0; anything at or above the uint32 limit is capped
    // there.
    if (!(seconds > 0)) return 0;
    if (seconds >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(seconds);
}

QString SettingText(double value) {
    if (!std::isfinite(value)) return PointFormat.FormatGeneral(value);  // "NAN", "INF"
    // 15 significant digits, then written out without an exponent, which the number
    // parser does not take: 1e-05 shows as "0,00001" and reads back.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    double rounded = value;
    // The round trip through 15 significant digits strips binary noise: 0.1 + 0.2 comes out as
    // 0.3, and 1e-05 then prints in fixed form as 0.00001.
    std::from_chars(buf, res.ptr, rounded);
    res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    text.replace(u'.', QChar(DecimalFormat.DecimalSeparator));
    return text;
}
