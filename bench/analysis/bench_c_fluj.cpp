// The cash flow in six periods on the demo books, computed as CALFC does it for the dashboard (no window):
// both queries through CSQL, the row list filled and tmpfc written.
//   c_fluj/monthly  six months from July: the line query reads every line due up to December, nearly all
//                   the books (the worst case)
//   c_fluj/weekly   six weeks from the first of July
// Each against its two queries alone through the client.
// Goal: the computation within 1.5 times the client.

#include "analysis/c_fluj.h"
#include "data/fechasql.h"
#include "support/reportbooks.h"

namespace tandoril::bench {

void registerCashFlow(ReportBench& bench) {
    const QDate start(kBookYear, 7, 1);
    for (const auto& [name, kind] : {std::pair{"monthly", Monthly}, {"weekly", Weekly}}) {
        bench.compare(
            std::string("c_fluj/") + name,
            [kind, start](benchmark::State& state) {
                analysis::CALFC(1, kind, start);
                xbase::Workspace::instance().close(u"TMPFC");
                state.counters["rows"] = double(appState().T_S1.size());
                return true;
            },
            [kind, start] {
                return QStringList{analysis::cashFlowAccountQuery().text,
                                   analysis::cashFlowLineQuery(analysis::cashFlowPeriods(kind, start)[5].last,
                                                               data::FECHASQL2)
                                       .text};
            });
    }
}

} // namespace tandoril::bench
