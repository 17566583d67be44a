#include "storage/Extremes.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

// Minimum and maximum of the finite values only; +inf / -inf when there are none.
void FiniteMinMaxScalar(const float* v, int64_t from, int64_t to, float& mn, float& mx) {
    mn = Inf;
    mx = -Inf;
    for (int64_t i = from; i < to; ++i) {
        const float x = v[i];
        if (!IsFiniteValue(x)) continue;
        mn = std::min(mn, x);
        mx = std::max(mx, x);
    }
}

// The same, four lanes at a time. minps/maxps return their second operand when the
// first is NaN, so NaN drops out for free; an infinity found at the end sends the range
// through the scalar scan, which leaves infinities out too.
void FiniteMinMax(const float* v, int64_t from, int64_t to, float& mn, float& mx) {
#ifdef __SSE2__
    if (to - from >= 16) {
        __m128 mn0 = _mm_set1_ps(Inf), mn1 = mn0;
        __m128 mx0 = _mm_set1_ps(-Inf), mx1 = mx0;
        int64_t i = from;
        for (; i + 8 <= to; i += 8) {
            const __m128 a = _mm_loadu_ps(v + i);
            const __m128 b = _mm_loadu_ps(v + i + 4);
            mn0 = _mm_min_ps(a, mn0);
            mn1 = _mm_min_ps(b, mn1);
            mx0 = _mm_max_ps(a, mx0);
            mx1 = _mm_max_ps(b, mx1);
        }
        alignas(16) float lo[4], hi[4];
        _mm_store_ps(lo, _mm_min_ps(mn0, mn1));
        _mm_store_ps(hi, _mm_max_ps(mx0, mx1));
        mn = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        mx = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        for (; i < to; ++i) {
            const float x = v[i];
            if (x < mn) mn = x;  // NaN compares false
            if (x > mx) mx = x;
        }
        if (mn != -Inf && mx != Inf) return;
    }
#endif
    FiniteMinMaxScalar(v, from, to, mn, mx);
}

// First index in [from, to) whose value equals x (x finite and known to occur there).
// Equality treats -0 and +0 alike, as the strict comparisons of a plain scan do.
int64_t FindFirst(const float* v, int64_t from, int64_t to, float x) {
    int64_t i = from;
#ifdef __SSE2__
    const __m128 key = _mm_set1_ps(x);
    for (; i + 4 <= to; i += 4) {
        const int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v + i), key));
        if (mask) return i + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; i < to; ++i)
        if (v[i] == x) return i;
    return -1;
}

}  // namespace

TExtremes ScanExtremes(const float* values, int64_t from, int64_t to) {
    TExtremes r;
    float mn, mx;
    FiniteMinMax(values, from, to, mn, mx);
    if (mn == Inf) return r;  // nothing finite
    // The value is re-read at the index found, so the sign of a zero is the stored one.
    r.MinIndex = FindFirst(values, from, to, mn);
    r.MaxIndex = FindFirst(values, from, to, mx);
    r.Min = values[r.MinIndex];
    r.Max = values[r.MaxIndex];
    return r;
}

bool TBlockSummary::Allocate(int64_t capacity, TPageArrayBase::TFill fill) {
    Release();
    if (capacity <= 0) return true;
    return level1.Allocate(std::size_t((capacity + Block1 - 1) >> Shift1), fill) &&
           level2.Allocate(std::size_t((capacity + Block2 - 1) >> Shift2), fill);
}

void TBlockSummary::ShrinkTo(int64_t count) {
    count = std::max<int64_t>(count, 0);
    level1.ShrinkTo(std::size_t((count + Block1 - 1) >> Shift1));
    level2.ShrinkTo(std::size_t((count + Block2 - 1) >> Shift2));
}

void TBlockSummary::Release() {
    level1.Release();
    level2.Release();
}

void TBlockSummary::Fold(const float* values, int64_t from, int64_t to) {
    while (from < to) {
        const int64_t b = from >> Shift1;
        const int64_t start = b << Shift1;
        const int64_t end = std::min(to, start + Block1);
        float mn, mx;
        FiniteMinMax(values, from, end, mn, mx);
        TEntry& e1 = level1[std::size_t(b)];
        if (from != start) {  // the rest of a block begun by an earlier fold
            mn = std::min(mn, e1.Min);
            mx = std::max(mx, e1.Max);
        }
        e1 = {mn, mx};
        if (end == start + Block1) {
            // A complete level-1 block goes into its level-2 block, in order.
            TEntry& e2 = level2[std::size_t(b >> (Shift2 - Shift1))];
            if (b % Fan == 0)
                e2 = e1;
            else
                e2 = {std::min(e2.Min, mn), std::max(e2.Max, mx)};
        }
        from = end;
    }
}

void TBlockSummary::QueryLevel1(int64_t firstBlock, int64_t endBlock, TCandidate& mn,
                                TCandidate& mx) const {
    const TEntry* e = level1.Data();
    for (int64_t b = firstBlock; b < endBlock; ++b) {
        if (e[b].Min < mn.Value) mn = {e[b].Min, 1, b};
        if (e[b].Max > mx.Value) mx = {e[b].Max, 1, b};
    }
}

int64_t TBlockSummary::Resolve(const float* values, const TCandidate& c, bool isMin) const {
    if (c.Level == 0) return c.Id;
    int64_t block = c.Id;
    if (c.Level == 2) {
        // The first level-1 block holding the value holds its first occurrence: the
        // blocks before it only hold values beyond it.
        const TEntry* e = level1.Data();
        block = c.Id << (Shift2 - Shift1);
        while ((isMin ? e[block].Min : e[block].Max) != c.Value) ++block;
    }
    return FindFirst(values, block << Shift1, (block + 1) << Shift1, c.Value);
}

TExtremes TBlockSummary::Query(const float* values, int64_t from, int64_t to) const {
    if (to - from < 2 * Block1) return ScanExtremes(values, from, to);
    // Segments in index order; only a strictly better value replaces the candidate,
    // so the earliest segment holding the extreme wins.
    TCandidate mn{Inf, 0, -1}, mx{-Inf, 0, -1};
    auto raw = [&](int64_t a, int64_t b) {
        const TExtremes x = ScanExtremes(values, a, b);
        if (x.Min < mn.Value) mn = {x.Min, 0, x.MinIndex};
        if (x.Max > mx.Value) mx = {x.Max, 0, x.MaxIndex};
    };
    const int64_t b1First = (from + Block1 - 1) >> Shift1;
    const int64_t b1End = to >> Shift1;
    raw(from, b1First << Shift1);
    const int ratio = Shift2 - Shift1;
    const int64_t b2First = (b1First + Fan - 1) >> ratio;
    const int64_t b2End = b1End >> ratio;
    if (b2First < b2End) {
        QueryLevel1(b1First, b2First << ratio, mn, mx);
        const TEntry* e = level2.Data();
        for (int64_t b2 = b2First; b2 < b2End; ++b2) {
            if (e[b2].Min < mn.Value) mn = {e[b2].Min, 2, b2};
            if (e[b2].Max > mx.Value) mx = {e[b2].Max, 2, b2};
        }
        QueryLevel1(b2End << ratio, b1End, mn, mx);
    } else {
        QueryLevel1(b1First, b1End, mn, mx);
    }
    raw(b1End << Shift1, to);

    TExtremes r;
    if (mn.Value == Inf) return r;  // nothing finite
    r.MinIndex = Resolve(values, mn, true);
    r.MaxIndex = Resolve(values, mx, false);
    r.Min = values[r.MinIndex];
    r.Max = values[r.MaxIndex];
    return r;
}
