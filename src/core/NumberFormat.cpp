/*
 * Converts doubles to text and back with a fixed decimal separator, using std::to_chars and
 * std::from_chars, which do not consult any locale. Formatting prints with "." and swaps it for
 * the separator; parsing builds an ASCII copy with "." in place of the separator and hands it to
 * from_chars.
 */
#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string TNumberFormat::FormatFixedUtf8(double value, int digits) const {
    if (!std::isfinite(value)) return NonFinite(value);
    // A negative digit count is taken as zero decimals.
    if (digits < 0) digits = 0;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    std::string out(buf, res.ptr);
    if (auto dot = out.find('.'); dot != std::string::npos) out[dot] = DecimalSeparator;
    // to_chars prints the sign of a negative value that rounds to zero; "-0,00" is noise.
    if (out.front() == '-' && out.find_first_not_of("-0.,") == std::string::npos) out.erase(0, 1);
    return out;
}

QString TNumberFormat::FormatFixed(double value, int digits) const {
    return QString::fromStdString(FormatFixedUtf8(value, digits));
}

QString TNumberFormat::FormatGeneral(double value) const {
    if (!std::isfinite(value)) return QString::fromStdString(NonFinite(value));
    char buf[64];
    // Shortest round-trip form; to_chars picks fixed or scientific, whichever is shorter, so 1e20
    // comes out as "1e+20".
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string out(buf, res.ptr);
    if (auto dot = out.find('.'); dot != std::string::npos) out[dot] = DecimalSeparator;
    return QString::fromStdString(out);
}

bool TNumberFormat::TryParse(QStringView text, double& value) const {
    value = 0;
    std::string ascii;
    ascii.reserve(text.size());
    qsizetype i = 0;
    // Only a leading "-" is accepted; a "+" fails in the loop below.
    if (i < text.size() && text[i] == u'-') {
        ascii.push_back('-');
        ++i;
    }
    qsizetype intDigits = 0, fracDigits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(char(c.unicode()));
            (separatorSeen ? fracDigits : intDigits)++;
        } else if (c == QChar(DecimalSeparator) && !separatorSeen) {
            separatorSeen = true;
            ascii.push_back('.');
        } else {
            return false;
        }
    }
    // Refuses "-" alone, ",5" and "5,": digits are needed before the separator and, if there is
    // one, after it.
    if (intDigits == 0 || (separatorSeen && fracDigits == 0)) return false;
    double parsed = 0;
    auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // Out of range: too large gives an infinity, as the program's masked float maths
    // would; too small (only zeros before the separator) gives zero.
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = ascii.front() == '-';
        const size_t firstNonZero = ascii.find_first_of("123456789");
        const bool huge = firstNonZero < ascii.find('.');
        parsed = huge ? HUGE_VAL : 0.0;
        if (negative) parsed = -parsed;
    }
    else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return false;
    value = parsed;
    return true;
}
