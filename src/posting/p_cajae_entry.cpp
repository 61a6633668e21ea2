// The petty-cash entry's saving and deletion: whole vouchers through the posting functions, guarded to
// petty-cash vouchers of an open month, the book filled again afterwards.

#include "posting/p_cajae.h"
#include "posting/p_cajae_window.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/waitmsg.h"
#include "platform/xbase/workarea.h"

namespace tandoril::posting {

namespace {

const QString kAttention = QStringLiteral("Atención");

PostingContext postingContext(const PettyCashSession& session) {
    const AppState& state = appState();
    PostingContext context;
    context.user = state.W_USER;
    context.month = session.month;
    context.splitKey = state.NMTV;
    context.lastKey = state.ZEP_MTV;
    context.logFolder = state.TMPRUTA;
    return context;
}

// The refusal of the grid's current row, or empty when the entry may change or delete it.
QString rowRefusal(const gui::GridView& grid, const PettyCashSession& session) {
    const xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return QStringLiteral("No hay un voucher elegido.");
    return entryRefusal(row->text("t"), int(row->number("vou").toLongLong()), row->number("debe"),
                        session.settings.origin, session.monthClosed);
}

bool finish(gui::GridView& grid, PettyCashSession& session, PostingContext& context,
            const PostingResult& result) {
    appState().ZEP_MTV = context.lastKey;
    if (!result.ok) {
        gui::MsgInfo(result.message.isEmpty() ? result.error.report() : result.message, kAttention);
        return false;
    }
    if (auto* window = qobject_cast<gui::ReportWindow*>(grid.window()))
        FCAJA(*window, session.account);
    return true;
}

} // namespace

bool saveEntry(gui::GridView& grid, const PettyCashEntry& entry, int number) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr)
        return false;
    if (session->monthClosed) {
        gui::MsgInfo(QStringLiteral("El mes de trabajo está cerrado: no se puede grabar."), kAttention);
        return false;
    }
    if (number != 0) {
        const QString refusal = rowRefusal(grid, *session);
        if (!refusal.isEmpty()) {
            gui::MsgInfo(refusal, kAttention);
            return false;
        }
    }
    PettyCashEntry posted = entry;
    if (number == 0)
        posted.rate = session->dayRate; // a new voucher at the day's rate
    const AppState& state = appState();
    const EntryAccounts accounts{session->account, state.VALIVAC, state.VALIH,
                                 session->settings.deductionAccount, state.CTABOLC};
    const BuiltVoucher built = pettyCashVoucher(posted, accounts, session->settings.origin, number);
    if (!built.voucher) {
        gui::MsgInfo(built.refusal, kAttention);
        return false;
    }
    const std::shared_ptr<sql::Connection> connection = data::companyConnection();
    if (connection == nullptr)
        return false;
    const gui::WaitCursor wait;
    PostingContext context = postingContext(*session);
    const PostingResult result = number == 0 ? postVoucher(*connection, context, *built.voucher)
                                             : repostVoucher(*connection, context, *built.voucher);
    return finish(grid, *session, context, result);
}

bool CAJABORRA(gui::GridView& grid, bool ask) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr)
        return false;
    const QString refusal = rowRefusal(grid, *session);
    if (!refusal.isEmpty()) {
        gui::MsgInfo(refusal, kAttention);
        return false;
    }
    const xbase::WorkArea* row = grid.area();
    if (ask && !gui::MsgYesNo(
                   QStringLiteral("Atención:\n¿ Está seguro de querer borrar esta documento ?\n\n%1 %2 %3")
                       .arg(row->text("glosa").trimmed(), row->text("doc"), row->text("numero")),
                   QStringLiteral("  ")))
        return false;
    const std::shared_ptr<sql::Connection> connection = data::companyConnection();
    if (connection == nullptr)
        return false;
    const gui::WaitCursor wait;
    PostingContext context = postingContext(*session);
    const PostingResult result =
        deleteVoucher(*connection, context, row->text("t"), int(row->number("vou").toLongLong()));
    return finish(grid, *session, context, result);
}

} // namespace tandoril::posting
