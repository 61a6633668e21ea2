// The account statement's windows: the drill-down PANTECAR, the stand-alone C_CAR, the line edit MODMC and
// the print IMPECAR.

#include "analysis/c_car_window.h"
#include "analysis/c_car.h"
#include "analysis/c_car_compute.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "lookups/helpplan.h"
#include "lookups/helpruc.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QHeaderView>

namespace tandoril::analysis {

namespace {

// What one statement window keeps of its own: its table, its titles and whether an edit was saved in it.
class EcarSession final : public QObject {
public:
    // Takes the table by value and moves it in; the parameter hides the member, so the initializer
    // reads the argument and the constructor body would too.
    explicit EcarSession(data::WindowTable table) : table(std::move(table)) {}

    data::WindowTable table;
    // Kept per window because CTEXTO, CTEXTO2 and CTEXTO3 are shared by the whole application and
    // each computation overwrites them; IMPECAR puts these back before it prints.
    EcarTitles titles;
    // Set by saveLineEdit once the books have accepted a change, and read when the window exits.
    bool edited = false;
    // May be empty: the exit handler tests it before the call, and C_CAR never sets it.
    std::function<void()> closedAfterEdit;

    // The chart hand-over this window wrote last (VTIPY, WDATS): shared, not copied. A statement of
    // 100,000 lines hands over as many labels and balances; they go when the window goes, unless another
    // window has written its own since.
    void wroteChart(const AppState& state) {
        // Qt lists share their storage on copy, so this costs two references whatever the row
        // count. It must run before anything else writes VTIPY or WDATS, since a later write
        // detaches them and that is how releaseChart tells whose chart is there.
        m_labels = state.VTIPY;
        m_values = state.WDATS;
    }
    void releaseChart(AppState& state) {
        // The test compares storage, not contents: another window's chart with equal labels does
        // not count as this one's. Empty labels mean this window handed nothing over, so the state
        // is left alone.
        if (!m_labels.isEmpty() && state.VTIPY.isSharedWith(m_labels) && state.WDATS.isSharedWith(m_values)) {
            // The same one-blank placeholder that CALECAR writes before it fills a table.
            state.VTIPY = {QStringLiteral(" ")};
            state.WDATS.clear();
        }
        // Dropped in either case, otherwise this session would keep the lists in memory after the
        // state had let go of them.
        m_labels.clear();
        m_values.clear();
    }

private:
    QStringList m_labels;
    QList<QList<double>> m_values;
};

// Finds the session from the window or any widget inside it, because openWithSession makes the
// session a direct child of the top-level window. Before that parenting, and in windows of other
// kinds, the result is null, so callers must test it. The cast is dynamic_cast because EcarSession
// has no Q_OBJECT macro, which qobject_cast would require.
EcarSession* sessionOf(const QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    for (QObject* child : widget->window()->children())
        if (auto* session = dynamic_cast<EcarSession*>(child))
            return session;
    return nullptr;
}

// The amount format of the drill-down, taken from the application state; a blank setting falls
// back to whole numbers with thousands separators.
QString amountPicture() {
    const QString picture = appState().CDIGITO11;
    return picture.trimmed().isEmpty() ? QStringLiteral("@Z 999,999,999") : picture;
}

std::vector<gui::GridColumn> detailColumns() {
    const QString amounts = amountPicture();
    return {
        {"mesv", "Mes"},
        {"fechav", "Vencimiento", {}, "99/99/99", 95},
        {"glosa", "Glosa"},
        {"doc", "Doc"},
        gui::GridColumn("numero", "Número").computed([](const xbase::WorkArea& row) {
            // Shortens only what the grid displays; the table's field keeps its full text.
            return xbase::FieldValue(row.text("numero").left(20));
        }),
        gui::GridColumn("debe", "Débito", {}, amounts).aligned(true),
        gui::GridColumn("haber", "Crédito", {}, amounts).aligned(true),
        gui::GridColumn("saldo", "Saldo", {}, amounts).aligned(true),
        {"moneda", "M"},
        {"cuenta", "Cuenta"},
        {"mesc", "Can."},
    };
}

// Unlike the drill-down, the amounts here have a fixed picture with two decimals and do not follow
// CDIGITO11.
std::vector<gui::GridColumn> statementColumns() {
    const QString amounts = QStringLiteral("9999,999,999.99");
    return {
        {"mesv", "Mes"},
        {"t", "T"},
        {"vou", "Vou.", {}, "99999"},
        {"fecha", "Fecha", {}, "99/99/99", 95},
        {"fechav", "Venc.", {}, "99/99/99", 95},
        {"glosa", "Glosa"},
        {"doc", "Doc"},
        {"numero", "Número"},
        gui::GridColumn("debe", "Débito", {}, amounts).aligned(true),
        gui::GridColumn("haber", "Crédito", {}, amounts).aligned(true),
        gui::GridColumn("saldo", "Saldo", {}, amounts).aligned(true),
        {"moneda", "M"},
        {"cuenta", "Cuenta"},
        {"mesc", "Can."},
    };
}

// The report action holds the window by reference, so it may only be called while that window
// exists.
output::BarActions barActions(gui::ReportWindow& window) {
    output::BarActions actions;
    actions.report = [&window] { IMPECAR(window.grid()); };
    return actions;
}

// The non-zero type matters beyond the drawing style: CALECAR takes type 0 as a window without a
// chart and returns early. The series name is only a starting value, replaced at each computation
// according to NMONEDA.
gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 2;
    request.seriesNames = {QStringLiteral("Totales Soles")};
    request.title = QStringLiteral("ESTADO DE CUENTA");
    request.legends = true;
    request.values = true;
    return request;
}

// The session's table is the window's own: "Salir" closes it and tells the caller when an edit was saved.
void declareSession(gui::ReportWindowDefinition& def, EcarSession* session) {
    def.alias = session->table.alias;
    // Holds a bare pointer to the session, which the window owns, so this handler has to run
    // before the window destroys its children. The chart is released before the callback, so that
    // whatever the callback computes is not taken for this window's.
    def.afterExit = [session] {
        session->releaseChart(appState());
        if (session->edited && session->closedAfterEdit)
            session->closedAfterEdit();
    };
}

// The session belongs to the unique_ptr until the window exists, then to the window as its Qt
// parent. A computation started before setParent would find no session and do nothing, so callers
// compute only after this returns.
gui::ReportWindow* openWithSession(gui::ReportWindowDefinition def, std::unique_ptr<EcarSession> session) {
    declareSession(def, session.get());
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), xbase::Workspace::instance());
    session.release()->setParent(window);
    return window;
}

} // namespace

