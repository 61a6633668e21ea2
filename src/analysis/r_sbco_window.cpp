#include "analysis/r_sbco.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "data/worktables.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFileInfo>

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("SALDO  DE  BANCOS");
const QString kSeries = QStringLiteral("Totales Soles");
constexpr const char* kPicture = "@Z 999,999,999";

// Grid columns, in order.
enum Column { Cuenta, Nombre, Montos, Montod, Monto, ColumnCount };

// The work table of one window: its alias and its file in the work folder (without extension).
struct WorkTable {
    QString alias;
    QString path;
};

QString workFile(const QString& name) {
    return QDir(appState().TMPRUTA).filePath(name);
}

// The first table no open window shows: "tmpsbco" ("TMPsbco"), then "tmpsbco2" ("TMPsbco2")...
WorkTable freeWorkTable() {
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QString::number(n);
        const QString alias = QStringLiteral("TMPsbco") + suffix;
        if (!gui::aliasInUse(alias, nullptr))
            return {alias, workFile(QStringLiteral("tmpsbco") + suffix)};
    }
}

// Closes the alias and opens the table exclusively under it, emptied. A missing table (the second
// window's, say) is made from the layout of tmpsbco.
xbase::WorkArea& openEmptied(xbase::Workspace& ws, const WorkTable& table) {
    ws.close(table.alias);
    if (!ws.tableExists(table.path))
        ws.createTable(table.path, data::localTable(u"tmpsbco")->fields);
    xbase::WorkArea& area = ws.use(table.path, table.alias, xbase::OpenOptions(xbase::Share::Exclusive));
    area.zap();
    return area;
}

QString tablePath(const gui::GridView& grid) {
    const xbase::WorkArea* area = grid.area();
    if (area == nullptr)
        return {};
    const QFileInfo file(area->path());
    return file.dir().filePath(file.completeBaseName());
}

std::vector<gui::GridColumn> columns() {
    const QString picture = QString::fromLatin1(kPicture);
    std::vector<gui::GridColumn> result = {
        gui::GridColumn(QStringLiteral("cuenta"), QStringLiteral("Cuenta"))
            .computed([](const xbase::WorkArea& a) { return xbase::FieldValue(a.text("cuenta").toUpper()); }),
        {QStringLiteral("nombre"), QStringLiteral("Nombre")},
        gui::GridColumn(QStringLiteral("montos"), QStringLiteral("Monto ") + appState().CMONEDAS, {}, picture)
            .aligned(true),
        gui::GridColumn(QStringLiteral("montod"), QStringLiteral("Monto US$"), {}, picture).aligned(true),
        gui::GridColumn(QStringLiteral("monto"), QStringLiteral("Total"), {}, picture).aligned(true),
    };
    return result;
}

void setFooters(gui::GridView& grid, const BankBalanceTotals& totals) {
    grid.setFooter(Montos, totals.local);
    grid.setFooter(Montod, totals.dollars);
    grid.setFooter(Monto, totals.total);
}

// The double click: the statement of the current row's concept over the window's own period.
void drillDown(gui::ReportWindow& window, const BankBalancePeriod& period, int currency) {
    const xbase::WorkArea* area = window.grid().area();
    if (area == nullptr || area->eof())
        return;
    openBankStatement(bankStatementCall(area->text("cuenta"), area->text("nombre"), period, currency));
}

} // namespace

gui::ReportWindow* R_SBCO(QWidget* /*mainFrame*/) {
    AppState& state = appState();
    state.CTEXTO = kTitle;
    state.NMONEDA = 1;
    state.T_A = state.NOMCIA4;
    const BankBalancePeriod period = bankBalancePeriod(state.NOMCIA4, state.W_MMES, shell::today());
    state.W_FECHA1 = period.from;
    state.W_FECHA2 = period.to;

    xbase::Workspace& ws = xbase::Workspace::instance();
    const WorkTable table = freeWorkTable();
    try {
        openEmptied(ws, table);
    } catch (const xbase::Error& error) {
        gui::MsgStop(
            QStringLiteral("No se pudo abrir la tabla de trabajo %1:\n%2").arg(table.path, error.message()),
            QStringLiteral("Atención"));
        return nullptr;
    }

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::FullHalf;
    def.frozenColumns = 2;
    def.columns = columns();
    def.computeOnShow = true;
    def.compute = [](gui::ComputeContext& context) { CALSBCO(context.window, context.grid); };
    constexpr int currency = 1;
    def.onDoubleClick = [period](gui::ReportWindow& window) { drillDown(window, period, currency); };
    def.buildBar = [alias = table.alias](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window] { IMPSBCO(window.grid()); };
        output::BRWBTNBAR(window, QStringLiteral("r_sbco"), std::move(actions));
        window.setExit({alias}); // this window's own table (the member names the first one)
    };
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

BankBalances CALSBCO(gui::ReportWindow& window, gui::GridView& grid) {
    AppState& state = appState();
    state.VTIPY = QStringList{QStringLiteral(" ")};
    state.WDATS.clear();

    xbase::Workspace& ws = window.workspace();
    const WorkTable table{grid.alias(), tablePath(grid)};
    const QString path = table.path.isEmpty() ? workFile(grid.alias()) : table.path;
    BankBalances balances;
    try {
        xbase::WorkArea& area = openEmptied(ws, {table.alias, path});
        balances = computeBankBalances({state.WX_TC});
        writeBankBalances(area, balances);
        ws.close(table.alias);
        ws.use(path, table.alias).goTop();
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message(), QStringLiteral("Atención"));
        balances = {};
    }

    setFooters(grid, balances.totals);
    state.VTIPY = bankBalanceLabels(balances);
    state.WDATS = {bankBalanceValues(balances)};
    grid.refresh();
    output::GRAFICO01(&window, 1, 0, state.VTIPY, 1, {kSeries}, state.WDATS, QStringLiteral("tlargo"),
                      window.windowTitle(), true, true);
    if (xbase::WorkArea* area = ws.select(table.alias))
        area->goTop();
    grid.refresh();
    return balances;
}

void IMPSBCO(gui::GridView& grid, const output::ReportRunner& runner) {
    const QString path = tablePath(grid);
    if (path.isEmpty())
        return;
    output::printThroughTemplate(grid, output::ReportCall(QStringLiteral("kvtbco"), path), runner);
}

void openBankStatement(const BankStatementCall& call) {
    if (!hasBankStatement(call.code)) {
        gui::MsgInfo(
            QStringLiteral("La cuenta no tiene concepto asignado: no hay estado de cuenta que mostrar."),
            QStringLiteral("Atención"));
        return;
    }
    PANTECAR(call.mode, call.code, call.name, call.stateText, call.from, call.to, call.status, call.currency,
             call.partner);
}

} // namespace tandoril::analysis
