#include "params/ParamFormat.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/NumberFormat.h"

namespace {

// Rounds to 6 significant decimal digits. Register values have at most five integer
// digits, so this only trims the tail of a quotient such as 65535 / 7.
double RoundToSignificant6(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 5);
    double rounded = value;
    std::from_chars(buf, res.ptr, rounded);
    return rounded;
}

QString FormatNumber(double value, const TPar& par) {
    return DecimalFormat.FormatFixed(RoundToSignificant6(value), par.CDig);
}

QString FormatEnum(uint16_t field, const TPar& par) {
    // The key counts only where an item starts: found anywhere, "4-" would hit inside
    // "514-" and show (and let the edit dialog preselect) another setting's text.
    const QString key = QString::number(field) + u'-';
    qsizetype at = par.Ed_Enum.indexOf(key);
    while (at > 0 && par.Ed_Enum[at - 1] != u'/') at = par.Ed_Enum.indexOf(key, at + 1);
    if (at < 0) return QString::number(field) + QStringLiteral(" Enum Invalid");
    const qsizetype from = at + key.size();
    const qsizetype slash = par.Ed_Enum.indexOf(u'/', from);
    return par.Ed_Enum.mid(from, slash < 0 ? -1 : slash - from);
}

}  // namespace

QString FormatParValue(uint16_t raw, const TPar& par, bool withUnit) {
    // A shift of 16 or more leaves nothing of a 16-bit word.
    const uint16_t field = par.Sh >= 16 ? 0 : uint16_t((raw & par.Msk) >> par.Sh);
    QString text;
    switch (par.TypeP) {
        case ptSigned:
            text = FormatNumber(double(int16_t(field)) / par.Divr, par);
            break;
        case ptUnsigned:
            text = FormatNumber(double(field) / par.Divr, par);
            break;
        case ptEnum:
            text = FormatEnum(field, par);
            break;
        case ptTwoBytes:
            text = QStringLiteral("%1 . %2").arg(field >> 8).arg(field & 0xFF);
            break;
        default:
            text = QString::number(field);
            break;
    }
    if (withUnit && IsNumberType(par)) text += u' ' + par.Ed_Enum;
    return text;
}

uint16_t EncodeParValue(double number, const TPar& par) {
    double x = IsNumberType(par) ? number * par.Divr : number;
    if (std::isnan(x)) return 0;
    // Explicit halves-to-even, independent of the FPU rounding mode.
    double whole = std::floor(x);
    const double frac = x - whole;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    // Only the low 16 bits are kept; clamping first keeps the conversion defined for
    // values no register could hold anyway.
    constexpr double limit = 9.0e18;
    whole = std::clamp(whole, -limit, limit);
    return uint16_t(uint64_t(int64_t(whole)) & 0xFFFF);
}

std::optional<int> ParseEnumKey(const QString& item) {
    const qsizetype dash = item.indexOf(u'-');
    if (dash <= 0) return std::nullopt;
    // Plain ASCII digits only: toInt alone would also take blanks and a sign.
    for (qsizetype i = 0; i < dash; ++i)
        if (item[i] < u'0' || item[i] > u'9') return std::nullopt;
    bool ok = false;
    const int key = QStringView(item).left(dash).toInt(&ok, 10);
    if (!ok) return std::nullopt;  // too long for an int
    return key;
}

QStringList EnumItems(const TPar& par) { return par.Ed_Enum.split(u'/', Qt::SkipEmptyParts); }
