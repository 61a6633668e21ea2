// The portfolio maintenance window: its filter panel, its own table "vou" and the line edit "Datosecar".

#include "posting/p_mcar.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/helpplan.h"
#include "lookups/helpruc.h"
#include "output/brwbtnbar.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::posting {

namespace {

// The grid's columns. Documento, Monto and Voucher are worked out from the row each time they are
// drawn, so an edit of the table shows after a refresh alone. The flag is captured by value
// because the column functions outlive this call.
std::vector<gui::GridColumn> columns(bool receivables) {
    return {
        {"fechav", "Fecha Vto", {}, "99/99/99"},
        {"ecar", "E/D"},
        gui::GridColumn("doc", "Documento").computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("doc") + u' ' + row.text("numero"));
        }),
        {"moneda", "M"},
        gui::GridColumn("debe", "Monto", {}, "999,999,999.99")
            .computed([receivables](const xbase::WorkArea& row) {
                return xbase::FieldValue(
                    portfolioAmount(row.number("debe"), row.number("haber"), receivables));
            })
            .aligned(true),
        {"rs", "Razón Social"},
        gui::GridColumn("vou", "Voucher").computed([](const xbase::WorkArea& row) {
            // The number is padded on the left to five places: t "D" and vou 42 give "D/   42". A
            // longer number is not cut.
            return xbase::FieldValue(row.text("t") + u'/' +
                                     QString::number(row.number("vou").toLongLong()).rightJustified(5, u' '));
        }),
        {"mesv", "Mes"},
        {"glosa", "Glosa"},
    };
}

// The account filter. Its check receives code and name by reference and rewrites both. The kind is
// captured by value, as the check runs long after this function has returned.
gui::FilterField accountField(const QString& kind) {
    return gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta "), gui::FilterKind::Code,
                            QString(10, u' '))
        .checkedBy([kind](QString& code, QString& name) {
            // A blank code passes without opening the lookup; computing then finds no query for it
            // and empties the grid.
            if (code.trimmed().isEmpty()) {
                name.clear();
                return true;
            }
            if (!lookups::HELPPLAN(code, nullptr, kind, QStringLiteral("0")))
                return false;
            // The lookup hands its pick back through the application state, so both fields are
            // read right after it succeeds. The code may differ from what was typed.
            code = appState().W_PLAN;
            name = appState().P_TEXTO.trimmed();
            return true;
        })
        .withPicture(QString(), 10);
}

// The partner filter, checked like the account filter but against HELPRUC. Blank is a real choice
// here: the lines of every partner.
gui::FilterField partnerField() {
    return gui::FilterField(QStringLiteral("rut"), QStringLiteral("Código"), gui::FilterKind::Code,
                            QString(15, u' '))
        .checkedBy([](QString& code, QString& name) {
            if (code.trimmed().isEmpty()) {
                name.clear();
                return true;
            }
            if (!lookups::HELPRUC(code))
                return false;
            code = appState().W_RUT;
            name = appState().R_TEXTO.trimmed();
            return true;
        })
        .withPicture(QString(), 15);
}

// Refills the window's table for the options given. A missing statement (blank account) and a
// query that gives no record set both end with an emptied table, so rows of an earlier computation
// never stay under new filters.
void CALMCAR(gui::ReportWindow& window, const data::WindowTable& table, const PortfolioOptions& options) {
    const std::optional<sql::Statement> query = portfolioQuery(options);
    const sql::RecordSet* lines = query ? data::companyQuery()(*query) : nullptr;
    data::fillWindowTable(window.workspace(), table, [&](xbase::WorkArea& area) {
        if (lines != nullptr)
            writePortfolio(area, *lines);
        else
            area.zap();
    });
    appState().ODBF = sql::RecordSet();
    window.grid().refresh();
}

} // namespace