data::WindowTable freeEcarTable() {
    return data::freeWindowTable(QStringLiteral("tmpecar"), QStringLiteral("TMPECAR"), appState().TMPRUTA);
}

// Publishes the titles in the state, fills the table and hands over the chart. When the table
// cannot be opened, the result carries the titles with ok false, and VTIPY is left with its
// placeholder. A failed query is a different case: fillEcar still leaves the opening row, so the
// result is ok with a single point.
EcarResult CALECAR(const EcarOptions& options, xbase::Workspace& workspace, const data::WindowTable& table) {
    AppState& state = appState();
    const EcarTitles titles = ecarTitles(options.name, options.stateText, options.from, options.to);
    EcarResult result;
    result.titles = titles;
    state.VTIPY = {QStringLiteral(" ")};
    state.CTEXTO = titles.full;
    state.CTEXTO2 = titles.statement;
    state.CTEXTO3 = titles.range;
    state.T_A = state.NOMCIA4;
    // The lines go straight from the books into the table, chunk by chunk: no copy of the statement is kept
    // in a record-set slot or beside the table.
    xbase::WorkArea* area = data::fillWindowTableInPlace(
        workspace, table,
        [&](xbase::WorkArea& rows) {
            // fillEcar needs the table's current order to be the due date's, which is why "fechav"
            // is passed below as the order to open it with. Dollar lines are converted at WX_TC as
            // it stands at this moment.
            result.balances = fillEcar(rows, options, state.WX_TC, data::companyStream(),
                                       [](const QDate& d) { return data::FECHASQL2(d); });
        },
        QStringLiteral("fechav"));
    if (area == nullptr)
        return result;
    // One label per balance, so both lists have the same length: three rows give the ten-character
    // labels ending in 1, 2 and 3.
    result.labels = ecarChartLabels(result.balances.size());
    // Assigned from the result without rebuilding, so the state and the result share one storage.
    state.VTIPY = result.labels;
    state.WDATS = {result.balances};
    result.ok = true;
    return result;
}

