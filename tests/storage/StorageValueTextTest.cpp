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

// FormatValue5 returns the number of characters it wrote, so the string is built from that length
// with no terminator assumed.
std::string Format(float v) {
    char buf[MaxValueTextLength];
    return std::string(buf, FormatValue5(buf, v));
}

// Ties round to even at the fifth decimal: 0.015625 gives "0,01562" and 0.046875 gives "0,04688".
// A negative value that rounds to zero prints with no sign, NaN has no sign, the infinities keep
// theirs, and FLT_MAX is written out in full digits.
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
    // A fixed seed makes every run see the same values, and a failing pattern is printed in hex.
    std::mt19937 rng(99);
    for (int i = 0; i < 1'000'000; ++i) {
        uint32_t bits = rng();
        // Every third value keeps its sign and mantissa but gets an exponent field of 100 to 159,
        // an unbiased exponent of -27 to 32, where the five decimals carry real digits.
        if (i % 3 == 0) bits = (bits & 0x80FFFFFFu) | (uint32_t(100 + i % 60) << 23);  // near 1
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(Format(v), DecimalFormat.FormatFixedUtf8(v, 5)) << std::hex << bits;
    }
    for (uint32_t bits = 0; bits < 100000; ++bits) {  // subnormals
        // Patterns 0 to 99999 are zero and small subnormals, and odd patterns get the sign bit, so
        // the sign rule for values that round to zero is checked both ways.
        const float v = std::bit_cast<float>(bits | (bits & 1 ? 0x80000000u : 0));
        ASSERT_EQ(Format(v), DecimalFormat.FormatFixedUtf8(v, 5));
    }
}

TEST(StorageValueText, ParseMatchesTryParse) {
    const char alphabet[] = "0123456789,-.+e N";
    std::mt19937 rng(4);
    // sizeof counts the terminating NUL, so picks run over the 17 visible characters.
    std::uniform_int_distribution<int> len(0, 10), pick(0, int(sizeof alphabet) - 2);
    int accepted = 0;
    for (int i = 0; i < 300'000; ++i) {
        std::string s;
        const int n = len(rng);
        // Odd rounds draw only from the first 11 characters, digits and comma, so that many
        // strings are valid numbers; even rounds add the sign, point, exponent, space and N
        // characters.
        for (int k = 0; k < n; ++k) s += alphabet[pick(rng) % (i % 2 ? 11 : 17)];
        float got = -1;
        const bool ok = ParseValueText(s.data(), s.data() + s.size(), got);
        double want = 0;
        const bool wantOk = DecimalFormat.TryParse(QString::fromStdString(s), want);
        ASSERT_EQ(ok, wantOk) << s;
        if (ok) {
            ++accepted;
            // The fast parse must equal the double parse rounded to float.
            ASSERT_EQ(got, float(want)) << s;
        }
    }
    // This keeps the comparison from passing on refusals alone.
    EXPECT_GT(accepted, 10000);
    // Below what a float can hold: zero, as a typed number would be read.
    float v;
    // The 1 sits 401 places after the comma, below the smallest double as well.
    const std::string tiny = "0," + std::string(400, '0') + "1";
    ASSERT_TRUE(ParseValueText(tiny.data(), tiny.data() + tiny.size(), v));
    EXPECT_EQ(v, 0.0f);
}

// Beyond the float range a number is refused; only the INF words give infinities.
TEST(StorageValueText, ParseRefusesNumbersBeyondTheFloatRange) {
    struct Case {
        std::string text;
        bool ok;
        float value;
    };
    // FLT_MAX is accepted in either sign, while 2^128 and 10^39 are refused, and a fractional part
    // does not rescue a too-large integer part.
    const Case cases[] = {
        {"340282346638528859811704183484516925440,00000", true, FLT_MAX},
        {"-340282346638528859811704183484516925440", true, -FLT_MAX},
        {"340282366920938463463374607431768211456", false, 0},  // 2^128
        {"1" + std::string(39, '0'), false, 0},
        {"-1" + std::string(39, '0') + ",5", false, 0},
        {"-1" + std::string(400, '0'), false, 0},  // beyond a double too
        {"INF", true, INFINITY},
        {"-INF", true, -INFINITY},
    };
    for (const Case& c : cases) {
        float v = -1;
        EXPECT_EQ(ParseValueText(c.text.data(), c.text.data() + c.text.size(), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
