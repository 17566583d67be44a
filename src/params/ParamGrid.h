#pragma once
// The texts of the parameter grid SG1: one header row, then one row per parameter of
// the chosen menu (number, "HR<adr>", name, value). The window copies these into its
// cells; everything that decides what a cell says lives here.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/Global.h"
#include "core/RegView.h"

inline constexpr int ParamGridColumns = 4;
inline constexpr int ParamGridRowHeight = 15;
inline constexpr std::array<int, ParamGridColumns> ParamGridInitialWidths = {26, 48, 200, 100};

using TGridRowTexts = std::array<QString, ParamGridColumns>;

// "№", "Регистр", "Параметр", "Значение".
TGridRowTexts ParamGridHeader();

// What the value cell shows until the first refresh: "??? <unit>" for number types,
// "???" otherwise.
QString ValuePlaceholder(const TPar& par);

// Row `rowNumber` (1-based) for `par`: number, "HR<adr>", name, placeholder.
TGridRowTexts ParamRowTexts(int rowNumber, const TPar& par);

// FillParamGrid: the rows 1..n of menu `menuIndex` (the grid then has n + 1 rows with
// the header). Empty when the index is not a menu, in which case the grid is left as is.
std::optional<QList<TGridRowTexts>> ParamGridRows(const TMasMenuPar& menus, int menuIndex);

// Whether a grid of `gridRowCount` rows (header included) shows menu `menuIndex`:
// the index is valid and the count is the menu's parameter count plus one.
bool GridShowsMenu(const TMasMenuPar& menus, int menuIndex, int gridRowCount);

// Width left for the name column: the grid's width minus the other three columns,
// minus 24 with a vertical scroll bar and 7 without.
int ParamNameColumnWidth(int gridWidth, int width0, int width1, int width3, bool verticalScrollBar);

inline const QString AddressInvalidText = QStringLiteral("Address Invalid");

// The value cell of one row: FormatParValue of its image word with the unit, or
// "Address Invalid" when the address lies outside the image (0xFFFF and above).
QString ParamValueText(const TPar& par, const TRegView& image);

// ShowParamValues: the value texts for rows 1..n, or empty when the grid does not
// show that menu (invalid index or a row count other than n + 1): nothing changes.
std::optional<QStringList> ParamValueTexts(const TMasMenuPar& menus, int menuIndex,
                                           int gridRowCount, const TRegView& image);
