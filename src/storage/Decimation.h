#pragma once
// FillDecimated: the points a storage chart series gets for a range of the store.
// About 1.5 window widths on each side of the window are covered, as min/max pairs
// aligned to twice the step so the same samples always fall into the same pairs.
//
// Two implementations give identical points: the plain scan (the reference, and
// what tests pin the fast one to) and the fast one, which answers each pair from
// the store's block summary and reads raw values only at the pairs' ends.

#include <cstdint>
#include <vector>

class TBlockSummary;

struct TChartPoint {
    double X;
    double Y;  // NaN: a gap (a pair without any finite value, or a non-finite sample)
};

// What FillDecimated reads: the first `Length` values of `Values`, and optionally
// the block summary covering them (the fast path needs it).
struct TStoreView {
    const float* Values = nullptr;
    int64_t Length = 0;
    const TBlockSummary* Summary = nullptr;
};

inline constexpr int DecimatedPoints = 4000;  // what every chart refill passes

// The plain algorithm: every value of every pair is read.
void FillDecimatedPlain(std::vector<TChartPoint>& series, const float* values, int64_t length,
                        int64_t from, int64_t to, int points = DecimatedPoints);

// Same points from the block summary of `view`; falls back to the plain scan when
// the view has no summary.
void FillDecimated(std::vector<TChartPoint>& series, const TStoreView& view, int64_t from,
                   int64_t to, int points = DecimatedPoints);

// The decimation step for a window from..to (0 or 1 means sample by sample).
int64_t DecimationStep(int64_t from, int64_t to, int points = DecimatedPoints);
