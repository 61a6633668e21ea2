/*
 * Loads a month of purchase register lines into a work table and returns its area. The query is
 * read completely before a table is chosen, so a failed read touches no table. State supplies the
 * month, tax account and table folder.
 */
#include "services/calcomp.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "platform/xbase/workspace.h"
#include "services/calcomp_compute.h"

namespace tandoril::services {

xbase::WorkArea* CALCOMP() {
    const AppState& state = appState();
    const PurchaseMonthOptions options{state.W_MMES, state.VALIVAC};
    if (options.taxAccount.trimmed().isEmpty()) {
        gui::MsgAlert(QStringLiteral("Falta la cuenta de IGV de compras en los parámetros de la empresa"),
                      QStringLiteral("Atención"));
        return nullptr;
    }
    gui::WaitCursor wait;
    // The account was checked above with the same trimming, so no value here means the query
    // failed.
    const std::optional<std::vector<PurchaseMonthRow>> rows =
        computePurchaseMonth(options, data::companyQuery());
    if (!rows)
        return nullptr;
    // The purchases report's table when no window shows it, otherwise the next free one.
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmplc"), QStringLiteral("TMPLC"), state.TMPRUTA);
    bool written = true;
    xbase::WorkArea* area = data::fillWindowTable(
        xbase::Workspace::instance(), table,
        [&](xbase::WorkArea& work) { written = writePurchaseMonthRows(work, *rows); },
        purchaseMonthOrderKey());
    // An incomplete write returns null even when the area exists, so the caller cannot take part
    // of a month for the whole.
    if (area != nullptr && !written)
        gui::MsgStop(QStringLiteral("No se pudieron escribir todas las líneas en %1").arg(table.path));
    return written ? area : nullptr;
}

} // namespace tandoril::services
