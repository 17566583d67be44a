#include "surface_plugin/graph/PairSort.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Both signs of zero among the values v(p) of [first, last) that equal zero.
template <class It, class V> bool MixedZeroSigns(It first, It last, V v) {
    bool neg = false, pos = false;
    for (It p = first; p != last; ++p)
        if (v(*p) == 0) (std::signbit(v(*p)) ? neg : pos) = true;
    return neg && pos;
}

}  // namespace

TReal1TXZArray SortLinePairsExchange(TReal1TXZArray a) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (a[j].X < a[i].X) std::swap(a[i], a[j]);
    std::size_t k = 0;
    while (k + 1 < a.size()) {
        if (a[k].X == a[k + 1].X)
            a.erase(a.begin() + std::ptrdiff_t(a[k].Z > a[k + 1].Z ? k + 1 : k));
        else
            ++k;
    }
    return a;
}

TReal1TXZArray SortLinePairs(TReal1TXZArray pairs) {
    // With NaNs the exchange sort is no sort at all; its result is only had by running it.
    for (const TXZ& p : pairs)
        if (std::isnan(p.X) || std::isnan(p.Z)) return SortLinePairsExchange(std::move(pairs));

    TReal1TXZArray sorted = pairs;
    std::sort(sorted.begin(), sorted.end(), [](const TXZ& a, const TXZ& b) { return a.X < b.X; });
    TReal1TXZArray out;
    out.reserve(sorted.size());
    for (auto first = sorted.begin(); first != sorted.end();) {
        auto last = std::find_if(first, sorted.end(), [&](const TXZ& p) { return p.X != first->X; });
        double maxZ = first->Z;
        for (auto p = first; p != last; ++p) maxZ = std::max(maxZ, p->Z);
        // Within a group every X, and every Z equal to the largest, are the same number;
        // they differ in bits only as +0 and -0, and then which one survives depends on
        // the order the exchange sort leaves them in.
        if (MixedZeroSigns(first, last, [](const TXZ& p) { return p.X; }) ||
            (maxZ == 0 && MixedZeroSigns(first, last, [](const TXZ& p) { return p.Z; })))
            return SortLinePairsExchange(std::move(pairs));
        out.push_back({first->X, maxZ});
        first = last;
    }
    return out;
}
