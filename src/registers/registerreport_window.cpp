// The register reports' window: reads the application state into the window's options once as it opens,
// runs the computation through the company's stream, fills the window's own work table and declares the
// window.

#include "registers/registerreport.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/windowtable.h"
#include "lookups/helpruc.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::registers {

namespace {

// Ten digits with thousands separators and no decimal places; columns() applies it to the three
// amount columns.
constexpr const char* kPicture = "9999,999,999";

// Grid columns, in order.
enum Column { Fecha, Doc, Numero, RazonSocial, ValorNeto, Impuestos, Total, Blank, Glosa, ColumnCount };

// Keys shared by filters(), which declares the fields, and registerOptions(), which reads them
// back; both must use the same constant for a value to reach the query.
const QString kPending = QStringLiteral("pendientes");
const QString kPartner = QStringLiteral("rut");
const QString kFrom = QStringLiteral("fecha1");
const QString kTo = QStringLiteral("fecha2");

// Adds the named fields of the table's current row as exact decimals; an empty list leaves the
// starting value.
Decimal sumOf(const xbase::WorkArea& a, std::initializer_list<const char*> fields) {
    Decimal sum;
    for (const char* field : fields)
        sum += a.number(field);
    return sum;
}

// The entries must stay in the order of the Column enum, because setFooters() addresses the grid
// by those positions.
std::vector<gui::GridColumn> columns(Register kind) {
    const QString picture = QString::fromLatin1(kPicture);
    const bool sales = kind == Register::Sales;
    // Holds the picture by reference, which works because it is called only while columns() runs;
    // the cell functions stored in the grid capture nothing.
    const auto amount = [&picture](const char* heading,
                                   std::function<xbase::FieldValue(const xbase::WorkArea&)> cell) {
        return gui::GridColumn(QString(), QString::fromUtf8(heading), {}, picture)
            .computed(std::move(cell))
            .aligned(true);
    };
    return {
        {QStringLiteral("fechad"), sales ? QStringLiteral("Fecha D.") : QStringLiteral("Fecha d.")},
        {QStringLiteral("doc"), QStringLiteral("Doc")},
        gui::GridColumn(QString(), QStringLiteral("Número")).computed([](const xbase::WorkArea& a) {
            return xbase::FieldValue(a.text("numero").trimmed().left(15));
        }),
        gui::GridColumn(QString(), QStringLiteral("Razón Social")).computed([](const xbase::WorkArea& a) {
            return xbase::FieldValue(a.text("rs").left(30));
        }),
        amount("Valor Neto",
               [](const xbase::WorkArea& a) {
                   // The same six terms as RegisterRow::valorNeto(), where neto[0] is field neto1.
                   // Fields neto3 and neto4 count in Total alone: with neto1 100, neto3 20 and
                   // iva1 18, a purchase shows 100, 18 and 138.
                   return xbase::FieldValue(sumOf(a, {"neto2", "neto1", "neto6", "neto8", "neto7", "neto5"}));
               }),
        amount("Impuestos",
               [](const xbase::WorkArea& a) {
                   // neto9 counts as a tax here, matching impuestos() in the totals, so column and
                   // footer agree.
                   return xbase::FieldValue(sumOf(a, {"iva1", "iva2", "neto9"}));
               }),
        sales ? gui::GridColumn(QStringLiteral("total"), QStringLiteral("Total"), {}, picture).aligned(true)
              : amount("Total",
                       [](const xbase::WorkArea& a) {
                           // Purchases add up the eleven amount fields of the row, while sales
                           // show the stored total field.
                           return xbase::FieldValue(
                               sumOf(a, {"neto1", "neto2", "neto3", "neto4", "neto5", "neto6", "neto7",
                                         "neto8", "neto9", "iva1", "iva2"}));
                       }),
        gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            return xbase::FieldValue(QString());
        }),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
    };
}

// The dates start from the options taken at opening, and the partner starts as 15 blanks, the
// width of its picture.
std::vector<gui::FilterField> filters(const RegisterWindowOptions& options) {
    return {
        {kPending, QStringLiteral("Pendientes "), gui::FilterKind::Check, false},
        gui::FilterField(kPartner, QStringLiteral("R.Social"), gui::FilterKind::Code, QString(15, u' '))
            .checkedBy([](QString& code, QString& name) {
                // A blank code is accepted without a lookup and brought back to 15 spaces; a blank
                // partner selects every partner in the query.
                if (code.trimmed().isEmpty()) {
                    code = QString(15, QLatin1Char(' '));
                    name = QString();
                    return true;
                }
                if (!lookups::HELPRUC(code))
                    return false;
                // Read only after HELPRUC has succeeded: the typed code is replaced by the
                // application state's W_RUT, and the name shown comes from R_TEXTO.
                code = appState().W_RUT;
                name = appState().R_TEXTO.trimmed();
                return true;
            })
            .withPicture(QString(), 15),
        {kFrom, QStringLiteral("F.inicio : "), gui::FilterKind::Date, options.from},
        {kTo, QStringLiteral("F.término: "), gui::FilterKind::Date, options.to},
    };
}

// Carries only the fixed settings; labels and values are passed at each run by
// computeRegisterReport().
gui::ChartRequest chart(const RegisterBook& book) {
    gui::ChartRequest request;
    request.type = 3;
    request.seriesNames = {QStringLiteral("Totales ")};
    request.title = book.title;
    return request;
}

void setFooters(gui::GridView& grid, const RegisterTotals& totals) {
    grid.setFooter(ValorNeto, totals.valorNeto());
    grid.setFooter(Impuestos, totals.impuestos());
    grid.setFooter(Total, totals.total);
}

