// The monthly operating result's windows: the options read once when the window opens, the run's unit from
// the panel, the company's query runner, the window's own tables, the main and the detail window.

#include "statements/c_tavin.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/c_epg_compute.h"
#include "statements/unitfilter.h"
#include "statements/unitwindow.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace tandoril::statements {

namespace {

const QString kTitle = QStringLiteral("RESULTADO OPERACIONAL MENSUAL");
const QString kModule = QStringLiteral("c_tavin");
// In this picture "@Z" shows a zero amount as blank, so months without movement stay empty in the
// grid.
const QString kAmount = QStringLiteral("@Z 999,999,999");
// Indexed like the months of a result row, 0 being January. The last heading also covers the lines
// resultMonth sends to December from outside that month.
const char* const kMonthHeadings[kResultMonths] = {"Enero",     "Febrero", "Marzo",     "Abril",
                                                   "Mayo",      "Junio",   "Julio",     "Agosto",
                                                   "Setiembre", "Octubre", "Noviembre", "Diciembre"};

// What the window keeps: the options it opened with (the unit of the last run put in), the title of that
// run and the currency text of its prints.
struct TavinSession {
    // Replaced as a whole after a run with a unit, so the detail asks for the same unit and month
    // as the rows on screen.
    MonthlyResultOptions options;
    QString title;
    QString currency;
    // Stays false until the first run with a unit; openDetail does nothing before that, since the
    // table has no computed rows yet.
    bool computed = false;
};

std::vector<gui::GridColumn> columns() {
    std::vector<gui::GridColumn> result = {{QStringLiteral("item"), QStringLiteral("Item")},
                                           {QStringLiteral("nomi"), QStringLiteral("Descripción")}};
    // Composes the field names writeMonthlyResult fills: m = 0 gives "monto01" and m = 11 gives
    // "monto12". A change to the names there has to be made here too.
    for (int m = 0; m < kResultMonths; ++m)
        result.push_back(gui::GridColumn(QStringLiteral("monto%1").arg(m + 1, 2, 10, QLatin1Char('0')),
                                         QString::fromUtf8(kMonthHeadings[m]), {}, kAmount)
                             .aligned(true));
    result.push_back(
        gui::GridColumn(QStringLiteral("montoTT"), QStringLiteral("Total"), {}, kAmount).aligned(true));
    // A last column without a field; its function returns empty text for each row.
    result.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return result;
}

// Plain columns name a field of the detail table, while the computed ones derive their text from
// the current row: dates go through dateCell, numero is cut to 20 characters and rs to 30.
std::vector<gui::GridColumn> detailColumns() {
    return {
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        gui::GridColumn(QString(), QStringLiteral("Fecha D")).computed([](const xbase::WorkArea& row) {
            return dateCell(row, "fechad");
        }),
        {QStringLiteral("doc"), QStringLiteral("T.Doc")},
        gui::GridColumn(QString(), QStringLiteral("Numero")).computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("numero").left(20));
        }),
        gui::GridColumn(QString(), QStringLiteral("R.Social")).computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("rs").left(30));
        }),
        gui::GridColumn(QStringLiteral("debe"), QStringLiteral("Debe"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("haber"), QStringLiteral("Haber"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("saldo"), QStringLiteral("Saldo"), {}, kAmount).aligned(true),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
        {QStringLiteral("moneda"), QStringLiteral("M")},
        gui::GridColumn(QStringLiteral("tc"), QStringLiteral("TC"), {}, QStringLiteral("@Z 999.999"))
            .aligned(true),
        gui::GridColumn(QString(), QStringLiteral("Fecha")).computed([](const xbase::WorkArea& row) {
            return dateCell(row, "fecha");
        }),
        {QStringLiteral("t"), QStringLiteral("T")},
        gui::GridColumn(QStringLiteral("vou"), QStringLiteral("Vou"), {}, QStringLiteral("99999"))
            .aligned(false),
        {QStringLiteral("mesv"), QStringLiteral("Mes")},
    };
}

// The fixed part of the chart request. The title, the labels and the data are missing here because
// they depend on the run; CALCCX adds them to a copy.
gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 1;
    request.seriesNames = {QStringLiteral("Resultado")};
    request.kind = QStringLiteral("largo");
    request.legends = true;
    request.values = true;
    return request;
}

// Gives "01" to "12", one label for each of the twelve values of the series.
QStringList monthLabels() {
    QStringList labels;
    for (int m = 1; m <= kResultMonths; ++m)
        labels << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return labels;
}

// The concept comes from the row the grid's table stands on, the unit and month from the last run.
// A unit typed into the panel but not yet processed therefore has no effect on the detail.
void openDetail(gui::ReportWindow& window, const TavinSession& session) {
    const xbase::WorkArea* area = window.grid().area();
    if (!session.computed || area == nullptr || area->eof())
        return;
    DATOSCCX(session.options, area->text("item"));
}

} // namespace

