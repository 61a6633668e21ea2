// Bank balances on the demo books:
//   r_sbco  the window's computation (its query through CSQL and the work table filled) against the same
//           query alone through the client
// Goal: the computation within 1.5 times the client.

#include "analysis/r_sbco_compute.h"
#include "data/csql.h"
#include "platform/xbase/workspace.h"
#include "support/reportbooks.h"

#include <QDir>

namespace tandoril::bench {

void registerBankBalances(ReportBench& bench) {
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
        [] { return QStringList{analysis::bankBalanceQuery().text}; });
}

} // namespace tandoril::bench
