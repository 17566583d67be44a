// The edit dialog's parsers of what the user enters: any text in the number input, any
// item (or none) of the list, any pair of byte spin values, on every row of the register
// map and any current word. Only a confirmed value is written; it keeps the register's
// other bits, and a confirmed number shows in the grid as the number typed.

#include <cmath>

#include "FuzzSupport.h"
#include "core/NumberFormat.h"
#include "params/ParamEdit.h"
#include "params/ParamFormat.h"
#include "params/ParamGrid.h"

namespace {

TMasMenuPar BuiltMenus() {
    TMasMenuPar menus;
    BuildMenus(menus);
    return menus;
}

void CheckConfirmedNumber(const TParamEdit& edit, const QString& typed) {
    bool failed = true;
    const double number = StrToFloatSafe(typed, failed);
    FUZZ_CHECK(!failed);
    const TPar& par = edit.Par;
    double shown = 0;
    FUZZ_CHECK(DecimalFormat.TryParse(FormatParValue(uint16_t(edit.Val), par, false), shown));
    // Rounded to the register's step, then to the shown decimals and six digits.
    const double slack =
        0.5 / par.Divr + 0.5 * std::pow(10.0, -par.CDig) + 1e-5 * std::fabs(number) + 1e-9;
    FUZZ_CHECK(std::fabs(shown - number) <= slack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TInput in(data, size);
    static const TMasMenuPar menus = BuiltMenus();
    const int menu = in.Byte() % menus.size();
    const TMasPar& pars = menus[menu].Par;
    if (pars.isEmpty()) return 0;
    const int row = in.Byte() % pars.size() + 1;
    const uint16_t current = in.Word();
    const uint8_t mode = in.Byte();
    const uint8_t item = in.Byte();
    TEditInputs inputs;
    inputs.SE1 = in.Byte();
    inputs.SE2 = in.Byte();
    inputs.E1 = TInput::Text(in.Rest(), mode & 1);

    // The cells exactly as the grid shows them: the value, or its placeholder before the
    // first refresh.
    const TPar& par = pars[row - 1];
    const TGridRowTexts texts = ParamRowTexts(row, par);
    const QString value = (mode & 2) ? texts[3] : FormatParValue(current, par, true);
    TParamEdit edit;
    const TOpenResult opened =
        edit.EditParam(menus, menu, row, {texts[1], texts[2], value}, current);
    if (opened.Outcome != TOpenOutcome::Show) {
        FUZZ_CHECK(edit.Writes().isEmpty());
        return 0;
    }
    const QStringList& items = opened.Layout.CB1Items;
    if (!(mode & 4) && !items.isEmpty()) inputs.CB1Selected = items[item % items.size()];

    const TChangeResult result = edit.ChangeClick(inputs);
    const QList<TQueuedWrite> writes = edit.Writes();
    if (!result.Close || !edit.Ok) {
        FUZZ_CHECK(result.Close || result.Message);
        FUZZ_CHECK(writes.isEmpty());
        return 0;
    }
    FUZZ_CHECK(edit.Val >= 0 && edit.Val <= 0xFFFF);
    FUZZ_CHECK((edit.Val & ~par.Msk & 0xFFFF) == (current & ~par.Msk & 0xFFFF));
    FUZZ_CHECK(writes.size() == (edit.SpecialAccess ? 2 : 1));
    FUZZ_CHECK(writes.back() == (TQueuedWrite{par.Adr, uint16_t(edit.Val)}));
    if (edit.Input == TEditInput::Number) CheckConfirmedNumber(edit, inputs.E1);
    return 0;
}
