// Bank balances on the demo books:
//   r_sbco       the window's computation (its query through CSQL and the work table filled) against the
//                same query read by the streaming peer
//   r_sbco/open  R_SBCO from the call until its window is shown with the grid's rows painted (it computes
//                when it is first shown)
// Goal: the computation within 1.1 times the peer.

#include "analysis/r_sbco.h"
#include "analysis/r_sbco_compute.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/xbase/workspace.h"
#include "support/reportbooks.h"

#include <QDir>

namespace tandoril::bench {

void registerBankBalances(ReportBench& bench) {
    const auto statements = [] { return Statements{analysis::bankBalanceQuery()}; };
    bench.compare(
        "r_sbco",
        [](benchmark::State& state) {
            xbase::Workspace& ws = xbase::Workspace::instance();
            xbase::WorkArea& table =
                ws.use(QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpsbco")),
                       QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
            const analysis::BankBalances balances =
                analysis::computeBankBalances({text::Decimal::fromString("3.75")}, data::companyQuery());
            analysis::writeBankBalances(table, balances);
            ws.close(u"TMPsbco");
            if (balances.rows.empty()) {
                state.SkipWithError("the bench books have no bank rows");
                return false;
            }
            state.counters["rows"] = double(balances.rows.size());
            return true;
        },
        statements);
    bench.time(
        "r_sbco/open",
        [](benchmark::State& state, Series& series) {
            return timeWindowOpening(state, series, [] { return analysis::R_SBCO(); });
        },
        statements, std::nullopt);
}

} // namespace tandoril::bench
