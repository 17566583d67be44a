#pragma once
// Minimum and maximum of a range of stored values with the index of the first
// occurrence of each, and the two-level block summary that answers such a question
// for any range of the store without reading every value.
//
// Rule for values that are not finite. A .bin file from elsewhere may hold NaN or
// infinities; the sensor never produces them. They take no part in any minimum or
// maximum: a single NaN or infinity must neither blank an overview (an infinite
// extreme makes an automatic value axis useless) nor hide its neighbours. A range
// without any finite value has no extremes. The plain decimation, the fast one, the
// live drawing and the WAV export all follow this rule.

#include <cmath>
#include <cstdint>
#include <limits>

#include "storage/PageArray.h"

// Whether a stored value takes part in minima and maxima: false for NaN and infinities.
inline bool IsFiniteValue(float x) { return std::fabs(x) < std::numeric_limits<float>::infinity(); }

// Where the program's own minimum and maximum searches start (the decimation pairs, the
// live drawing's groups, the WAV scale): an extreme that does not pass them stays there.
inline constexpr float SearchStartMin = 999999.0f;
inline constexpr float SearchStartMax = -999999.0f;

struct TExtremes {
    // +inf / -inf (with index -1) when the range holds no finite value.
    float Min = std::numeric_limits<float>::infinity();
    float Max = -std::numeric_limits<float>::infinity();
    int64_t MinIndex = -1;
    int64_t MaxIndex = -1;

    bool HasFinite() const { return MinIndex >= 0; }
};

// Extremes of values[from] .. values[to - 1] by a straightforward scan.
TExtremes ScanExtremes(const float* values, int64_t from, int64_t to);

// Per-block minimum and maximum of the store at two levels (blocks of 256 values and
// of 64 such blocks). The intake folds in what it appends, Open builds it for the
// whole file. Only the values are kept; the first occurrence is looked up in the one
// block that wins a query, which keeps building the summary as cheap as reading the
// values once. A block's entry is read only once the block is complete and below the
// count a reader took, so the writer and readers never touch the same entry at once.
class TBlockSummary {
public:
    static constexpr int Shift1 = 8;  // 256 values
    static constexpr int64_t Block1 = int64_t(1) << Shift1;
    static constexpr int Fan = 64;  // level-1 blocks per level-2 block
    static constexpr int Shift2 = Shift1 + 6;
    static constexpr int64_t Block2 = int64_t(1) << Shift2;

    // Room for `capacity` values; entries hold no meaning until folded in.
    bool Allocate(int64_t capacity, TPageArrayBase::TFill fill);
    void ShrinkTo(int64_t count);
    void Release();

    // Adds values[from] .. values[to - 1]; `from` must be the end of what was folded
    // before (0 for a new store).
    void Fold(const float* values, int64_t from, int64_t to);

    // Extremes of values[from] .. values[to - 1], all of which lie below a count
    // that covers every value folded in.
    TExtremes Query(const float* values, int64_t from, int64_t to) const;

    std::size_t MemoryBytes() const { return level1.Bytes() + level2.Bytes(); }

private:
    struct TEntry {
        float Min, Max;  // +inf / -inf: no finite value in the block
    };
    // Where the best value so far came from: a raw index or a whole block.
    struct TCandidate {
        float Value;
        int Level;  // 0: Id is the index; 1 or 2: Id is a block of that level
        int64_t Id;
    };

    void QueryLevel1(int64_t firstBlock, int64_t endBlock, TCandidate& mn, TCandidate& mx) const;
    int64_t Resolve(const float* values, const TCandidate& c, bool isMin) const;

    TPageArray<TEntry> level1;
    TPageArray<TEntry> level2;
};
