#include "analysis/c_fluj.h"

#include "analysis/c_car.h"
#include "appstate/appstate.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QPointer>

namespace tandoril::analysis {

namespace {

const QString kTitle = QStringLiteral("FLUJO DE CAJA ");
const QString kAlias = QStringLiteral("TMPFC");
const QString kSeries = QStringLiteral("Flujo");
const QString kPeriodFilter = QStringLiteral("NPERIODO");
const QString kAllStates = QStringLiteral("TODOS       ");
constexpr const char* kPicture = "@Z 9999,999,999";
constexpr int kFirstPeriodColumn = 1; // the grid column of p1

QString tablePath() {
    return QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpfc"));
}

// Closes TMPFC and opens tmpfc exclusively under it, emptied.
xbase::WorkArea& openEmptied(xbase::Workspace& ws) {
    ws.close(kAlias);
    xbase::WorkArea& area = ws.use(tablePath(), kAlias, xbase::OpenOptions(xbase::Share::Exclusive));
    area.zap();
    return area;
}

std::vector<gui::GridColumn> columns(const QStringList& headings) {
    const QString picture = QString::fromLatin1(kPicture);
    std::vector<gui::GridColumn> result = {{QStringLiteral("icgnom"), QString(6, QLatin1Char(' '))}};
    for (int p = 0; p < 6; ++p)
        result.push_back(gui::GridColumn(QStringLiteral("p%1").arg(p + 1),
                                         p == 0 ? QStringLiteral("S.Inicial") : headings.value(p), {},
                                         picture)
                             .aligned(true));
    result.push_back(
        gui::GridColumn(QStringLiteral("cuenta"), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
            return xbase::FieldValue(QString());
        }));
    return result;
}

int selectedKind(const gui::ReportWindow& window) {
    const int kind = window.filterValues().number(kPeriodFilter);
    return kind == 0 ? appState().NPERIODO : kind;
}

void recompute(gui::ReportWindow& window) {
    AppState& state = appState();
    state.NPERIODO = selectedKind(window);
    CALFC(state.NMONEDA, state.NPERIODO, state.W_FECHA1, &window, &window.grid());
    window.grid().refresh();
}

// The statement of the current row: by account (Enter) or by concept (double click).
void openStatement(gui::ReportWindow& window, bool byConcept) {
    const xbase::WorkArea* area = window.grid().area();
    if (area == nullptr || area->eof())
        return;
    const AppState& state = appState();
    const QDate last = appState().T_FECHA[5].last;
    const QDate to = last.isValid() ? last : state.W_FECHA1;
    if (byConcept) {
        PANTECAR(2, area->text("icg"), area->text("nombre"), kAllStates, state.W_FECHA1, to,
                 QStringLiteral("   "), state.NMONEDA, QStringLiteral("000"));
        return;
    }
    QPointer<gui::ReportWindow> guard(&window);
    PANTECAR(2, area->text("cuenta"), area->text("nombre"), kAllStates, state.W_FECHA1, to,
             QStringLiteral("   "), state.NMONEDA, QString(15, QLatin1Char(' ')), [guard] {
                 if (guard)
                     recompute(*guard);
             });
}

} // namespace