// The window's form of the computation: it fills the session's own table, then updates the
// session, the grid and the chart in that order. The grid is refreshed even when the fill did not
// succeed.
void CALECAR(const EcarOptions& options, gui::ReportWindow& window) {
    EcarSession* session = sessionOf(&window);
    if (session == nullptr)
        return;
    const EcarResult result = CALECAR(options, window.workspace(), session->table);
    session->titles = result.titles;
    // Directly after the computation, while the state still holds the lists just written; after a
    // failed fill there is only the placeholder, which is not this window's to release.
    if (result.ok)
        session->wroteChart(appState());
    window.grid().refresh();
    // The drill-down has no chart.
    if (window.definition().chart.type == 0)
        return;
    // A copy, so the window's definition keeps no labels or balances of an earlier run.
    gui::ChartRequest request = window.definition().chart;
    request.seriesNames = {QStringLiteral("Totales ") +
                           (appState().NMONEDA == 1 ? QStringLiteral("Soles") : QStringLiteral("Dolares"))};
    request.labels = result.labels;
    request.data = {result.balances};
    output::drawChart(&window, request);
}

// Opens the drill-down for options already chosen by the caller, with no filters of its own, and
// computes it at once. Gives null when the table cannot be opened.
gui::ReportWindow* PANTECAR(const StatementRequest& request) {
    AppState& state = appState();
    state.P_TEXTO = request.options.name;
    // Cleared on opening and set by saveLineEdit, so it stays false until an edit is saved.
    state.W_CAMBIO = false;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    auto session = std::make_unique<EcarSession>(freeEcarTable());
    // No window when its table cannot be opened.
    if (data::fillWindowTableInPlace(workspace, session->table, {}, QStringLiteral("fechav")) == nullptr)
        return nullptr;
    // Needed before the first computation, because the window's title is built from them below.
    session->titles =
        ecarTitles(request.options.name, request.options.stateText, request.options.from, request.options.to);
    session->closedAfterEdit = request.closedAfterEdit;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = session->titles.full;
    def.placement = gui::GridPlacement::DetailTall;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    def.style = output::windowStyle();
    // The options are copied into the handler: the request is only a reference and may be gone
    // when the window computes again.
    def.compute = [options = request.options](gui::ComputeContext& context) {
        CALECAR(options, context.window);
    };
    const auto edit = [](gui::ReportWindow& window) {
        MODMC(window.grid());
        window.update();
    };
    def.onEnter = edit;
    def.onDoubleClick = edit;
    def.buildBar = output::buttonBarFor(QStringLiteral("c_car"), output::BarKind::Detail, barActions);
    // The window shows its rows while they are read.
    gui::ReportWindow* window = openWithSession(std::move(def), std::move(session));
    // Only now can CALECAR find the session through the window.
    window->compute();
    return window;
}

