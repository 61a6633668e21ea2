// The open-document analysis on the demo books, historic over the whole year for every account and every
// partner (every line of the partner accounts):
//   c_crd       the computation (the closing rates and the lines through CSQL, tmpadp written) against the
//               same queries read by the streaming peer
//   c_crd/open  C_CRD from the call through the selection and dates chosen and PROCESAR until the grid's
//               rows are painted
// Goal: the computation within 1.1 times the peer.

#include "analysis/c_crd.h"
#include "analysis/c_crd_compute.h"
#include "data/csql.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "support/reportbooks.h"

#include <optional>

namespace tandoril::bench {

namespace {

analysis::OpenDocumentOptions historicYear() {
    analysis::OpenDocumentOptions options;
    options.mode = analysis::OpenDocumentMode::Historic;
    options.from = QDate(kBookYear, 1, 1);
    options.to = QDate(kBookYear, 12, 31);
    options.month = QStringLiteral("12");
    return options;
}

} // namespace

void registerOpenDocuments(ReportBench& bench) {
    const auto statements = [] {
        const analysis::OpenDocumentOptions options = historicYear();
        return Statements{*analysis::closingRateQuery(options.month),
                          analysis::openDocumentFillQuery(options)};
    };
    bench.compare(
        "c_crd",
        [](benchmark::State& state) {
            std::optional<analysis::OpenDocumentTotals> totals;
            qsizetype rows = 0;
            const bool filled = fillWorkTable(
                QStringLiteral("tmpadp"), QStringLiteral("TMPadp"),
                [&](xbase::WorkArea& area) {
                    totals = analysis::fillOpenDocuments(area, historicYear(), data::companyQuery(),
                                                         data::companyStream());
                    rows = area.recCount();
                },
                {}, true);
            if (!filled || !totals || rows == 0) {
                state.SkipWithError("the selection has no lines");
                return false;
            }
            state.counters["rows"] = double(rows);
            return true;
        },
        statements);
    bench.time(
        "c_crd/open",
        [](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return analysis::C_CRD(); }, Figures::AfterProcesar, nullptr,
                [](gui::ReportWindow& window) {
                    const analysis::OpenDocumentOptions options = historicYear();
                    return setFilter(window, QStringLiteral("periodo"), int(options.mode)) &&
                           setFilter(window, QStringLiteral("fecha1"), options.from) &&
                           setFilter(window, QStringLiteral("fecha2"), options.to);
                });
        },
        statements, std::nullopt);
}

} // namespace tandoril::bench
