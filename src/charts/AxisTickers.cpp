#include "charts/AxisTickers.h"

#include <algorithm>
#include <cmath>

#include "core/NumberFormat.h"

namespace {

// Beyond this a step is noise in a double, not a decimal the chart could show.
constexpr int MaxDecimals = 15;

// A whole number other than 0, up to the rounding noise of a computed step.
bool IsWhole(double x) {
    const double r = std::round(x);
    return r != 0 && std::fabs(x - r) <= 1e-9 * std::fabs(x);
}

// The decimals that write every multiple of `step` exactly (0,25 → 2; 2,5 → 1; 50 → 0).
int DecimalsOfStep(double step) {
    step = std::fabs(step);
    if (!std::isfinite(step) || step == 0) return 0;
    double scaled = step;
    for (int d = 0; d < MaxDecimals; ++d, scaled *= 10)
        if (IsWhole(scaled)) return d;
    return MaxDecimals;
}

}  // namespace

double TSampleTicker::getTickStep(const QCPRange& range) {
    const double step = QCPAxisTicker::getTickStep(range);
    // The readable steps include 2.5 × 10^k: below 10 that is no whole number.
    return std::max(1.0, IsWhole(step) ? std::round(step) : std::floor(step));
}

int TSampleTicker::getSubTickCount(double tickStep) {
    // The largest count up to the chart's own choice whose sub steps are whole samples.
    for (int n = QCPAxisTicker::getSubTickCount(tickStep); n > 0; --n)
        if (IsWhole(tickStep / (n + 1))) return n;
    return 0;
}

QString TSampleTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return QString::number(qint64(std::llround(tick)));
}

double TDecimalTicker::getTickStep(const QCPRange& range) {
    const double step = QCPAxisTicker::getTickStep(range);
    decimals = DecimalsOfStep(step);
    return step;
}

QString TDecimalTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    // Rounding to the step's decimals also drops the noise of tick = k × step.
    return DecimalFormat.FormatFixed(tick, decimals);
}

void UseSampleTicks(QCPAxis* axis) { axis->setTicker(QSharedPointer<TSampleTicker>::create()); }

void UseDecimalTicks(QCPAxis* axis) { axis->setTicker(QSharedPointer<TDecimalTicker>::create()); }
