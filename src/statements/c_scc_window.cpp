// The balances per business unit's window: reads the application state into its options when it opens,
// runs the computation through the company's query runner, fills its own work table and declares the
// window.

#include "statements/c_scc.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/catalogue.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>

namespace tandoril::statements {

namespace {

// The ids link the filters declared in C_SCC with runOptions, which reads the values back by the
// same ids.
const QString kFromFilter = QStringLiteral("W_CC1");
const QString kToFilter = QStringLiteral("W_CC2");
const QString kLevelFilter = QStringLiteral("NNIVEL");
const QString kPicture = QStringLiteral("@Z 999,999,999");

// Grid columns: code, name, the opening and the twelve months, the total, a blank last column.
enum Column { Cuenta, Nombre, FirstAmount, TotalColumn = FirstAmount + kAclaPeriods, ColumnCount };

// The order here must match the Column enum, because setFooters addresses columns by position: the
// opening is column 2, the months follow it and the total comes right after the last month. A
// column inserted here without moving the enum would put footers under the wrong headings.
std::vector<gui::GridColumn> columns() {
    std::vector<gui::GridColumn> list = {{QStringLiteral("cuenta"), QStringLiteral("CC.")},
                                         {QStringLiteral("nombre"), QStringLiteral("Nombre")}};
    list.push_back(
        gui::GridColumn(QStringLiteral("ape"), QStringLiteral("Apertura"), {}, kPicture).aligned(true));
    // Field index 0 is the opening, added above, so months start at 1 while their headings start
    // at 0: field 1 goes with heading 0.
    for (int m = 1; m < kAclaPeriods; ++m)
        list.push_back(gui::GridColumn(QString::fromLatin1(kAclaMonthFields[m]),
                                       QString::fromLatin1(kMonthHeadings[m - 1]), {}, kPicture)
                           .aligned(true));
    list.push_back(
        gui::GridColumn(QStringLiteral("tot"), QStringLiteral("Total"), {}, kPicture).aligned(true));
    list.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return list;
}

// The footers come from the statement's own sums, which count unit rows only. Adding up the grid's
// rows instead would count each concept amount twice, once in its own row and once in its unit's.
void setFooters(gui::GridView& grid, const SccStatement& statement) {
    for (int m = 0; m < kAclaPeriods; ++m)
        grid.setFooter(FirstAmount + m, statement.footers[m]);
    grid.setFooter(TotalColumn, statement.total);
}

gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 1;
    // Must equal the number of values drawRowChart hands over per series, which is one for each
    // month without the opening.
    request.points = 12;
    request.labels = {QStringLiteral(" ")};
    request.legends = true;
    request.values = true;
    return request;
}

// The chart of the table's current row (none: twelve zeros), named by the row.
void drawRowChart(gui::ReportWindow& window, const QString& title) {
    // Works on a copy, so the title and data of one row never stay in the window's definition.
    gui::ChartRequest request = window.definition().chart;
    request.title = title;
    const xbase::WorkArea* area = window.grid().area();
    // An empty table still sends a request, with twelve zeros, so that a run without rows also
    // draws its chart.
    if (area == nullptr || area->eof()) {
        request.seriesNames = {QStringLiteral(" ")};
        request.data = {QList<double>(12, 0.0)};
    } else {
        QList<double> values;
        // Starts at 1 to leave out the opening, which has a grid column but no point in the chart.
        for (int m = 1; m < kAclaPeriods; ++m)
            values << area->number(kAclaMonthFields[m]).toDouble();
        request.seriesNames = {area->text("nombre").trimmed()};
        request.data = {values};
    }
    output::drawChart(&window, request);
}

// A unit field: HELP0CCS with its slot, the code it accepts (or the list picked) stands in the field.
gui::FilterField unitField(const QString& id, const char* label, const QString& slot) {
    return gui::FilterField(id, QString::fromUtf8(label), gui::FilterKind::Code, QString())
        .withPicture(QString(), kUnitWidth)
        .checkedBy([slot](QString& code, QString& name) {
            // Cleared before the lookup, so a refused code does not keep the name of an earlier
            // one.
            name.clear();
            if (!lookups::HELP0CCS(code, slot))
                return false;
            const AppState& state = appState();
            // The accepted code is read back from the application state, where slot "1" stands for
            // W_CC1 and any other slot for W_CC2. The slots given in C_SCC must keep to this, or
            // one field would take the other's code.
            code = (slot == QLatin1String("1") ? state.W_CC1 : state.W_CC2).trimmed();
            return true;
        });
}

// The fields hold trimmed codes, so unitCode brings them back to full width for the range test and
// the query. The period comes from the window's opening, as no filter sets it. Level 2, the second
// option, turns on the concept rows.
SccOptions runOptions(const gui::FilterValues& filters, int period) {
    SccOptions options;
    options.from = unitCode(filters.text(kFromFilter));
    options.to = unitCode(filters.text(kToFilter));
    options.level = filters.number(kLevelFilter);
    options.period = period;
    return options;
}

} // namespace

