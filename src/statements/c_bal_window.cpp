// The operating result's windows: reads the panel into the run's unit, computes through the company's
// query runner, fills the window's own tables and declares the main and the detail window.

#include "statements/c_bal.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/unitfilter.h"
#include "statements/unitwindow.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace tandoril::statements {

namespace {

const QString kTitle = QStringLiteral("RESULTADO OPERACIONAL");
const QString kModule = QStringLiteral("c_bal");
// The @Z blanks a zero amount, and without decimals in the picture the amounts show whole, while
// the share column has a picture of its own with two.
const QString kAmount = QStringLiteral("@Z 999,999,999");

// What the window keeps of its last run: the unit, the title it was shown under and its base, which the
// detail and the print use whatever the panel holds meanwhile.
struct BalSession {
    // Blank until the first run with a unit; openDetail takes that as nothing to detail.
    QString unit;
    QString title;
    // Income of 1,000 against expenses of -600 gives a base of 1,000; income of 500 against -800
    // gives 800.
    Decimal base;
};

std::vector<gui::GridColumn> columns() {
    return {
        {QStringLiteral("item"), QStringLiteral("Item")},
        {QStringLiteral("nomi"), QStringLiteral("Descripción")},
        gui::GridColumn(QStringLiteral("monto"), QStringLiteral("Monto"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("monto2"), QStringLiteral("%"), {}, QStringLiteral("@Z 9999,999.99"))
            .aligned(true),
        gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            return xbase::FieldValue(QString());
        }),
    };
}

// The cuts of numero to 20 characters and rs to 30 happen in the computed cells alone, so the rows
// written by writeConceptLines are not shortened here.
std::vector<gui::GridColumn> detailColumns() {
    return {
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        gui::GridColumn(QString(), QStringLiteral("Fecha D")).computed([](const xbase::WorkArea& row) {
            return dateCell(row, "fechad");
        }),
        {QStringLiteral("doc"), QStringLiteral("T.Doc")},
        gui::GridColumn(QString(), QStringLiteral("Número")).computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("numero").left(20));
        }),
        gui::GridColumn(QString(), QStringLiteral("R.Social")).computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("rs").left(30));
        }),
        gui::GridColumn(QStringLiteral("debe"), QStringLiteral("Debe"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("haber"), QStringLiteral("Haber"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("saldo"), QStringLiteral("Saldo"), {}, kAmount).aligned(true),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
        gui::GridColumn(QString(), QStringLiteral("Fecha")).computed([](const xbase::WorkArea& row) {
            return dateCell(row, "fecha");
        }),
        {QStringLiteral("t"), QStringLiteral("T")},
        gui::GridColumn(QStringLiteral("vou"), QStringLiteral("Vou"), {}, QStringLiteral("99999"))
            .aligned(false),
        {QStringLiteral("moneda"), QStringLiteral("M")},
        gui::GridColumn(QStringLiteral("tc"), QStringLiteral("TC"), {}, QStringLiteral("999.999"))
            .aligned(true),
        {QStringLiteral("mesv"), QStringLiteral("Mes")},
    };
}

// Holds just the settings that stay the same between runs; CALCC adds title, labels and values to
// a copy on each run.
gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 4;
    request.seriesNames = {QStringLiteral("Resultado")};
    request.legends = true;
    request.values = true;
    return request;
}

// Takes the unit and title from the session, not from the panel, so the detail belongs to the rows
// on screen even after another unit has been typed. Nothing opens before a first run or when the
// cursor is past the last row.
void openDetail(gui::ReportWindow& window, const BalSession& session) {
    const xbase::WorkArea* area = window.grid().area();
    if (session.unit.trimmed().isEmpty() || area == nullptr || area->eof())
        return;
    // A blank item is passed on deliberately: on the fixed rows and "Sin concepto" it asks for the
    // lines of accounts without concept.
    DATOSCC(session.unit, area->text("item"), session.title);
}

} // namespace

