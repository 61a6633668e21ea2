#include "analysis/c_fluj.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QPointer>
#include <memory>

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("FLUJO DE CAJA ");
const QString kAlias = QStringLiteral("TMPFC");
const QString kSeries = QStringLiteral("Flujo");
const QString kPeriodFilter = QStringLiteral("NPERIODO");
const QString kAllStates = QStringLiteral("TODOS       ");
constexpr const char* kPicture = "@Z 9999,999,999";
constexpr int kFirstPeriodColumn = 1; // the grid column of p1

// What the window computes with and its last result, kept with the window: another window writing
// W_FECHA1 or NMONEDA after this one opened changes neither its figures nor its drill-downs.
struct FlowWindowState {
    CashFlowOptions options;
    CashFlow flow;
};
using SharedState = std::shared_ptr<FlowWindowState>;

QString tablePath() {
    return QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpfc"));
}

// Closes TMPFC and opens tmpfc exclusively under it, emptied.
xbase::WorkArea& openEmptied(xbase::Workspace& ws) {
    ws.close(kAlias);
    xbase::WorkArea& area = ws.use(tablePath(), kAlias, xbase::OpenOptions(xbase::Share::Exclusive));
    area.zap();
    return area;
}

std::vector<gui::GridColumn> columns(const QStringList& headings) {
    const QString picture = QString::fromLatin1(kPicture);
    std::vector<gui::GridColumn> result = {{QStringLiteral("icgnom"), QString(6, QLatin1Char(' '))}};
    for (int p = 0; p < 6; ++p)
        result.push_back(gui::GridColumn(QStringLiteral("p%1").arg(p + 1),
                                         p == 0 ? QStringLiteral("S.Inicial") : headings.value(p), {},
                                         picture)
                             .aligned(true));
    result.push_back(
        gui::GridColumn(QStringLiteral("cuenta"), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            return xbase::FieldValue(QString());
        }));
    return result;
}

// Computes the options through CSQL, rewrites tmpfc (left open shared on its first row) and hands the
// result over to the application state: T_FECHA, T_SEM and T_S1 for the dashboard, the print titles and
// the chart fields. `previous` is the row list of the last computation.
CashFlow fillCashFlow(const CashFlowOptions& options, xbase::Workspace& ws,
                      const std::vector<CashFlowRow>& previous) {
    AppState& state = appState();
    state.WTIPS = 1;
    state.WTIPGRA = 2;
    state.CTEXTO = QStringLiteral("FLUJO DE CAJA ") + state.CMONEDAD.trimmed();
    state.T_A = state.NOMCIA4;

    CashFlow flow;
    try {
        xbase::WorkArea& area = openEmptied(ws);
        flow = computeCashFlow(options, data::companyQuery(), data::FECHASQL2);
        writeCashFlow(area, flow.tableRows);
        ws.close(kAlias);
        ws.use(tablePath(), kAlias).goTop();
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message(), QStringLiteral("Atención"));
        // Without its table nothing is computed: the periods move on, the amounts stay those of the last
        // computation.
        flow.periods = cashFlowPeriods(options.kind, options.start);
        flow.periodTexts = cashFlowPeriodTexts(flow.periods);
        flow.rows = previous;
        flow.running = cashFlowRunning(flow.rows);
    }
    state.T_FECHA = flow.periods;
    if (options.kind != Daily) // weekly and monthly
        state.W_FECHA2 = flow.periods[0].first;
    state.T_S1 = flow.rows;
    state.T_SEM = flow.periodTexts;
    state.VTIPY = flow.periodTexts;
    state.WDATS = {flow.running};
    return flow;
}

// CALFC in the window: the computation, then the period headings, the grid and the chart.
void computeInWindow(FlowWindowState& held, gui::ReportWindow& window) {
    appState().NPERIODO = held.options.kind;
    held.flow = fillCashFlow(held.options, window.workspace(), held.flow.rows);
    gui::GridView& grid = window.grid();
    for (int p = 1; p < 6; ++p)
        grid.setHeading(kFirstPeriodColumn + p, held.flow.periodTexts.value(p));
    grid.refresh();
    output::GRAFICO01(&window, 2, 0, held.flow.periodTexts, 1, {kSeries}, {held.flow.running}, QString(),
                      cashFlowChartTitle(held.options.kind), true, true);
    if (xbase::WorkArea* area = window.workspace().select(kAlias))
        area->goTop();
    grid.refresh();
}

