#pragma once
// The program's two number formats. They are plain objects with a fixed decimal
// separator, so nothing here ever follows the C or Qt locale of the process.

#include <QString>
#include <QStringView>

#include <string>

class TNumberFormat {
public:
    explicit constexpr TNumberFormat(char decimalSeparator) : DecimalSeparator(decimalSeparator) {}

    const char DecimalSeparator;

    // Fixed-point text with `digits` decimals ("12,50" / "12.50"), correctly rounded
    // from the exact binary value (a true tie goes to even). NaN and infinities print
    // as "NAN", "INF" and "-INF"; a negative value that rounds to zero prints unsigned.
    QString FormatFixed(double value, int digits) const;
    std::string FormatFixedUtf8(double value, int digits) const;

    // Shortest text that reads back to the same double ("0,1", "12", "-3,25").
    QString FormatGeneral(double value) const;

    // Strict decimal conversion: optional leading "-", digits, at most one separator
    // with digits on both sides. No spaces, signs elsewhere, exponents or grouping.
    bool TryParse(QStringView text, double& value) const;
};

// Decimal "," for the grid, range texts, typed numbers and the text exports.
inline constexpr TNumberFormat DecimalFormat{','};
// Decimal "." for the distance read-out, G-code, model files and scan figures.
inline constexpr TNumberFormat PointFormat{'.'};
