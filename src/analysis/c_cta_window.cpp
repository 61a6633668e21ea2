// The current accounts' windows: reads the application state into the window's options once, runs the
// computations through the company's query runner, fills the windows' own work tables and declares the
// list and the detail.

#include "analysis/c_cta.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "output/grafico.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <memory>

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("CUENTAS CORRIENTES PROVEEDORES CLIENTES");
const QString kDetailTitle = QStringLiteral("DETALLE DE LA CUENTA CORRIENTE");
// The layout name is used again by CALCTA and IMPCTAC to find the table behind a grid, so it must
// be the one C_CTA opened the table with.
const QString kListLayout = QStringLiteral("tmpctac");
const QString kListAlias = QStringLiteral("TMPctac");
const QString kDetailLayout = QStringLiteral("tmpctad");
const QString kDetailAlias = QStringLiteral("TMPctad");
// The key that ties the filter field to the value read back in the compute step; both must use it.
const QString kTypeField = QStringLiteral("tipo");

// Grid columns, in order.
enum ListColumn { Rs, Saldod, Saldos, Saldo, ListBlank, ListColumnCount };
// Positions count from 0 in the order of detailColumns, so DetailSaldo is 4, the fifth column.
// CALCTAD sets its footer by this number, so a column inserted there needs its place here as well.
enum DetailColumn { Fechav, DetailRs, Debe, Haber, DetailSaldo, Doc, Ndoc, Glosa, Cuenta, Fechad, Mesv };

// The fields are filled by position and must follow the order of CtaWindowOptions. The values are
// copies, so a later change of the state does not reach a window already open.
CtaWindowOptions ctaWindowOptions(const AppState& state) {
    return {state.WX_TC,
            {state.VARC1, state.VARC2, state.VARC3, state.VARC4, state.VARC5, state.VARC6, state.VARC7,
             state.VARC8, state.VARC9},
            state.VAUDC,
            state.VAPDC,
            state.CMONEDAS,
            state.CMONEDAD};
}

// The name column sorts by the tag "TEMP2", which writeCta builds; the two names must agree. The
// picture leaves zeros blank and shows no decimals, though the table keeps them.
std::vector<gui::GridColumn> listColumns(const CtaWindowOptions& options) {
    const QString picture = QStringLiteral("@Z 999,999,999");
    return {
        gui::GridColumn(QStringLiteral("rs"), QStringLiteral("Razón Social")).sorted(QStringLiteral("TEMP2")),
        gui::GridColumn(QStringLiteral("saldod"), QStringLiteral("Saldo US$"), {}, picture).aligned(true),
        gui::GridColumn(QStringLiteral("saldos"), QStringLiteral("Saldo ") + options.currencySign, {},
                        picture)
            .aligned(true),
        gui::GridColumn(QStringLiteral("saldo"), QStringLiteral("Total"), {}, picture).aligned(true),
        gui::GridColumn({}, QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            // This column has no field behind it, so its text is supplied here.
            return xbase::FieldValue(QStringLiteral(" "));
        }),
    };
}

std::vector<gui::GridColumn> detailColumns() {
    const QString picture = QStringLiteral("@Z 99,999,999");
    // Shortens what the grid shows and leaves the table's field whole. The lambda keeps the bare
    // pointer to the field name, which is sound for string literals, as they live as long as the
    // program.
    const auto cut = [](const char* field, int characters) {
        return [field, characters](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text(field).left(characters));
        };
    };
    return {
        {QStringLiteral("fechav"), QStringLiteral("Fecha V."), {}, QStringLiteral("99/99/99")},
        gui::GridColumn(QStringLiteral("rs"), QStringLiteral("Razón Social")).computed(cut("rs", 30)),
        gui::GridColumn(QStringLiteral("debe"), QStringLiteral("Debe"), {}, picture).aligned(true),
        gui::GridColumn(QStringLiteral("haber"), QStringLiteral("Haber"), {}, picture).aligned(true),
        gui::GridColumn(QStringLiteral("saldo"), QStringLiteral("Saldo"), {}, picture).aligned(true),
        {QStringLiteral("doc"), QStringLiteral("Doc")},
        gui::GridColumn(QStringLiteral("ndoc"), QStringLiteral("Número")).computed(cut("ndoc", 20)),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
        {QStringLiteral("cuenta"), QStringLiteral("Cuenta")},
        {QStringLiteral("fechad"), QStringLiteral("Fecha D."), {}, QStringLiteral("99/99/99")},
        {QStringLiteral("mesv"), QStringLiteral("Mes")},
    };
}

