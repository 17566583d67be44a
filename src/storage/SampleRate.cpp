/*
 * Builds the sampling-frequency caption from the chosen source, either a parsed external frequency
 * or the internal clock, divided by divider + 1 and printed with three decimals.
 */
#include "storage/SampleRate.h"

#include "core/Global.h"
#include "core/NumberFormat.h"

QString SampleRateText(int source, int divider, const QString& fdText) {
    const QString caption = QStringLiteral("Частота дискретизации: ");
    double f;
    if (source == 1) {
        bool failed = false;
        const double external = StrToFloatSafe(fdText, failed);
        if (failed) return caption + QStringLiteral("???");
        // SYNC 5000 with divider 4 gives 5000 / 5 = 1000.000 Гц.
        f = external / (divider + 1.0);
    } else {
        // The internal clock: 10 kHz divided by divider + 1, in the sensor's terms.
        f = 1000.0 / (divider * 0.1 + 0.1);
    }
    return caption + PointFormat.FormatFixed(f, 3) + QStringLiteral(" Гц");
}
