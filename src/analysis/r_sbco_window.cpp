// The bank balances' window: reads the application state into the options, runs the computation through
// the company's query runner, fills the window's own work table and declares the window.

#include "analysis/r_sbco.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("SALDO  DE  BANCOS");
const QString kLayout = QStringLiteral("tmpsbco");
const QString kAlias = QStringLiteral("TMPsbco");
// The picture has no decimals, so the grid shows whole amounts although monto is stored with two.
// @Z leaves a zero blank, so a dollar account shows nothing under the local currency and a local
// account nothing under dollars.
constexpr const char* kPicture = "@Z 999,999,999";

// Grid columns, in order.
enum Column { Cuenta, Nombre, Montos, Montod, Monto, ColumnCount };

// The window's options, read from the application state once, when it opens.
BankBalanceOptions bankBalanceOptions(const AppState& state) {
    // The rate is copied here and the compute callback keeps that copy, so a later change of WX_TC
    // does not reach a window that is already open, even when it computes again.
    return {state.WX_TC};
}

// The order must stay that of the Column enum: setFooters addresses the columns by those numbers,
// and a column moved here alone would put a total under the wrong heading.
std::vector<gui::GridColumn> columns() {
    const QString picture = QString::fromLatin1(kPicture);
    return {
        gui::GridColumn(QStringLiteral("cuenta"), QStringLiteral("Cuenta"))
            .computed(
                [](const xbase::WorkArea& a) { return xbase::FieldValue(text::upper(a.text("cuenta"))); }),
        {QStringLiteral("nombre"), QStringLiteral("Nombre")},
        gui::GridColumn(QStringLiteral("montos"), QStringLiteral("Monto ") + appState().CMONEDAS, {}, picture)
            .aligned(true),
        gui::GridColumn(QStringLiteral("montod"), QStringLiteral("Monto US$"), {}, picture).aligned(true),
        gui::GridColumn(QStringLiteral("monto"), QStringLiteral("Total"), {}, picture).aligned(true),
    };
}

// Only the look of the chart is set here. CALSBCO supplies labels and values after each
// computation, as a single list of values, which is why there is a single series name.
gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 1;
    request.seriesNames = {QStringLiteral("Totales Soles")};
    request.kind = QStringLiteral("tlargo");
    request.title = kTitle;
    request.legends = true;
    request.values = true;
    return request;
}

// The totals come ready from the computation and are not summed from the grid. With a rate of
// 3.75, an account of 100 dollars and one of 200 in local currency give 200 under Montos, 100
// under Montod and 575 under Monto.
void setFooters(gui::GridView& grid, const BankBalanceTotals& totals) {
    grid.setFooter(Montos, totals.local);
    grid.setFooter(Montod, totals.dollars);
    grid.setFooter(Monto, totals.total);
}

// The double click: the statement of the current row's concept over the window's own period.
void drillDown(gui::ReportWindow& window, const BankBalancePeriod& period, int currency) {
    const xbase::WorkArea* area = window.grid().area();
    // An empty work table stands at end of file, so a double click without a current row does
    // nothing.
    if (area == nullptr || area->eof())
        return;
    // The code is taken from the table as stored; the capitals in the grid's first column are for
    // display only.
    openBankStatement(bankStatementOptions(area->text("cuenta"), area->text("nombre"), period, currency));
}

} // namespace

gui::ReportWindow* R_SBCO(QWidget* /*mainFrame*/) {
    AppState& state = appState();
    state.CTEXTO = kTitle;
    state.NMONEDA = 1;
    state.T_A = state.NOMCIA4;
    // The period is worked out once and captured by value for the double click. Year 2024 with
    // month 03 gives 1 March 2024 up to today, and another window that later changes W_FECHA1 or
    // W_FECHA2 does not move this window's range.
    const BankBalancePeriod period = bankBalancePeriod(state.NOMCIA4, state.W_MMES, shell::today());
    state.W_FECHA1 = period.from;
    state.W_FECHA2 = period.to;

    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table = data::freeWindowTable(kLayout, kAlias, state.TMPRUTA);
    // Without a work table no window opens and the caller gets null; the state fields set above
    // keep their new values.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = table.alias; // "Salir" closes it, unless another window shows it
    def.placement = gui::GridPlacement::FullHalf;
    def.frozenColumns = 2;
    def.columns = columns();
    def.computeOnShow = true;
    def.compute = [options = bankBalanceOptions(state)](gui::ComputeContext& context) {
        CALSBCO(context.window, context.grid, options);
    };
    constexpr int currency = 1;
    def.onDoubleClick = [period](gui::ReportWindow& window) { drillDown(window, period, currency); };
    def.buildBar =
        output::buttonBarFor(QStringLiteral("r_sbco"), output::BarKind::Main, [](gui::ReportWindow& window) {
            output::BarActions actions;
            actions.report = [&window] { IMPSBCO(window.grid()); };
            return actions;
        });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

BankBalances CALSBCO(gui::ReportWindow& window, gui::GridView& grid, const BankBalanceOptions& options) {
    AppState& state = appState();
    state.VTIPY = QStringList{QStringLiteral(" ")};
    state.WDATS.clear();

    // A failed query is not told apart here: it arrives as no rows and zero totals, so the steps
    // below empty the table, the footers and the chart.
    const BankBalances balances = computeBankBalances(options, data::companyQuery());
    state.ODBF = sql::RecordSet(); // the window keeps its work table, not the rows it was computed from
    const bool filled =
        data::fillWindowTable(window.workspace(), data::shownWindowTable(grid, kLayout),
                              [&](xbase::WorkArea& area) { writeBankBalances(area, balances); }) != nullptr;
    // When the table could not be filled, the computed figures are dropped, so that footers, chart
    // and return value do not show amounts missing from the grid.
    const BankBalances shown = filled ? balances : BankBalances{};

    setFooters(grid, shown.totals);
    state.VTIPY = bankBalanceLabels(shown);
    state.WDATS = {bankBalanceValues(shown)};
    grid.refresh();
    output::drawWindowChart(window, state.VTIPY, state.WDATS);
    grid.refresh();
    return shown;
}

void IMPSBCO(gui::GridView& grid, const output::ReportRunner& runner) {
    const xbase::WorkArea* area = grid.area();
    if (area == nullptr)
        return;
    // The report gets the path of the work table, so it prints the rows of the last computation
    // and does not query again.
    output::printThroughTemplate(
        grid, output::ReportCall(QStringLiteral("kvtbco"), data::shownWindowTable(grid, kLayout).path),
        runner);
}

void openBankStatement(const EcarOptions& statement) {
    // The check sits here and not in drillDown, so it holds for every caller of this function.
    if (!hasBankStatement(statement.code)) {
        gui::MsgInfo(
            QStringLiteral("La cuenta no tiene concepto asignado: no hay estado de cuenta que mostrar."),
            QStringLiteral("Atención"));
        return;
    }
    PANTECAR({statement, {}});
}

} // namespace tandoril::analysis
