#include "analysis/c_fluj.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/windowtable.h"
#include "data/worktables.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("FLUJO DE CAJA ");
const QString kLayout = QStringLiteral("tmpfc");
const QString kAlias = QStringLiteral("TMPFC");
const QString kSeries = QStringLiteral("Flujo");
const QString kPeriodFilter = QStringLiteral("NPERIODO");
constexpr const char* kPicture = "@Z 9999,999,999";
constexpr int kFirstPeriodColumn = 1; // the grid column of p1

// What the window computes with and its last result, kept with the window: another window writing
// W_FECHA1 or NMONEDA after this one opened changes neither its figures nor its drill-downs.
struct FlowWindowState {
    data::WindowTable table;
    CashFlowOptions options;
    CashFlow flow;
};
using SharedState = std::shared_ptr<FlowWindowState>;

// tmpfc of the work folder under TMPFC: one table for the window and the dashboard, never numbered, so
// that the dashboard shows what the window computed last.
data::WindowTable flowTable(const QString& folder) {
    return {kAlias, QDir(folder).filePath(kLayout), kLayout};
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

// What tmpfc holds from now on, for every window that shows it.
void noteTableFill(const QDate& start, const CashFlowPeriods& periods, const QStringList& periodTexts) {
    CashFlowTableFill& shown = appState().flowTableFill;
    shown = {start, periods, periodTexts, shown.fill + 1};
}

// The cash flow of the options, worked out while tmpfc is being rewritten.
using CashFlowCompute = std::function<CashFlow()>;

// Computes the options through CSQL, rewrites tmpfc (left open shared on its first row) and hands the
// result over to the application state: T_FECHA, T_SEM and T_S1 for the dashboard, the print titles and
// the chart fields. `previous` is the row list of the last computation.
CashFlow fillCashFlow(const CashFlowOptions& options, xbase::Workspace& ws, const data::WindowTable& table,
                      const std::vector<CashFlowRow>& previous, const CashFlowCompute& compute) {
    AppState& state = appState();
    state.WTIPS = 1;
    state.WTIPGRA = 2;
    state.CTEXTO = QStringLiteral("FLUJO DE CAJA ") + state.CMONEDAD.trimmed();
    state.T_A = state.NOMCIA4;

    CashFlow flow;
    const bool filled = data::fillWindowTable(ws, table, [&](xbase::WorkArea& area) {
                            flow = compute();
                            writeCashFlow(area, flow.tableRows);
                        }) != nullptr;
    state.ODBF = sql::RecordSet(); // the window keeps its work table, not the rows it was computed from
    if (!filled) {
        // Without its table nothing is computed: the periods move on, the amounts stay those of the last
        // computation.
        flow = {};
        flow.periods = cashFlowPeriods(options.kind, options.start);
        flow.periodTexts = cashFlowPeriodTexts(flow.periods);
        flow.rows = previous;
        flow.running = cashFlowRunning(flow.rows);
    }
    if (filled)
        noteTableFill(options.start, flow.periods, flow.periodTexts);
    state.T_FECHA = flow.periods;
    if (options.kind != Daily) // weekly and monthly
        state.W_FECHA2 = flow.periods[0].first;
    state.T_S1 = flow.rows;
    state.T_SEM = flow.periodTexts;
    state.VTIPY = flow.periodTexts;
    state.WDATS = {flow.running};
    return flow;
}

gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 2;
    request.seriesNames = {kSeries};
    request.legends = true;
    request.values = true;
    return request;
}

// The running total under the title of the window's kind of period.
void drawRunningTotal(gui::ReportWindow& window, const FlowWindowState& held) {
    gui::ChartRequest request = window.definition().chart;
    request.title = cashFlowChartTitle(held.options.kind);
    request.labels = held.flow.periodTexts;
    request.data = {held.flow.running};
    output::drawChart(&window, request);
}

// CALFC in the window: the computation, then the period headings, the grid and the chart.
void computeInWindow(FlowWindowState& held, gui::ReportWindow& window) {
    appState().NPERIODO = held.options.kind;
    const CashFlowOptions& options = held.options;
    held.flow = fillCashFlow(options, window.workspace(), held.table, held.flow.rows, [&options] {
        return computeCashFlow(options, data::companyQuery(), data::companyStream(), data::FECHASQL2);
    });
    gui::GridView& grid = window.grid();
    for (int p = 1; p < 6; ++p)
        grid.setHeading(kFirstPeriodColumn + p, held.flow.periodTexts.value(p));
    grid.refresh();
    drawRunningTotal(window, held);
    if (xbase::WorkArea* area = window.workspace().select(held.table.alias))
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
    EcarOptions statement;
    statement.mode = 2;
    statement.name = area->text("nombre");
    statement.stateText = kEveryState;
    statement.from = options.start;
    statement.to = last.isValid() ? last : options.start;
    statement.currency = options.currency;
    if (byConcept) {
        statement.code = area->text("icg");
        statement.partner = QStringLiteral("000");
        PANTECAR({statement, {}});
        return;
    }
    statement.code = area->text("cuenta");
    QPointer<gui::ReportWindow> guard(&window);
    PANTECAR({statement, [guard, held] {
                  if (!guard)
                      return;
                  held->options.kind = selectedKind(guard->filterValues(), held->options.kind);
                  computeInWindow(*held, *guard);
                  guard->grid().refresh();
              }});
}

