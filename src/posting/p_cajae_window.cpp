// The petty-cash book's window: reads the company's parameters and the period once, when it opens, fills
// its own work table through the computation and prints through "gfcaj".

#include "posting/p_cajae_window.h"
#include "posting/p_cajae.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/worktables.h"
#include "lookups/helpplan.h"
#include "platform/gui/alert.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QKeyEvent>

namespace tandoril::posting {

namespace {

const QString kTitle = QStringLiteral("CAJA CHICA");
const QString kLayout = QStringLiteral("tmplma");
const QString kAlias = QStringLiteral("TMPLMA");
const QString kAccountField = QStringLiteral("cuenta");
const QString kAmountPicture = QStringLiteral("9999,999,999.99");

// Grid columns, in order.
enum Column {
    Fecha,
    Concepto,
    Ingreso,
    Egreso,
    Saldo,
    Codigo,
    RazonSocial,
    Doc,
    Numero,
    Emision,
    Origen,
    Vou
};

// The order must stay that of the Column enum, because setFooters addresses the columns by those
// positions.
std::vector<gui::GridColumn> columns() {
    return {
        {"fecha", "Fecha", {}, "99/99/99"},
        {"glosa", "Concepto"},
        gui::GridColumn("debe", "Ingreso", {}, kAmountPicture).aligned(true),
        gui::GridColumn("haber", "Egreso", {}, kAmountPicture).aligned(true),
        gui::GridColumn("saldo", "Saldo", {}, kAmountPicture).aligned(true),
        {"rut", "Código"},
        {"rs", "Razón Social"},
        {"doc", "Doc"},
        {"numero", "Número"},
        {"fechad", "F.Emisión", {}, "99/99/99"},
        {"t", "O."},
        {"vou", "Vou", {}, "@Z 99999"},
    };
}

// The month's number is used as a zero-based index into FLAGXMES, so month "03" reads the
// character at index 3, the fourth one. When validBookMonth rejects the month, FLAGMES alone
// decides.
bool monthClosed(const AppState& state) {
    const int month = state.W_MMES.toInt();
    return state.FLAGMES == QLatin1String("S") ||
           (validBookMonth(state.W_MMES) && state.FLAGXMES.mid(month, 1) == QLatin1String("S"));
}

// The account field: a code that begins with the default cash account's code and that the lookup of
// posting accounts accepts (kind "2", slot "4": W_PLAN4, P_TEXTO4, W_SD).
bool checkAccount(QString& code, QString& name, const QString& defaultAccount) {
    // The prefix is tested before the lookup, so a code outside the petty-cash accounts gets its
    // own message and never reaches HELPPLAN.
    if (!beginsWithDefaultCash(code, defaultAccount)) {
        gui::MsgInfo(QStringLiteral("La cuenta debe empezar con la cuenta de caja chica %1.")
                         .arg(defaultAccount.trimmed()),
                     QStringLiteral("Atención"));
        return false;
    }
    AppState& state = appState();
    // HELPPLAN works with the shared application state: the length of the typed code is put there
    // before the call, and the accepted code and its name are picked up from W_PLAN4 and P_TEXTO4
    // after it. What was typed may therefore be replaced by another code.
    state.WLARGO = int(code.trimmed().size());
    if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("2"), QStringLiteral("4")))
        return false;
    code = state.W_PLAN4;
    name = state.P_TEXTO4.trimmed();
    return true;
}

// Insert opens the entry for a new voucher and Delete deletes the current one, as the bar's "Agregar" and
// "Borrar" do.
class EntryKeys final : public QObject {
public:
    // The grid is also the QObject parent, so it deletes the filter and the reference held here
    // does not outlive it.
    explicit EntryKeys(gui::GridView& grid) : QObject(&grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Insert) {
                CAJADET(m_grid, QStringLiteral("A"));
                // Returning true consumes the key, so the table does not handle it a second time;
                // other keys and events go on to the base class.
                return true;
            }
            if (key == Qt::Key_Delete) {
                CAJABORRA(m_grid);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    gui::GridView& m_grid;
};

void setFooters(gui::GridView& grid, const PettyCashTotals& totals) {
    grid.setFooter(Ingreso, totals.income);
    grid.setFooter(Egreso, totals.expense);
    grid.setFooter(Saldo, totals.balance);
}

} // namespace

