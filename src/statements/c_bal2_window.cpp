// The expenses by business unit's windows: the dates and the currency name read when the window opens,
// the run's account, range and currency from the panel, the company's query runner, the window's own
// tables, the main and the detail window.

#include "statements/c_bal2.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/helpplan.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/waitmsg.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/c_scc.h"
#include "statements/unitwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <memory>

namespace tandoril::statements {

namespace {

const QString kModule = QStringLiteral("c_bal2");
// The name is also the stem of the label that accountName looks up, so the two have to change
// together.
const QString kAccountFilter = QStringLiteral("W_PLAN");
const QString kFromFilter = QStringLiteral("fecha1");
const QString kToFilter = QStringLiteral("fecha2");
const QString kCurrencyFilter = QStringLiteral("NMONEDA");
// The @Z function shows a zero as blank, so headings carry no amount and a detail line shows only
// the side it uses.
const QString kAmount = QStringLiteral("@Z 999,999,999.99");

// What the window keeps: the currency name it opened with, and of its last run the options, the title
// and the total, which the "%" column, the detail and the print use whatever the panel holds meanwhile.
struct Bal2Session {
    QString currencyName;
    UnitExpenseOptions options;
    QString title;
    Decimal total;
};

// Fills the untitled last column with empty text, whatever the row.
xbase::FieldValue blank(const xbase::WorkArea&) {
    return xbase::FieldValue(QString());
}

// The "%" column holds the session by shared pointer and reads its total each time a cell is
// computed. A new run therefore changes the shares without rebuilding the columns, and the session
// lives as long as they do.
std::vector<gui::GridColumn> columns(const std::shared_ptr<const Bal2Session>& session) {
    return {
        {QStringLiteral("item"), QStringLiteral("Item")},
        {QStringLiteral("nomi"), QStringLiteral("Descripción")},
        gui::GridColumn(QStringLiteral("monto"), QStringLiteral("Monto"), {}, kAmount).aligned(true),
        gui::GridColumn(QString(), QStringLiteral("%"), {}, QStringLiteral("@Z 9999.999"))
            .computed([session](const xbase::WorkArea& row) {
                // Computed from monto instead of read from monto2, because the table keeps two
                // decimals and this column shows three.
                return xbase::FieldValue(
                    unitExpenseShare(row.number("monto"), session->total).value_or(Decimal()));
            })
            .aligned(true),
        gui::GridColumn(QString(), QStringLiteral(" ")).computed(blank),
    };
}

// The fields are those writeConceptLines fills; codigo holds the unit here, since unitExpenseLines
// puts it there.
std::vector<gui::GridColumn> detailColumns() {
    return {
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        gui::GridColumn(QString(), QStringLiteral("Fecha")).computed([](const xbase::WorkArea& row) {
            return dateCell(row, "fecha");
        }),
        {QStringLiteral("t"), QStringLiteral("T")},
        gui::GridColumn(QStringLiteral("vou"), QStringLiteral("Vou"), {}, QStringLiteral("99999")),
        gui::GridColumn(QStringLiteral("debe"), QStringLiteral("Debe"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("haber"), QStringLiteral("Haber"), {}, kAmount).aligned(true),
        gui::GridColumn(QStringLiteral("saldo"), QStringLiteral("Saldo"), {}, kAmount).aligned(true),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
        {QStringLiteral("mesv"), QStringLiteral("Mes")},
    };
}

// Only the fixed settings; CALCC2 copies this request from the window's definition and adds the
// labels and values of each run.
gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 4;
    request.seriesNames = {QStringLiteral("Resultado")};
    request.legends = true;
    request.values = true;
    return request;
}

// The account field: blank, or accepted by HELPPLAN as a prefix (kind "5") into W_PLAN and P_TEXTO; the
// code it accepts or the one picked stands in the field with its name.
gui::FilterField accountField() {
    return gui::FilterField(kAccountFilter, QStringLiteral("Cuenta"), gui::FilterKind::Code, QString())
        .withPicture(QString(), 10)
        .checkedBy([](QString& code, QString& name) {
            AppState& state = appState();
            // Blank is accepted while the field is being edited, so the user can clear it; the run
            // itself refuses it later.
            if (code.trimmed().isEmpty()) {
                state.W_PLAN = QString(10, u' ');
                state.P_TEXTO = QString(30, u' ');
                code.clear();
                name.clear();
                return true;
            }
            if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("5"), QStringLiteral("0")))
                return false;
            // HELPPLAN hands its answer back through the application state, so the field is
            // refilled from there and not from what was typed.
            code = state.W_PLAN.trimmed();
            name = state.P_TEXTO.trimmed();
            return true;
        });
}

