// The cash flow in six periods on the demo books:
//   c_fluj/monthly  CALFC as the dashboard runs it (no window): both queries through CSQL, the row list
//                   filled and tmpfc written; six months from July: the line query reads every line due up
//                   to December, nearly all the books (the worst case)
//   c_fluj/weekly   the same, six weeks from the first of July
//   c_fluj/open     C_FLUJ with "today" the first of July, from the call through its first PROCESAR (the
//                   weekly flow from today) until the grid's rows are painted
// Each against its two queries read by the streaming peer.
// Goal: the computation within 1.1 times the peer.

#include "analysis/c_fluj.h"
#include "analysis/c_fluj_compute.h"
#include "appstate/appstate.h"
#include "data/fechasql.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workspace.h"
#include "support/reportbooks.h"

#include <QDateTime>

namespace tandoril::bench {

namespace {

Statements flowStatements(int kind, const QDate& start) {
    return {analysis::cashFlowAccountQuery(),
            analysis::cashFlowLineQuery(analysis::cashFlowPeriods(kind, start)[5].last, data::FECHASQL2)};
}

} // namespace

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
            [kind, start] { return flowStatements(kind, start); });
    }
    bench.time(
        "c_fluj/open",
        [start](benchmark::State& state, Series& series) {
            shell::setClock(QDateTime(start, QTime(9, 0)));
            const bool ok = timeWindowOpening(
                state, series, [] { return analysis::C_FLUJ(); }, Figures::AfterProcesar);
            xbase::Workspace::instance().close(u"TMPFC");
            shell::setClock({});
            return ok;
        },
        [start] { return flowStatements(Weekly, start); }, std::nullopt);
}

} // namespace tandoril::bench