// The kind chosen in the filter panel; none chosen keeps the window's own.
int selectedKind(const gui::FilterValues& filters, int current) {
    const int kind = filters.number(kPeriodFilter);
    return kind == 0 ? current : kind;
}

// The statement of the current row: by account (XCAMBIO, Enter) or by concept (double click), pending
// lines from the window's start to the end of its sixth period. A saved edit in the account's statement
// recomputes the window when the statement closes.
void openStatement(gui::ReportWindow& window, const SharedState& held, bool byConcept) {
    const xbase::WorkArea* area = window.grid().area();
    if (area == nullptr || area->eof())
        return;
    const CashFlowOptions& options = held->options;
    const QDate last = held->flow.periods[5].last;
    const QDate to = last.isValid() ? last : options.start;
    if (byConcept) {
        PANTECAR(2, area->text("icg"), area->text("nombre"), kAllStates, options.start, to,
                 QStringLiteral("   "), options.currency, QStringLiteral("000"));
        return;
    }
    QPointer<gui::ReportWindow> guard(&window);
    PANTECAR(2, area->text("cuenta"), area->text("nombre"), kAllStates, options.start, to,
             QStringLiteral("   "), options.currency, QString(15, QLatin1Char(' ')), [guard, held] {
                 if (!guard)
                     return;
                 held->options.kind = selectedKind(guard->filterValues(), held->options.kind);
                 computeInWindow(*held, *guard);
                 guard->grid().refresh();
             });
}

// IMPFC: tmpfc through the template "kvtfc", titled by the window's period dates and currency.
void IMPFC(gui::GridView& grid, const FlowWindowState& held) {
    const QStringList& sem = held.flow.periodTexts;
    const QString title1 = sem.value(0) + sem.value(1) + sem.value(2);
    const QString title2 = sem.value(3) + sem.value(4) + sem.value(5);
    const QString title3 = held.options.currency == 1 ? appState().CMONEDAD : QStringLiteral("Dolares");
    output::printThroughTemplate(
        grid, output::ReportCall(QStringLiteral("kvtfc"), tablePath(), title1, title2, title3),
        output::reporteRunner());
}

} // namespace

gui::ReportWindow* C_FLUJ() {
    AppState& state = appState();
    state.W_CAMBIO = false;
    state.CTEXTO = kTitle;
    const QDate today = shell::today();
    auto held = std::make_shared<FlowWindowState>();
    held->options = {1, Weekly, today, state.WX_TC};
    // Until the first computation the period headings are today's date.
    held->flow.periodTexts = QStringList(QList<QString>(6, today.toString(QStringLiteral("dd/MM/yyyy"))));
    state.T_SEM = held->flow.periodTexts;
    state.NMONEDA = held->options.currency;
    state.W_FECHA1 = today;
    state.NPERIODO = held->options.kind;

    xbase::Workspace& ws = xbase::Workspace::instance();
    try {
        openEmptied(ws);
    } catch (const xbase::Error& error) {
        gui::MsgStop(
            QStringLiteral("No se pudo abrir la tabla de trabajo %1:\n%2").arg(tablePath(), error.message()),
            QStringLiteral("Atención"));
        return nullptr;
    }

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = kAlias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {
        gui::FilterField(kPeriodFilter, QString(), gui::FilterKind::Options, Weekly,
                         {QStringLiteral("&Diario"), QStringLiteral("&Semanal"), QStringLiteral("Mensual")})};
    def.columns = columns(held->flow.periodTexts);
    def.compute = [held](gui::ComputeContext& context) {
        held->options.kind = selectedKind(context.filters, Weekly);
        computeInWindow(*held, context.window);
    };
    def.onEnter = [held](gui::ReportWindow& window) { openStatement(window, held, false); };
    def.onDoubleClick = [held](gui::ReportWindow& window) { openStatement(window, held, true); };
    def.buildBar = [held](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window, held] { IMPFC(window.grid(), *held); };
        output::BRWBTNBAR(window, QStringLiteral("c_fluj"), std::move(actions));
        window.setExit({}); // tmpfc stays open for the dashboard
    };
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

void CALFC(int currency, int kind, const QDate& start) {
    const AppState& state = appState();
    fillCashFlow({currency, kind, start, state.WX_TC}, xbase::Workspace::instance(), state.T_S1);
}

} // namespace tandoril::analysis
