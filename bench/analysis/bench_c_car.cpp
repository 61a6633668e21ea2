// The account statement on the demo books, for the bank or partner account (or concept) whose historic
// statement over the year comes nearest 100,000 lines:
//   c_car       CALECAR (its queries read in chunks, the work table filled with the running balance)
//               against the same queries read by the streaming peer
//   c_car/open  PANTECAR from the call until its window is shown with the grid's rows painted
// Goals: the computation within 1.1 times the peer; the window open within 1 s.

#include "analysis/c_car.h"
#include "analysis/c_car_compute.h"
#include "analysis/c_car_window.h"
#include "appstate/appstate.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/reportbooks.h"

#include <QDir>
#include <cmath>
#include <memory>
#include <utility>

namespace tandoril::bench {

namespace {

constexpr qint64 kWantedLines = 100000;

// The statement chosen: an account, or a concept, of the banks and partners.
struct Choice {
    QString code;
    bool byConcept = false;
    qint64 lines = 0;
};

// The account or concept whose lines over the year, as the historic statement selects them, come nearest
// the wanted count.
Choice statementNear(const ReportBench& bench, qint64 wanted) {
    Choice best;
    for (const bool byConcept : {false, true}) {
        const QString key = byConcept ? QStringLiteral("plan0.icg") : QStringLiteral("zep_vou.cuenta");
        const sql::RecordSet counts = bench.query(
            QStringLiteral("SELECT %1 as code, count(*) as n FROM zep_vou left join zep_plan as plan0 on "
                           "zep_vou.cuenta=plan0.cuenta WHERE (plan0.cta='B' or plan0.cta='S') and "
                           "zep_vou.fechav >= %2 and zep_vou.fechav <= %3 and zep_vou.tc<>0 GROUP BY %1")
                .arg(key, data::FECHASQL2(QDate(kBookYear, 1, 1)),
                     data::FECHASQL2(QDate(kBookYear, 12, 31))));
        for (qsizetype row = 0; row < counts.rowCount(); ++row) {
            const qint64 lines = counts.value(row, 1).toDecimal().toLongLong();
            if (best.code.isEmpty() || std::abs(lines - wanted) < std::abs(best.lines - wanted))
                best = {counts.value(row, 0).textOr(QString()).trimmed(), byConcept, lines};
        }
    }
    return best;
}

analysis::EcarOptions statementOptions(const Choice& choice) {
    analysis::EcarOptions options;
    options.mode = 1; // historic: every line
    options.code = choice.code;
    options.name = choice.code;
    options.from = QDate(kBookYear, 1, 1);
    options.to = QDate(kBookYear, 12, 31);
    if (choice.byConcept)
        options.partner = QStringLiteral("000");
    return options;
}

} // namespace

void registerAccountStatement(ReportBench& bench) {
    auto choice = std::make_shared<Choice>();
    auto shownRows = std::make_shared<int>(0);
    const auto options = [choice, &bench] {
        if (choice->code.isEmpty())
            *choice = statementNear(bench, kWantedLines);
        return statementOptions(*choice);
    };
    // What the computation reads: the partners' names (none for the banks), then the lines.
    const auto statements = [options] {
        const analysis::EcarOptions o = options();
        Statements read;
        if (sql::Statement partners = analysis::ecarPartnersQuery(o); !partners.text.isEmpty())
            read.push_back(std::move(partners));
        read.push_back(analysis::ecarStreamQuery(o, [](const QDate& d) { return data::FECHASQL2(d); }));
        return read;
    };
    bench.compare(
        "c_car",
        [options](benchmark::State& state) {
            const data::WindowTable table{QStringLiteral("TMPECAR"),
                                          QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpecar")),
                                          QStringLiteral("tmpecar")};
            xbase::Workspace& ws = xbase::Workspace::instance();
            const analysis::EcarResult result = analysis::CALECAR(options(), ws, table);
            ws.close(table.alias);
            if (!result.ok || result.balances.size() < 2) {
                state.SkipWithError("the statement has no lines");
                return false;
            }
            state.counters["rows"] = double(result.balances.size());
            return true;
        },
        statements);
    bench.time(
        "c_car/open",
        [options, shownRows](benchmark::State& state, Series& series) {
            const analysis::EcarOptions o = options();
            return timeWindowOpening(
                state, series,
                [&o] {
                    return analysis::PANTECAR({o, {}});
                },
                Figures::OnOpening, shownRows.get());
        },
        statements, 1000);
    bench.note({"c_car"}, [choice, shownRows] {
        return QStringLiteral("c_car: statement of %1 %2 (%3 lines in the books, %4 rows shown)")
            .arg(choice->byConcept ? QStringLiteral("concept") : QStringLiteral("account"), choice->code)
            .arg(choice->lines)
            .arg(*shownRows);
    });
}

} // namespace tandoril::bench
