// The business units' window: refills the mirror zep_cc from the books and declares the master on the
// frame.

#include "masters/a_cc.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/llenax.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("UNIDADES DE NEGOCIO");
const QString kAlias = QStringLiteral("cc");
constexpr int kCodeWidth = 10;
constexpr int kNameWidth = 20;

// The order of the columns matters: result[0] is the code and result[1] the name. The code column
// names its own order, cc1, so the frame builds no further index for it when the window opens.
std::vector<gui::GridColumn> columns(bool nameEditable) {
    std::vector<gui::GridColumn> result{{QStringLiteral("codigo"), QStringLiteral("Código")},
                                        {QStringLiteral("nom"), QStringLiteral("Nombre")}};
    result[0].sorted(QStringLiteral("cc1"));
    if (nameEditable)
        result[1].editing();
    return result;
}

// The ids 173 and 177 tie these fields to codeFieldId, dependents and rowFrom in the definition,
// so an id changed here must change there too. When adding, the frame passes an empty row and both
// fields start blank.
std::vector<gui::FilterField> dialogFields(const MasterRow& current, bool adding) {
    Q_UNUSED(adding);
    return {
        gui::FilterField(QStringLiteral("173"), QStringLiteral("Código"), gui::FilterKind::Text,
                         current.value("codigo"))
            .withPicture(QStringLiteral("!!!!!!!!!!"), kCodeWidth)
            .withLabelId(QStringLiteral("301")),
        gui::FilterField(QStringLiteral("177"), QStringLiteral("Nombre"), gui::FilterKind::Text,
                         current.value("nom"))
            .withPicture({}, kNameWidth)
            .withMinimumWidth(200),
    };
}

MaintenanceDefinition definition(const AppState& state) {
    auto store = std::make_shared<BookStore>(unitBookTable(), data::companyQuery());
    MaintenanceDefinition def;
    def.module = QStringLiteral("a_cc");
    def.title = kTitle;
    def.alias = kAlias;
    // The fifth character of W_DATOS (index 4) decides whether names can be edited in the grid:
    // "S" allows it, anything else leaves the column read-only.
    def.columns = columns(state.W_DATOS.mid(4, 1) == QLatin1String("S"));
    def.keyField = QStringLiteral("codigo");
    def.nameField = QStringLiteral("nom");
    def.keyWidth = kCodeWidth;
    def.insertDeleteKeys = true;
    def.dialogId = QStringLiteral("DatosCc");
    def.dialogFields = dialogFields;
    def.codeFieldId = QStringLiteral("173");
    def.dependents = {QStringLiteral("177")};
    def.rowFrom = [](const gui::FilterValues& values, const MasterRow&, bool adding) {
        return unitRow(values.text(QStringLiteral("173")), values.text(QStringLiteral("177")), adding);
    };
    // The count is asked for when the question is about to be shown, so it reflects the vouchers
    // at that moment and not when the window opened.
    def.deleteNote = [](const MasterRow& row) {
        return unitUsageNote(unitUsageCount(data::companyQuery()(unitUsageQuery(row.value("codigo")))));
    };
    def.reportTemplate = QStringLiteral("kvtune");
    def.store = store;
    def.style = output::windowStyle();
    return def;
}

} // namespace

gui::ReportWindow* A_CC() {
    // This check comes before the refill, because an open window's grid is showing the very table
    // that the refill would rewrite.
    if (gui::ReportWindow* open = frontMaintenanceWindow(kTitle))
        return open;
    AppState& state = appState();
    state.W_PLAN = state.W_PLAN2 = QString(kCodeWidth, QLatin1Char(' '));
    data::LLENAXCC();
    // The mirror is refilled first and opened second, and the window comes last because the frame
    // looks the table up by its alias.
    if (openMirror(QStringLiteral("zep_cc"), kAlias) == nullptr)
        return nullptr;
    return openMaintenanceWindow(definition(state));
}

void EDITCC(gui::GridView& grid, bool adding) {
    editRow(grid, adding);
}

void DELCC(gui::GridView& grid) {
    deleteRow(grid);
}

void SEEKCC(gui::GridView& grid) {
    searchRow(grid);
}

void LISTCC(gui::GridView& grid) {
    printRows(grid);
}

namespace a_cc {
// Selector 1 is the name, the second column counted from 0. Any other selector, or a null grid, is
// refused before the store is reached.
bool GRABADATO(const QString& value, int field, gui::GridView* grid) {
    return field == 1 && grid != nullptr && saveCell(*grid, QStringLiteral("nom"), value);
}
} // namespace a_cc

} // namespace tandoril::masters
