/*
 * Builds the texts of the parameter grid from the menu table and the register image. ParamGridRows
 * fills the rows with number, register, name and a placeholder value, and ParamValueTexts later
 * supplies only the value column. Each refresh first checks, through GridShowsMenu, that the
 * grid's row count still matches the menu it was filled from. Both paths reject an index outside
 * the menu list through ValidMenu, and the caller then leaves the grid untouched.
 */
#include "params/ParamGrid.h"

#include "params/ParamFormat.h"

namespace {

// A negative index or one past the last menu is refused, so callers never index menus out of
// range.
bool ValidMenu(const TMasMenuPar& menus, int menuIndex) {
    return menuIndex >= 0 && menuIndex < menus.size();
}

}  // namespace

TGridRowTexts ParamGridHeader() {
    return {QStringLiteral("№"), QStringLiteral("Регистр"), QStringLiteral("Параметр"),
            QStringLiteral("Значение")};
}

QString ValuePlaceholder(const TPar& par) {
    return IsNumberType(par) ? QStringLiteral("??? ") + par.Ed_Enum : QStringLiteral("???");
}

TGridRowTexts ParamRowTexts(int rowNumber, const TPar& par) {
    return {QString::number(rowNumber), QStringLiteral("HR") + QString::number(par.Adr), par.Name,
            ValuePlaceholder(par)};
}

std::optional<QList<TGridRowTexts>> ParamGridRows(const TMasMenuPar& menus, int menuIndex) {
    if (!ValidMenu(menus, menuIndex)) return std::nullopt;
    const TMasPar& pars = menus[menuIndex].Par;
    QList<TGridRowTexts> rows;
    rows.reserve(pars.size());
    // Grid row 0 is the header, so parameter i is numbered i + 1 and the first parameter reads
    // "1".
    for (int i = 0; i < pars.size(); ++i) rows.append(ParamRowTexts(i + 1, pars[i]));
    return rows;
}

bool GridShowsMenu(const TMasMenuPar& menus, int menuIndex, int gridRowCount) {
    // The header adds one row, so a menu of 5 parameters matches only a grid of 6 rows.
    return ValidMenu(menus, menuIndex) && gridRowCount == menus[menuIndex].Par.size() + 1;
}

int ParamNameColumnWidth(int gridWidth, int width0, int width1, int width3,
                         bool verticalScrollBar) {
    // For a grid 400 wide with columns 26, 48 and 100 and a scroll bar: 400 - 26 - 48 - 100 - 24 =
    // 202.
    return gridWidth - width0 - width1 - width3 - (verticalScrollBar ? 24 : 7);
}

QString ParamValueText(const TPar& par, const TRegView& image) {
    // 0xFFFF is outside a 65535-word image; a smaller image ends earlier.
    const std::optional<uint16_t> word = par.Adr >= 0xFFFF ? std::nullopt : image.Read(par.Adr);
    return word ? FormatParValue(*word, par, true) : AddressInvalidText;
}

std::optional<QStringList> ParamValueTexts(const TMasMenuPar& menus, int menuIndex,
                                           int gridRowCount, const TRegView& image) {
    if (!GridShowsMenu(menus, menuIndex, gridRowCount)) return std::nullopt;
    QStringList texts;
    const TMasPar& pars = menus[menuIndex].Par;
    texts.reserve(pars.size());
    for (const TPar& par : pars) texts.append(ParamValueText(par, image));
    return texts;
}
