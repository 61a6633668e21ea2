// The balances per account's window: the options read when it opens, the computation through the
// company's query runner into the window's own tmpacla, the chart of a row.

#include "statements/c_clac.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/helpplan.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/c_scc.h"

namespace tandoril::statements {

namespace {

// These ids link the fields C_CLAC puts on the panel to the values runOptions reads back, so both
// sides must use the same constants.
const QString kFromFilter = QStringLiteral("W_PLAN1");
const QString kToFilter = QStringLiteral("W_PLAN2");

// What the application state held when the window opened. The compute callback keeps its own copy,
// so a later change of the state's month or currency name does not reach a window already open.
struct OpenedWith {
    QString workingMonth;
    QString currencyName;
};

std::vector<gui::GridColumn> columns() {
    const QString picture = QStringLiteral("@Z 9999,999,999.99");
    std::vector<gui::GridColumn> list = {{QStringLiteral("cuenta"), QStringLiteral("Cuenta")},
                                         {QStringLiteral("nombre"), QStringLiteral("Nombre")}};
    list.push_back(
        gui::GridColumn(QStringLiteral("ape"), QStringLiteral("Apertura"), {}, picture).aligned(true));
    // Slot 0 of the month fields is passed over because the opening has its own column above. The
    // headings have no entry for it, hence the shift by one: field 1 goes with kMonthHeadings[0],
    // field 12 with kMonthHeadings[11].
    for (int m = 1; m < kAclaPeriods; ++m)
        list.push_back(gui::GridColumn(QString::fromLatin1(kAclaMonthFields[m]),
                                       QString::fromLatin1(kMonthHeadings[m - 1]), {}, picture)
                           .aligned(true));
    list.push_back(gui::GridColumn(QStringLiteral("tot"), QStringLiteral("Total"), {},
                                   QStringLiteral("@Z 99999,999,999.99"))
                       .aligned(true));
    // A closing column bound to no field: its name is empty, so it is computed and gives blank
    // text for every row.
    list.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return list;
}

gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 1;
    request.points = 12;
    request.labels = {QStringLiteral(" ")};
    request.title = QStringLiteral(" ");
    request.legends = true;
    request.values = true;
    return request;
}

// NLINEAG: the chart of the current row, named by it (twelve zeros without a row).
void drawRowChart(gui::ReportWindow& window) {
    // Works on a copy, so the series set below stay out of the window's definition and each
    // drawing starts from the plain request.
    gui::ChartRequest request = window.definition().chart;
    const xbase::WorkArea* area = window.grid().area();
    if (area == nullptr || area->eof()) {
        request.seriesNames = {QStringLiteral("Resultado")};
        request.data = {QList<double>(12, 0.0)};
    } else {
        QList<double> values;
        // Starting at 1 leaves slot 0 out of the curve. The conversion to double serves the
        // drawing only; the table's figures are not touched.
        for (int m = 1; m < kAclaPeriods; ++m)
            values << area->number(kAclaMonthFields[m]).toDouble();
        request.seriesNames = {area->text("nombre").trimmed()};
        request.data = {values};
    }
    // The series are also left in the application state, set before the chart is drawn.
    AppState& state = appState();
    state.VTIPY = {QStringLiteral(" ")};
    state.WDATS = request.data;
    output::drawChart(&window, request);
}

// An account field: HELPPLAN kind "2" (posting accounts beginning with the text) with its slot; the code
// it accepts or the list picked stands in the field with its name.
gui::FilterField accountField(const QString& id, const char* label, const QString& slot) {
    // The check is stored in the field and runs after this function has returned, so it captures
    // the slot by value.
    return gui::FilterField(id, QString::fromLatin1(label), gui::FilterKind::Code, QString())
        .withPicture(QString(), 10)
        .checkedBy([slot](QString& code, QString& name) {
            if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("2"), slot))
                return false;
            // HELPPLAN hands its answer back through the application state, so these reads must
            // come after the call. Slot "1" is read from W_PLAN1 and P_TEXTO1, any other slot from
            // W_PLAN2 and P_TEXTO2. After a refusal this point is not reached, and neither value
            // is assigned here.
            const AppState& state = appState();
            const bool first = slot == QLatin1String("1");
            code = (first ? state.W_PLAN1 : state.W_PLAN2).trimmed();
            name = (first ? state.P_TEXTO1 : state.P_TEXTO2).trimmed();
            return true;
        });
}

gui::FilterField choice(const char* id, const char* label, const char* first, const char* second) {
    // The texts are decoded as UTF-8 because some carry accents ("&Dólares", "&Gestión"); read as
    // Latin-1 they would come out garbled.
    return gui::FilterField(QString::fromLatin1(id), QString::fromUtf8(label), gui::FilterKind::Options, 1,
                            {QString::fromUtf8(first), QString::fromUtf8(second)});
}

