// FillDecimated: the plain algorithm's points on small hand-checked arrays and the
// layout cases, and the fast path pinned to the plain one on random data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "storage/DataStore.h"
#include "storage/Decimation.h"
#include "storage/Extremes.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// memcmp compares bit patterns, so NaN matches NaN and -0 differs from +0, which == would not
// allow.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SamePoints(const std::vector<TChartPoint>& got,
                                      const std::vector<TChartPoint>& want) {
    // Only the first mismatch is reported, with both points, so the trace shows where the two
    // paths differ.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " points, expected " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!SameBits(got[i].X, want[i].X) || !SameBits(got[i].Y, want[i].Y))
            return ::testing::AssertionFailure()
                   << "point " << i << ": (" << got[i].X << ", " << got[i].Y << "), expected ("
                   << want[i].X << ", " << want[i].Y << ")";
    return ::testing::AssertionSuccess();
}

// A store loaded with `values`, its summary folded in pieces of the given size.
void LoadStore(TDataStore& store, const std::vector<float>& values, int64_t piece) {
    // Each piece is copied at 4 bytes per float and then announced with Filled(done), so the
    // summary folds as the data arrives. For example, 18 values in pieces of 3 give six calls,
    // Filled(3) up to Filled(18).
    ASSERT_EQ(store.Load(int64_t(values.size()),
                         [&](TStoreFiller& f) {
                             for (int64_t done = 0; done < f.Size();) {
                                 const int64_t n = std::min<int64_t>(piece, f.Size() - done);
                                 std::memcpy(f.Data() + done, values.data() + done, 4 * n);
                                 done += n;
                                 f.Filled(done);
                             }
                             return true;
                         }),
              TLoadStatus::Ok);
}

