// The aging's window: reads the application state into the options once, when it opens, runs the
// computation through the company's query runner, fills the window's own work table and declares the
// window. The side, the day and the rate stay with the window for every computation and drill-down.

#include "analysis/r_ad.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::analysis {

namespace {

// Used both to pick a free table and to look up the shown one, so the two must name the same
// layout.
const QString kLayout = QStringLiteral("tmpag");
const QString kAlias = QStringLiteral("TMPag");
constexpr int kOverdueColor = 255; // red

std::vector<gui::GridColumn> columns() {
    // @Z leaves zero amounts blank, and the picture has no decimals, so the cents stored in the
    // table are not displayed.
    const QString picture = QStringLiteral("@Z 99,999,999");
    const auto bucket = [&picture](const char* field, const char* first, const char* second, bool overdue) {
        gui::GridColumn column(QString::fromLatin1(field), QString::fromUtf8(first),
                               QString::fromUtf8(second), picture);
        if (overdue)
            column.color = kOverdueColor;
        return column.aligned(true);
    };
    // codigo and nombre must stay first, as the window freezes its first two columns; the bucket
    // columns follow the index order of agingBucket().
    return {
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        {QStringLiteral("nombre"), QStringLiteral("Nombre")},
        bucket("m90", "61 a Más", "días de atraso", true),
        bucket("m91", "31 a 60", "días de atraso", true),
        bucket("m92", "16 a 30", "días de atraso", true),
        bucket("m93", "01 a 15", "días de atraso", true),
        bucket("m94", "00 a 15", "días por vencer", false),
        bucket("m95", "16 a 30", "días por vencer", false),
        bucket("m96", "31 a 60", "días por vencer", false),
        bucket("m97", "61 a Más", "días por vencer", false),
        gui::GridColumn(QStringLiteral("total"), QStringLiteral("Total"), {}, picture).aligned(true),
        gui::GridColumn({}, QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            return xbase::FieldValue(QStringLiteral(" "));
        }),
    };
}

gui::ChartRequest chart(const QString& title) {
    gui::ChartRequest request;
    request.type = 1;
    request.seriesNames = {QStringLiteral("Totales Soles")};
    request.kind = QStringLiteral("tlargo");
    request.title = title;
    request.legends = true;
    request.values = true;
    return request;
}

} // namespace

// Opens the work table first, so a failure returns before a window is built, then declares a
// window whose callbacks do the rest: compute fills the table, Enter and double click drill down,
// and the bar prints. kind is compared exactly, so a lower-case or padded "C" opens the payables.
gui::ReportWindow* R_AD(const QString& kind) {
    AppState& state = appState();
    const AgingSide side = kind == QLatin1String("C") ? AgingSide::Receivable : AgingSide::Payable;
    const AgingOptions options{side, shell::today(), state.WX_TC};
    const QString title = agingTitle(side);
    // The title of this run's chart: the side and the local currency's name.
    const QString chartTitle = title + QLatin1Char(' ') + state.CMONEDAD.trimmed();

    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table = data::freeWindowTable(kLayout, kAlias, state.TMPRUTA);
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = title;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::FullHalf;
    def.frozenColumns = 2;
    def.columns = columns();
    def.computeOnShow = true;
    // Captured by value because the callback runs after R_AD has returned; the day and rate stay
    // those of the opening even if WX_TC changes later.
    def.compute = [options](gui::ComputeContext& context) { CALAG(context.window, context.grid, options); };
    constexpr int currency = 1;
    const auto drill = [side](gui::ReportWindow& window) {
        openAgingStatement(window.grid(), side, currency);
    };
    def.onEnter = drill;
    def.onDoubleClick = drill;
    def.buildBar = output::buttonBarFor(QStringLiteral("r_ad"), output::BarKind::Main,
                                        [side](gui::ReportWindow& window) {
                                            output::BarActions actions;
                                            // Holds a reference to the window, so the action must
                                            // not outlive it.
                                            actions.report = [&window, side] { IMPAG(window.grid(), side); };
                                            return actions;
                                        });
    def.chart = chart(chartTitle);
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Finishes the query before touching the table, so the old rows stay in place until the new ones
// are ready. The figures then go to the table, to the shared chart state and to the chart.
Aging CALAG(gui::ReportWindow& window, gui::GridView& grid, const AgingOptions& options) {
    AppState& state = appState();
    const Aging aging = computeAging(options, data::companyStream());
    const bool filled = data::fillWindowTable(
                            window.workspace(), data::shownWindowTable(grid, kLayout),
                            [&](xbase::WorkArea& area) { writeAging(area, aging); }, kAgingOrder) != nullptr;
    // If the table could not be filled, an empty set is aged instead, giving two closing rows and
    // eight zero totals, so the chart and the return value do not carry figures the grid lacks.
    const Aging shown = filled ? aging : agingRows(sql::RecordSet(), options);

    // VTIPY and WDATS belong to the application state, not to the window, and a later computation
    // overwrites them, so they are set shortly before the chart is drawn from them. WDATS gets one
    // series of eight values, in the order of the labels.
    state.VTIPY = agingLabels();
    state.WDATS = {agingValues(shown, options.side)};
    grid.refresh();
    output::drawWindowChart(window, state.VTIPY, state.WDATS);
    grid.refresh();
    return shown;
}

void IMPAG(gui::GridView& grid, AgingSide side, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    // Looked up from the grid, so with several windows open the print takes this window's own
    // table; its index path hands the report the grid's order.
    const data::WindowTable table = data::shownWindowTable(grid, kLayout);
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("kvtcxp"), table.path, QStringLiteral(" "),
                                                    agingPrintTitle(side), appState().CMONEDAD,
                                                    table.indexPath()),
                                 runner);
}

void openAgingStatement(gui::GridView& grid, AgingSide side, int currency) {
    const xbase::WorkArea* area = grid.area();
    // With no current row it returns silently; the message below is kept for closing rows and
    // blank partner codes.
    if (area == nullptr || area->eof())
        return;
    const QString codigo = area->text("codigo");
    if (!hasAgingStatement(codigo, agingKind(area->text("bd")))) {
        gui::MsgInfo(QStringLiteral("La fila no corresponde a un cliente o proveedor: no hay documentos que "
                                    "mostrar."),
                     QStringLiteral("Atención"));
        return;
    }
    PANTECAR({agingStatementOptions(side, codigo, currency), {}});
}

} // namespace tandoril::analysis