std::vector<BusinessUnit> workFolderUnits() {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = QDir(appState().TMPRUTA).filePath(QStringLiteral("zep_cc"));
    const QString alias = QStringLiteral("scc_units");
    std::vector<BusinessUnit> units;
    try {
        // Returns before anything is opened, so there is no alias to close on this path.
        if (!workspace.tableExists(path))
            return units;
        units = readBusinessUnits(workspace.use(path, alias, xbase::OpenOptions()));
    } catch (const xbase::Error&) {
        // A read error gives an empty list instead of stopping the run: the list serves the
        // heading rows, while unit names come from the query's join.
        units.clear();
    }
    workspace.close(alias);
    return units;
}

SccStatement CALSCC(gui::ReportWindow& window, const SccOptions& options, const QString& currencyName) {
    AppState& state = appState();
    const QString title = kSccTitle + QLatin1Char(' ') + currencyName.trimmed();
    state.CTEXTO = title;
    const SccStatement statement = computeScc(options, workFolderUnits(), data::companyStream());
    gui::GridView& grid = window.grid();
    // The grid's own table is refilled, so other windows keep their rows. A null result means the
    // fill failed.
    const bool filled = data::fillWindowTable(window.workspace(), data::shownWindowTable(grid, kAclaLayout),
                                              [&](xbase::WorkArea& area) {
                                                  writeAclaRows(area, sccTableRows(statement));
                                              }) != nullptr;
    // After a failed fill an empty statement takes over, so the footers and the caller do not
    // report amounts the table does not hold.
    const SccStatement shown = filled ? statement : SccStatement{};
    setFooters(grid, shown);
    grid.refresh();
    // Comes after the fill because the chart reads the table's current row, not the statement.
    drawRowChart(window, title);
    return shown;
}