PettyCashSession* pettyCashSession(const QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    // Looks through direct children of the top-level window only, so the session has to be
    // parented there. A widget inside a separate dialog finds none, as window() then returns the
    // dialog. dynamic_cast is needed because the session class has no Q_OBJECT macro, which
    // qobject_cast relies on.
    for (QObject* child : widget->window()->children())
        if (auto* session = dynamic_cast<PettyCashSession*>(child))
            return session;
    return nullptr;
}

gui::ReportWindow* P_CAJAE() {
    AppState& state = appState();
    const sql::RecordSet* row = data::companyQuery()(pettyCashSettingsQuery());
    if (row == nullptr)
        return nullptr; // CSQL has said why
    const std::optional<PettyCashSettings> settings = pettyCashSettings(*row);
    // Emptied only after the settings have been read from the row, and before the check below, so
    // both outcomes leave no rows behind.
    state.ODBF = sql::RecordSet();
    if (!settings) {
        gui::MsgInfo(QStringLiteral("No se encuentran los parámetros de la empresa."),
                     QStringLiteral("Atención"));
        return nullptr;
    }
    // Sets the shared lookup fields to the default cash account, replacing whatever an earlier
    // lookup left in them.
    state.W_PLAN4 = settings->cashAccount;
    state.P_TEXTO4 = QString(10, u' ');
    state.W_SD = QStringLiteral(" ");
    state.WLARGO = int(settings->cashAccount.trimmed().size());

    xbase::Workspace& ws = xbase::Workspace::instance();
    // The unique_ptr owns the session until the window exists, so the early return below frees it.
    auto session = std::make_unique<PettyCashSession>(data::freeWindowTable(kLayout, kAlias, state.TMPRUTA));
    if (data::openEmptied(ws, session->table) == nullptr)
        return nullptr;
    // Period, closed flag and rate are copied here, so a later change of the application state
    // does not alter a window that is already open.
    session->settings = *settings;
    session->month = state.W_MMES;
    session->monthClosed = monthClosed(state);
    session->dayRate = state.WX_TC;
    session->account = settings->cashAccount; // until the first PROCESAR, the field's account

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = session->table.alias;
    def.placement = gui::GridPlacement::RightTall;
    def.frozenColumns = 1;
    def.columns = columns();
    // The check captures its own copy of the default account: it runs while the window is in use,
    // long after the local settings are gone.
    def.filters = {
        gui::FilterField(kAccountField, QStringLiteral("Cuenta "), gui::FilterKind::Code,
                         settings->cashAccount)
            .checkedBy([defaultAccount = settings->cashAccount](QString& code, QString& name) {
                return checkAccount(code, name, defaultAccount);
            })
            .withPicture(QString(), 10),
    };
    // The returned book is dropped here because FCAJA also stores it in the session, where IMPCAJA
    // finds it.
    def.compute = [](gui::ComputeContext& context) {
        FCAJA(context.window, context.filters.text(kAccountField));
    };
    // The actions hold the window by reference and fetch its grid at each click, so they must not
    // be called once the window is destroyed.
    def.buildBar =
        output::buttonBarFor(QStringLiteral("p_cajae"), output::BarKind::Main, [](gui::ReportWindow& window) {
            output::BarActions actions;
            actions.report = [&window] { IMPCAJA(window.grid()); };
            actions.simpleTitle = [] { return kTitle; };
            actions.add = [&window] { CAJADET(window.grid(), QStringLiteral("A")); };
            actions.edit = [&window] { CAJADET(window.grid(), QStringLiteral("C")); };
            actions.remove = [&window] { CAJABORRA(window.grid()); };
            return actions;
        });
    const auto change = [](gui::ReportWindow& window) { CAJADET(window.grid(), QStringLiteral("C")); };
    def.onEnter = change;
    def.onDoubleClick = change;
    def.style = output::windowStyle();
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), ws);
    // Ownership passes to the window, which deletes the session with itself. Until this line runs,
    // pettyCashSession finds nothing and an FCAJA call would return without filling the table.
    session.release()->setParent(window);
    // Installed on the inner table widget, so Insert and Delete act while the table has the focus
    // and keep their usual meaning in the account field.
    window->grid().table().installEventFilter(new EntryKeys(window->grid()));
    if (QWidget* field = window->filterControl(kAccountField))
        field->setFocus();
    return window;
}

