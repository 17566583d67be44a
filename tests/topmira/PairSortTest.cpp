#include "surface_plugin/graph/PairSort.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Equal to the bit: the sign of zero and NaNs count.
bool SameBits(const TReal1TXZArray& a, const TReal1TXZArray& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint64_t>(a[i].X) != std::bit_cast<uint64_t>(b[i].X) ||
            std::bit_cast<uint64_t>(a[i].Z) != std::bit_cast<uint64_t>(b[i].Z))
            return false;
    return true;
}

struct SortCase {
    const char* Name;
    TReal1TXZArray In;
    TReal1TXZArray Out;
};

TEST(PairSort, KnownLines) {
    const SortCase cases[] = {
        {"repeat keeps larger Z", {{1, 5}, {1, 7}, {0, 2}}, {{0, 2}, {1, 7}}},
        {"larger Z first", {{1, 7}, {1, 5}, {0, 2}}, {{0, 2}, {1, 7}}},
        {"three of one X", {{2, 1}, {2, 9}, {2, 4}}, {{2, 9}}},
        {"reversed", {{3, 0}, {2, 1}, {1, 2}, {0, 3}}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"single", {{4, -1}}, {{4, -1}}},
        {"empty", {}, {}},
    };
    for (const SortCase& c : cases) {
        EXPECT_EQ(SortLinePairsExchange(c.In), c.Out) << c.Name;
        EXPECT_EQ(SortLinePairs(c.In), c.Out) << c.Name;
    }
}

// Random lines with many repeated X and Z, pinned to the exchange sort bit for bit.
TEST(PairSort, FastSortGivesTheExchangeSortsResult) {
    std::mt19937 rng(20240611);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double plain[] = {-3, -1.5, 0, 1, 2, 2.5, 7, 100};
    const double special[] = {-0.0, 0.0, inf, -inf, 1, -1, nan};
    for (int round = 0; round < 3000; ++round) {
        // A third of the lines draw from the values whose ties the fast path must spot,
        // half of those without NaNs, where it still runs its own way.
        const bool withSpecials = round % 3 == 0;
        const std::size_t specials = round % 2 ? std::size(special) : std::size(special) - 1;
        std::uniform_int_distribution<int> length(0, round % 10 == 0 ? 300 : 40);
        TReal1TXZArray line(std::size_t(length(rng)));
        for (TXZ& p : line) {
            if (withSpecials) {
                p.X = special[rng() % specials];
                p.Z = rng() % 2 ? special[rng() % specials] : plain[rng() % 8];
            } else {
                p.X = plain[rng() % 8];
                p.Z = plain[rng() % 8];
            }
        }
        const TReal1TXZArray plainResult = SortLinePairsExchange(line);
        ASSERT_TRUE(SameBits(SortLinePairs(line), plainResult)) << "round " << round;
    }
}

}  // namespace
