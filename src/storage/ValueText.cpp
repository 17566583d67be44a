#include "storage/ValueText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

char* Copy(char* out, const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

// Values too large for the exact integer route (|v| >= 2^46) take the general one.
char* FormatLarge(char* out, float value) {
    auto res =
        std::to_chars(out, out + MaxValueTextLength, double(value), std::chars_format::fixed, 5);
    char* dot = static_cast<char*>(std::memchr(out, '.', std::size_t(res.ptr - out)));
    if (dot) *dot = ',';
    return res.ptr;
}

bool Equals(const char* first, const char* last, const char* text) {
    const std::size_t n = std::strlen(text);
    return std::size_t(last - first) == n && std::memcmp(first, text, n) == 0;
}

}  // namespace

char* FormatIndex(char* out, int64_t index) {
    return std::to_chars(out, out + MaxValueTextLength, index).ptr;
}

char* FormatValue5(char* out, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const bool negative = bits >> 31;
    const int exponent = int((bits >> 23) & 0xFF);
    const uint32_t fraction = bits & 0x7FFFFF;
    if (exponent == 0xFF) {
        if (fraction) return Copy(out, "NAN");
        return Copy(out, negative ? "-INF" : "INF");
    }
    // value = m × 2^e exactly; value × 10^5 = m × 10^5 × 2^e with m × 10^5 < 2^41, so
    // the scaled value and its rounding remainder are exact 64-bit integers.
    const uint64_t m = exponent ? (fraction | 0x800000u) : fraction;
    const int e = exponent ? exponent - 150 : -149;
    const uint64_t scaled = m * 100000u;
    uint64_t q;
    if (e >= 0) {
        if (e > 22) return FormatLarge(out, value);
        q = scaled << e;
    } else if (-e >= 42) {
        q = 0;  // below half a unit of the fifth decimal
    } else {
        const int s = -e;
        q = scaled >> s;
        const uint64_t rest = scaled & ((uint64_t(1) << s) - 1);
        const uint64_t half = uint64_t(1) << (s - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    if (negative && q != 0) *out++ = '-';
    out = std::to_chars(out, out + 24, q / 100000).ptr;
    *out++ = ',';
    uint32_t decimals = uint32_t(q % 100000);
    for (int i = 4; i >= 0; --i) {
        out[i] = char('0' + decimals % 10);
        decimals /= 10;
    }
    return out + 5;
}

bool ParseValueText(const char* first, const char* last, float& value) {
    value = 0;
    if (Equals(first, last, "NAN")) {
        value = std::nanf("");
        return true;
    }
    if (Equals(first, last, "INF") || Equals(first, last, "-INF")) {
        value = *first == '-' ? -HUGE_VALF : HUGE_VALF;
        return true;
    }
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const char* digits = p;
    while (p < last && *p >= '0' && *p <= '9') ++p;
    if (p == digits) return false;
    const char* comma = nullptr;
    if (p < last && *p == ',') {
        comma = p++;
        const char* decimals = p;
        while (p < last && *p >= '0' && *p <= '9') ++p;
        if (p == decimals) return false;
    }
    if (p != last) return false;

    // from_chars wants ".": copy, in a local buffer for any sensible length.
    const std::size_t length = std::size_t(last - first);
    char local[128];
    std::string heap;
    char* text = local;
    if (length > sizeof local) {
        heap.assign(first, last);
        text = heap.data();
    } else {
        std::memcpy(local, first, length);
    }
    if (comma) text[comma - first] = '.';
    double parsed = 0;
    const auto res = std::from_chars(text, text + length, parsed);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large is beyond any float.
        const bool tiny =
            std::all_of(digits, comma ? comma : last, [](char c) { return c == '0'; });
        if (!tiny) return false;
        parsed = *first == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != text + length) {
        return false;
    }
    // A number that rounds past the largest float would load as an infinity that the
    // file never wrote: only the INF words stand for those.
    const float rounded = float(parsed);
    if (std::isinf(rounded)) return false;
    value = rounded;
    return true;
}
