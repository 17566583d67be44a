/*
 * Turns a window of stored samples into chart points. When the bucket step is at most 1, every
 * sample becomes one point. When it is larger, each bucket of step + 1 samples gives two points,
 * its minimum and maximum, in the order they occur. A bucket with no finite value gives two NaN
 * gap points. Both fill functions get their buckets from the same Layout. FillDecimated reads
 * bucket extremes from the block summary when buckets are wide, and mirrors the plain scan's
 * start-value rule so both return the same points.
 */
#include "storage/Decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "storage/Extremes.h"

namespace {

// Window bounds come from truncated axis values; keeping them within 2^52 keeps
// every product below (margin × step, k × step) far inside 64 bits.
constexpr int64_t BoundLimit = int64_t(1) << 52;
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

struct TLayout {
    int64_t Start;
    int64_t Step;  // <= 1: sample by sample
};

// A quarter of the points cover from..to, with (points − quarter) / 2 buckets of margin on each
// side. For 400 points over 100010..104010: quarter is 100, step 40 and margin 150, so start =
// 94010, rounded down to 94000.
TLayout Layout(int64_t from, int64_t to, int points) {
    from = std::clamp(from, -BoundLimit, BoundLimit);
    to = std::clamp(to, -BoundLimit, BoundLimit);
    const int64_t quarter = points / 4;
    const int64_t margin = (points - quarter) / 2;
    const int64_t step = quarter > 0 ? (to - from) / quarter : 0;
    // In sample mode the margin counts samples, not buckets, and the start never goes below 0.
    if (step <= 1) return {std::max<int64_t>(0, from - margin), step};
    int64_t start = std::max<int64_t>(0, from - margin * step);
    // Rounding down to a multiple of 2 · step means nearby windows with the same step share their
    // bucket boundaries.
    start -= start % (2 * step);
    return {start, step};
}

void AppendPair(std::vector<TChartPoint>& series, int64_t lo, int64_t hi, float mn,
                int64_t minIndex, float mx, int64_t maxIndex) {
    // The minimum goes first only if it occurred first. Equal indices, such as a bucket whose only
    // finite value is one sample, put the maximum first.
    if (minIndex < maxIndex) {
        series.push_back({double(lo), mn});
        series.push_back({double(hi), mx});
    } else {
        series.push_back({double(lo), mx});
        series.push_back({double(hi), mn});
    }
}

void AppendGap(std::vector<TChartPoint>& series, int64_t lo, int64_t hi) {
    series.push_back({double(lo), Gap});
    series.push_back({double(hi), Gap});
}

// Sample by sample; identical in both implementations.
void FillSamples(std::vector<TChartPoint>& series, const float* values, int64_t length,
                 int64_t start, int points) {
    // Up to points + 1 samples from start, stopping at the end of the data.
    for (int64_t k = 0; k <= points; ++k) {
        const int64_t i = start + k;
        if (i >= length) break;
        const float y = values[i];
        // A non-finite sample becomes a NaN gap point.
        series.push_back({double(i), IsFiniteValue(y) ? double(y) : Gap});
    }
}

}  // namespace

int64_t DecimationStep(int64_t from, int64_t to, int points) {
    return Layout(from, to, points).Step;
}

void FillDecimatedPlain(std::vector<TChartPoint>& series, const float* values, int64_t length,
                        int64_t from, int64_t to, int points) {
    series.clear();
    if (points < 0) return;
    // At most points + 1 buckets are appended, with two points each.
    series.reserve(2 * std::size_t(points + 1));
    const TLayout layout = Layout(from, to, points);
    if (layout.Step <= 1) {
        FillSamples(series, values, length, layout.Start, points);
        return;
    }
    for (int64_t k = 0; k <= points; ++k) {
        const int64_t lo = layout.Start + k * layout.Step;
        const int64_t hi = lo + layout.Step;
        // Buckets run from lo to hi inclusive, and hi is also the next bucket's lo. A final bucket
        // that would reach past the data is dropped.
        if (hi >= length) break;
        // A value only replaces a start value when it passes it. If none does, that extreme stays
        // at its start value with index lo.
        float mn = SearchStartMin, mx = SearchStartMax;
        int64_t minIndex = lo, maxIndex = lo;
        bool anyFinite = false;
        for (int64_t i = lo; i <= hi; ++i) {
            const float x = values[i];
            if (!IsFiniteValue(x)) continue;
            anyFinite = true;
            if (x < mn) {
                mn = x;
                minIndex = i;
            }
            if (x > mx) {
                mx = x;
                maxIndex = i;
            }
        }
        // A bucket of only non-finite values becomes a gap from lo to hi.
        if (anyFinite)
            AppendPair(series, lo, hi, mn, minIndex, mx, maxIndex);
        else
            AppendGap(series, lo, hi);
    }
}

void FillDecimated(std::vector<TChartPoint>& series, const TStoreView& view, int64_t from,
                   int64_t to, int points) {
    // Pairs narrower than two summary blocks gain nothing from the summary: the plain
    // scan reads no more values than the summary path would.
    if (!view.Summary || Layout(from, to, points).Step < 2 * TBlockSummary::Block1) {
        FillDecimatedPlain(series, view.Values, view.Length, from, to, points);
        return;
    }
    series.clear();
    if (points < 0) return;
    series.reserve(2 * std::size_t(points + 1));
    const TLayout layout = Layout(from, to, points);
    for (int64_t k = 0; k <= points; ++k) {
        const int64_t lo = layout.Start + k * layout.Step;
        const int64_t hi = lo + layout.Step;
        if (hi >= view.Length) break;
        // The half-open range lo..hi + 1 is the same inclusive bucket the plain scan reads.
        const TExtremes x = view.Summary->Query(view.Values, lo, hi + 1);
        if (!x.HasFinite()) {
            AppendGap(series, lo, hi);
            continue;
        }
        // The plain search starts from the two start values at index lo: an extreme
        // that does not pass its start value leaves it there.
        const bool minPasses = x.Min<SearchStartMin, maxPasses = x.Max> SearchStartMax;
        AppendPair(series, lo, hi, minPasses ? x.Min : SearchStartMin, minPasses ? x.MinIndex : lo,
                   maxPasses ? x.Max : SearchStartMax, maxPasses ? x.MaxIndex : lo);
    }
}