QString noTaxAccountMessage(const RegisterBook& book) {
    return QStringLiteral("La cuenta del IGV de %1 (%2) no está definida en los datos de la empresa: "
                          "defínala para obtener el informe.")
        .arg(book.kind == Register::Sales ? QStringLiteral("ventas") : QStringLiteral("compras"),
             book.taxAccountName);
}

} // namespace

// The range starts on 1 January of the year in NOMCIA4 and ends today. "2023 " gives 2023-01-01;
// blank, non-numeric or non-positive text falls back to the current year.
RegisterWindowOptions registerWindowOptions(Register kind, const AppState& state, const QDate& today) {
    bool yearOk = false;
    const int year = state.NOMCIA4.trimmed().toInt(&yearOk);
    return {kind, kind == Register::Sales ? state.VALIVAV : state.VALIVAC,
            yearOk && year > 0 ? QDate(year, 1, 1) : QDate(today.year(), 1, 1), today};
}

// The account is left blank, so the query takes any account under the tax account.
RegisterOptions registerOptions(const RegisterWindowOptions& window, const gui::FilterValues& filters) {
    RegisterOptions options;
    options.kind = window.kind;
    options.taxAccount = window.taxAccount;
    options.partner = filters.text(kPartner);
    options.from = filters.date(kFrom);
    options.to = filters.date(kTo);
    options.pending = filters.checked(kPending);
    return options;
}

gui::ReportWindow* openRegisterReport(Register kind) {
    const RegisterBook& book = registerBook(kind);
    const AppState& state = appState();
    // Taken once and copied into the compute function below, so a later change of the application
    // state does not alter this window's tax account.
    const RegisterWindowOptions options = registerWindowOptions(kind, state, shell::today());

    xbase::Workspace& ws = xbase::Workspace::instance();
    // The alias handed back can differ from the book's when another window holds that table, hence
    // table.alias in the definition.
    const data::WindowTable table = data::freeWindowTable(book.layout, book.alias, state.TMPRUTA);
    // Emptied before the window exists, so the grid opens without rows of an earlier run; on
    // failure no window is made.
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = book.title;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = filters(options);
    def.columns = columns(kind);
    // The filter values are read at each run, while the kind and tax account stay those of the
    // opening.
    def.compute = [options](gui::ComputeContext& context) {
        computeRegisterReport(context.window, context.grid, registerOptions(options, context.filters));
    };
    def.buildBar =
        output::buttonBarFor(book.module, output::BarKind::Main, [kind](gui::ReportWindow& window) {
            output::BarActions actions;
            // Refers to the window itself, so the action must not outlive it; kind is copied.
            actions.report = [&window, kind] {
                printRegisterReport(window.grid(), kind, output::reporteRunner());
            };
            return actions;
        });
    def.chart = chart(book);
    def.style = output::windowStyle();
    // The definition is moved away here and must not be used afterwards.
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), ws);
    if (window != nullptr)
        setFooters(window->grid(), {});
    return window;
}

// Fills the window's table, then brings footers, chart state and grid into line with it. A run
// that yields nothing takes the same path, so old figures are replaced.
RegisterSummary computeRegisterReport(gui::ReportWindow& window, gui::GridView& grid,
                                      const RegisterOptions& options) {
    const RegisterBook& book = registerBook(options.kind);
    window.setWindowTitle(book.computedTitle);

    // The rows are written into the open table as they are read and reach its file when the window closes.
    const data::WindowTable table = data::shownWindowTable(grid, book.layout);
    const auto dateCondition = [](const QDate& date) { return data::FECHASQL2(date); };
    // Declared outside the callback because the callback gives back only through it; if it is not
    // run, the summary stays empty with no fault.
    RegisterFill fill;
    // Rows are appended in query order; the key passed last gives the table its display order.
    xbase::WorkArea* area = data::fillWindowTableInPlace(
        window.workspace(), table,
        [&](xbase::WorkArea& rows) {
            fill = fillRegister(options, data::companyStream(), dateCondition, rows);
        },
        registerOrderKey(options.kind));
    RegisterSummary& summary = fill.summary;
    // Only this fault needs a message here, since the query runner has already reported a failed
    // read.
    if (summary.fault == RegisterFault::NoTaxAccount)
        gui::MsgAlert(noTaxAccountMessage(book), QStringLiteral("Atención"));
    // Without a table the grid has nothing to show, so count, totals and chart values are cleared
    // too; the fault is kept for the caller.
    if (area == nullptr) {
        summary = {0, {}, summary.fault};
        fill.chartValues.clear();
    }

    setFooters(grid, summary.totals);
    AppState& state = appState();
    // One empty label per row, to match the one running sum per row in WDATS. Row totals 100, 50
    // and -30 give three labels and the values 100, 150, 120.
    state.VTIPY = QStringList(summary.rows, QString());
    state.WDATS = {fill.chartValues};
    grid.refresh();
    output::drawWindowChart(window, state.VTIPY, state.WDATS);
    grid.refresh();
    return summary;
}

// Prints the table behind the grid through the book's template, with its index path so the report
// can follow the same order. A grid without a table prints nothing.
void printRegisterReport(gui::GridView& grid, Register kind, const output::ReportRunner& runner) {
    if (grid.area() == nullptr)
        return;
    const RegisterBook& book = registerBook(kind);
    const data::WindowTable table = data::shownWindowTable(grid, book.layout);
    output::printThroughTemplate(grid,
                                 output::ReportCall(book.templateName, table.path, QStringLiteral(" "),
                                                    QStringLiteral(" "), appState().CMONEDAD,
                                                    table.indexPath()),
                                 runner);
}

} // namespace tandoril::registers
