// FillDecimated over a full store (157,680,000 values): the fast path from the block
// summary against the plain scan, for the whole record and for a 10,000-sample window
// at its end. Prints the figures; asserts nothing.

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "storage/Decimation.h"

int main() {
    TDataStore store;
    const int64_t n = TDataStore::StoreCapacity;
    std::printf("filling %lld values...\n", static_cast<long long>(n));
    // The time includes building the block summary, which the Load in FillStore does after the
    // values are written.
    const double fill = bench::Seconds([&] {
        if (!bench::FillStore(store, n)) {
            std::printf("not enough memory\n");
            std::exit(1);
        }
    });
    std::printf("fill + summary build: %.3f s (summary %.1f MB)\n", fill,
                store.SummaryBytes() / 1048576.0);

    // Both paths read the same view, so any difference in their output comes from the method and
    // not from the data.
    const TStoreView view = store.View();
    std::vector<TChartPoint> fast, plain;
    struct Window {
        const char* name;
        int64_t from, to;
    };
    // Each window ends at n or below: the whole record, its last 10,000 values, and a stretch of
    // one million starting at the midpoint.
    const Window windows[] = {
        {"whole range", 0, n},
        {"10,000 samples at the end", n - 10000, n},
        {"1,000,000 samples in the middle", n / 2, n / 2 + 1'000'000},
    };
    for (const Window& w : windows) {
        // Each call refills its vector, so after BestSeconds the vectors hold the points of the
        // last run.
        const double tFast =
            bench::BestSeconds(20, [&] { FillDecimated(fast, view, w.from, w.to); });
        const double tPlain = bench::BestSeconds(
            3, [&] { FillDecimatedPlain(plain, view.Values, view.Length, w.from, w.to); });
        // Points are compared exactly, X and Y, in order. A different count also prints DIFFERENT.
        const bool same = fast.size() == plain.size() &&
                          std::equal(fast.begin(), fast.end(), plain.begin(),
                                     [](const TChartPoint& a, const TChartPoint& b) {
                                         return a.X == b.X && a.Y == b.Y;
                                     });
        std::printf("%-34s fast %9.3f ms  plain %9.3f ms  speed-up %8.1fx  points %zu  %s\n",
                    w.name, tFast * 1e3, tPlain * 1e3, tPlain / tFast, fast.size(),
                    same ? "identical" : "DIFFERENT");
    }
    return 0;
}
