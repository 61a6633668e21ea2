// The account classification's window: fills its own table with the posting accounts that moved and
// declares it as a reduced master of the frame (no adding, deleting or search; Enter and a double click
// open the dialog).

#include "masters/a_pcc.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/llenax.h"
#include "data/windowtable.h"
#include "lookups/catalogue.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("CLASIFICAR CUENTAS");
const QString kAlias = QStringLiteral("pcc");

// The window's own table, made from the chart mirror's layout: never the mirror itself.
data::WindowTable classificationTable(const AppState& state) {
    // The table is a file of its own in the TMPRUTA directory. zep_plan is named only as the
    // source of the field layout.
    return {kAlias, QDir(state.TMPRUTA).filePath(QStringLiteral("zep_pcc")), QStringLiteral("zep_plan")};
}

// A null result leaves the table without rows.
void fill(xbase::WorkArea& table, const sql::RecordSet* rows) {
    if (rows == nullptr)
        return;
    // The result is const, so the loop moves through a local record set.
    sql::RecordSet set = *rows;
    // The names serve both sides, as columns of the query and as fields of the table, so each must
    // exist in both.
    const QStringList fields = {"cuenta", "nombre", "bd", "rnf", "cru", "icg", "epg", "ccdp"};
    for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
        table.tryAppend();
        for (const QString& field : fields)
            table.setText(field, set.Fields(field).toString());
    }
}

// A code field checked by a lookup of the concepts or of the statement lines: blank is accepted.
gui::FilterField lookedUp(const char* id, const char* label, const char* labelId, const QString& value,
                          bool (*lookup)(const QString&, lookups::LookupLabel*), QString AppState::*code) {
    // The lookup and the state member holding its answer are passed in, so that concepts and
    // statement lines share one check. The member has to be the one that this lookup fills.
    return gui::FilterField(QLatin1String(id), QString::fromUtf8(label), gui::FilterKind::Code, value)
        .withPicture(QStringLiteral("!!!!"), 4)
        .withLabelId(QLatin1String(labelId))
        .checkedBy([lookup, code](QString& typed, QString& name) {
            // Blank means that the account has no such code. The name beside the field is cleared
            // as well, or the previous code's name would stay on show.
            if (typed.trimmed().isEmpty()) {
                name.clear();
                return true;
            }
            typed = text::upper(typed);
            if (!lookup(typed, nullptr))
                return false;
            // The lookup may settle on a code other than the typed one, so the code is read back
            // from the state. R_TD is shared by both lookups and has to be read at once, before
            // another lookup replaces it.
            typed = appState().*code;
            name = appState().R_TD.trimmed();
            return true;
        });
}

// The ids 174, 4004, 185 and 186 are read again by rowFrom in the definition, so both places must
// change together. The field "cuenta" is for display and never reaches the saved row.
std::vector<gui::FilterField> dialogFields(const MasterRow& current) {
    return {
        // The account the dialog classifies, read-only.
        gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta:"), gui::FilterKind::Text,
                         current.value("cuenta") + QStringLiteral("  ") + current.value("nombre"))
            .withMinimumWidth(300),
        gui::FilterField(QStringLiteral("174"), QString(), gui::FilterKind::Options,
                         distributionChoice(current.value("cru")), distributionChoices()),
        gui::FilterField(QStringLiteral("4004"), QStringLiteral("Proyectar:"), gui::FilterKind::Code,
                         current.value("ccdp"))
            .withPicture(QStringLiteral("!"), 1)
            .withLabelId(QStringLiteral("4002"))
            .checkedBy([](QString& typed, QString& name) {
                name.clear();
                // Upper-casing comes before the check, which accepts capitals only: a typed "d"
                // becomes "D", passes, and stays in the field as "D".
                typed = text::upper(typed);
                if (validProjection(typed))
                    return true;
                gui::MsgAlert(QStringLiteral("En Proyectar escriba D (naturaleza deudora) o H (acreedora), o "
                                             "déjelo en blanco si la cuenta no va en el gráfico mensual."),
                              QStringLiteral("Atención"));
                return false;
            }),
        lookedUp("185", "Concepto:", "301", current.value("icg"), lookups::HELPICG, &AppState::W_ICG),
        lookedUp("186", "E.P.G.:", "302", current.value("epg"), lookups::HELPEPG, &AppState::W_EPG),
    };
}

