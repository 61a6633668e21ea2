// The balances per business unit and per account on the demo books, each over its whole range with the
// most rows a user asks for:
//   c_scc        every unit from the first second-level code to the last (the codes the window takes) with
//                each unit's concepts (level 2), month values: its query through CSQL and tmpacla written,
//                against the query read by the streaming peer
//   c_scc/open   C_SCC from the call through the range and level typed and PROCESAR until the grid's rows
//                are painted
//   c_clac       every posting account from the first to the last, with the business-unit rows under each
//                account kept by unit (level 2), monthly, local currency: the accounts query and one unit
//                query per such account, against the same queries read by the streaming peer
//   c_clac/open  C_CLAC likewise
// Goal: the computation within 1.1 times the peer.

#include "data/csql.h"
#include "platform/gui/reportwindow.h"
#include "statements/c_clac.h"
#include "statements/c_clac_compute.h"
#include "statements/c_scc.h"
#include "statements/c_scc_compute.h"
#include "support/reportbooks.h"

#include <memory>
#include <optional>

namespace tandoril::bench {

namespace {

// The first and the last code of a master's query.
struct Range {
    QString from, to;
};

Range rangeOf(const ReportBench& bench, const QString& statement) {
    const sql::RecordSet codes = bench.query(statement);
    if (codes.Eof())
        return {};
    return {codes.value(0, 0).textOr(QString()).trimmed(), codes.value(0, 1).textOr(QString()).trimmed()};
}

statements::SccOptions sccOptions(const Range& range) {
    statements::SccOptions options;
    options.from = range.from.leftJustified(statements::kUnitWidth, u' ');
    options.to = range.to.leftJustified(statements::kUnitWidth, u' ');
    options.level = 2;
    return options;
}

statements::ClacOptions clacOptions(const Range& range) {
    statements::ClacOptions options;
    options.from = range.from;
    options.to = range.to;
    options.level = 2;
    options.workingMonth = QStringLiteral("12");
    return options;
}

// The queries CALACLA runs: the accounts and the unit lines of each account kept by unit.
Statements clacStatements(const ReportBench& bench, const statements::ClacOptions& options) {
    const sql::Statement accounts = statements::clacAccountsQuery(options);
    Statements texts{accounts};
    const sql::RecordSet rows = bench.query(accounts.text, accounts.params);
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        if (!rows.value(row, rows.columnIndex(u"cru")).textOr(QString()).trimmed().isEmpty())
            texts.push_back(statements::clacUnitLinesQuery(
                rows.value(row, rows.columnIndex(u"cuenta")).textOr(QString()).trimmed(),
                options.workingMonth));
    return texts;
}

} // namespace

void registerBalances(ReportBench& bench) {
    auto units = std::make_shared<Range>();
    const auto unitRange = [units, &bench] {
        if (units->from.isEmpty())
            *units = rangeOf(bench, QStringLiteral("SELECT min(codigo), max(codigo) FROM zep_cc WHERE "
                                                   "length(trim(codigo))>2"));
        return *units;
    };
    const auto sccStatements = [unitRange] {
        return Statements{statements::sccQuery(sccOptions(unitRange()))};
    };
    bench.compare(
        "c_scc",
        [unitRange](benchmark::State& state) {
            const statements::SccStatement statement = statements::computeScc(
                sccOptions(unitRange()), statements::workFolderUnits(), data::companyStream());
            if (!fillWorkTable(QStringLiteral("tmpacla"), QStringLiteral("TMPSCC"),
                               [&statement](xbase::WorkArea& area) {
                                   statements::writeAclaRows(area, statements::sccTableRows(statement));
                               }) ||
                statement.rows.empty()) {
                state.SkipWithError("the range has no units");
                return false;
            }
            state.counters["rows"] = double(statement.rows.size());
            return true;
        },
        sccStatements);
    bench.time(
        "c_scc/open",
        [unitRange](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return statements::C_SCC(); }, Figures::AfterProcesar, nullptr,
                [unitRange](gui::ReportWindow& window) {
                    const Range range = unitRange();
                    return setFilter(window, QStringLiteral("W_CC1"), range.from) &&
                           setFilter(window, QStringLiteral("W_CC2"), range.to) &&
                           setFilter(window, QStringLiteral("NNIVEL"), 2);
                });
        },
        sccStatements, std::nullopt);

    auto accounts = std::make_shared<Range>();
    const auto accountRange = [accounts, &bench] {
        if (accounts->from.isEmpty())
            *accounts =
                rangeOf(bench, QStringLiteral("SELECT min(cuenta), max(cuenta) FROM zep_plan WHERE bd='3'"));
        return *accounts;
    };
    const auto clac = [accountRange, &bench] { return clacStatements(bench, clacOptions(accountRange())); };
    bench.compare(
        "c_clac",
        [accountRange](benchmark::State& state) {
            const std::vector<statements::AclaRow> rows =
                statements::computeClac(clacOptions(accountRange()), statements::workFolderUnits(),
                                        data::companyQuery(), data::companyStream());
            if (!fillWorkTable(QStringLiteral("tmpacla"), QStringLiteral("TMPACLA"),
                               [&rows](xbase::WorkArea& area) { statements::writeAclaRows(area, rows); }) ||
                rows.empty()) {
                state.SkipWithError("the range has no accounts");
                return false;
            }
            state.counters["rows"] = double(rows.size());
            return true;
        },
        clac);
    bench.time(
        "c_clac/open",
        [accountRange](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return statements::C_CLAC(); }, Figures::AfterProcesar, nullptr,
                [accountRange](gui::ReportWindow& window) {
                    const Range range = accountRange();
                    return setFilter(window, QStringLiteral("W_PLAN1"), range.from) &&
                           setFilter(window, QStringLiteral("W_PLAN2"), range.to) &&
                           setFilter(window, QStringLiteral("NNIVEL"), 2);
                });
        },
        clac, std::nullopt);

    bench.note({"c_scc", "c_clac"}, [units, accounts] {
        return QStringLiteral("c_scc: units %1 to %2; c_clac: accounts %3 to %4")
            .arg(units->from, units->to, accounts->from, accounts->to);
    });
}

} // namespace tandoril::bench
