// ConfigScan.cfg as the scan page loads it: 57 bytes of fields. A file is taken when it
// is long enough and its list indices name items; what was taken is written back as the
// same settings, and every number the page then shows reads back as a number.

#include <cmath>

#include "FuzzSupport.h"
#include "core/Global.h"
#include "scan/ScanConfig.h"
#include "scan/ScanSettings.h"

namespace {

// The edit shows SettingText; leaving the page stores what StrToFloatSafe makes of it.
void CheckShownNumber(double value) {
    const QString text = SettingText(value);
    if (!std::isfinite(value)) return;  // "NAN"/"INF" are refused and stored as 0 by design
    bool failed = true;
    const double back = StrToFloatSafe(text, failed);
    FUZZ_CHECK(!failed);
    // Fifteen significant digits; values below the normal range may flush to zero.
    if (std::fpclassify(value) == FP_NORMAL)
        FUZZ_CHECK(std::fabs(back - value) <= 1e-14 * std::fabs(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TMemFile file(data, size);
    TScanConfig config;
    config.StyleIndex = 0xBEEF;
    const TScanConfig untouched = config;
    const bool read = ReadScanConfigFile(file.Path(), config);
    if (size < std::size_t(ScanConfigSize)) FUZZ_CHECK(!read);
    if (!read) {
        FUZZ_CHECK(config == untouched);
        return 0;
    }
    FUZZ_CHECK(config.AxisX < AxisLetterCount && config.AxisY < AxisLetterCount);
    FUZZ_CHECK(config.ControlSignal < ControlSignalCount);
    FUZZ_CHECK(config.NcFileExt.size() <= NcFileExtMaxLength);

    // Saved and loaded again, the settings are the same bytes (NaN fields included).
    const TScanConfigBytes bytes = EncodeScanConfig(config);
    TScanConfig again;
    FUZZ_CHECK(DecodeScanConfig(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), again));
    FUZZ_CHECK(EncodeScanConfig(again) == bytes);

    for (double v : {config.PulsesPerMm, config.YStep, config.LengthX, config.LengthY})
        CheckShownNumber(v);

    // The figures the page derives from what it shows.
    TScanFields fields;
    fields.PulsesPerMm = SettingText(config.PulsesPerMm);
    fields.DivXText = QString::number(config.DivX);
    fields.DivX = config.DivX;
    fields.YStep = SettingText(config.YStep);
    fields.LengthX = SettingText(config.LengthX);
    fields.LengthY = SettingText(config.LengthY);
    fields.ScanSpeedText = QString::number(config.ScanSpeed);
    fields.ScanSpeed = config.ScanSpeed;
    const TStepXFigure step = CalcStepX(fields);
    FUZZ_CHECK(step.Text == UnknownFigureText || (std::isfinite(step.StepX) && step.StepX > 0));
    CalcMinTime(fields);
    return 0;
}
