#pragma once
// The text form of a stored value in the .txt and .csv files: "0.00000" with the
// decimal comma ("12,30000", "-0,50000"), and its reading back. These run once per
// value over up to 157,680,000 values, so they work on raw bytes; the results equal
// DecimalFormat's FormatFixed(value, 5) and, within the float range, TryParse (tests
// pin them together).

#include <cstddef>
#include <cstdint>

// Room FormatValue5 may need for one value.
inline constexpr std::size_t MaxValueTextLength = 64;

// Writes the value with exactly five decimals, correctly rounded from the exact float
// (a true tie goes to even), "," as separator, "-" only when the result is not zero;
// "NAN", "INF", "-INF" for the non-finite values. Returns the end of the text.
char* FormatValue5(char* out, float value);

// Writes a non-negative integer in decimal; returns the end.
char* FormatIndex(char* out, int64_t index);

// Reads one value as the text export writes it: optional "-", digits, optionally ","
// and digits; or one of "NAN", "INF", "-INF". Nothing else is accepted: no blanks,
// no "+", no ".", no exponent. The decimal is rounded to double, then to float (as a
// typed number would be); a number that rounds beyond the float range is refused.
bool ParseValueText(const char* first, const char* last, float& value);