gui::ReportWindow* C_TAVIN() {
    AppState& state = appState();
    // The shared unit code and unit name start blank, at widths of 10 and 30, whatever an earlier
    // window left in them.
    state.W_CC = QString(10, u' ');
    state.P_CC = QString(30, u' ');

    xbase::Workspace& ws = xbase::Workspace::instance();
    // Asks for a table and alias not in use, which lets several of these windows stand open side
    // by side.
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccs"), QStringLiteral("TMPccs"), state.TMPRUTA);
    // The table must be open before the window is, because the definition below refers to it by
    // its alias.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    // Shared ownership, because the callbacks below run after this function has returned and all
    // of them need the same session.
    auto session = std::make_shared<TavinSession>();
    // Copied once: a later change of the working month or the currency in the application state
    // does not reach this window.
    session->options.workingMonth = state.W_MMES;
    session->currency = state.CMONEDAD;
    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2; // the row's name stays in view beside the months
    def.filters = {unitFilterField()};
    def.check = unitGiven;
    def.columns = columns();
    def.compute = [session](gui::ComputeContext& context) {
        // Works on a copy, so a run refused for a blank unit leaves the session, and with it the
        // detail and the report title, at the previous run.
        MonthlyResultOptions options = session->options;
        options.unit = unitCode(context.filters.text(kUnitFilter));
        // The title as the unit field and its name stand, padded.
        const QString title = options.unit + u' ' + unitFilterName(context.window).leftJustified(30, u' ');
        CALCCX(context.window, options, title);
        // The same test CALCCX makes before it changes anything; the session moves on just when
        // the table and the chart did.
        if (!options.unit.trimmed().isEmpty()) {
            session->options = options;
            session->title = title;
            session->computed = true;
        }
    };
    const auto detail = [session](gui::ReportWindow& window) { openDetail(window, *session); };
    def.onEnter = detail;
    def.onDoubleClick = detail;
    // The action reads the session when the button is pressed, not when the bar is built, so the
    // report carries the title of the latest run.
    def.buildBar = output::buttonBarFor(kModule, output::BarKind::Main, [session](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window, session] { IMPACCX(window.grid(), session->title, session->currency); };
        return actions;
    });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

UnitResult CALCCX(gui::ReportWindow& window, const MonthlyResultOptions& options, const QString& title) {
    // Returns before the table and the chart are touched; the previous statement stays on screen.
    if (options.unit.trimmed().isEmpty()) {
        gui::MsgAlert(QStringLiteral("Debe ingresar un Centro de Costos"), QStringLiteral("Atención"));
        return {};
    }
    // No return here: the computation below refuses this month as well and gives the fixed rows at
    // zero, which replace the figures of the earlier run.
    if (!isWorkingMonth(options.workingMonth))
        gui::MsgStop(QStringLiteral("El mes de trabajo \"%1\" no es válido: debe ir de 00 a 13.")
                         .arg(options.workingMonth),
                     QStringLiteral("Atención"));
    UnitResult result = computeMonthlyResult(options, data::companyStream());
    // Finds the table behind this window's own grid, as the alias differs from window to window.
    const data::WindowTable table = data::shownWindowTable(window.grid(), QStringLiteral("tmpccs"));
    // When the table cannot be filled, the result is replaced by that of default options. Their
    // unit is blank, so the computation returns the zero rows without calling the empty stream,
    // and the chart shows zeros.
    if (data::fillWindowTable(window.workspace(), table, [&result](xbase::WorkArea& area) {
            writeMonthlyResult(area, result);
        }) == nullptr)
        result = computeMonthlyResult({}, {});
    window.grid().refresh();
    // A copy of the definition's chart, so the title and data of this run do not stay in the
    // definition.
    gui::ChartRequest request = window.definition().chart;
    request.title = title;
    request.labels = monthLabels();
    // One series, matching the single name set in chart().
    request.data = {monthlyResultValues(result)};
    output::drawChart(&window, request);
    return result;
}

gui::ReportWindow* DATOSCCX(const MonthlyResultOptions& options, const QString& item) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccd"), QStringLiteral("TMPccd"), appState().TMPRUTA);
    // Read in full before the table is filled. A failed query arrives here as an empty list, so
    // the window still opens, without rows.
    const std::vector<ConceptLine> lines = computeMonthlyConceptLines(options, item, data::companyQuery());
    if (data::fillWindowTable(ws, table,
                              [&lines](xbase::WorkArea& area) { writeConceptLines(area, lines); }) == nullptr)
        return nullptr;

    // Taken when the detail opens and held by the print action; it may differ from the currency
    // the main window captured earlier.
    const QString currency = appState().CMONEDAD;
    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = kTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::DetailFull;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    def.statusTitle = true;
    def.buildBar =
        output::buttonBarFor(kModule, output::BarKind::Detail, [currency](gui::ReportWindow& window) {
            output::BarActions actions;
            actions.report = [&window, currency] { IMPCCDX(window.grid(), kTitle, currency); };
            return actions;
        });
    def.style = output::windowStyle();
    def.style.defaultColors = true;
    return gui::openReportWindow(std::move(def), ws);
}

void IMPACCX(gui::GridView& grid, const QString& title, const QString& currency,
             const output::ReportRunner& runner) {
    // A grid without a table has nothing to print, and the path below is looked up through the
    // grid.
    if (grid.area() == nullptr)
        return;
    // The report gets the path of the table the grid shows, so it prints the rows as the last run
    // wrote them and computes nothing again.
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("kvtrom"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccs")).path, QStringLiteral(" "),
                           title, currency),
        runner);
}

void IMPCCDX(gui::GridView& grid, const QString& title, const QString& currency,
             const output::ReportRunner& runner) {
    // The same guard as in IMPACCX, here for the detail's table.
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("kvgnr2d"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccd")).path, QStringLiteral(" "),
                           title, currency),
        runner);
}

} // namespace tandoril::statements
