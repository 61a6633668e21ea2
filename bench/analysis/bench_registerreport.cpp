// The purchases and sales reports on the demo books over the whole year, every partner, with and without
// "Pendientes ":
//   r_lc2, r_lv2 (.../pendientes)  the computation (with the pending filter the open lines, then the
//                                  register lines streamed through CSQL into the work table, its order and
//                                  the chart's values)
//                                  against the same queries read by the streaming peer
//   .../open                       R_LC2 or R_LV2 from the call through the filter panel typed and PROCESAR
//                                  until the grid's rows are painted
// Goal: the computation within 1.1 times the peer.

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "platform/gui/reportwindow.h"
#include "registers/r_lc2.h"
#include "registers/r_lv2.h"
#include "registers/registerreport_compute.h"
#include "support/reportbooks.h"

#include <memory>
#include <optional>

namespace tandoril::bench {

namespace {

using registers::Register;

registers::RegisterOptions yearOptions(Register kind, bool pending) {
    const AppState& state = appState();
    registers::RegisterOptions options;
    options.kind = kind;
    options.taxAccount = kind == Register::Purchases ? state.VALIVAC : state.VALIVAV;
    options.partner = QString(15, u' ');
    options.from = QDate(kBookYear, 1, 1);
    options.to = QDate(kBookYear, 12, 31);
    options.pending = pending;
    return options;
}

Statements registerStatements(Register kind, bool pending) {
    // In the computation's order: the open lines of the pending filter first, then the register lines.
    const auto lines = registers::registerQuery(yearOptions(kind, pending), data::FECHASQL2);
    Statements statements;
    if (pending)
        statements.push_back(registers::openLinesQuery(kind));
    if (lines)
        statements.push_back(*lines);
    return statements;
}

} // namespace

void registerRegisterReports(ReportBench& bench) {
    auto shownRows = std::make_shared<std::map<std::string, int>>();
    for (const auto& [prefix, kind] : {std::pair{"r_lc2", Register::Purchases}, {"r_lv2", Register::Sales}}) {
        for (const bool pending : {false, true}) {
            const std::string name = std::string(prefix) + (pending ? "/pendientes" : "");
            const auto statements = [kind, pending] { return registerStatements(kind, pending); };
            bench.compare(
                name,
                [kind, pending](benchmark::State& state) {
                    const registers::RegisterBook& book = registers::registerBook(kind);
                    registers::RegisterFill fill;
                    const bool filled = fillWorkTable(
                        book.layout, book.alias,
                        [&](xbase::WorkArea& area) {
                            fill = registers::fillRegister(yearOptions(kind, pending), data::companyStream(),
                                                           data::FECHASQL2, area);
                        },
                        registers::registerOrderKey(kind), true);
                    if (!filled || fill.summary.rows == 0) {
                        state.SkipWithError("the register has no documents");
                        return false;
                    }
                    state.counters["rows"] = double(fill.summary.rows);
                    return true;
                },
                statements);
            bench.time(
                name + "/open",
                [kind, pending, name, shownRows](benchmark::State& state, Series& series) {
                    return timeWindowOpening(
                        state, series,
                        [kind] {
                            return kind == Register::Purchases ? registers::R_LC2() : registers::R_LV2();
                        },
                        Figures::AfterProcesar, &(*shownRows)[name],
                        [pending](gui::ReportWindow& window) {
                            return setFilter(window, QStringLiteral("pendientes"), pending) &&
                                   setFilter(window, QStringLiteral("fecha1"), QDate(kBookYear, 1, 1)) &&
                                   setFilter(window, QStringLiteral("fecha2"), QDate(kBookYear, 12, 31));
                        });
                },
                statements, std::nullopt);
        }
    }
    bench.note({"r_lc2", "r_lv2"}, [shownRows] {
        QStringList shown;
        for (const auto& [name, rows] : *shownRows)
            shown << QStringLiteral("%1 %2").arg(QString::fromStdString(name)).arg(rows);
        return QStringLiteral("register reports, documents shown: ") + shown.join(QStringLiteral(", "));
    });
    bench.note({"r_lc2", "r_lv2"}, [&bench] {
        const sql::RecordSet lines =
            bench.query(QStringLiteral("SELECT count(*) FROM zep_vou WHERE tl='C' or tl='V'"));
        return QStringLiteral("the demo books: %1 register lines (tl C or V)")
            .arg(lines.Eof() ? QStringLiteral("?") : lines.value(0, 0).textOr(QString()));
    });
}

} // namespace tandoril::bench
