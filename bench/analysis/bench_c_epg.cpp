// The monthly income statement by the demo books' format (zep_epg), in month mode for all business units:
//   c_epg/level1  CALEPG (the amounts query through CSQL, the statement and tmpepg written) against the same
//                 query read by the streaming peer
//   c_epg/level2  the same with a row per business unit: also the unit lines of every account kept by
//                 unit, one query each
//   c_epg/open    the window of the first, from the call through its first PROCESAR until the grid's rows
//                 are painted
// Goal: the computation within 1.1 times the peer.

#include "platform/xbase/workspace.h"
#include "statements/c_epg.h"
#include "statements/c_epg_compute.h"
#include "support/reportbooks.h"

#include <QSet>
#include <memory>
#include <optional>

namespace tandoril::bench {

namespace {

statements::EpgOptions monthOptions(int level) {
    statements::EpgOptions options;
    options.period = 1;
    options.level = level;
    options.workingMonth = QStringLiteral("12");
    return options;
}

// The queries CALEPG runs: the amounts and, at level 2, the unit lines of each account kept by unit that
// the amounts give under a line of the format, once per account.
Statements epgStatements(const ReportBench& bench, const statements::EpgOptions& options) {
    const sql::Statement amounts = statements::epgAmountsQuery(options);
    Statements texts{amounts};
    if (!options.withUnitRows())
        return texts;
    const sql::RecordSet rows = bench.query(amounts.text, amounts.params);
    const int code = rows.columnIndex(u"cuenta"), account = rows.columnIndex(u"cta2"),
              cru = rows.columnIndex(u"cru");
    QSet<QString> read;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QString cta2 = rows.value(row, account).textOr(QString());
        if (rows.value(row, code).isNull() || rows.value(row, cru).textOr(QString()).trimmed().isEmpty() ||
            read.contains(cta2))
            continue;
        read.insert(cta2);
        texts.push_back(statements::epgUnitLinesQuery(cta2, options.workingMonth, options.unit));
    }
    return texts;
}

} // namespace

void registerIncomeStatement(ReportBench& bench) {
    auto format = std::make_shared<std::optional<std::vector<statements::EpgRow>>>();
    for (const int level : {1, 2}) {
        bench.compare(
            "c_epg/level" + std::to_string(level),
            [format, level](benchmark::State& state) {
                xbase::Workspace& ws = xbase::Workspace::instance();
                if (!format->has_value())
                    *format = statements::loadEpgFormat(ws);
                if ((*format)->empty()) {
                    state.SkipWithError("the bench books have no statement format");
                    return false;
                }
                const std::vector<statements::EpgRow> rows =
                    statements::CALEPG(ws, **format, monthOptions(level));
                ws.close(statements::kEpgAlias);
                state.counters["rows"] = double(rows.size());
                return true;
            },
            [&bench, level] { return epgStatements(bench, monthOptions(level)); });
    }
    bench.time(
        "c_epg/open",
        [](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series,
                [] { return statements::openEpgWindow(xbase::Workspace::instance(), monthOptions(1)); },
                Figures::AfterProcesar);
        },
        [&bench] { return epgStatements(bench, monthOptions(1)); }, std::nullopt);
}

} // namespace tandoril::bench