// Holds the fixed settings alone; labels and values come with each CALCTA run. The single series
// name goes with the single list of values placed in WDATS.
gui::ChartRequest listChart() {
    gui::ChartRequest request;
    request.type = 1;
    request.seriesNames = {QStringLiteral("Totales Soles")};
    request.title = kTitle;
    request.legends = true;
    request.values = true;
    return request;
}

// Uses the ListColumn positions, which must match listColumns. Default totals give zero footers,
// as C_CTA needs before the first computation.
void setListFooters(gui::GridView& grid, const CtaTotals& totals) {
    grid.setFooter(Saldod, totals.dollars);
    grid.setFooter(Saldos, totals.local);
    grid.setFooter(Saldo, totals.total);
}

} // namespace

// Takes a table of its own, describes the window in a definition, and opens it. The callbacks hold
// copies of the options and a shared pointer to the computed type, since they run after this
// function has returned.
gui::ReportWindow* C_CTA() {
    const CtaWindowOptions options = ctaWindowOptions(appState());
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table = data::freeWindowTable(kListLayout, kListAlias, appState().TMPRUTA);
    // Tested before any window exists, so a failure leaves nothing to close.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    // The type of the last computation: the one the print names.
    auto computedType = std::make_shared<int>(1);

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {
        gui::FilterField(kTypeField, QStringLiteral(" "), gui::FilterKind::Options, 1, options.captions)};
    def.columns = listColumns(options);
    // The type is brought into 1..9 (0 becomes 1, 12 becomes 9) and stored before the computation,
    // so that the print and the rows speak of the same type.
    def.compute = [options, computedType](gui::ComputeContext& context) {
        *computedType = std::clamp(context.filters.number(kTypeField), 1, 9);
        // The level is fixed at 1 here, so a partner with zero in both currencies is not listed.
        CALCTA(context.window, context.grid, {*computedType, 1, options.rate});
    };
    // One action for both Enter and double click, so the two cannot drift apart.
    const auto detail = [options](gui::ReportWindow& window) { DATOS(window.grid(), options); };
    def.onEnter = detail;
    def.onDoubleClick = detail;
    def.buildBar = output::buttonBarFor(
        QStringLiteral("c_cta"), output::BarKind::Main, [options, computedType](gui::ReportWindow& window) {
            output::BarActions actions;
            // The type is read when the button is pressed, and from the last computation rather
            // than from the filter panel. If type 2 was computed and 5 is then chosen without
            // processing, the caption is still that of type 2.
            actions.report = [&window, options, computedType] {
                IMPCTAC(window.grid(), ctaTypeCaption(options.captions, *computedType));
            };
            return actions;
        });
    def.chart = listChart();
    def.style = output::windowStyle();
    // The definition is moved away here, so everything must be set before this line.
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), ws);
    setListFooters(window->grid(), {});
    return window;
}