// The currency is the number of the chosen option as it stands, so the order of the choices in
// C_BAL2's filter must agree with UnitExpenseOptions: 1 local, 2 dollars.
UnitExpenseOptions runOptions(const gui::FilterValues& filters) {
    UnitExpenseOptions options;
    options.account = filters.text(kAccountFilter);
    options.from = filters.date(kFromFilter);
    options.to = filters.date(kToFilter);
    options.currency = filters.number(kCurrencyFilter);
    return options;
}

// Reads the name shown beside the account field, found by the label's object name. Without such a
// label the title simply has no account name.
QString accountName(const gui::ReportWindow& window) {
    const auto* label = window.findChild<QLabel*>(kAccountFilter + QStringLiteral("_nombre"));
    return label != nullptr ? label->text().trimmed() : QString();
}

} // namespace

// Account "63" named "Servicios" gives "63 Servicios DOLARES" in dollars, and "63 Servicios Soles"
// when the currency name is "Soles"; both end in two spaces.
QString unitExpenseTitle(const UnitExpenseOptions& options, const QString& accountName,
                         const QString& currencyName) {
    const QString head = options.account.trimmed() + u' ' + accountName.trimmed();
    return options.dollars() ? head + QStringLiteral(" DOLARES  ")
                             : head + u' ' + currencyName.trimmed() + QStringLiteral("  ");
}