void IMPCC2(gui::ReportWindow& window, const output::ReportRunner& runner) {
    gui::GridView& grid = window.grid();
    xbase::WorkArea* area = grid.area();
    if (area == nullptr)
        return;
    // The print copy: the rows as shown and a closing line with the footers (the unit rows' sums; the
    // concept rows, indented, are parts of their unit's row and the headings are zero).
    std::vector<AclaRow> rows;
    AclaRow total;
    total.nombre = QStringLiteral("TOTAL");
    // The loop moves the record pointer of the very table the grid shows, so the position is kept
    // here and restored after it.
    const std::uint32_t kept = area->recNo();
    for (area->goTop(); !area->eof(); area->skip()) {
        AclaRow row;
        row.cuenta = area->text("cuenta");
        row.ccosto = area->text("ccosto");
        row.nombre = area->text("nombre");
        for (int m = 0; m < kAclaPeriods; ++m)
            row.months[m] = area->number(kAclaMonthFields[m]);
        row.tot = area->number("tot");
        // closeRun indents concept codes by four blanks, and this test relies on that. A unit
        // totalling 100 with concepts of 60 and 40 adds 100 to the closing line, not 200. Changing
        // the indent there would break this sum.
        if (!row.cuenta.startsWith(u' ')) {
            for (int m = 0; m < kAclaPeriods; ++m)
                total.months[m] += row.months[m];
            total.tot += row.tot;
        }
        rows.push_back(std::move(row));
    }
    area->goTo(kept);
    rows.push_back(total);
    const data::WindowTable table = data::shownWindowTable(grid, kAclaLayout);
    // The closing line goes into a second table, so it never appears in the grid. The suffix
    // follows the window's own table name, which keeps the copies of two windows apart: "tmpscc2"
    // prints from "tmpscc2p".
    const data::WindowTable print{table.alias + QStringLiteral("P"), table.path + QStringLiteral("p"),
                                  table.layout};
    if (data::fillWindowTable(window.workspace(), print,
                              [&rows](xbase::WorkArea& copy) { writeAclaRows(copy, rows); }) == nullptr)
        return;
    output::printThroughTemplate(grid, output::ReportCall(kSccTemplate, print.path), runner);
    // The copy is needed only for the print call; afterwards the window's own table is selected
    // again.
    window.workspace().close(print.alias);
    window.workspace().select(table.alias);
}

gui::ReportWindow* C_SCC(output::ReportRunner runner) {
    AppState& state = appState();
    state.NMONEDA = state.NPERIODO = state.NNIVEL = 1;
    state.CTEXTO = kSccTitle;
    state.W_CC1 = state.W_CC2 = QString(kUnitWidth, u' ');
    // Copied at opening, so a later change of the currency in the shared state does not alter this
    // window's titles.
    const SccWindowOptions opened{1, state.CMONEDAD};

    xbase::Workspace& ws = xbase::Workspace::instance();
    data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpscc"), QStringLiteral("TMPSCC"), state.TMPRUTA);
    table.layout = kAclaLayout;
    // The table must be open before the window is built on its alias; on failure no window is
    // created.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = kSccTitle;
    def.alias = table.alias; // "Salir" closes it, unless another window shows it
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {unitField(kFromFilter, "Código 1", QStringLiteral("1")),
                   unitField(kToFilter, "Código 2", QStringLiteral("2")),
                   gui::FilterField(kLevelFilter, QStringLiteral("Conceptos"), gui::FilterKind::Options, 1,
                                    {QStringLiteral("&Sin Conceptos"), QStringLiteral("&Con Conceptos")})};
    def.columns = columns();
    // A blank or reversed range empties the grid and keeps the footers of the last statement shown.
    auto lastShown = std::make_shared<SccStatement>();
    // The captures are copies or shared, since the lambda runs after C_SCC has returned. For a
    // blank or reversed range CALSCC has just set the footers to zero, and the else branch writes
    // the last ones back. A valid range whose query fails does store its zeros as the last shown.
    def.compute = [opened, lastShown](gui::ComputeContext& context) {
        const SccOptions options = runOptions(context.filters, opened.period);
        const SccStatement shown = CALSCC(context.window, options, opened.currencyName);
        if (isUnitRange(options.from, options.to))
            *lastShown = shown;
        else
            setFooters(context.grid, *lastShown);
    };
    // NLINEAG: Enter charts the current row.
    def.onEnter = [](gui::ReportWindow& window) { drawRowChart(window, QStringLiteral(" ")); };
    def.buildBar = output::buttonBarFor(QStringLiteral("c_scc"), output::BarKind::Main,
                                        [runner](gui::ReportWindow& window) {
                                            output::BarActions actions;
                                            actions.report = [&window, runner] { IMPCC2(window, runner); };
                                            return actions;
                                        });
    def.chart = chart();
    def.style = output::windowStyle();
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), ws);
    // No run has filled the footers yet, so they start at zero.
    if (window != nullptr)
        setFooters(window->grid(), {});
    return window;
}

} // namespace tandoril::statements