// Joins two sources: the panel's values as they stand at this run, and the working month kept from
// the opening. The ids must match those given to the fields in C_CLAC.
ClacOptions runOptions(const gui::FilterValues& filters, const OpenedWith& opened) {
    ClacOptions options;
    options.from = filters.text(kFromFilter);
    options.to = filters.text(kToFilter);
    options.currency = filters.number(QStringLiteral("NMONEDA"));
    options.period = filters.number(QStringLiteral("NPERIODO"));
    options.level = filters.number(QStringLiteral("NNIVEL"));
    options.view = filters.number(QStringLiteral("NSELE"));
    options.workingMonth = opened.workingMonth;
    return options;
}

} // namespace

std::vector<AclaRow> CALACLA(gui::ReportWindow& window, const ClacOptions& options,
                             const QString& currencyName) {
    AppState& state = appState();
    // The dollar title has a fixed suffix; the other takes the currency name kept from the
    // opening, trimmed because it is joined to the title.
    state.CTEXTO = options.dollars() ? kClacTitle + QStringLiteral(" DOLARES")
                                     : kClacTitle + QLatin1Char(' ') + currencyName.trimmed();
    state.T_A = state.NOMCIA4;
    const std::vector<AclaRow> rows =
        computeClac(options, workFolderUnits(), data::companyQuery(), data::companyStream());
    // The computation is finished before the table is touched; the callback then only writes the
    // ready rows. A null result means the table could not be filled.
    const bool filled =
        data::fillWindowTable(window.workspace(), data::shownWindowTable(window.grid(), kAclaLayout),
                              [&rows](xbase::WorkArea& area) { writeAclaRows(area, rows); }) != nullptr;
    // The grid and the chart are brought up to date even when the fill failed. The refresh comes
    // after the fill, and the chart last, since it reads the grid's current row.
    window.grid().refresh();
    drawRowChart(window);
    // A caller gets the rows only if they reached the table; an empty list can therefore also mean
    // a failed fill.
    return filled ? rows : std::vector<AclaRow>{};
}

void IMPACLA2(gui::ReportWindow& window, const output::ReportRunner& runner) {
    gui::GridView& grid = window.grid();
    // Without a work area there is no table whose path could be given to the report, so nothing is
    // printed.
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid, output::ReportCall(kClacTemplate, data::shownWindowTable(grid, kAclaLayout).path), runner);
}

gui::ReportWindow* C_CLAC(output::ReportRunner runner) {
    AppState& state = appState();
    state.NMONEDA = state.NPERIODO = state.NNIVEL = 1;
    state.CTEXTO = kClacTitle;
    state.W_PLAN1 = state.W_PLAN2 = QString(10, u' ');
    state.P_TEXTO1 = state.P_TEXTO2 = QString(40, u' ');
    // Taken once here and copied into the compute callback below, which runs long after this
    // function has returned.
    const OpenedWith opened{state.W_MMES, state.CMONEDAD};

    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(kAclaLayout, QStringLiteral("TMPACLA"), state.TMPRUTA);
    // The table has to be open and empty before the window is built on its alias; if that fails,
    // no window opens and the caller gets null.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = kClacTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightShort;
    // Two, to match cuenta and nombre, the first two entries of columns(). A column added before
    // them would need this number changed too.
    def.frozenColumns = 2;
    def.filters = {accountField(kFromFilter, "Cuentas 1", QStringLiteral("1")),
                   accountField(kToFilter, "Cuentas 2", QStringLiteral("2")),
                   choice("NMONEDA", "Moneda", "&Soles", "&Dólares"),
                   choice("NPERIODO", "Periodo", "&Mensual", "&Acumulado"),
                   choice("NNIVEL", "Nivel", "&Sin C.C.", "&Con C.C."),
                   choice("NSELE", "Vista", "&Gestión", "&Contable")};
    def.columns = columns();
    def.compute = [opened](gui::ComputeContext& context) {
        CALACLA(context.window, runOptions(context.filters, opened), opened.currencyName);
    };
    def.onEnter = [](gui::ReportWindow& window) { drawRowChart(window); };
    def.buildBar = output::buttonBarFor(QStringLiteral("c_clac"), output::BarKind::Main,
                                        [runner](gui::ReportWindow& window) {
                                            output::BarActions actions;
                                            // The runner is copied into the action, but the window
                                            // is held by reference, so the action must not be
                                            // called once that window is gone.
                                            actions.report = [&window, runner] { IMPACLA2(window, runner); };
                                            return actions;
                                        });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

} // namespace tandoril::statements