// The print's copy of tmpfc beside it ("tmpfcimp"): the rows as the grid shows them, each with the first
// days of the six periods in s1..s6, since a template heads its columns with the fields of the rows it
// prints and the titles hold the dates run together. The path, or an empty text when it cannot be written.
QString writePrintTable(xbase::Workspace& ws, const data::WindowTable& table, const QStringList& periods) {
    xbase::WorkArea* source = ws.find(table.alias);
    if (source == nullptr)
        return {};
    std::vector<xbase::FieldSpec> fields = data::localTable(kLayout)->fields;
    const std::vector<xbase::FieldSpec> copied = fields;
    for (int p = 1; p <= 6; ++p)
        fields.push_back({QStringLiteral("s%1").arg(p), xbase::FieldType::Character, 10, 0});
    const QString path = QFileInfo(table.path).dir().filePath(QStringLiteral("tmpfcimp"));
    const QString alias = QStringLiteral("TMPFCIMP");
    const xbase::SavedArea saved(ws);
    try {
        ws.createTable(path, fields);
        xbase::WorkArea& print = ws.use(path, alias, xbase::OpenOptions(xbase::Share::Exclusive));
        const std::uint32_t kept = source->eof() ? 0 : source->recNo();
        for (source->goTop(); !source->eof(); source->skip()) {
            if (!print.tryAppend())
                break;
            for (const xbase::FieldSpec& field : copied)
                print.setValue(field.name, source->value(field.name));
            for (int p = 1; p <= 6; ++p)
                print.setText(QStringLiteral("s%1").arg(p), periods.value(p - 1));
        }
        if (kept != 0)
            source->goTo(kept);
        ws.close(alias);
    } catch (const xbase::Error& error) {
        ws.close(alias);
        gui::MsgStop(error.message());
        return {};
    }
    return path;
}

// IMPFC: tmpfc through the template "kvtfc", its columns headed by the window's periods; the titles are
// the period dates and the currency.
void IMPFC(gui::GridView& grid, const FlowWindowState& held) {
    const QStringList& sem = held.flow.periodTexts;
    const QString title1 = sem.value(0) + sem.value(1) + sem.value(2);
    const QString title2 = sem.value(3) + sem.value(4) + sem.value(5);
    const QString title3 = held.options.currency == 1 ? appState().CMONEDAD : QStringLiteral("Dolares");
    const QString printed = writePrintTable(grid.model().workspace(), held.table, sem);
    if (printed.isEmpty())
        return;
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("kvtfc"), printed, title1, title2, title3),
                                 output::reporteRunner());
}

} // namespace

gui::ReportWindow* C_FLUJ() {
    AppState& state = appState();
    state.W_CAMBIO = false;
    state.CTEXTO = kTitle;
    const QDate today = shell::today();
    auto held = std::make_shared<FlowWindowState>();
    held->table = flowTable(state.TMPRUTA);
    held->options = {1, Weekly, today, state.WX_TC};
    // Until the first computation the period headings are today's date.
    held->flow.periodTexts = QStringList(QList<QString>(6, today.toString(QStringLiteral("dd/MM/yyyy"))));
    state.T_SEM = held->flow.periodTexts;
    state.NMONEDA = held->options.currency;
    state.W_FECHA1 = today;
    state.NPERIODO = held->options.kind;

    xbase::Workspace& ws = xbase::Workspace::instance();
    if (data::openEmptied(ws, held->table) == nullptr)
        return nullptr;
    noteTableFill(today, {}, held->flow.periodTexts);

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = held->table.alias;
    def.closes = QStringList{}; // tmpfc stays open for the dashboard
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
    def.buildBar = output::buttonBarFor(QStringLiteral("c_fluj"), output::BarKind::Main,
                                        [held](gui::ReportWindow& window) {
                                            output::BarActions actions;
                                            actions.report = [&window, held] { IMPFC(window.grid(), *held); };
                                            return actions;
                                        });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

void CALFC(int currency, int kind, const QDate& start, const ChunkRead& chunkRead) {
    const AppState& state = appState();
    const CashFlowOptions options{currency, kind, start, state.WX_TC};
    fillCashFlow(options, xbase::Workspace::instance(), flowTable(state.TMPRUTA), state.T_S1, [&] {
        return computeCashFlow(options, data::companyQuery(), data::companyStream(), data::FECHASQL2,
                               chunkRead);
    });
}

void CALFC(const CashFlowOptions& options, const CashFlow& computed) {
    fillCashFlow(options, xbase::Workspace::instance(), flowTable(appState().TMPRUTA), appState().T_S1,
                 [&computed] { return computed; });
}

} // namespace tandoril::analysis
