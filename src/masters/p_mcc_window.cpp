// The business-unit assignment window: the lines listed into its own table, declared on the master-table
// frame with a store that writes a line's unit to the books and then to the row.

#include "masters/p_mcc.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/llenax.h"
#include "data/windowtable.h"
#include "lookups/catalogue.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("MANTENIMIENTO UNIDAD DE NEGOCIO");
const QString kUnitField = QStringLiteral("cc");
const QString kAttention = QStringLiteral("Atencion");

// The lines' store: a unit goes to the books by the line's key, then to the local row. Nothing is added,
// deleted or sought.
class AssignmentStore final : public MaintenanceStore {
public:
    explicit AssignmentStore(sql::Query query) : m_query(std::move(query)) {}

    bool contains(const QString&) override { return false; }
    bool add(xbase::WorkArea&, const MasterRow&) override { return false; }
    bool remove(xbase::WorkArea&) override { return false; }
    bool change(xbase::WorkArea& table, const MasterRow& row) override {
        if (table.eof() || !row.contains(kUnitField))
            return false;
        const QString unit = unitToWrite(row.value(kUnitField));
        const UnitAssignmentResult result = assignUnit(m_query, table.text("mtv"), unit);
        if (!result.ok) {
            if (!result.message.isEmpty())
                gui::MsgAlert(result.message, kAttention);
            return false;
        }
        return writeLocalRow(table, {{kUnitField, unit}});
    }

private:
    sql::Query m_query;
};

std::vector<gui::GridColumn> columns(const std::shared_ptr<MaintenanceStore>& store,
                                     const QString& amountPicture) {
    return {
        // The typed unit is checked (and picked from the list when it is not one), then written to the
        // edited line by the store.
        gui::GridColumn(kUnitField, QStringLiteral("C.C."))
            .editing([store](xbase::WorkArea& table, const QString& typed) {
                return !table.eof() && XMCC(typed) && store->change(table, {{kUnitField, appState().W_CC}});
            }),
        {QStringLiteral("icg"), QStringLiteral("Concepto")},
        {QStringLiteral("fecha"), QStringLiteral("Fecha")},
        gui::GridColumn(QStringLiteral("doc"), QStringLiteral("Documento"))
            .computed([](const xbase::WorkArea& row) {
                return xbase::FieldValue(lineDocument(row.text("doc"), row.text("numero")));
            }),
        {QStringLiteral("moneda"), QStringLiteral("M")},
        gui::GridColumn(QStringLiteral("debe"), QStringLiteral("Monto"), {}, amountPicture)
            .computed([](const xbase::WorkArea& row) {
                return xbase::FieldValue(lineAmount(row.number("debe"), row.number("haber")));
            })
            .aligned(true),
        gui::GridColumn(QStringLiteral("rs"), QStringLiteral("Razón Social"))
            .computed([](const xbase::WorkArea& row) { return xbase::FieldValue(row.text("rs").left(30)); }),
        gui::GridColumn(QStringLiteral("vou"), QStringLiteral("Voucher"))
            .computed([](const xbase::WorkArea& row) {
                return xbase::FieldValue(lineVoucher(row.text("t"), row.number("vou").toLongLong()));
            }),
        {QStringLiteral("glosa"), QStringLiteral("Glosa")},
    };
}

} // namespace

gui::ReportWindow* P_MCC() {
    if (gui::ReportWindow* open = frontMaintenanceWindow(kTitle))
        return open;
    AppState& state = appState();
    state.W_CC = QString(kUnitWidth, u' ');
    data::LLENAXCC();
    const sql::RecordSet* lines = data::companyQuery()(unassignedLinesQuery());
    if (lines == nullptr)
        return nullptr;
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table =
        data::freeWindowTable(QStringLiteral("tmpcob"), QStringLiteral("vou"), state.TMPRUTA);
    if (data::fillWindowTable(
            ws, table, [lines](xbase::WorkArea& area) { writeUnassignedLines(area, *lines); }) == nullptr)
        return nullptr;
    state.ODBF = sql::RecordSet();

    MaintenanceDefinition def;
    def.module = QStringLiteral("p_mcc");
    def.title = kTitle;
    def.alias = table.alias;
    const auto store = std::make_shared<AssignmentStore>(data::companyQuery());
    def.columns = columns(store, state.CDIGITO11);
    def.keyField = QStringLiteral("mtv");
    def.nameField = QStringLiteral("glosa");
    def.keyWidth = 13;
    def.sortByHeadings = false; // the posted lines stay in the order they were read
    def.store = store;
    def.style = output::windowStyle();
    return openMaintenanceWindow(std::move(def));
}

bool XMCC(const QString& typed) {
    AppState& state = appState();
    if (typed.trimmed().isEmpty()) {
        state.W_CC = QString(kUnitWidth, u' ');
        return true;
    }
    // The lookup sets W_CC on a unit found or picked; blanks after it mean nothing was chosen.
    state.W_CC = QString(kUnitWidth, u' ');
    const int told = gui::messagesPresented();
    lookups::HELPCC(typed.leftJustified(kUnitWidth, u' '));
    if (state.W_CC.trimmed().isEmpty()) {
        if (gui::messagesPresented() == told) // the lookup may have said that no unit has the code
            gui::MsgAlert(QStringLiteral("La unidad de negocio %1 no existe.").arg(typed.trimmed()),
                          kAttention);
        return false;
    }
    const QString chosen = state.W_CC.trimmed();
    state.W_CC = unitToWrite(state.W_CC);
    if (state.W_CC.trimmed().isEmpty())
        gui::MsgAlert(
            QStringLiteral("La unidad de negocio %1 es de primer nivel y no se asigna a una línea: "
                           "la línea queda sin unidad de negocio. Elija una unidad de segundo nivel "
                           "(de 3 o más caracteres).")
                .arg(chosen),
            kAttention);
    return true;
}

namespace p_mcc {
bool GRABADATO(const QString& unit, const QString& field, gui::GridView* grid) {
    if (grid == nullptr)
        return false;
    if (field != QLatin1String("xx")) {
        grid->refresh();
        return false;
    }
    return saveCell(*grid, kUnitField, unit);
}
} // namespace p_mcc

} // namespace tandoril::masters