std::optional<PettyCashBook> FCAJA(gui::ReportWindow& window, const QString& account) {
    PettyCashSession* session = pettyCashSession(&window);
    if (session == nullptr)
        return std::nullopt;
    // The account is padded with blanks to ten characters: "101" becomes "101" and seven blanks.
    // leftJustified does not cut a longer code.
    const PettyCashOptions options{account.leftJustified(10, u' '), session->month, session->settings.year,
                                   session->settings.openingOrigin};
    std::optional<PettyCashBook> book = computePettyCash(options, data::companyQuery());
    appState().ODBF = sql::RecordSet(); // the window keeps its table, not the rows it was computed from
    // When the computation gave no book, the callback writes no rows, and the footers below get
    // default totals.
    const bool filled = data::fillWindowTable(window.workspace(), session->table, [&](xbase::WorkArea& area) {
                            if (book)
                                writePettyCash(area, *book);
                        }) != nullptr;
    // A book that did not reach the table is dropped, so the footers and IMPCAJA never work from
    // rows the grid does not show.
    if (!filled)
        book.reset();
    session->account = options.account;
    session->book = book;
    gui::GridView& grid = window.grid();
    setFooters(grid, book ? pettyCashTotals(*book) : PettyCashTotals{});
    grid.refresh();
    return book;
}

// Prints the book of the last fill, not the grid's rows, and returns silently when there is none.
void IMPCAJA(gui::GridView& grid, const output::ReportRunner& runner) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr || !session->book)
        return;
    const PettyCashBook& book = *session->book;
    const int answer =
        gui::ALERT(QStringLiteral("Listar"),
                   {QStringLiteral("Ultima Reposición"), QStringLiteral("Todo el Mes")}, QStringLiteral(" "));
    // Only answer 1 begins at the last replenishment; any other value begins at index 0 and prints
    // the whole book.
    const std::size_t from = answer == 1 ? book.lastReplenishment : 0;

    // The print copy "tmp" of the current folder, made anew for each print.
    const QString path = QDir::current().filePath(QStringLiteral("tmp"));
    const QString alias = QStringLiteral("tmpcaja");
    xbase::Workspace& ws = xbase::Workspace::instance();
    try {
        // A copy still open from an earlier print has to be closed before the table is created
        // again and opened exclusively.
        ws.close(alias);
        ws.createTable(path, data::localTable(kLayout)->fields);
        xbase::WorkArea& copy = ws.use(path, alias, xbase::OpenOptions(xbase::Share::Exclusive));
        writePettyCash(copy, book, from);
        // The report is given the path and not the alias, so the exclusive copy is closed before
        // printing starts.
        ws.close(alias);
    } catch (const xbase::Error& e) {
        // A failure may leave the copy open; it is closed here and nothing is printed.
        ws.close(alias);
        gui::MsgInfo(QStringLiteral("No se pudo preparar la impresión: %1").arg(QString::fromUtf8(e.what())),
                     QStringLiteral("Atención"));
        return;
    }
    output::printThroughTemplate(grid,
                                 output::ReportCall(QStringLiteral("gfcaj"), path, QStringLiteral(" "),
                                                    QStringLiteral(" "), book.name),
                                 runner);
}

} // namespace tandoril::posting
