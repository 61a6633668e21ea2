// The operating result of the business unit with the most voucher lines (its sub-units' included), on the
// demo books:
//   c_bal         the yearly statement (its lines streamed through CSQL, tmpccs written) against the same
//                 query read by the streaming peer
//   c_bal/open    C_BAL from the call through the unit typed and PROCESAR until the grid's rows are painted
//   c_tavin       the monthly statement up to the working month 12, likewise
//   c_tavin/open  C_TAVIN, likewise
// Goal: the computation within 1.1 times the peer.

#include "data/csql.h"
#include "platform/gui/reportwindow.h"
#include "statements/c_bal.h"
#include "statements/c_bal_compute.h"
#include "statements/c_tavin.h"
#include "statements/c_tavin_compute.h"
#include "support/reportbooks.h"

#include <memory>
#include <optional>

namespace tandoril::bench {

namespace {

// The first-level unit whose lines, with its sub-units', are the most of the books.
struct Unit {
    QString code;
    qint64 lines = 0;
};

Unit largestUnit(const ReportBench& bench) {
    const sql::RecordSet counts = bench.query(QStringLiteral(
        "SELECT left(cc,2) as unit, count(*) as n FROM zep_vou WHERE cc<>' ' GROUP BY left(cc,2)"));
    Unit best;
    for (qsizetype row = 0; row < counts.rowCount(); ++row) {
        const qint64 lines = counts.value(row, 1).toDecimal().toLongLong();
        if (lines > best.lines)
            best = {counts.value(row, 0).textOr(QString()).trimmed(), lines};
    }
    return best;
}

statements::MonthlyResultOptions monthlyOptions(const QString& unit) {
    statements::MonthlyResultOptions options;
    options.unit = unit.leftJustified(10, u' ');
    options.workingMonth = QStringLiteral("12");
    return options;
}

} // namespace

void registerUnitResult(ReportBench& bench) {
    auto unit = std::make_shared<Unit>();
    const auto code = [unit, &bench] {
        if (unit->code.isEmpty())
            *unit = largestUnit(bench);
        return unit->code;
    };
    const auto typeUnit = [code](gui::ReportWindow& window) {
        return setFilter(window, QStringLiteral("W_CC"), code());
    };

    const auto yearly = [code] {
        return Statements{statements::unitResultQuery(code().leftJustified(10, u' '))};
    };
    bench.compare(
        "c_bal",
        [code](benchmark::State& state) {
            const statements::UnitResult result =
                statements::computeUnitResult(code().leftJustified(10, u' '), data::companyStream());
            if (!fillWorkTable(
                    QStringLiteral("tmpccs"), QStringLiteral("TMPccs"),
                    [&result](xbase::WorkArea& area) { statements::writeUnitResult(area, result); }) ||
                result.incomeTotal().isZero()) {
                state.SkipWithError("the unit has no statement");
                return false;
            }
            state.counters["rows"] = double(result.rows.size());
            return true;
        },
        yearly);
    bench.time(
        "c_bal/open",
        [typeUnit](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return statements::C_BAL(); }, Figures::AfterProcesar, nullptr, typeUnit);
        },
        yearly, std::nullopt);

    const auto monthly = [code] {
        return Statements{statements::monthlyResultQuery(monthlyOptions(code()))};
    };
    bench.compare(
        "c_tavin",
        [code](benchmark::State& state) {
            const statements::UnitResult result =
                statements::computeMonthlyResult(monthlyOptions(code()), data::companyStream());
            if (!fillWorkTable(
                    QStringLiteral("tmpccs"), QStringLiteral("TMPccs"),
                    [&result](xbase::WorkArea& area) { statements::writeMonthlyResult(area, result); }) ||
                result.incomeTotal().isZero()) {
                state.SkipWithError("the unit has no statement");
                return false;
            }
            state.counters["rows"] = double(result.rows.size());
            return true;
        },
        monthly);
    bench.time(
        "c_tavin/open",
        [typeUnit](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return statements::C_TAVIN(); }, Figures::AfterProcesar, nullptr,
                typeUnit);
        },
        monthly, std::nullopt);

    bench.note({"c_bal", "c_tavin"}, [unit] {
        return QStringLiteral("c_bal, c_tavin: unit %1 and its sub-units (%2 lines in the books)")
            .arg(unit->code)
            .arg(unit->lines);
    });
}

} // namespace tandoril::bench
