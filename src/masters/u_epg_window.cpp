// The statement format's window: the mirror zep_epg refilled by its loader and declared as a master of the
// frame.

#include "masters/u_epg.h"

#include "data/csql.h"
#include "data/llenax.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("FORMATO DE BALANCE");
// U_EPG opens the mirror under this alias and the definition names the same one, which is how the
// window finds its rows.
const QString kAlias = QStringLiteral("epg");

// The ids given here are used again in definition(): rowFrom reads the values by them, and
// codeFieldId and dependents refer to them. Changing one means changing it there too. A field
// missing from the current row starts out empty.
std::vector<gui::FilterField> dialogFields(const MasterRow& current) {
    return {
        gui::FilterField(QStringLiteral("121"), QStringLiteral("Código"), gui::FilterKind::Text,
                         current.value("cuenta"))
            .withPicture(QStringLiteral("@!"), 4)
            .withLabelId(QStringLiteral("301")),
        gui::FilterField(QStringLiteral("177"), QStringLiteral("Nombre"), gui::FilterKind::Text,
                         current.value("nombre"))
            .withPicture({}, 40)
            .withMinimumWidth(330),
        gui::FilterField(QStringLiteral("174"), QStringLiteral("Fórmula"), gui::FilterKind::Text,
                         current.value("cta3"))
            .withPicture({}, 30)
            .withLabelId(QStringLiteral("302"))
            .withMinimumWidth(300),
    };
}

MaintenanceDefinition definition() {
    MaintenanceDefinition def;
    def.module = QStringLiteral("u_epg");
    def.title = kTitle;
    def.alias = kAlias;
    // The code column has no editing, since it is the key by which a row is addressed; the caption
    // and the formula can be changed in the grid.
    def.columns = {
        gui::GridColumn(QStringLiteral("cuenta"), QStringLiteral("Código")).sorted(QStringLiteral("epg")),
        gui::GridColumn(QStringLiteral("nombre"), QStringLiteral("Nombre"), {}, {}, 330).editing(),
        gui::GridColumn(QStringLiteral("cta3"), QStringLiteral("Fórmula"), {}, {}, 300).editing(),
    };
    def.keyField = QStringLiteral("cuenta");
    def.nameField = QStringLiteral("nombre");
    // The same width as the picture of the dialog's code field, so a typed code fills the key at
    // most.
    def.keyWidth = 4;
    def.dialogId = QStringLiteral("DatosEpg");
    def.dialogFields = [](const MasterRow& current, bool) { return dialogFields(current); };
    def.codeFieldId = QStringLiteral("121");
    def.dependents = {QStringLiteral("177"), QStringLiteral("174")};
    // The current row is not needed: formatRow takes the three typed values and leaves the code
    // out unless a row is being added.
    def.rowFrom = [](const gui::FilterValues& values, const MasterRow&, bool adding) {
        return formatRow(values.text(QStringLiteral("121")), values.text(QStringLiteral("177")),
                         values.text(QStringLiteral("174")), adding);
    };
    def.duplicateMessage = QStringLiteral("Cuenta Repetida");
    def.deleteQuestion = QStringLiteral("Está\u00a0 seguro de querer borrar este código ?");
    // Counts the accounts in zep_plan whose epg holds this line's code. A failed count comes back
    // as 0, so it gives no note, just like a line that no account uses.
    def.deleteNote = [](const MasterRow& row) {
        const int accounts = usageCount(data::companyQuery()(
            usageQuery(QStringLiteral("zep_plan"), QStringLiteral("epg"), row.value("cuenta"))));
        return chartUsageNote(accounts, QStringLiteral("esta línea del balance"));
    };
    def.reportTemplate = QStringLiteral("kvtepg");
    def.store = std::make_shared<BookStore>(formatBookTable(), data::companyQuery());
    def.style = output::windowStyle();
    return def;
}

} // namespace

gui::ReportWindow* U_EPG() {
    // An open window is returned before anything is loaded, so its mirror is not refilled
    // underneath it.
    if (gui::ReportWindow* open = frontMaintenanceWindow(kTitle))
        return open;
    // The refill must come before openMirror, so that the window starts from the rows just loaded.
    data::LLENAXEPG();
    if (openMirror(QStringLiteral("zep_epg"), kAlias) == nullptr)
        return nullptr;
    return openMaintenanceWindow(definition());
}

void EDITEPG(gui::GridView& grid, bool adding) {
    editRow(grid, adding);
}

void DELEPG(gui::GridView& grid) {
    deleteRow(grid);
}

void LISTEPG(gui::GridView& grid) {
    printRows(grid);
}

namespace u_epg {
// The selector is trimmed first, so " 2 " also means the formula. Any other selector, or a null
// grid, is refused before saveCell is reached, which lets the choice below treat everything but
// "1" as "2".
bool GRABADATO(const QString& value, const QString& field, gui::GridView* grid) {
    const QString selector = field.trimmed();
    if (grid == nullptr || (selector != QLatin1String("1") && selector != QLatin1String("2")))
        return false;
    return saveCell(*grid, selector == QLatin1String("1") ? QStringLiteral("nombre") : QStringLiteral("cta3"),
                    value);
}
} // namespace u_epg

} // namespace tandoril::masters
