#include "statements/c_epg.h"
#include "statements/unitfilter.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "lookups/catalogue.h"
#include "output/grafico.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QLabel>
#include <memory>

namespace tandoril::statements {

namespace {

const char* const kMonthHeadings[12] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};
const QString kPeriodFilter = QStringLiteral("NPERIODO");
const QString kLevelFilter = QStringLiteral("NNIVEL");

// What a window keeps between its runs: the format read when it opened, and the unit of the last run as
// the window showed it (code and name), which the print's title names.
struct EpgSession {
    std::vector<EpgRow> format;
    QString unitCode;
    QString unitName;
};

// tmpepg of the work folder: the one table of every income statement window, refilled by each run.
data::WindowTable epgTable() {
    return {kEpgAlias, QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpepg")), QStringLiteral("tmpepg")};
}

QList<double> monthValues(const xbase::WorkArea& area) {
    QList<double> values;
    for (int m = 1; m <= 12; ++m)
        values << area.number(kEpgMonthFields[m]).toDouble();
    return values;
}

gui::ChartRequest chart() {
    gui::ChartRequest request;
    request.type = 1;
    request.points = 12;
    request.labels = {QStringLiteral(" ")};
    request.legends = true;
    request.values = true;
    return request;
}

// The chart of one row: its twelve months as bars, named by the row.
void drawRowChart(gui::ReportWindow& window, const QString& title) {
    const xbase::WorkArea* area = window.workspace().find(window.definition().alias);
    if (area == nullptr || area->eof())
        return;
    gui::ChartRequest request = window.definition().chart;
    request.title = title;
    request.seriesNames = {area->text("nombre")};
    request.data = {monthValues(*area)};
    output::drawChart(&window, request);
}

std::vector<gui::GridColumn> gridColumns() {
    const QString picture = QStringLiteral("@Z 999,999,999");
    std::vector<gui::GridColumn> columns = {{QStringLiteral("cuenta"), QStringLiteral("Código")},
                                            {QStringLiteral("nombre"), QStringLiteral("Nombre")}};
    for (int m = 1; m <= 12; ++m)
        columns.push_back(gui::GridColumn(QString::fromLatin1(kEpgMonthFields[m]),
                                          QString::fromUtf8(kMonthHeadings[m - 1]), {}, picture)
                              .aligned(true));
    columns.push_back(
        gui::GridColumn(QStringLiteral("tot"), QStringLiteral("Total"), {}, picture).aligned(true));
    columns.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return columns;
}

// The options of a run: the window's own (period mode, level, business unit) over the ones it opened with.
EpgOptions runOptions(EpgOptions options, const gui::FilterValues& filters) {
    options.period = filters.number(kPeriodFilter);
    options.level = filters.number(kLevelFilter);
    options.unit = filters.text(kUnitFilter).leftJustified(10, u' ');
    return options;
}

std::vector<gui::FilterField> filterFields(const EpgOptions& options) {
    return {unitFilterField(),
            gui::FilterField(kPeriodFilter, QStringLiteral("Periodo"), gui::FilterKind::Options,
                             options.monthMode() ? 1 : 2,
                             {QStringLiteral("&Mensual"), QStringLiteral("&Acumulado")}),
            gui::FilterField(kLevelFilter, QStringLiteral("Nivel"), gui::FilterKind::Options,
                             options.withUnitRows() ? 2 : 1,
                             {QStringLiteral("Por &cuenta"), QStringLiteral("Por &unidad de negocio")})};
}

// The print's titles: the business unit of the last run, code and name, or blanks for all units.
output::ReportCall printCall(const EpgSession& session, const QString& path) {
    if (session.unitCode.isEmpty())
        return {kEpgTemplate, path};
    return {kEpgTemplate, path, session.unitCode,
            session.unitName.isEmpty() ? QStringLiteral(" ") : session.unitName};
}

// IMPEPG2 ("Reporte"): the statement through its template, from the table's first row.
output::BarActions barActions(gui::ReportWindow& window, const output::ReportRunner& runner,
                              const std::shared_ptr<const EpgSession>& session, const QString& path) {
    output::BarActions actions;
    actions.report = [&window, runner, session, path] {
        output::printThroughTemplate(window.grid(), printCall(*session, path), runner);
    };
    return actions;
}

} // namespace

void writeEpgTable(xbase::Workspace& workspace, const std::vector<EpgRow>& rows) {
    data::fillWindowTable(workspace, epgTable(),
                          [&rows](xbase::WorkArea& table) { writeEpgRows(table, rows); });
}

std::vector<EpgRow> loadEpgFormat(xbase::Workspace& workspace) {
    std::vector<EpgRow> format;
    if (const sql::RecordSet* rows = data::companyQuery()(epgFormatQuery()))
        format = formatRows(*rows);
    appState().ODBF = sql::RecordSet(); // the window keeps the format, not the rows it was read from
    writeEpgTable(workspace, format);
    return format;
}

std::vector<EpgRow> CALEPG(xbase::Workspace& workspace, const std::vector<EpgRow>& format,
                           const EpgOptions& options) {
    if (!isWorkingMonth(options.workingMonth))
        gui::MsgStop(QStringLiteral("El mes de trabajo \"%1\" no es válido: debe ir de 00 a 13.")
                         .arg(options.workingMonth),
                     QStringLiteral("Atención"));
    std::vector<EpgRow> rows = computeStatement(format, options, data::companyQuery(), data::companyStream());
    appState().ODBF = sql::RecordSet(); // the window keeps its work table, not the rows it was computed from
    writeEpgTable(workspace, rows);
    return rows;
}

gui::ReportWindow* openEpgWindow(xbase::Workspace& workspace, const EpgOptions& options,
                                 output::ReportRunner runner) {
    AppState& state = appState();
    state.W_CC = QString(10, u' ');
    state.P_CC = QString(30, u' ');
    // The format is read once, when the window opens; every run starts again from it.
    auto session = std::make_shared<EpgSession>();
    session->format = loadEpgFormat(workspace);
    const data::WindowTable table = epgTable();

    gui::ReportWindowDefinition def;
    def.title = QStringLiteral("BALANCE");
    def.alias = table.alias; // "Salir" closes it, unless another window shows it
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.style = output::windowStyle();
    def.filters = filterFields(options);
    def.columns = gridColumns();
    def.compute = [&workspace, session, options](gui::ComputeContext& context) {
        const EpgOptions run = runOptions(options, context.filters);
        const auto* unitName = context.window.findChild<QLabel*>(kUnitFilter + QStringLiteral("_nombre"));
        session->unitCode = run.unit.trimmed();
        session->unitName = unitName != nullptr ? unitName->text().trimmed() : QString();
        CALEPG(workspace, session->format, run);
        drawRowChart(context.window, QStringLiteral("GANANCIAS Y PERDIDAS"));
    };
    // NLINEAG: Enter draws the current row's chart.
    def.onEnter = [](gui::ReportWindow& window) { drawRowChart(window, QStringLiteral("Resultado")); };

    def.buildBar = output::buttonBarFor(QStringLiteral("c_epg"), output::BarKind::Main,
                                        [runner, session, path = table.path](gui::ReportWindow& window) {
                                            return barActions(window, runner, session, path);
                                        });
    def.chart = chart();
    return gui::openReportWindow(std::move(def), workspace);
}

void C_EPG() {
    EpgOptions options;
    options.workingMonth = appState().W_MMES;
    openEpgWindow(xbase::Workspace::instance(), options);
}

} // namespace tandoril::statements
