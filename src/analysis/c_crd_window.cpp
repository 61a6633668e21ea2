// The open-document analysis' window: reads the application state into the window's own values when it
// opens, runs the computation through the company's query runner, fills the window's own work table and
// declares the window, its print and its drill-down.

#include "analysis/c_crd.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/helpplan.h"
#include "lookups/helpruc.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/text/picture.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("ANALISIS DE DOCUMENTOS");
// The table is created from this layout and alias, but the window later takes its alias from the
// session's table, so other code should read it there and not from kAlias.
const QString kLayout = QStringLiteral("tmpadp");
const QString kAlias = QStringLiteral("TMPadp");
const QString kAmount = QStringLiteral("9999,999,999.99");

// Grid columns, in order.
enum Column {
    // The order must match the entries of columns(), because setFooters addresses grid columns by
    // these values. Saldo is 12, for example, and "saldo" is entry 12 there counting from zero. A
    // column added in one place only would put the footers under the wrong headings.
    Cuenta,
    Rut,
    Rs,
    Doc,
    Numero,
    T,
    Vou,
    Fecha,
    Fechad,
    Fechav,
    Debe,
    Haber,
    Saldo,
    Debed,
    Haberd,
    Saldod,
    Dif,
    Moneda,
    Tc,
    Glosa,
    Vend,
    Zona,
    Mesv,
    Mesc,
    ColumnCount
};

// What one window keeps of its own: its table, the working month and dates it opened with, and the last
// computation's options and figures (the titles of its prints).
class OpenDocumentSession final : public QObject {
public:
    // In the initializers the name outside the parentheses is the member and the one inside is the
    // parameter. The object starts without a parent; C_CRD attaches it to the window once that
    // exists.
    OpenDocumentSession(data::WindowTable table, OpenDocumentOptions opened)
        : table(std::move(table)), opened(std::move(opened)) {}

    data::WindowTable table;
    // Not changed after opening. The filter panel has no month field, so each computation takes
    // its month from here, even if the application state has moved on since.
    OpenDocumentOptions opened;
    // Empty before the first computation and again after a refused one. CALADP sets it even when
    // the fill fails, so a value here does not prove that rows were read.
    std::optional<OpenDocumentOptions> computed;
    OpenDocumentTotals totals;
};

// Accepts the window or a widget inside it, such as the grid, since window() climbs to the top
// level. Only direct children are searched, so the session must be parented to that window itself.
// The class has no Q_OBJECT macro, hence dynamic_cast instead of qobject_cast. Callers must handle
// null.
OpenDocumentSession* sessionOf(const QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    for (QObject* child : widget->window()->children())
        if (auto* session = dynamic_cast<OpenDocumentSession*>(child))
            return session;
    return nullptr;
}

QString amountText(const Decimal& amount) {
    return text::formatValue(amount, kAmount);
}

// The selection's heading once a computation ran, " " before.
QString headingOf(const OpenDocumentSession& session) {
    return session.computed ? openDocumentHeading(session.computed->mode) : QStringLiteral(" ");
}

// "Reporte Simple": the window's title, a blank and the heading ("ANALISIS DE DOCUMENTOS " after a
// computation, with its trailing blank).
QString simpleTitle(const OpenDocumentSession& session) {
    // Two blanks stand between title and heading after a computation, as in "ANALISIS DE
    // DOCUMENTOS  PENDIENTE", and three for " MENSUAL", which brings its own. Without a
    // computation the title is followed by two blanks.
    return (session.computed ? kTitle + QLatin1Char(' ') : kTitle) + QLatin1Char(' ') + headingOf(session);
}

std::vector<gui::GridColumn> columns() {
    const auto amount = [](const char* field, const char* heading) {
        return gui::GridColumn(QString::fromLatin1(field), QString::fromUtf8(heading), {}, kAmount)
            .aligned(true);
    };
    return {
        {"cuenta", "Cuenta"},
        {"rut", "Código"},
        {"rs", "Razón Social"},
        {"doc", "Doc"},
        {"numero", "Número"},
        {"t", "T"},
        {"vou", "Vou.", {}, "99999"},
        {"fecha", "F.Vou.", {}, "99/99/99", 95},
        {"fechad", "F.Doc.", {}, "99/99/99", 95},
        {"fechav", "F.Venc.", {}, "99/99/99", 95},
        amount("debe", "Debe S/."),
        amount("haber", "Haber S/."),
        amount("saldo", "Saldo S/."),
        amount("debed", "Debe US$"),
        amount("haberd", "Haber US$"),
        amount("saldod", "Saldo US$"),
        gui::GridColumn("dif", "Dif.").aligned(true),
        {"moneda", "M"},
        gui::GridColumn("tc", "T.C.", {}, "999.99999").aligned(true),
        gui::GridColumn("glosa", "Glosa", {}, {}, 260),
        {"vend", "Vend.Cob."},
        {"zona", "Zona"},
        {"mesv", "Mes"},
        {"mesc", "Can."},
    };
}