// Opens the main window: clears the shared account, prepares an empty table, then describes
// filters, columns and actions. The definition's callbacks run after this function has returned,
// so they share the session by pointer and hold their own copy of the runner.
gui::ReportWindow* C_BAL2(output::ReportRunner runner) {
    AppState& state = appState();
    state.W_PLAN = QString(10, u' ');
    state.P_TEXTO = QString(30, u' ');
    const QDate today = shell::today();
    // Text that is not a number converts to 0, and the start date then falls back to 1 January of
    // the current year.
    const int year = state.NOMCIA4.trimmed().toInt();

    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccs"), QStringLiteral("TMPccs"), state.TMPRUTA);
    // Without its table the window is not opened and the caller gets null.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    auto session = std::make_shared<Bal2Session>();
    session->currencyName = state.CMONEDAD;
    gui::ReportWindowDefinition def;
    def.title = kBal2Title;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightShort;
    def.frozenColumns = 1;
    def.filters = {
        accountField(),
        {kFromFilter, QStringLiteral("F.inicio : "), gui::FilterKind::Date,
         QDate(year > 0 ? year : today.year(), 1, 1)},
        {kToFilter, QStringLiteral("F.término: "), gui::FilterKind::Date, today},
        gui::FilterField(kCurrencyFilter, QStringLiteral("Moneda"), gui::FilterKind::Options, 1,
                         {QStringLiteral("&Soles"), QStringLiteral("&Dólares")}),
    };
    def.columns = columns(session);
    // A blank account is refused before anything is computed.
    def.check = [](const gui::FilterValues& values) -> std::optional<QString> {
        if (!runOptions(values).account.trimmed().isEmpty())
            return std::nullopt;
        gui::MsgAlert(QStringLiteral("Debe ingresar una Cuenta"), QStringLiteral("Atención"));
        return kAccountFilter;
    };
    // The session is replaced only after CALCC2 returns, so the "%" column, the detail and the
    // print move to the new run together. The currency name is carried over because the assignment
    // overwrites the whole struct.
    def.compute = [session](gui::ComputeContext& context) {
        const UnitExpenseOptions options = runOptions(context.filters);
        const UnitExpenses result = CALCC2(context.window, options);
        if (options.account.trimmed().isEmpty())
            return; // the alert was shown; the window keeps its last run
        *session = {session->currencyName, options,
                    unitExpenseTitle(options, accountName(context.window), session->currencyName),
                    result.total};
        // CALCC2 refreshed the grid while the session still held the previous total; this second
        // refresh recomputes the "%" column with the new one.
        context.window.grid().refresh();
    };
    // Works from the options of the last run, not from the panel. Before the first run those have
    // no account, so isUnitExpenseRun is false and nothing opens.
    const auto detail = [session, runner](gui::ReportWindow& window) {
        const xbase::WorkArea* area = window.grid().area();
        if (isUnitExpenseRun(session->options) && area != nullptr && !area->eof())
            DATOSCC2(session->options, area->text("item"), runner);
    };
    def.onEnter = detail;
    def.onDoubleClick = detail;
    def.buildBar =
        output::buttonBarFor(kModule, output::BarKind::Main, [session, runner](gui::ReportWindow& window) {
            output::BarActions actions;
            // Title, total and currency are read from the session when the button is pressed, so
            // the print matches the run on screen. The window is captured by reference, so the
            // action must not outlive it.
            actions.report = [&window, session, runner] {
                IMPACC2(window.grid(), session->title, session->total,
                        session->options.dollars() ? QStringLiteral("Dolares") : session->currencyName,
                        runner);
            };
            return actions;
        });
    def.chart = chart();
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Computes a run, stores it in the window's table and redraws grid and chart. The result goes back
// to the caller, which needs its total. A blank account returns before table or chart is touched.
UnitExpenses CALCC2(gui::ReportWindow& window, const UnitExpenseOptions& options) {
    if (options.account.trimmed().isEmpty()) {
        gui::MsgAlert(QStringLiteral("Debe ingresar una Cuenta"), QStringLiteral("Atención"));
        return {};
    }
    const gui::WaitCursor wait;
    UnitExpenses result = computeUnitExpenses(options, workFolderUnits(), data::companyStream());
    const data::WindowTable table = data::shownWindowTable(window.grid(), QStringLiteral("tmpccs"));
    // When the table cannot be filled, the result is swapped for the zero rows of an empty run, so
    // the chart and the returned total do not show figures the table lacks.
    if (data::fillWindowTable(window.workspace(), table, [&result](xbase::WorkArea& area) {
            writeUnitExpenses(area, result);
        }) == nullptr)
        result = computeUnitExpenses({}, {}, {});
    window.grid().refresh();
    // A run without units shows an empty pie, never the previous run's.
    gui::ChartRequest request = window.definition().chart;
    request.labels = unitExpenseLabels(result);
    // The outer list holds the series; there is one, with a value for each label.
    request.data = {unitExpenseValues(result)};
    output::drawChart(&window, request);
    return result;
}

// Asks whether to list every unit or only the one in the chosen row, then opens the detail
// accordingly.
gui::ReportWindow* DATOSCC2(const UnitExpenseOptions& options, const QString& item,
                            output::ReportRunner runner) {
    const bool allUnits = gui::MsgYesNo(QStringLiteral("Todos los Códigos"), QStringLiteral("Selección"));
    return C_CUEN2(options, item, allUnits, std::move(runner));
}

// Reads the lines first and fills the table afterwards; if the fill fails, no window opens and
// null is returned. A query that fails gives no lines, so the window then opens empty.
gui::ReportWindow* C_CUEN2(const UnitExpenseOptions& options, const QString& item, bool allUnits,
                           output::ReportRunner runner) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpccd"), QStringLiteral("TMPccd"), appState().TMPRUTA);
    std::vector<ConceptLine> lines;
    {
        // The block limits the wait cursor to the reading of the lines.
        const gui::WaitCursor wait;
        lines = computeUnitExpenseLines(options, item, allUnits, data::companyQuery());
    }
    if (data::fillWindowTable(ws, table,
                              [&lines](xbase::WorkArea& area) { writeConceptLines(area, lines); }) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = kBal2Title;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::DetailTall;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    def.buildBar =
        output::buttonBarFor(kModule, output::BarKind::Detail, [runner](gui::ReportWindow& window) {
            output::BarActions actions;
            actions.report = [&window, runner] { IMPCCD2(window.grid(), runner); };
            return actions;
        });
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Prints from the table this grid is showing, passing its path to the template with the total as
// text to two decimals. A grid without a table prints nothing.
void IMPACC2(gui::GridView& grid, const QString& title, const Decimal& total, const QString& currency,
             const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("gngus"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccs")).path, total.toString(2),
                           title, currency),
        runner);
}

// Takes no title or total: the template receives only the path of the detail table.
void IMPCCD2(gui::GridView& grid, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(
        grid,
        output::ReportCall(QStringLiteral("gngud"),
                           data::shownWindowTable(grid, QStringLiteral("tmpccd")).path),
        runner);
}

} // namespace tandoril::statements