// Resets the shared filter values to their defaults, since the filter fields below take their
// starting values from the state. It opens an empty table and does not call the computation
// itself, unlike PANTECAR.
gui::ReportWindow* C_CAR() {
    AppState& state = appState();
    state.CTEXTO = state.CTEXTO2 = state.CTEXTO3 = QStringLiteral("ESTADO DE CUENTA");
    state.W_CTA = QStringLiteral(" ");
    // Text that is not a number converts to 0, and the current year is used instead. With NOMCIA4
    // "2023" the range starts on 01/01/2023 and still ends today.
    const int year = state.NOMCIA4.trimmed().toInt();
    const QDate today = shell::today();
    state.W_FECHA1 = QDate(year > 0 ? year : today.year(), 1, 1);
    state.W_FECHA2 = today;
    state.NMONEDA = 1;
    // Pending documents, and below it the first entry of ARRECAR's list, which counts from 1.
    state.NPERIODO = 2;
    state.NNIVEL = 1;
    state.W_PLAN = QString(10, QLatin1Char(' '));
    state.P_TEXTO = QString(30, QLatin1Char(' '));
    state.W_RUT = QString(15, QLatin1Char(' '));
    state.R_TEXTO = QString(60, QLatin1Char(' '));
    state.T_A = state.NOMCIA4;

    auto session = std::make_unique<EcarSession>(freeEcarTable());
    if (data::openEmptied(xbase::Workspace::instance(), session->table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Report;
    def.title = QStringLiteral("ESTADO DE CUENTA");
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {
        gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta "), gui::FilterKind::Code,
                         state.W_PLAN)
            .checkedBy([](QString& code, QString& name) {
                // A blank entry is valid and skips the lookup; ten blanks is the code
                // kEveryPartner. P_TEXTO is not cleared here, so statementOptions drops the name
                // itself when the code is blank.
                if (code.trimmed().isEmpty()) {
                    code = QString(10, QLatin1Char(' '));
                    name = QString();
                    return true;
                }
                // The chosen account is read back from W_PLAN and P_TEXTO, so these must be read
                // before anything else overwrites them.
                if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("6"), QStringLiteral("0")))
                    return false;
                code = appState().W_PLAN;
                name = appState().P_TEXTO.trimmed();
                return true;
            })
            .withPicture(QString(), 10),
        gui::FilterField(QStringLiteral("rut"), QStringLiteral("Código"), gui::FilterKind::Code, state.W_RUT)
            .checkedBy([](QString& code, QString& name) {
                // Fifteen blanks is the value EcarOptions uses when no partner is given.
                if (code.trimmed().isEmpty()) {
                    code = QString(15, QLatin1Char(' '));
                    name = QString();
                    return true;
                }
                if (!lookups::HELPRUC(code))
                    return false;
                code = appState().W_RUT;
                name = appState().R_TEXTO.trimmed();
                return true;
            })
            .withPicture(QString(), 15),
        {QStringLiteral("fecha1"), QStringLiteral("F.inicio : "), gui::FilterKind::Date, state.W_FECHA1},
        {QStringLiteral("fecha2"), QStringLiteral("F.término: "), gui::FilterKind::Date, state.W_FECHA2},
        {QStringLiteral("periodo"),
         QString(),
         gui::FilterKind::Options,
         state.NPERIODO,
         {QStringLiteral("&Histórico"), QStringLiteral("&Pendiente")}},
        {QStringLiteral("estado"), QString(), gui::FilterKind::List, state.NNIVEL, ARRECAR()},
    };
    def.columns = statementColumns();
    def.style = output::windowStyle();
    def.compute = [](gui::ComputeContext& context) {
        // The options come from the filters as they stand at each run, then go back into the state
        // so that it matches what is shown.
        const EcarOptions options = statementOptions(context.filters);
        AppState& app = appState();
        app.W_FECHA1 = options.from;
        app.W_FECHA2 = options.to;
        app.NPERIODO = options.mode;
        app.NNIVEL = context.filters.number(QStringLiteral("estado"));
        // A range of a single day is accepted, since both ends are inclusive. A reversed one
        // empties the table and the chart before the message appears, and never reaches CALECAR.
        if (options.from > options.to) {
            // Never the previous run's rows under new filters.
            if (EcarSession* session = sessionOf(&context.window))
                data::openEmptied(context.window.workspace(), session->table);
            output::drawWindowChart(context.window, {}, {{}});
            gui::MsgInfo(QStringLiteral("La fecha de inicio es posterior a la fecha de término."),
                         QStringLiteral("Atención"));
            return;
        }
        CALECAR(options, context.window);
    };
    def.buildBar = output::buttonBarFor(QStringLiteral("c_car"), output::BarKind::Main, barActions);
    def.chart = chart();
    return openWithSession(std::move(def), std::move(session));
}

// Turns the filter values into options, restoring the fixed widths that the codes rely on.
EcarOptions statementOptions(const gui::FilterValues& filters) {
    const QStringList states = ARRECAR();
    // The list's choice counts from 1 while the list is indexed from 0; clamping keeps the index
    // valid, so 0 selects the first state.
    const int chosen = std::clamp(filters.number(QStringLiteral("estado")), 1, int(states.size()));
    const QString state = states.at(chosen - 1);
    EcarOptions options;
    // Every value other than 1 means pending.
    options.mode = filters.number(QStringLiteral("periodo")) == 1 ? 1 : 2;
    // Padded to ten characters to match the group codes, so "Banco" becomes "Banco" and five
    // blanks, equal to kBanks.
    options.code = filters.text(QStringLiteral("cuenta")).leftJustified(10, QLatin1Char(' '));
    options.name = appState().P_TEXTO;
    // P_TEXTO may still hold the name of an account chosen earlier, which would otherwise appear
    // in the title of a statement without an account.
    if (options.code.trimmed().isEmpty())
        options.name = QString();
    // Positions count from 0 here: 4 and a length of 12 cover characters 5 to 16, and 1 is
    // character 2, the status code.
    options.stateText = state.mid(4, 12);
    options.status = state.mid(1, 1);
    options.from = filters.date(QStringLiteral("fecha1"));
    options.to = filters.date(QStringLiteral("fecha2"));
    options.currency = appState().NMONEDA;
    // Padded to fifteen characters; a text starting with "000" switches the statement to concept
    // mode.
    options.partner = filters.text(QStringLiteral("rut")).leftJustified(15, QLatin1Char(' '));
    return options;
}

