// The dashboard " Panel de Control " on the demo books, with "today" the first of July, the cash flow in
// months (six months from today: its line query reads nearly every line) and both pies over every date:
//   c_todo       its whole computation: one read of the lines for the cash flow (tmpfc written), the pies,
//                the monthly chart and the tax panel's year result and payments on account (regime
//                "PRICO"), with the account lists and the panel's chart rows, against its queries read by the
//                streaming peer
//   c_todo/open  from the main window shown to the dashboard complete: C_TODO until its charts, panel and
//                the cash flow's rows are painted
// Goals: the computation within 1.1 times the peer; the dashboard complete within 1.5 s.

#include "analysis/c_fluj.h"
#include "analysis/c_fluj_compute.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workspace.h"
#include "registers/c_todo.h"
#include "support/reportbooks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QWindow>
#include <memory>

namespace tandoril::bench {

namespace {

const QDate kToday(kBookYear, 7, 1);

// The dashboard's options with the most work: the monthly cash flow, both pies over every date.
void setDashboardDay() {
    masters::DashboardOptions options;
    options.cashFlowPeriod = masters::OptionPeriod::Monthly;
    options.incomePeriod = options.expensePeriod = masters::OptionPeriod::All;
    appState().XPGRAF = masters::dashboardOptionText(options);
    shell::setClock(QDateTime(kToday, QTime(9, 0)));
}

Statements dashboardStatements() {
    setDashboardDay();
    const registers::DashboardInputs in = registers::dashboardInputs(QDir::currentPath());
    Statements statements{analysis::cashFlowAccountQuery(), registers::dashboardAccountQuery(),
                          registers::dashboardLineQuery(), masters::previousPeriodQuery()};
    if (const auto igv = registers::igvQuery(in.tax))
        statements.push_back(*igv);
    if (const auto renta = registers::rentaQuery(in.tax))
        statements.push_back(*renta);
    shell::setClock({});
    return statements;
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

void registerDashboard(ReportBench& bench) {
    bench.compare(
        "c_todo",
        [](benchmark::State& state) {
            setDashboardDay();
            const registers::DashboardInputs in = registers::dashboardInputs(QDir::currentPath());
            const registers::Dashboard figures =
                registers::computeDashboard(in, data::companyQuery(), data::companyStream());
            analysis::CALFC(registers::dashboardFlowOptions(in), figures.flow);
            xbase::Workspace::instance().close(u"TMPFC");
            shell::setClock({});
            if (figures.income.total.isZero() || figures.expense.total.isZero()) {
                state.SkipWithError("the bench books give the dashboard empty pies");
                return false;
            }
            state.counters["flow_rows"] = double(appState().T_S1.size());
            return true;
        },
        dashboardStatements);
    bench.time(
        "c_todo/open",
        [](benchmark::State& state, Series& series) {
            setDashboardDay();
            QMainWindow frame;
            frame.resize(1920, 1080);
            frame.showMaximized();
            while (frame.windowHandle() == nullptr || !frame.windowHandle()->isExposed())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            QWidget* dashboard = registers::C_TODO(&frame);
            if (dashboard == nullptr) {
                shell::setClock({});
                state.SkipWithError("no dashboard opened");
                return false;
            }
            benchmark::DoNotOptimize(frame.grab());
            series.add(elapsedMs(timer));
            frame.hide();
            delete dashboard;
            xbase::Workspace::instance().close(u"TMPFC");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            shell::setClock({});
            return true;
        },
        dashboardStatements, 1500);
}

} // namespace tandoril::bench