// Computes first, then fills the table, and only then updates footers, chart and grid from the
// same result. The rate and type come from the options, not from the state.
CtaList CALCTA(gui::ReportWindow& window, gui::GridView& grid, const CtaOptions& options) {
    AppState& state = appState();
    const CtaList list = computeCta(options, data::companyQuery());
    // Found from the grid, because several of these windows can be open, each with its own table.
    const data::WindowTable table = data::shownWindowTable(grid, kListLayout);
    // The shared handle takes both orders of the compound index as writeCta built them, code order current.
    xbase::WorkArea* area = data::fillWindowTableWithIndexes(
        window.workspace(), table, [&](xbase::WorkArea& rows) { writeCta(rows, list, table.indexPath()); },
        {}, {table.indexPath()});
    // If the table could not be filled, an empty list stands in, so that footers, chart and
    // returned figures agree with one another.
    const CtaList shown = area != nullptr ? list : CtaList{};

    setListFooters(grid, shown.totals);
    // VTIPY and WDATS belong to the application state and are shared by the windows: each run
    // overwrites them. They are set before the chart call below, which receives them.
    state.VTIPY = ctaLabels(shown);
    state.WDATS = {ctaValues(shown)};
    grid.refresh();
    output::drawWindowChart(window, state.VTIPY, state.WDATS);
    grid.refresh();
    return shown;
}

// Reads the list's work table at its current position, so it must be called while the list stands
// on the wanted partner. With no table, the request comes back without partners and with a zero
// footer.
CtadRequest ctadRequest(gui::GridView& list, const CtaWindowOptions& options, int currency, int history,
                        int scope, const QString& code, const QString& name) {
    CtadRequest request;
    request.options = {currency, history, options.excluded1, options.excluded2};
    request.currencyName = options.currencyName;
    xbase::WorkArea* area = list.area();
    if (area == nullptr)
        return request;
    // The same currency choice as in ctadCondition, so the footer and the lines are in one
    // currency: 1 takes saldos, any other number saldod.
    const char* balance = currency == 1 ? "saldos" : "saldod";
    if (scope == 1) {
        request.partners = {{code, name}};
        // The footer comes from the current row, not from the code passed in, so the two must name
        // the same partner. At end of file it stays 0.
        if (!area->eof())
            request.footer = area->number(balance);
        return request;
    }
    // Every partner of the list in code order; the list's row and order stay as they were.
    const std::uint32_t row = area->recNo();
    // Row and order are saved before the walk, which changes both.
    const int order = area->order();
    // The order is set before goTop, because the first row depends on it.
    area->setOrder(QStringLiteral("TEMP1"));
    for (area->goTop(); !area->eof(); area->skip()) {
        request.partners.push_back({area->text("rut"), area->text("rs")});
        // Adds the stored balances in the chosen currency: 100, -40 and 15 give a footer of 75.
        request.footer += area->number(balance);
    }
    // Order first, then the row by its record number, which is the same in any order.
    area->setOrder(order);
    area->goTo(row);
    return request;
}

gui::ReportWindow* DATOS(gui::GridView& grid, const CtaWindowOptions& options) {
    const xbase::WorkArea* area = grid.area();
    // An empty list stands at end of file, so Enter before "PROCESAR" opens nothing.
    if (area == nullptr || area->eof())
        return nullptr;
    return PANTCTAD(ctadRequest(grid, options, 1, 1, 1, area->text("rut"), area->text("rs")));
}

// Opens its own table and leaves the reading of the lines to the compute step. The list's table is
// not used from here on, so the list may be recomputed while the detail stays open.
gui::ReportWindow* PANTCTAD(const CtadRequest& request) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table = data::freeWindowTable(kDetailLayout, kDetailAlias, appState().TMPRUTA);
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = kDetailTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::DetailFull;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    // The detail declares no filters, so its computation is started by showing the window.
    def.computeOnShow = true;
    // The request is captured by value: DATOS passes a temporary that is gone by the time this
    // runs.
    def.compute = [request](gui::ComputeContext& context) { CALCTAD(context.window, context.grid, request); };
    def.statusTitle = true;
    def.buildBar =
        output::buttonBarFor(QStringLiteral("c_cta"), output::BarKind::Detail,
                             [name = request.currencyName](gui::ReportWindow& window) {
                                 output::BarActions actions;
                                 actions.report = [&window, name] { IMPCTAD(window.grid(), name); };
                                 return actions;
                             });
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Queries each partner of the request before the table is emptied and refilled with the rows.
std::vector<CtadRow> CALCTAD(gui::ReportWindow& window, gui::GridView& grid, const CtadRequest& request) {
    const std::vector<CtadRow> rows = computeCtad(request.options, request.partners, data::companyQuery());
    const bool filled =
        data::fillWindowTable(window.workspace(), data::shownWindowTable(grid, kDetailLayout),
                              [&](xbase::WorkArea& table) { writeCtad(table, rows); }) != nullptr;
    // Shows the balance stored in the list, not the last running balance. The two can differ,
    // since the lines leave out the excluded accounts and those with rate 0. A table that could
    // not be filled gets a zero footer.
    grid.setFooter(DetailSaldo, filled ? request.footer : Decimal());
    grid.refresh();
    return filled ? rows : std::vector<CtadRow>{};
}

