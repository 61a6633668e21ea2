// The expenses by business unit on the demo books, for the two-character account prefix of the chart with
// the most voucher lines kept by unit, over the books' year in local currency:
//   c_bal2        the statement (its lines streamed through CSQL, tmpccs written) against the same query
//                 read by the streaming peer
//   c_bal2/open   C_BAL2 from the call through the account and dates typed and PROCESAR until the grid's
//                 rows are painted
// Goal: the computation within 1.1 times the peer.

#include "data/csql.h"
#include "platform/gui/reportwindow.h"
#include "statements/c_bal2.h"
#include "statements/c_bal2_compute.h"
#include "statements/c_scc.h"
#include "support/reportbooks.h"

#include <memory>
#include <optional>

namespace tandoril::bench {

namespace {

struct Prefix {
    QString code;
    qint64 lines = 0;
};

// The prefix whose lines with a unit are the most, among the chart's accounts of two characters (the
// account field takes an account of the chart).
Prefix busiestPrefix(const ReportBench& bench) {
    const sql::RecordSet counts = bench.query(QStringLiteral(
        "SELECT left(cuenta,2) as prefix, count(*) as n FROM zep_vou WHERE cc<>' ' GROUP BY left(cuenta,2)"));
    const sql::RecordSet chart = bench.query(QStringLiteral("SELECT cuenta FROM zep_plan"));
    QStringList accounts;
    for (qsizetype row = 0; row < chart.rowCount(); ++row)
        accounts << chart.value(row, 0).textOr(QString()).trimmed();
    Prefix best;
    for (qsizetype row = 0; row < counts.rowCount(); ++row) {
        const QString code = counts.value(row, 0).textOr(QString()).trimmed();
        const qint64 lines = counts.value(row, 1).toDecimal().toLongLong();
        if (lines > best.lines && accounts.contains(code))
            best = {code, lines};
    }
    return best;
}

statements::UnitExpenseOptions yearOptions(const QString& prefix) {
    statements::UnitExpenseOptions options;
    options.account = prefix;
    options.from = QDate(kBookYear, 1, 1);
    options.to = QDate(kBookYear, 12, 31);
    return options;
}

} // namespace

void registerUnitExpenses(ReportBench& bench) {
    auto prefix = std::make_shared<Prefix>();
    const auto options = [prefix, &bench] {
        if (prefix->code.isEmpty())
            *prefix = busiestPrefix(bench);
        return yearOptions(prefix->code);
    };
    const auto statements = [options] { return Statements{statements::unitExpenseQuery(options())}; };
    bench.compare(
        "c_bal2",
        [options](benchmark::State& state) {
            const statements::UnitExpenses result = statements::computeUnitExpenses(
                options(), statements::workFolderUnits(), data::companyStream());
            if (!fillWorkTable(
                    QStringLiteral("tmpccs"), QStringLiteral("TMPccs"),
                    [&result](xbase::WorkArea& area) { statements::writeUnitExpenses(area, result); }) ||
                !result.hasUnits()) {
                state.SkipWithError("the prefix has no lines by unit");
                return false;
            }
            state.counters["rows"] = double(result.rows.size());
            return true;
        },
        statements);
    bench.time(
        "c_bal2/open",
        [options](benchmark::State& state, Series& series) {
            const statements::UnitExpenseOptions typed = options();
            return timeWindowOpening(
                state, series, [] { return statements::C_BAL2(); }, Figures::AfterProcesar, nullptr,
                [typed](gui::ReportWindow& window) {
                    return setFilter(window, QStringLiteral("W_PLAN"), typed.account) &&
                           setFilter(window, QStringLiteral("fecha1"), typed.from) &&
                           setFilter(window, QStringLiteral("fecha2"), typed.to);
                });
        },
        statements, std::nullopt);

    bench.note({"c_bal2"}, [prefix] {
        return QStringLiteral("c_bal2: accounts %1*, %2 lines with a unit in the books")
            .arg(prefix->code)
            .arg(prefix->lines);
    });
}

} // namespace tandoril::bench