void setFooters(gui::GridView& grid, const OpenDocumentTotals& totals) {
    grid.setFooter(Saldo, totals.local);
    grid.setFooter(Saldod, totals.dollars);
    // The closing total has no column of its own, so it is shown as labelled text under the wide
    // Glosa column.
    grid.setFooter(Glosa, QStringLiteral("Soles a TC de cierre ") + amountText(totals.closing));
}

// The panel's values with what the window opened with: the working month and, for blank codes, blanks.
OpenDocumentOptions panelOptions(const gui::FilterValues& filters, const OpenDocumentOptions& opened) {
    // Starting from the opening options keeps the month; the five panel values then replace the
    // rest.
    OpenDocumentOptions options = opened;
    // The field's check pads a blank code to its full width. Trimming turns those blanks into an
    // empty string, which selects every account.
    options.account = filters.text(QStringLiteral("cuenta")).trimmed();
    options.partner = filters.text(QStringLiteral("rut")).trimmed();
    options.mode = openDocumentMode(filters.number(QStringLiteral("periodo")));
    options.from = filters.date(QStringLiteral("fecha1"));
    options.to = filters.date(QStringLiteral("fecha2"));
    return options;
}

// Takes the panel's values, checks them and either empties the display or hands over to CALADP.
// The check comes first so that a refused set, such as a historic range ending before it starts,
// never reaches the query.
void compute(gui::ComputeContext& context) {
    OpenDocumentSession* session = sessionOf(&context.window);
    if (session == nullptr)
        return;
    const OpenDocumentOptions options = panelOptions(context.filters, session->opened);
    if (const std::optional<QString> refusal = openDocumentRefusal(options)) {
        // Never the previous run's rows under new filters.
        session->computed.reset();
        // Footers and prints read these totals, so they must go together with the rows they belong
        // to.
        session->totals = {};
        data::openEmptied(context.window.workspace(), session->table);
        setFooters(context.grid, {});
        context.grid.refresh();
        // Shown last, when table, footers and grid are already cleared, so the message does not
        // stand over outdated figures.
        gui::MsgInfo(*refusal, QStringLiteral("Atención"));
        return;
    }
    CALADP(context.window, context.grid, options);
}

// The double click: the statement of the current row's account and partner over the window's dates.
void drillDown(gui::ReportWindow& window) {
    const OpenDocumentSession* session = sessionOf(&window);
    const xbase::WorkArea* area = window.grid().area();
    // An empty table or a position past the last row has no account or partner to pass on.
    if (session == nullptr || area == nullptr || area->eof() || area->recCount() == 0)
        return;
    // The last run's options are used, not the panel's present values, so that the statement fits
    // the rows on screen even if a filter was edited afterwards.
    const OpenDocumentOptions options = session->computed.value_or(session->opened);
    openPartnerStatement(
        partnerStatementOptions(area->text("cuenta"), area->text("nombre"), area->text("rut"), options));
}

gui::FilterField accountField(const QString& account) {
    return gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta "), gui::FilterKind::Code,
                            account)
        .checkedBy([](QString& code, QString& name) {
            // A blank code is accepted without a lookup and means every account. The name is
            // cleared too, or that of an earlier account would stay beside it.
            if (code.trimmed().isEmpty()) {
                code = QString(10, QLatin1Char(' '));
                name = QString();
                return true;
            }
            if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("1"), QStringLiteral("0")))
                return false;
            // The lookup leaves its result in the application state, so code and name must be
            // copied from there right after it succeeds.
            code = appState().W_PLAN;
            name = appState().P_TEXTO.trimmed();
            return true;
        })
        .withPicture(QString(), 10);
}

gui::FilterField partnerField(const QString& partner) {
    return gui::FilterField(QStringLiteral("rut"), QStringLiteral("Código"), gui::FilterKind::Code, partner)
        .checkedBy([](QString& code, QString& name) {
            if (code.trimmed().isEmpty()) {
                code = QString(15, QLatin1Char(' '));
                name = QString();
                return true;
            }
            // Returning false rejects the entry and leaves code and name untouched by this
            // function; W_RUT and R_TEXTO are read only after success.
            if (!lookups::HELPRUC(code))
                return false;
            code = appState().W_RUT;
            name = appState().R_TEXTO.trimmed();
            return true;
        })
        .withPicture(QString(), 15);
}

} // namespace