// Passes the index file and order 1, the tag on the code, so the print keeps code order even when
// the grid is sorted by name.
void IMPCTAC(gui::GridView& grid, const QString& typeCaption, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    const data::WindowTable table = data::shownWindowTable(grid, kListLayout);
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("kvtctacte"), table.path,
                                                    QStringLiteral(" "), QStringLiteral(" "), typeCaption,
                                                    table.indexPath(), 1),
                                 runner);
}

// No index is passed, since writeCtad builds none; the lines print as they stand in the table.
void IMPCTAD(gui::GridView& grid, const QString& currencyName, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("kvtpcd"),
                                                    data::shownWindowTable(grid, kDetailLayout).path,
                                                    QStringLiteral(" "), QStringLiteral(" "), currencyName),
                                 runner);
}

// A null text means the prompt was cancelled: the row is not sought, but order, refresh and focus
// still apply. The order is set before the seek, which looks the text up in the current one.
void seekPartner(gui::GridView& grid, bool byCode, const QString& text) {
    xbase::WorkArea* area = grid.area();
    if (area == nullptr)
        return;
    area->setOrder(byCode ? QStringLiteral("TEMP1") : QStringLiteral("TEMP2"));
    if (!text.isNull()) {
        // To the first key at or after the text, as the soft seek does.
        xbase::Workspace& ws = xbase::Workspace::instance();
        // Soft seek is a setting of the whole workspace, so its value is kept here and put back
        // after the seek; otherwise later seeks elsewhere would change their behaviour.
        const bool soft = ws.softSeek();
        ws.setSoftSeek(true);
        // The name is raised to upper case because ctaRows stores it so: "garcia" looks for
        // "GARCIA". The code is sought as typed. With codes 100 and 205, a search for 150 lands on
        // 205.
        area->seek(xbase::FieldValue(byCode ? text : text::upper(text)));
        ws.setSoftSeek(soft);
    }
    grid.refresh();
    grid.setFocus();
}

void SEEKPCTA(gui::GridView& grid) {
    // Yes searches by code, No by name; the answer also decides the caption and the width of the
    // field below.
    const bool byCode = gui::MsgYesNo(QStringLiteral("Por Código"), QStringLiteral("Orden de Busqueda"));
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("Buscar");
    dialog.title = QStringLiteral("Buscar por");
    dialog.style = output::windowStyle();
    dialog.fields = {gui::FilterField(QStringLiteral("texto"),
                                      byCode ? QStringLiteral("Código") : QStringLiteral("R.Social"),
                                      gui::FilterKind::Text, QString())
                         .withPicture({}, byCode ? 15 : 50)};
    const std::optional<gui::FilterValues> values = gui::runEntryDialog(dialog, grid.window());
    // A cancelled dialog yields no values and becomes a null QString, the mark seekPartner tests
    // for. Text that was entered is trimmed, so stray blanks do not shift the search.
    seekPartner(grid, byCode, values ? values->text(QStringLiteral("texto")).trimmed() : QString());
}

} // namespace tandoril::analysis
