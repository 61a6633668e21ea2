#include "statements/c_epg.h"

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

namespace tandoril::statements {

namespace {

const char* const kMonthFields[kEpgPeriods] = {"ape", "ene", "feb", "mar", "abr", "may", "jun",
                                               "jul", "ago", "set", "oct", "nov", "dic"};
const char* const kMonthHeadings[12] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};
const QString kUnitFilter = QStringLiteral("W_CC");

// tmpepg of the work folder: the one table of every income statement window, refilled by each run.
data::WindowTable epgTable() {
    return {kEpgAlias, QDir(appState().TMPRUTA).filePath(QStringLiteral("tmpepg")), QStringLiteral("tmpepg")};
}

QList<double> monthValues(const xbase::WorkArea& area) {
    QList<double> values;
    for (int m = 1; m <= 12; ++m)
        values << area.number(kMonthFields[m]).toDouble();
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

// The business-unit field: a blank code means all units; any other goes through the unit lookup, whose
// result (W_CC, P_CC) the field shows.
bool checkUnit(QString& code, QString& name) {
    AppState& state = appState();
    state.P_CC = QString(30, u' ');
    if (code.trimmed().isEmpty()) {
        state.W_CC = QString(10, u' ');
        code.clear();
        name.clear();
        return true;
    }
    state.W_CC = code.leftJustified(10, u' ');
    const bool accepted = lookups::HELPCC(state.W_CC);
    code = state.W_CC.trimmed();
    name = state.P_CC.trimmed();
    return accepted;
}

std::vector<gui::GridColumn> gridColumns() {
    const QString picture = QStringLiteral("@Z 999,999,999");
    std::vector<gui::GridColumn> columns = {{QStringLiteral("cuenta"), QStringLiteral("Código")},
                                            {QStringLiteral("nombre"), QStringLiteral("Nombre")}};
    for (int m = 1; m <= 12; ++m)
        columns.push_back(gui::GridColumn(QString::fromLatin1(kMonthFields[m]),
                                          QString::fromUtf8(kMonthHeadings[m - 1]), {}, picture)
                              .aligned(true));
    columns.push_back(
        gui::GridColumn(QStringLiteral("tot"), QStringLiteral("Total"), {}, picture).aligned(true));
    columns.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return columns;
}

} // namespace

void writeEpgTable(xbase::Workspace& workspace, const std::vector<EpgRow>& rows) {
    data::fillWindowTable(workspace, epgTable(), [&rows](xbase::WorkArea& table) {
        for (const EpgRow& row : rows) {
            if (!table.tryAppend())
                break;
            table.setText("cuenta", row.cuenta);
            table.setText("cuenta1", row.cuenta1);
            table.setText("nombre", row.nombre);
            table.setText("cta3", row.cta3);
            table.setText("rnf", row.rnf);
            for (int m = 0; m < kEpgPeriods; ++m)
                table.setNumber(kMonthFields[m], row.months[m]);
            table.setNumber("tot", row.tot);
        }
    });
}

std::vector<EpgRow> loadEpgFormat(xbase::Workspace& workspace) {
    std::vector<EpgRow> format;
    if (const sql::RecordSet* rows = data::companyQuery()(epgFormatQuery()))
        format = formatRows(*rows);
    writeEpgTable(workspace, format);
    return format;
}

std::vector<EpgRow> CALEPG(xbase::Workspace& workspace, const std::vector<EpgRow>& format,
                           const EpgOptions& options) {
    if (!isWorkingMonth(options.workingMonth))
        gui::MsgStop(QStringLiteral("El mes de trabajo \"%1\" no es válido: debe ir de 00 a 13.")
                         .arg(options.workingMonth),
                     QStringLiteral("Atención"));
    std::vector<EpgRow> rows = computeStatement(format, options, data::companyQuery());
    writeEpgTable(workspace, rows);
    return rows;
}

gui::ReportWindow* openEpgWindow(xbase::Workspace& workspace, const EpgOptions& options,
                                 output::ReportRunner runner) {
    AppState& state = appState();
    state.W_CC = QString(10, u' ');
    state.P_CC = QString(30, u' ');
    // The format is read once, when the window opens; every run starts again from it.
    auto format = std::make_shared<const std::vector<EpgRow>>(loadEpgFormat(workspace));
    const data::WindowTable table = epgTable();

    gui::ReportWindowDefinition def;
    def.title = QStringLiteral("BALANCE");
    def.alias = table.alias; // "Salir" closes it, unless another window shows it
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.style = output::windowStyle();
    def.filters = {gui::FilterField(kUnitFilter, QStringLiteral("Código"), gui::FilterKind::Code, QString())
                       .withPicture(QString(), 10)
                       .checkedBy(checkUnit)};
    def.columns = gridColumns();
    def.compute = [&workspace, format, options](gui::ComputeContext& context) {
        EpgOptions run = options;
        run.unit = context.filters.text(kUnitFilter).leftJustified(10, u' ');
        CALEPG(workspace, *format, run);
        drawRowChart(context.window, QStringLiteral("GANANCIAS Y PERDIDAS"));
    };
    // NLINEAG: Enter draws the current row's chart.
    def.onEnter = [](gui::ReportWindow& window) { drawRowChart(window, QStringLiteral("Resultado")); };

    def.buildBar = output::buttonBarFor(
        QStringLiteral("c_epg"), output::BarKind::Main,
        [runner, path = table.path](gui::ReportWindow& window) {
            output::BarActions actions;
            // IMPEPG2: the statement through its template, from the table's first row.
            actions.report = [&window, runner, path] {
                output::printThroughTemplate(window.grid(), {kEpgTemplate, path}, runner);
            };
            return actions;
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
