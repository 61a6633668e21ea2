// The concepts' window: the mirror zep_icg refilled by its loader and declared as a master of the frame.

#include "masters/a_icg.h"

#include "data/csql.h"
#include "data/llenax.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("CONCEPTOS");
const QString kAlias = QStringLiteral("icg");
const QString kNoName = QStringLiteral("Debe ingresar el nombre del concepto");

// An empty row means adding, and the list then starts on group 1. Otherwise the code is split for
// display: "2A1B" selects its group through ticg and shows "A1B" in the text field. The word
// arrives without its trailing blanks, which conceptGroupIndex puts back.
std::vector<gui::FilterField> dialogFields(const MasterRow& current) {
    const QString code = current.value("icg");
    return {
        gui::FilterField(QStringLiteral("4003"), QStringLiteral("Código"), gui::FilterKind::List,
                         current.isEmpty() ? 1 : conceptGroupIndex(current.value("ticg")),
                         conceptGroupWords())
            .withLabelId(QStringLiteral("201")),
        gui::FilterField(QStringLiteral("173"), QString(), gui::FilterKind::Text, code.mid(1))
            .withPicture(QStringLiteral("!!!"), 3),
        gui::FilterField(QStringLiteral("177"), QStringLiteral("Nombre"), gui::FilterKind::Text,
                         current.value("nombre"))
            .withPicture({}, 30)
            .withMinimumWidth(250),
    };
}

MaintenanceDefinition definition() {
    MaintenanceDefinition def;
    def.module = QStringLiteral("a_icg");
    def.title = kTitle;
    def.alias = kAlias;
    def.columns = {
        gui::GridColumn(QStringLiteral("icg"), QStringLiteral("Código")).sorted(QStringLiteral("icg1")),
        {QStringLiteral("ticg"), QStringLiteral("Tipo")},
        gui::GridColumn(QStringLiteral("nombre"), QStringLiteral("Concepto")).editing(),
    };
    def.keyField = QStringLiteral("icg");
    def.nameField = QStringLiteral("nombre");
    // One group digit and the three typed characters.
    def.keyWidth = 4;
    def.dialogId = QStringLiteral("DatosTd");
    // The adding flag is dropped here because dialogFields tells the two cases apart by the empty
    // row.
    def.dialogFields = [](const MasterRow& current, bool) { return dialogFields(current); };
    def.codeFieldId = QStringLiteral("173");
    def.dependents = {QStringLiteral("177")};
    // The group list is enabled only while adding, in step with conceptRow, which ignores the
    // group when modifying.
    def.addOnly = {QStringLiteral("4003")};
    // A blank code passes on purpose: the frame then finds an empty key, closes the dialog and
    // shows its own alert. With a code but no name, the check returns the id of the name field,
    // which counts as a refusal and keeps the dialog open.
    def.acceptCheck = [](const gui::FilterValues& values) -> std::optional<QString> {
        if (values.text(QStringLiteral("173")).trimmed().isEmpty() ||
            !values.text(QStringLiteral("177")).trimmed().isEmpty())
            return std::nullopt;
        gui::MsgAlert(kNoName, QStringLiteral("Atencion"));
        return QStringLiteral("177");
    };
    // The same rule for names edited in the grid, which do not pass through acceptCheck. The map
    // is searched with the field name in lower case, so its keys must be lower case.
    def.required = {{QStringLiteral("nombre"), kNoName}};
    def.rowFrom = [](const gui::FilterValues& values, const MasterRow&, bool adding) {
        return conceptRow(values.number(QStringLiteral("4003")), values.text(QStringLiteral("173")),
                          values.text(QStringLiteral("177")), adding);
    };
    def.duplicateMessage = QStringLiteral("Cuenta Repetida");
    def.deleteQuestion = QStringLiteral("¿ Está seguro de querer borrar este código ?");
    // Counts the zep_plan rows whose icg is this concept, so that the question can say how many
    // accounts refer to it.
    def.deleteNote = [](const MasterRow& row) {
        const int accounts = usageCount(data::companyQuery()(
            usageQuery(QStringLiteral("zep_plan"), QStringLiteral("icg"), row.value("icg"))));
        return chartUsageNote(accounts, QStringLiteral("este concepto"));
    };
    def.reportTemplate = QStringLiteral("kvticg");
    def.store = std::make_shared<BookStore>(conceptBookTable(), data::companyQuery());
    def.style = output::windowStyle();
    return def;
}

} // namespace

gui::ReportWindow* A_ICG() {
    // An open window is returned before the loader runs, so the table under its grid is not
    // refilled while it is shown.
    if (gui::ReportWindow* open = frontMaintenanceWindow(kTitle))
        return open;
    data::LLENAXICG();
    // When the mirror cannot be opened, openMirror has already shown the error, so nothing more is
    // said here.
    if (openMirror(QStringLiteral("zep_icg"), kAlias) == nullptr)
        return nullptr;
    return openMaintenanceWindow(definition());
}

void EDITICG(gui::GridView& grid, bool adding) {
    editRow(grid, adding);
}

void DELICG(gui::GridView& grid) {
    deleteRow(grid);
}

void LISTICG(gui::GridView& grid) {
    printRows(grid);
}

namespace a_icg {
// The field argument is ignored because the name is the one column edited in place. A null grid
// counts as a refusal.
bool GRABADATO(const QString& value, const QString& /*field*/, gui::GridView* grid) {
    return grid != nullptr && saveCell(*grid, QStringLiteral("nombre"), value);
}
} // namespace a_icg

} // namespace tandoril::masters
