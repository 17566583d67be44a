// The fast value text of the .txt/.csv files against the program's number format.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/NumberFormat.h"
#include "storage/ValueText.h"

namespace {

std::string Format(float v) {
    char buf[MaxValueTextLength];
    return std::string(buf, FormatValue5(buf, v));
}

TEST(StorageValueText, FormatCases) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {12.3f, "12,30000"},
        {-0.5f, "-0,50000"},
        {0.0f, "0,00000"},
        {-0.0f, "0,00000"},
        {-0.000004f, "0,00000"},
        {0.00001f, "0,00001"},
        {0.015625f, "0,01562"},
        {0.046875f, "0,04688"},
        {-0.046875f, "-0,04688"},
        {65535.0f, "65535,00000"},
        {NAN, "NAN"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
        {FLT_MAX, "340282346638528859811704183484516925440,00000"},
        {70368744177664.0f, "70368744177664,00000"},  // 2^46, the general route
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.value), c.text) << c.value;
}

// Every float pattern class: equal to FormatFixed(value, 5) with the decimal comma.
TEST(StorageValueText, FormatMatchesNumberFormat) {
    std::mt19937 rng(99);
    for (int i = 0; i < 1'000'000; ++i) {
        uint32_t bits = rng();
        if (i % 3 == 0) bits = (bits & 0x80FFFFFFu) | (uint32_t(100 + i % 60) << 23);  // near 1
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(Format(v), DecimalFormat.FormatFixedUtf8(v, 5)) << std::hex << bits;
    }
    for (uint32_t bits = 0; bits < 100000; ++bits) {  // subnormals
        const float v = std::bit_cast<float>(bits | (bits & 1 ? 0x80000000u : 0));
        ASSERT_EQ(Format(v), DecimalFormat.FormatFixedUtf8(v, 5));
    }
}

TEST(StorageValueText, ParseMatchesTryParse) {
    const char alphabet[] = "0123456789,-.+e N";
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> len(0, 10), pick(0, int(sizeof alphabet) - 2);
    int accepted = 0;
    for (int i = 0; i < 300'000; ++i) {
        std::string s;
        const int n = len(rng);
        for (int k = 0; k < n; ++k) s += alphabet[pick(rng) % (i % 2 ? 11 : 17)];
        float got = -1;
        const bool ok = ParseValueText(s.data(), s.data() + s.size(), got);
        double want = 0;
        const bool wantOk = DecimalFormat.TryParse(QString::fromStdString(s), want);
        ASSERT_EQ(ok, wantOk) << s;
        if (ok) {
            ++accepted;
            ASSERT_EQ(got, float(want)) << s;
        }
    }
    EXPECT_GT(accepted, 10000);
    // Beyond what a double can hold, as a typed number would be read.
    float v;
    const std::string tiny = "0," + std::string(400, '0') + "1";
    ASSERT_TRUE(ParseValueText(tiny.data(), tiny.data() + tiny.size(), v));
    EXPECT_EQ(v, 0.0f);
    const std::string huge = "-1" + std::string(400, '0');
    ASSERT_TRUE(ParseValueText(huge.data(), huge.data() + huge.size(), v));
    EXPECT_EQ(v, -INFINITY);
}

}  // namespace
