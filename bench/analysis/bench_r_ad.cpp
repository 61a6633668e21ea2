// The receivables and payables aging on the demo books as of the last day of the year:
//   r_ad/cobrar, r_ad/pagar  the computation (the open lines streamed through CSQL, tmpag written in its
//                            order) against the same query read by the streaming peer
//   .../open                 R_AD from the call until its window is shown with the grid's rows painted (it
//                            computes when it is first shown)
// Goal: the computation within 1.1 times the peer.

#include "analysis/r_ad.h"
#include "analysis/r_ad_compute.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/shell/clock.h"
#include "support/reportbooks.h"

#include <QDateTime>
#include <optional>

namespace tandoril::bench {

void registerAging(ReportBench& bench) {
    const QDate today(kBookYear, 12, 31);
    for (const auto& [name, side, kind] : {std::tuple{"cobrar", analysis::AgingSide::Receivable, "C"},
                                           {"pagar", analysis::AgingSide::Payable, "P"}}) {
        const auto statements = [side] { return Statements{analysis::agingQuery(side)}; };
        bench.compare(
            std::string("r_ad/") + name,
            [side, today](benchmark::State& state) {
                const analysis::Aging aging =
                    analysis::computeAging({side, today, appState().WX_TC}, data::companyStream());
                if (!fillWorkTable(
                        QStringLiteral("tmpag"), QStringLiteral("TMPag"),
                        [&aging](xbase::WorkArea& area) { analysis::writeAging(area, aging); },
                        analysis::kAgingOrder) ||
                    aging.rows.size() < 3) {
                    state.SkipWithError("the aging has no partners");
                    return false;
                }
                state.counters["rows"] = double(aging.rows.size());
                return true;
            },
            statements);
        bench.time(
            std::string("r_ad/") + name + "/open",
            [kind, today](benchmark::State& state, Series& series) {
                shell::setClock(QDateTime(today, QTime(9, 0)));
                const bool ok = timeWindowOpening(
                    state, series, [kind] { return analysis::R_AD(QString::fromLatin1(kind)); });
                shell::setClock({});
                return ok;
            },
            statements, std::nullopt);
    }
}

} // namespace tandoril::bench