gui::ReportWindow* C_CRD() {
    AppState& state = appState();
    const QDate today = shell::today();
    // Text that is not a number gives 0, and the current year is used instead. "2023" makes the
    // range start on 1 January 2023, an empty text on 1 January of this year.
    const int year = state.NOMCIA4.trimmed().toInt();
    OpenDocumentOptions opened;
    opened.month = state.W_MMES;
    opened.from = QDate(year > 0 ? year : today.year(), 1, 1);
    opened.to = today;
    opened.mode = openDocumentMode(state.NPERIODO);
    // Checked before the state is blanked below, so a refused opening leaves the selected codes as
    // they were. Month "13" is refused here, as is a historic selection whose working year begins
    // after today.
    if (const std::optional<QString> refusal = openDocumentRefusal(opened)) {
        gui::MsgInfo(*refusal, QStringLiteral("Atención"));
        return nullptr;
    }
    state.W_PLAN = QString(10, QLatin1Char(' '));
    state.W_RUT = QString(15, QLatin1Char(' '));
    state.P_TEXTO = state.R_TEXTO = QString(30, QLatin1Char(' '));

    xbase::Workspace& ws = xbase::Workspace::instance();
    // Held by a unique_ptr so that the early return below frees it. The options are copied, not
    // moved, because the filters still need them.
    auto session =
        std::make_unique<OpenDocumentSession>(data::freeWindowTable(kLayout, kAlias, state.TMPRUTA), opened);
    if (data::openEmptied(ws, session->table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = session->table.alias; // "Salir" closes it, unless another window shows it
    def.placement = gui::GridPlacement::RightTall;
    def.frozenColumns = 1;
    def.columns = columns();
    // The names are the keys panelOptions reads, so both places must change together. The option
    // texts must keep the order of OpenDocumentMode, whose values count from 1.
    def.filters = {
        accountField(state.W_PLAN),
        partnerField(state.W_RUT),
        {QStringLiteral("fecha1"), QStringLiteral("F.inicio : "), gui::FilterKind::Date, opened.from},
        {QStringLiteral("fecha2"), QStringLiteral("F.término: "), gui::FilterKind::Date, opened.to},
        {QStringLiteral("periodo"),
         QString(),
         gui::FilterKind::Options,
         static_cast<int>(opened.mode),
         {QStringLiteral("&Pendiente"), QStringLiteral("&Mensual"), QStringLiteral("Histórico"),
          QStringLiteral("Cancelado"), QStringLiteral("Resúmen")}},
    };
    def.compute = compute;
    def.onDoubleClick = drillDown;
    def.buildBar =
        output::buttonBarFor(QStringLiteral("c_crd"), output::BarKind::Main, [](gui::ReportWindow& window) {
            output::BarActions actions;
            actions.report = [&window] { IMPADP(window.grid()); };
            // Evaluated when the title is asked for, so it follows the latest computation.
            actions.simpleTitle = [&window] {
                const OpenDocumentSession* session = sessionOf(&window);
                return session != nullptr ? simpleTitle(*session) : kTitle;
            };
            return actions;
        });
    def.style = output::windowStyle();
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), ws);
    // From here the window owns the session and deletes it with itself. Until this line sessionOf
    // finds nothing, and a computation started earlier would return without effect.
    session.release()->setParent(window);
    return window;
}

OpenDocumentTotals CALADP(gui::ReportWindow& window, gui::GridView& grid,
                          const OpenDocumentOptions& options) {
    OpenDocumentSession* session = sessionOf(&window);
    if (session == nullptr)
        return {};
    // The rows go into the work table as they are read: a year of lines is never held whole.
    std::optional<OpenDocumentTotals> totals;
    // Filled in place: the rows reach the table's file when the window closes, not written out and read back.
    const bool filled =
        data::fillWindowTableInPlace(window.workspace(), session->table, [&](xbase::WorkArea& area) {
            totals = fillOpenDocuments(area, options, data::companyQuery(), data::companyStream());
        }) != nullptr;
    // Two failures end in zero totals: the table could not be filled, or the read failed and left
    // the totals unset.
    const OpenDocumentTotals shown = filled && totals ? *totals : OpenDocumentTotals{};
    session->computed = options;
    session->totals = shown;
    setFooters(grid, shown);
    grid.refresh();
    return shown;
}

void IMPADP(gui::GridView& grid, const output::ReportRunner& runner) {
    const OpenDocumentSession* session = sessionOf(&grid);
    if (session == nullptr || grid.area() == nullptr)
        return;
    // The totals travel as titles: the template has no other way to print the window's footers.
    const QString balances =
        QStringLiteral("Saldo S/. %1     Saldo US$ %2")
            .arg(amountText(session->totals.local).trimmed(), amountText(session->totals.dollars).trimmed());
    const QString closing =
        QStringLiteral("Soles a TC de cierre %1").arg(amountText(session->totals.closing).trimmed());
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("icado"), session->table.path,
                                                    headingOf(*session), balances, closing),
                                 runner);
}

// Works on the workspace's current table, whichever that is, and not on a session's. Any value
// other than 1 selects order 2; CADENA is cleared even when no table is current.
void INDICE(int n) {
    appState().CADENA.clear();
    if (xbase::WorkArea* current = xbase::Workspace::instance().current())
        current->setOrder(n == 1 ? 1 : 2);
}

void openPartnerStatement(const EcarOptions& statement) {
    // partnerStatementOptions may be given a row with a blank partner, so the check has to stand
    // here, before the statement opens.
    if (!hasPartnerStatement(statement.partner)) {
        gui::MsgInfo(
            QStringLiteral("La línea no tiene código de cliente o proveedor: no hay estado de cuenta "
                           "que mostrar."),
            QStringLiteral("Atención"));
        return;
    }
    PANTECAR({statement, {}});
}

} // namespace tandoril::analysis