// Saves one edit to the books and then to the row on screen. True means the books took the change,
// even if the row could not be locked. False means no row, the opening row, or a refused update.
bool saveLineEdit(gui::GridView& grid, const QDate& dueDate, const QString& description) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return false;
    const QString mtv = row->text("mtv");
    // The opening row is no line of the books.
    if (mtv.trimmed().isEmpty())
        return false;
    // The books first: a refused update leaves the row as the books hold it.
    if (!updateVoucherLine(mtv, dueDate, description))
        return false;
    // Two marks with different reach: this one is for the whole application, the session's is for
    // this window's exit callback.
    appState().W_CAMBIO = true;
    if (EcarSession* session = sessionOf(&grid))
        session->edited = true;
    // Without the lock the row keeps its old date and text until the statement is computed again.
    // The balances are not recalculated here in either case.
    if (row->tryLockRow()) {
        row->setDate("fechav", dueDate);
        // The new description replaces what the row showed, the partner's name included.
        row->setText("glosa", description);
        row->unlockRow();
    }
    return true;
}

// A blank key gives no statement, and the short-circuit then returns false without running
// anything. The date is written with FECHASQL, the form for values, not FECHASQL2, the form for
// conditions.
bool updateVoucherLine(const QString& mtv, const QDate& dueDate, const QString& description) {
    const std::optional<sql::Statement> update =
        voucherLineUpdate(mtv, dueDate, description, [](const QDate& d) { return data::FECHASQL(d); });
    return update && data::CSQL(update->text, update->params);
}

// Reads the text from the books and not from the row, whose description may be showing the
// partner's name; editing that would store the name as the line's description.
QString voucherLineDescription(const QString& mtv) {
    if (mtv.trimmed().isEmpty())
        return QStringLiteral(" ");
    return voucherLineDescription(data::companyQuery()(voucherLineDescriptionQuery(mtv)));
}

// Datosecar2: the line's due date and description.
gui::EntryDialogDefinition lineEditDialog(const QDate& due, const QString& description) {
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("Datosecar2");
    dialog.title = QStringLiteral("Vencimiento y glosa del documento");
    dialog.style = output::windowStyle();
    // The ids "174" and "177" are the keys MODMC reads the answer by, so they must change
    // together. A line without a valid due date starts from today, and trimming turns the single
    // blank of a missing description into an empty field.
    dialog.fields = {
        gui::FilterField(QStringLiteral("174"), QStringLiteral("Fecha"), gui::FilterKind::Date,
                         due.isValid() ? due : shell::today())
            .withLabelId(QStringLiteral("302")),
        gui::FilterField(QStringLiteral("177"), QStringLiteral("Glosa"), gui::FilterKind::Text,
                         description.trimmed())
            .withPicture(QString(), 60)
            .withMinimumWidth(400)
            .withLabelId(QStringLiteral("303")),
    };
    return dialog;
}

// Edits the current line through the dialog and tells whether the books were changed. The opening
// row is turned away before the dialog opens, as it has no key.
bool MODMC(gui::GridView& grid) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof() || row->text("mtv").trimmed().isEmpty())
        return false;
    const std::optional<gui::FilterValues> answer = gui::runEntryDialog(
        lineEditDialog(row->date("fechav"), voucherLineDescription(row->text("mtv"))), grid.window());
    bool saved = false;
    if (answer)
        saved = saveLineEdit(grid, answer->date(QStringLiteral("174")), answer->text(QStringLiteral("177")));
    // Done whether or not anything was saved, so the keyboard returns to the grid after the
    // dialog.
    grid.refresh();
    grid.table().setFocus();
    return saved;
}

void IMPECAR(gui::GridView& grid) {
    IMPECAR(grid, output::reporteRunner());
}

// The runner is a parameter, so the same preparation serves whichever runner does the printing. A
// grid outside a statement window has no session and prints nothing.
void IMPECAR(gui::GridView& grid, const output::ReportRunner& runner) {
    EcarSession* session = sessionOf(&grid);
    if (session == nullptr)
        return;
    // The print reads the titles of this statement, whichever window computed last.
    AppState& state = appState();
    state.CTEXTO = session->titles.full;
    state.CTEXTO2 = session->titles.statement;
    state.CTEXTO3 = session->titles.range;
    // The template receives the paths of the table and its index, not the rows, so it prints this
    // session's own table.
    output::printThroughTemplate(grid,
                                 {QStringLiteral("kvtdet"), session->table.path, session->titles.full,
                                  session->titles.statement, session->titles.range,
                                  session->table.indexPath()},
                                 runner);
    // Moves the selection up one row, stopping at the first: row 5 becomes 4, and row 0 stays 0.
    grid.setCurrentRow(std::max(0, grid.currentRow() - 1));
    grid.refresh();
}

} // namespace tandoril::analysis