// Blanks W_CC and P_CC first, so they are reset even when the table cannot be opened and null is
// returned. The table has to be open and empty before the window is defined over its alias; its
// rows arrive later, through the compute callback.
gui::ReportWindow* C_BAL() {
    AppState& state = appState();
    state.W_CC = QString(10, u' ');
    state.P_CC = QString(30, u' ');

    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccs"), QStringLiteral("TMPccs"), state.TMPRUTA);
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    // Shared because the callbacks below are kept in the window's definition and run after this
    // function's locals are gone. Each call makes a new session, so two open windows do not mix
    // their units.
    auto session = std::make_shared<BalSession>();
    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 1;
    def.filters = {unitFilterField()};
    def.check = unitGiven;
    def.columns = columns();
    def.compute = [session](gui::ComputeContext& context) {
        const QString unit = unitCode(context.filters.text(kUnitFilter));
        // Unit "0101      " with the name "Ventas" gives "0101 Ventas"; the same text heads the
        // chart, the detail and the print.
        const QString title = unit.trimmed() + u' ' + unitFilterName(context.window);
        const UnitResult result = CALCC(context.window, unit, title);
        // A blank unit leaves the earlier session in place, matching the table, which CALCC does
        // not touch in that case. When filling the table fails, the new unit is still stored, with
        // a base of zero.
        if (!unit.trimmed().isEmpty())
            *session = {unit, title, result.base()};
    };
    const auto detail = [session](gui::ReportWindow& window) { openDetail(window, *session); };
    def.onEnter = detail;
    def.onDoubleClick = detail;
    // The print action holds the session itself, not copies of its fields, so each use prints the
    // title and base of the latest run, although the bar is built with the window.
    def.buildBar = output::buttonBarFor(kModule, output::BarKind::Main, [session](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window, session] { IMPACC(window.grid(), session->title, session->base); };
        return actions;
    });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Computes first and writes afterwards, so the table is filled from a finished result, and then
// brings grid and chart into line with it. The caller needs the returned result for the base.
UnitResult CALCC(gui::ReportWindow& window, const QString& unit, const QString& title) {
    // Leaves before the table, grid and chart are touched; the empty result returned here lacks
    // even the fixed rows.
    if (unit.trimmed().isEmpty()) {
        gui::MsgAlert(QStringLiteral("Debe ingresar un Centro de Costos"), QStringLiteral("Atención"));
        return {};
    }
    UnitResult result = computeUnitResult(unit, data::companyStream());
    // Asks the grid for its own table instead of choosing a free one again, so the rows land in
    // the table this window shows.
    const data::WindowTable table = data::shownWindowTable(window.grid(), QStringLiteral("tmpccs"));
    // If the table cannot be filled, the result falls back to the fixed rows at zero, so the chart
    // and the caller's base do not show amounts the table never received. The empty stream is
    // harmless, as a blank unit reads nothing.
    if (data::fillWindowTable(window.workspace(), table,
                              [&result](xbase::WorkArea& area) { writeUnitResult(area, result); }) == nullptr)
        result = computeUnitResult(QString(), {});
    window.grid().refresh();
    // A copy, so the definition's chart keeps its bare settings for the next run. Labels and
    // values must come from the same result, since they are matched by position.
    gui::ChartRequest request = window.definition().chart;
    request.title = title;
    request.labels = unitResultLabels(result);
    request.data = {unitResultValues(result)};
    output::drawChart(&window, request);
    return result;
}

// Unlike the main window, this one has no filters and no compute callback: the lines are read and
// written once, before the window opens, and later runs of the main window do not change them.
// Returns null, opening nothing, when the table cannot be filled.
gui::ReportWindow* DATOSCC(const QString& unit, const QString& item, const QString& title) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccd"), QStringLiteral("TMPccd"), appState().TMPRUTA);
    const std::vector<ConceptLine> lines = computeConceptLines(unit, item, data::companyQuery());
    if (data::fillWindowTable(ws, table,
                              [&lines](xbase::WorkArea& area) { writeConceptLines(area, lines); }) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = title;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::DetailFull;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    // The title is captured by value because the parameter is a reference that may be gone when
    // the bar is used.
    def.buildBar = output::buttonBarFor(kModule, output::BarKind::Detail, [title](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window, title] { IMPCCD(window.grid(), title); };
        return actions;
    });
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// The base comes from the caller, as the table holds the shares but not the amount they were taken
// from. Without a work area behind the grid nothing is printed.
void IMPACC(gui::GridView& grid, const QString& title, const Decimal& base,
            const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("kvtro"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccs")).path, base.toString(7),
                           title, QStringLiteral(" ")),
        runner);
}

// Same path as IMPACC with the detail's own template and table; a blank stands where the base
// would go, as detail lines have no share.
void IMPCCD(gui::GridView& grid, const QString& title, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("kvgnr1d"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccd")).path, QStringLiteral(" "),
                           title, QStringLiteral("  ")),
        runner);
}

} // namespace tandoril::statements