// Opens the window for one kind and returns it, or null when its table cannot be opened. Nothing
// is listed yet: the table starts empty and def.compute fills it.
gui::ReportWindow* P_MCAR(const QString& kind) {
    const bool receivables = kind.trimmed() == QLatin1String("8");
    AppState& state = appState();
    // The lookup fields are shared by the whole application; blanking them keeps a pick made
    // elsewhere from showing up here.
    state.W_PLAN = QString(10, u' ');
    state.P_TEXTO = QString(30, u' ');
    state.W_RUT = QString(15, u' ');
    state.R_TEXTO = QString(60, u' ');
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("vou"), QStringLiteral("vou"), state.TMPRUTA);
    if (data::openEmptied(ws, table) == nullptr)
        return nullptr;

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Maintenance;
    def.title = portfolioTitle(receivables);
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightTall;
    def.frozenColumns = 1;
    def.columns = columns(receivables);
    def.filters = {accountField(receivables ? QStringLiteral("8") : QStringLiteral("9")),
                   partnerField(),
                   {QStringLiteral("orden"),
                    QString(),
                    gui::FilterKind::Options,
                    1,
                    {QStringLiteral("&Fecha"), QStringLiteral("&Documento"), QStringLiteral("Código")}}};
    // Runs after P_MCAR has returned, hence the captures by value. The options are filled by
    // position, in the order PortfolioOptions declares them. Codes are padded to their field
    // width: "1212" becomes "1212" and six blanks.
    def.compute = [table, receivables](gui::ComputeContext& context) {
        CALMCAR(context.window, table,
                {receivables, context.filters.text(QStringLiteral("cuenta")).leftJustified(10, u' '),
                 context.filters.text(QStringLiteral("rut")).leftJustified(15, u' '),
                 context.filters.number(QStringLiteral("orden"))});
    };
    const auto edit = [](gui::ReportWindow& window) { MODMC(window.grid()); };
    def.onEnter = edit;
    def.onDoubleClick = edit;
    def.buildBar = output::buttonBar(QStringLiteral("p_mcar"), output::BarKind::Main, {});
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

// Saves one edit, in the books and then in the grid's row. The result tells whether the books took
// it: a row that cannot be locked still returns true and shows its old values until the next
// computation.
bool savePortfolioEdit(gui::GridView& grid, const QString& status, const QDate& due,
                       const QString& description) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return false;
    const std::optional<sql::Statement> update = portfolioUpdate(row->text("mtv"), status, due, description);
    // The books first: a refused update leaves the row as the books hold it.
    if (!update || !data::CSQL(update->text, update->params))
        return false;
    if (row->tryLockRow()) {
        // The status arrives as a whole list entry; the row keeps only its first character, which
        // is also what portfolioChoices looks for on the next edit.
        row->setText("ecar", status.left(1));
        row->setDate("fechav", due);
        row->setText("glosa", description);
        row->unlockRow();
    }
    return true;
}

// Edits the grid's current line in a dialog. Returns true only when the dialog was accepted and
// the books took the update; with no current line it returns false at once.
bool MODMC(gui::GridView& grid) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return false;
    // The list and the entry it opens on must come from the same status, since a status outside
    // the standard list adds an entry at the head and shifts the others by one.
    const QStringList states = portfolioChoices(row->text("ecar"));
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("Datosecar");
    dialog.title = QStringLiteral(" ");
    dialog.style = output::windowStyle();
    // The field names "178", "174" and "177" are the keys the answers are read back by below.
    dialog.fields = {
        gui::FilterField(QStringLiteral("178"), QStringLiteral("Estado"), gui::FilterKind::List,
                         portfolioStateEntry(row->text("ecar")), states)
            .withLabelId(QStringLiteral("301")),
        gui::FilterField(QStringLiteral("174"), QStringLiteral("Fecha"), gui::FilterKind::Date,
                         row->date("fechav"))
            .withLabelId(QStringLiteral("302")),
        gui::FilterField(QStringLiteral("177"), QStringLiteral("Glosa"), gui::FilterKind::Text,
                         row->text("glosa").trimmed())
            .withPicture(QString(), 60)
            .withMinimumWidth(400)
            .withLabelId(QStringLiteral("303")),
    };
    const std::optional<gui::FilterValues> answer = gui::runEntryDialog(dialog, grid.window());
    bool saved = false;
    if (answer) {
        // Entries count from 1 and the list from 0. The clamp keeps an answer of 0, or one past
        // the end, inside the list: of five entries, 0 gives the first and 9 the fifth.
        const int chosen = std::clamp(answer->number(QStringLiteral("178")), 1, int(states.size()));
        saved = savePortfolioEdit(grid, states.at(chosen - 1), answer->date(QStringLiteral("174")),
                                  answer->text(QStringLiteral("177")));
    }
    // Done after a cancelled dialog too, so the keyboard returns to the grid in each case.
    grid.refresh();
    grid.table().setFocus();
    return saved;
}

} // namespace tandoril::posting