// Points = 8 gives pairs of step + 1 values small enough to check by hand.
TEST(StorageDecimation, PairsFollowFirstOccurrences) {
    const double gap = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> values;
        int64_t from, to;
        std::vector<TChartPoint> want;
    };
    // The first case traced with step 4: values 0..4 (5 1 9 1 9) have the minimum 1 before the
    // first 9, giving (0, 1), (4, 9). Values 4..8 (9 2 2 2 2) have the maximum first. Values 8..12
    // keep only the finite 2s, a flat pair. Values 12..16 hold no finite value and give two NaN
    // gaps.
    const Case cases[] = {
        {"min before max, ties keep the first; max first; flat; all non-finite",
         {5, 1, 9, 1, 9, 2, 2, 2, 2, NaN, NaN, Inf, -Inf, NaN, NaN, Inf, NaN, 7},
         0,
         8,
         {{0, 1}, {4, 9}, {4, 9}, {8, 2}, {8, 2}, {12, 2}, {12, gap}, {16, gap}}},
        {"a minimum that never passes its start value stays at the pair's start",
         {2e6f, 3e6f, 5e6f, 4e6f, 2e6f, 0},
         0,
         8,
         {{0, 999999}, {4, 5e6}}},
        {"so does a maximum",
         {-2e6f, -3e6f, -5e6f, -4e6f, -2e6f, 0},
         0,
         8,
         {{0, -999999}, {4, -5e6}}},
        {"one NaN does not hide its pair", {3, NaN, 1, 4, 2, 0}, 0, 8, {{0, 1}, {4, 4}}},
        {"-0 and +0 tie: the first one stays",
         {0.0f, -0.0f, 1, 1, -0.0f, 0},
         0,
         8,
         {{0, 0.0}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TChartPoint> plain, fast;
        FillDecimatedPlain(plain, c.values.data(), int64_t(c.values.size()), c.from, c.to, 8);
        EXPECT_TRUE(SamePoints(plain, c.want));
        TDataStore store;
        // Pieces of 3 make the store's summary arrive in many small folds before the fast path
        // reads it.
        LoadStore(store, c.values, 3);
        // The fast path must match both the plain result and the hand-checked points.
        FillDecimated(fast, store.View(), c.from, c.to, 8);
        EXPECT_TRUE(SamePoints(fast, c.want));
    }
}

TEST(StorageDecimation, SampleBySampleForNarrowWindows) {
    std::vector<float> values(100000);
    // Values repeat every 977 samples, and one NaN sits inside the point span at 9000.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i % 977);
    values[9000] = NaN;
    std::vector<TChartPoint> points;
    // 1999 samples: step 1, from 1500 before the window, 4001 points.
    FillDecimatedPlain(points, values.data(), 100000, 10000, 11999);
    // The points run 8500..12500 inclusive, 4001 of them. With step 1 each point is one sample,
    // with X its index and Y its value, and NaN is kept as is.
    ASSERT_EQ(points.size(), 4001u);
    EXPECT_EQ(points.front().X, 8500);
    EXPECT_EQ(points.back().X, 12500);
    for (const TChartPoint& p : points)
        if (p.X == 9000)
            EXPECT_TRUE(std::isnan(p.Y));
        else
            ASSERT_EQ(p.Y, values[std::size_t(p.X)]);
    // Near the start and the end the points stop at the store's bounds.
    FillDecimatedPlain(points, values.data(), 100000, 200, 1000);
    // Near the start the span keeps its 4001 points but begins at 0.
    EXPECT_EQ(points.front().X, 0);
    EXPECT_EQ(points.size(), 4001u);
    FillDecimatedPlain(points, values.data(), 100000, 99000, 99500);
    // Near the end the span starts at 99000 - 1500 = 97500 and is cut after 99999, leaving 2500
    // points.
    EXPECT_EQ(points.back().X, 99999);
    EXPECT_EQ(points.size(), 100000u - 97500u);
}

TEST(StorageDecimation, LayoutOfWideWindows) {
    // A 10,000,000-sample window gives step 10000 and a 2000-sample window gives step 2, while
    // 1999 samples still go sample by sample.
    EXPECT_EQ(DecimationStep(20'012'345, 30'012'345), 10000);
    EXPECT_EQ(DecimationStep(0, 1999), 1);
    EXPECT_EQ(DecimationStep(0, 2000), 2);
    EXPECT_EQ(DecimationStep(500, 100), 0) << "reversed window: sample by sample";

    // A 10,000,000-sample window: the first pair starts at a multiple of 20000.
    std::vector<float> values(5'100'000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float((i * 37) % 1001);
    std::vector<TChartPoint> points;
    // The window lies beyond the 5,100,000 stored values, yet pairs are laid out from 5,000,000 in
    // steps of 10000.
    FillDecimatedPlain(points, values.data(), int64_t(values.size()), 20'012'345, 30'012'345);
    ASSERT_EQ(points.size(), 2u * 9u);  // pairs from 5,000,000 while hi < 5,100,000
    EXPECT_EQ(points[0].X, 5'000'000);
    EXPECT_EQ(std::fmod(points[0].X, 20000.0), 0);
    EXPECT_EQ(points[1].X, 5'010'000);
    // Neighbouring pairs share their boundary sample, so x 5,010,000 ends one pair and starts the
    // next.
    EXPECT_EQ(points[2].X, 5'010'000);
}

TEST(StorageDecimation, EmptyStoreAndDegenerateArguments) {
    // The vector starts non-empty to show that the call clears the output first.
    std::vector<TChartPoint> points{{1, 1}};
    FillDecimatedPlain(points, nullptr, 0, 0, 0);
    EXPECT_TRUE(points.empty()) << "the series is cleared";
    TDataStore store;
    FillDecimated(points, store.View(), 0, 100000);
    EXPECT_TRUE(points.empty());
    const std::vector<float> values(50, 1.0f);
    FillDecimatedPlain(points, values.data(), 50, 0, 49, 3);  // quarter 0: no division
    EXPECT_EQ(points.size(), 4u);
    FillDecimatedPlain(points, values.data(), 50, INT64_MIN, INT64_MAX);
    EXPECT_TRUE(points.empty()) << "a step beyond the store gives no pair";
}

// The fast path equals the plain one point for point, bit for bit.
TEST(StorageDecimation, FastPathMatchesPlainOnRandomData) {
    // A fixed seed makes any failing window repeat with the same data.
    std::mt19937_64 rng(20240611);
    // Lengths one either side of 256 and 16384, plus odd large sizes, exercise the ends of the
    // stored data.
    const int64_t lengths[] = {1, 2, 255, 257, 16383, 16385, 100'003, 1'234'567};
    const int pointsChoices[] = {4000, 400, 40, 12, 8, 4};
    int compared = 0;
    for (const int64_t length : lengths) {
        // Few distinct values make ties everywhere, also across block boundaries.
        std::vector<float> values(static_cast<std::size_t>(length));
        std::uniform_int_distribution<int> small(-6, 6);
        std::uniform_int_distribution<int> rare(0, 5000);
        for (float& v : values) {
            v = float(small(rng));
            // Each of the values 0..4 from rare has a chance of 1 in 5001, so special values are
            // sparse but present in long arrays.
            const int r = rare(rng);
            if (r == 0)
                v = NaN;
            else if (r == 1)
                v = Inf;
            else if (r == 2)
                v = -Inf;
            else if (r == 3)
                v = -0.0f;
            else if (r == 4)
                v = 2e6f;
        }
        if (length > 40000)  // a run without any finite value
            for (int64_t i = 20000; i < 40000; ++i) values[std::size_t(i)] = NaN;
        // A piece of 2^20 loads arrays of up to 1,048,576 values in one go and the longest array
        // in two, while 777 forces many small folds.
        for (const int64_t piece : {int64_t(1) << 20, int64_t(777)}) {
            TDataStore store;
            LoadStore(store, values, piece);
            // Random window ends reach up to half a length past either end of the data.
            std::uniform_int_distribution<int64_t> pos(-length / 2, length + length / 2);
            for (const int points : pointsChoices) {
                std::vector<std::pair<int64_t, int64_t>> windows = {
                    {0, length},                     // whole range
                    {0, length / 10},                // left edge
                    {length - length / 10, length},  // right edge
                    {length - 10000, length},        // the end at live-view width
                    {-length, 2 * length},           // beyond both ends
                    {-5, 3},                         // step <= 1
                    {0, int64_t(1) << 40},           // huge step
                };
                for (int k = 0; k < 8; ++k) {
                    int64_t a = pos(rng), b = pos(rng);
                    // The swap orders the ends so that from <= to.
                    if (a > b) std::swap(a, b);
                    windows.push_back({a, b});
                }
                for (const auto& [from, to] : windows) {
                    SCOPED_TRACE(testing::Message() << "length " << length << " points " << points
                                                    << " window " << from << ".." << to);
                    std::vector<TChartPoint> plain, fast;
                    FillDecimatedPlain(plain, values.data(), length, from, to, points);
                    FillDecimated(fast, store.View(), from, to, points);
                    // ASSERT ends the test at the first difference, keeping the trace to one
                    // window.
                    ASSERT_TRUE(SamePoints(fast, plain));
                    ++compared;
                }
            }
        }
    }
    // 8 lengths, 2 piece sizes, 6 point counts and 15 windows give 1440 comparisons when
    // everything runs.
    EXPECT_GT(compared, 1000);
}

// The intake folds its summary in arbitrary pieces; the same must come out.
TEST(StorageDecimation, IncrementalSummaryMatchesPlain) {
    std::mt19937 rng(5);
    std::vector<float> values(300'000);
    std::uniform_int_distribution<int> v(0, 9);
    for (float& x : values) x = float(v(rng));
    TBlockSummary summary;
    // Allocate sizes the summary for the whole array before any Fold.
    ASSERT_TRUE(summary.Allocate(int64_t(values.size()), TPageArrayBase::TFill::Bulk));
    std::uniform_int_distribution<int64_t> piece(1, 40000);
    for (int64_t done = 0; done < int64_t(values.size());) {
        // Pieces of 1..40000 values, the last cut at the array's end, fold the summary in uneven
        // steps.
        const int64_t end = std::min<int64_t>(done + piece(rng), int64_t(values.size()));
        summary.Fold(values.data(), done, end);
        done = end;
    }
    for (const int points : {4000, 20, 8}) {
        std::vector<TChartPoint> plain, fast;
        FillDecimatedPlain(plain, values.data(), int64_t(values.size()), 0, 300'000, points);
        // The view is built straight from the array and the folded summary, without a TDataStore.
        FillDecimated(fast, {values.data(), int64_t(values.size()), &summary}, 0, 300'000, points);
        EXPECT_TRUE(SamePoints(fast, plain)) << points;
    }
}

}  // namespace
