/*
 * Tests the two fixed NumberFormat instances, PointFormat and DecimalFormat. FormatFixed must
 * ignore the process locale, round half to even on exact binary ties, and print NAN and INF in
 * capitals. FormatGeneral must give the shortest text that TryParse reads back exactly. TryParse
 * must refuse loose forms, yet accept very long digit strings, yielding infinity or zero.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(NumberFormat, FixedUsesItsOwnSeparatorWhateverTheLocale) {
    // A process locale with "," must not leak into the point format, nor the reverse.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by the next setlocale call, so it is
    // copied before switching.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist; then this stays "C"
    EXPECT_EQ(PointFormat.FormatFixed(12.5, 2), "12.50");
    EXPECT_EQ(DecimalFormat.FormatFixed(12.5, 2), "12,50");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberFormat, FixedCases) {
    struct Case {
        double v;
        int digits;
        const char* point;
    } cases[] = {
        {0, 0, "0"},          {1.25, 1, "1.2"},  // binary 1.25 is exact: ties go to even
        {-0.001, 2, "0.00"},  {-3.456, 2, "-3.46"}, {25.3, 1, "25.3"},
        {65535, 0, "65535"},  {1e300, 0, nullptr},
    };
    // A null expected string means the exact digits are not pinned; 1e300 with no decimals only
    // has to give some text.
    for (const auto& c : cases) {
        const QString s = PointFormat.FormatFixed(c.v, c.digits);
        if (c.point) EXPECT_EQ(s, c.point) << c.v;
        else EXPECT_FALSE(s.isEmpty());
    }
    EXPECT_EQ(PointFormat.FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NAN");
    EXPECT_EQ(DecimalFormat.FormatFixed(-HUGE_VAL, 2), "-INF");
}

TEST(NumberFormat, GeneralIsShortestRoundTrip) {
    EXPECT_EQ(DecimalFormat.FormatGeneral(0.1), "0,1");
    EXPECT_EQ(PointFormat.FormatGeneral(12), "12");
    double back = 0;
    ASSERT_TRUE(DecimalFormat.TryParse(DecimalFormat.FormatGeneral(1.0 / 3), back));
    EXPECT_EQ(back, 1.0 / 3);
}

TEST(NumberFormat, TryParseIsStrict) {
    double v = 0;
    EXPECT_TRUE(PointFormat.TryParse(u"-12.75", v));
    EXPECT_EQ(v, -12.75);
    for (const char16_t* bad : {u"", u"-", u"1,5", u".5", u"5.", u"1.2.3", u"1e3", u" 1", u"+1"})
        EXPECT_FALSE(PointFormat.TryParse(bad, v)) << QString::fromUtf16(bad).toStdString();
    // A 1 followed by 400 zeros is still valid syntax; it overflows a double and parses as
    // infinity rather than being refused.
    EXPECT_TRUE(PointFormat.TryParse(QStringLiteral("1") + QString(400, QChar(u'0')), v));
    EXPECT_TRUE(std::isinf(v));
    // Likewise, a value below the smallest subnormal underflows to exactly 0.0.
    EXPECT_TRUE(PointFormat.TryParse(QStringLiteral("0.") + QString(400, QChar(u'0')) + "1", v));
    EXPECT_EQ(v, 0.0);
}

}  // namespace
