// Posting on the open company with the session's values of AppState.
#include "posting/iv.h"

#include "appstate/appstate.h"
#include "platform/xbase/workspace.h"

#include <array>

namespace tandoril::posting {
namespace {

// Takes the first open connection in an order set by W_MYSQL, or null when none is open. With
// W_MYSQL set, OCONEXION null and OCOMANDO open, the loop passes over the first and returns the
// second. The caller gets its own shared_ptr, which keeps the connection alive through the
// posting.
std::shared_ptr<sql::Connection> companyConnection(const AppState& state) {
    // A row marked MySQL whose books are a file keeps W_MYSQL but has only OCOMANDO: take what is open.
    const std::array<const std::shared_ptr<sql::Connection>*, 3> order =
        state.W_MYSQL ? std::array{&state.OCONEXION, &state.OCOMANDO, &state.OCON}
                      : std::array{&state.OCOMANDO, &state.OCON, &state.OCONEXION};
    for (const auto* connection : order)
        if (*connection)
            return *connection;
    return nullptr;
}

PostingContext sessionContext(const AppState& state) {
    // Filled by position, so the order must follow PostingContext's fields: four of them are
    // QStrings, and a swap would still compile.
    return PostingContext{state.W_USER, state.W_MMES, state.NMTV, state.ZEP_MTV, state.TMPRUTA, {}};
}

PostingResult noCompany() {
    PostingResult result;
    result.message = QStringLiteral("No hay una empresa abierta.");
    return result;
}

// Runs one posting on a snapshot of the session: `call` may change the context, and recordPosting
// then copies the result back to AppState. With no company open it returns earlier, leaving the
// session untouched.
template <typename Call> PostingResult inSession(Call call) {
    const auto connection = companyConnection(appState());
    if (!connection)
        return noCompany();
    PostingContext context = sessionContext(appState());
    PostingResult result = call(*connection, context);
    recordPosting(*connection, context, result);
    return result;
}

} // namespace

void recordPosting(const sql::Connection& connection, const PostingContext& context, PostingResult& result) {
    AppState& state = appState();
    // Written back after a refusal too, whereas WWWMTV moves only on a success that names a last
    // key.
    state.ZEP_MTV = context.lastKey;
    if (result.ok && !result.lastKey.isEmpty())
        state.WWWMTV = result.lastKey;
    if (refusedValuesShown(connection, result).isEmpty())
        return;
    QString problem;
    xbase::WorkArea* log = xbase::Workspace::instance().find(u"nopaso");
    try {
        if (log == nullptr)
            problem = QStringLiteral("el registro no está abierto");
        else if (!log->tryAppend())
            problem = QStringLiteral("el registro no está disponible");
        else {
            log->setText("tabla", QStringLiteral("voucher"));
            log->setText("dato", result.refusedValues);
            log->unlockRow();
            log->flush(); // on disk now, whatever becomes of the program
        }
    } catch (const xbase::Error& e) {
        // A log failure becomes a notice, so the posting's own result still reaches the caller.
        problem = e.message();
    }
    // Appended, so that the message already in the result stays in front.
    if (!problem.isEmpty())
        result.message +=
            QStringLiteral("\nLa línea rechazada no se pudo guardar en NoPaso: %1").arg(problem);
}

// recordPosting also uses this to decide whether to log, so a change here alters what NoPaso
// receives.
QString refusedValuesShown(const sql::Connection& connection, const PostingResult& result) {
    return connection.kind() == sql::Kind::MySql ? QString() : result.refusedValues;
}

PostingResult IV(const Voucher& voucher) {
    return inSession(
        [&](sql::Connection& c, PostingContext& context) { return postVoucher(c, context, voucher); });
}

PostingResult BV(const QString& origin, int number) {
    return inSession([&](sql::Connection& c, PostingContext& context) {
        return deleteVoucher(c, context, origin, number);
    });
}

PostingResult repost(const Voucher& voucher) {
    return inSession(
        [&](sql::Connection& c, PostingContext& context) { return repostVoucher(c, context, voucher); });
}

PostingResult TCCVMES(const Decimal& rate, const QDate& date) {
    const QString origin = appState().WORIGEN1;
    // The five-argument overload takes the context as const, so ZEP_MTV is written back with the
    // value it was read with.
    return inSession(
        [&](sql::Connection& c, PostingContext& context) { return TCCVMES(c, context, origin, rate, date); });
}

} // namespace tandoril::posting