// "Nivel" is computed from bd and has no field behind it, so the frame gives it no sort order. The
// other columns get one when the window opens.
std::vector<gui::GridColumn> columns() {
    return {
        {QStringLiteral("cuenta"), QStringLiteral("Cuenta")},
        {QStringLiteral("nombre"), QStringLiteral("Nombre de la Cuenta")},
        gui::GridColumn({}, QStringLiteral("Nivel")).computed([](const xbase::WorkArea& a) {
            return xbase::FieldValue(levelLetter(a.text("bd")));
        }),
        {QStringLiteral("rnf"), QStringLiteral("Tipo")},
        {QStringLiteral("ccdp"), QStringLiteral("Proyectar")},
        {QStringLiteral("cru"), QStringLiteral("U.Negocio")},
        {QStringLiteral("icg"), QStringLiteral("Concepto")},
        {QStringLiteral("epg"), QStringLiteral("Balance")},
    };
}

MaintenanceDefinition definition() {
    MaintenanceDefinition def;
    def.module = QStringLiteral("a_pcc");
    def.title = kTitle;
    def.alias = kAlias;
    // Runs once the window has closed. The dialog writes to the books and to the window's own
    // table, so without this reload the chart's mirror would keep the old codes.
    def.afterExit = [] { data::LLENAXPLAN(); };
    def.columns = columns();
    def.keyField = QStringLiteral("cuenta");
    def.nameField = QStringLiteral("nombre");
    def.enterEdits = true;
    // The frame asks this before it builds the dialog, and a row that fails is passed over without
    // a message. The query already asks for bd '3' alone, so this guards the rule a second time.
    def.canModify = [](const MasterRow& row) { return row.value("bd").trimmed() == QLatin1String("3"); };
    def.dialogId = QStringLiteral("SeleImp12");
    def.dialogFields = [](const MasterRow& current, bool) { return dialogFields(current); };
    // The account is an ordinary text field, so it can be locked only after the dialog's controls
    // exist.
    def.prepareDialog = [](QDialog& dialog) {
        if (auto* account = dialog.findChild<QLineEdit*>(QStringLiteral("cuenta")))
            gui::showReadOnly(*account);
    };
    // The row holds no account number. The store takes the key from the table's current row, so
    // the dialog must not move the table.
    def.rowFrom = [](const gui::FilterValues& values, const MasterRow&, bool) {
        return classificationRow(values.number(QStringLiteral("174")), values.text(QStringLiteral("4004")),
                                 values.text(QStringLiteral("185")), values.text(QStringLiteral("186")));
    };
    def.reportTemplate = QStringLiteral("kvtclacu");
    // This table has no compound index, and printing passes 0 instead of 1 for it.
    def.compoundIndex = false;
    def.store = std::make_shared<BookStore>(classificationBookTable(), data::companyQuery());
    def.style = output::windowStyle();
    return def;
}

} // namespace

gui::ReportWindow* A_PCC() {
    // The open window is checked first, since filling the table again would replace the rows its
    // grid is showing.
    if (gui::ReportWindow* open = frontMaintenanceWindow(kTitle))
        return open;
    // The query runs before the table is built, and the fill callback only borrows its result
    // through the captured pointer.
    const sql::RecordSet* rows = data::companyQuery()(classifiedAccountsQuery());
    const data::WindowTable table = classificationTable(appState());
    if (data::fillWindowTable(
            xbase::Workspace::instance(), table, [rows](xbase::WorkArea& area) { fill(area, rows); },
            QStringLiteral("cuenta")) == nullptr)
        return nullptr;
    // By now the table is open under the alias in the definition, which is how the frame finds it.
    return openMaintenanceWindow(definition());
}

// Adding is fixed to false: the book table lists no columns for a new row.
void EDITPCC(gui::GridView& grid) {
    editRow(grid, false);
}

void LISTPCC(gui::GridView& grid) {
    printRows(grid);
}

} // namespace tandoril::masters