gui::ReportWindow* C_FLUJ() {
    AppState& state = appState();
    state.W_CAMBIO = false;
    state.CTEXTO = kTitle;
    const QDate today = shell::today();
    const QString todayText = today.toString(QStringLiteral("dd/MM/yyyy"));
    appState().T_SEM = QStringList(QList<QString>(6, todayText));
    state.NMONEDA = 1;
    state.W_FECHA1 = today;
    state.NPERIODO = Weekly;

    xbase::Workspace& ws = xbase::Workspace::instance();
    try {
        openEmptied(ws);
    } catch (const xbase::Error& error) {
        gui::MsgStop(
            QStringLiteral("No se pudo abrir la tabla de trabajo %1:\n%2").arg(tablePath(), error.message()),
            QStringLiteral("Atención"));
        return nullptr;
    }

    gui::ReportWindowDefinition def;
    def.title = kTitle;
    def.alias = kAlias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {
        gui::FilterField(kPeriodFilter, QString(), gui::FilterKind::Options, Weekly,
                         {QStringLiteral("&Diario"), QStringLiteral("&Semanal"), QStringLiteral("Mensual")})};
    def.columns = columns(appState().T_SEM);
    def.compute = [](gui::ComputeContext& context) {
        AppState& s = appState();
        const int kind = context.filters.number(kPeriodFilter);
        s.NPERIODO = kind == 0 ? Weekly : kind;
        CALFC(s.NMONEDA, s.NPERIODO, s.W_FECHA1, &context.window, &context.grid);
    };
    def.onEnter = [](gui::ReportWindow& window) { XCAMBIO(window, window.grid()); };
    def.onDoubleClick = [](gui::ReportWindow& window) { openStatement(window, true); };
    def.buildBar = [](gui::ReportWindow& window) {
        output::BarActions actions;
        actions.report = [&window] { IMPFC(window.grid()); };
        output::BRWBTNBAR(window, QStringLiteral("c_fluj"), std::move(actions));
        window.setExit({}); // tmpfc stays open for the dashboard
    };
    def.style = output::windowStyle();
    return gui::openReportWindow(std::move(def), ws);
}

void CALFC(int /*currency*/, int kind, const QDate& start, gui::ReportWindow* window, gui::GridView* grid) {
    AppState& state = appState();
    const QString chartTitle = cashFlowChartTitle(kind);
    state.WTIPS = 1;
    state.WTIPGRA = 2;
    state.CTEXTO = QStringLiteral("FLUJO DE CAJA ") + state.CMONEDAD.trimmed();
    state.T_A = state.NOMCIA4;

    state.T_FECHA = cashFlowPeriods(kind, start);
    if (kind != Daily) // weekly and monthly
        state.W_FECHA2 = state.T_FECHA[0].first;

    xbase::Workspace& ws = window != nullptr ? window->workspace() : xbase::Workspace::instance();
    try {
        xbase::WorkArea& area = openEmptied(ws);
        state.T_S1 = computeCashFlow(state.T_FECHA, state.WX_TC);
        writeCashFlow(area, cashFlowTableRows(state.T_S1));
        ws.close(kAlias);
        ws.use(tablePath(), kAlias).goTop();
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message(), QStringLiteral("Atención"));
    }
    state.T_SEM = cashFlowPeriodTexts(state.T_FECHA);
    state.VTIPY = state.T_SEM;
    state.WDATS = {cashFlowRunning(state.T_S1)};

    if (window == nullptr || grid == nullptr)
        return;
    for (int p = 1; p < 6; ++p)
        grid->setHeading(kFirstPeriodColumn + p, state.T_SEM.value(p));
    grid->refresh();
    output::GRAFICO01(window, 2, 0, state.VTIPY, 1, {kSeries}, state.WDATS, QString(), chartTitle, true,
                      true);
    if (xbase::WorkArea* area = ws.select(kAlias))
        area->goTop();
    grid->refresh();
}

void XCAMBIO(gui::ReportWindow& window, gui::GridView& /*grid*/) {
    openStatement(window, false);
}

void IMPFC(gui::GridView& grid) {
    const AppState& state = appState();
    const QStringList& sem = appState().T_SEM;
    const QString title1 = sem.value(0) + sem.value(1) + sem.value(2);
    const QString title2 = sem.value(3) + sem.value(4) + sem.value(5);
    const QString title3 = state.NMONEDA == 1 ? state.CMONEDAD : QStringLiteral("Dolares");
    output::printThroughTemplate(
        grid, output::ReportCall(QStringLiteral("kvtfc"), tablePath(), title1, title2, title3),
        output::reporteRunner());
}

} // namespace tandoril::analysis
