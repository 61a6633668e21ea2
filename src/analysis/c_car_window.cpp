// The account statement's windows: the drill-down PANTECAR, the stand-alone C_CAR, the line edit MODMC and
// the print IMPECAR.

#include "analysis/c_car_window.h"
#include "analysis/c_car.h"
#include "analysis/c_car_compute.h"

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "lookups/helpplan.h"
#include "lookups/helpruc.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/color.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tandoril::analysis {

namespace {

// What one statement window keeps of its own: its table, its titles and whether an edit was saved in it.
class EcarSession final : public QObject {
public:
    EcarSession(EcarTable table, QObject* parent) : QObject(parent), table(std::move(table)) {}

    EcarTable table;
    EcarTitles titles;
    bool edited = false;
    std::function<void()> closedAfterEdit;
};

EcarSession* sessionOf(const QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    for (QObject* child : widget->window()->children())
        if (auto* session = dynamic_cast<EcarSession*>(child))
            return session;
    return nullptr;
}

QString amountPicture() {
    const QString picture = appState().CDIGITO11;
    return picture.trimmed().isEmpty() ? QStringLiteral("@Z 999,999,999") : picture;
}

std::vector<gui::GridColumn> detailColumns() {
    const QString amounts = amountPicture();
    return {
        {"mesv", "Mes"},
        {"fechav", "Vencimiento", {}, "99/99/99", 95},
        {"glosa", "Glosa"},
        {"doc", "Doc"},
        gui::GridColumn("numero", "Número").computed([](const xbase::WorkArea& row) {
            return xbase::FieldValue(row.text("numero").left(20));
        }),
        gui::GridColumn("debe", "Débito", {}, amounts).aligned(true),
        gui::GridColumn("haber", "Crédito", {}, amounts).aligned(true),
        gui::GridColumn("saldo", "Saldo", {}, amounts).aligned(true),
        {"moneda", "M"},
        {"cuenta", "Cuenta"},
        {"mesc", "Can."},
    };
}

std::vector<gui::GridColumn> statementColumns() {
    const QString amounts = QStringLiteral("9999,999,999.99");
    return {
        {"mesv", "Mes"},
        {"t", "T"},
        {"vou", "Vou.", {}, "99999"},
        {"fecha", "Fecha", {}, "99/99/99", 95},
        {"fechav", "Venc.", {}, "99/99/99", 95},
        {"glosa", "Glosa"},
        {"doc", "Doc"},
        {"numero", "Número"},
        gui::GridColumn("debe", "Débito", {}, amounts).aligned(true),
        gui::GridColumn("haber", "Crédito", {}, amounts).aligned(true),
        gui::GridColumn("saldo", "Saldo", {}, amounts).aligned(true),
        {"moneda", "M"},
        {"cuenta", "Cuenta"},
        {"mesc", "Can."},
    };
}

output::BarActions barActions(std::shared_ptr<QWidget*> window) {
    output::BarActions actions;
    actions.report = [window] {
        if (auto* w = qobject_cast<gui::ReportWindow*>(*window))
            IMPECAR(w->grid());
    };
    return actions;
}

// Opens a statement window's own table exclusively and empties it; false (after a message) when it
// cannot be opened.
bool openEmptyTable(xbase::Workspace& workspace, const EcarTable& table) {
    try {
        workspace.close(table.alias);
        workspace.use(table.path, table.alias, xbase::OpenOptions(xbase::Share::Exclusive)).zap();
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message(), QStringLiteral("Atención"));
        return false;
    }
    return true;
}

// After the frame has built the window: "Salir" closes this window's own table and tells the caller when
// an edit was saved.
void finishWindow(gui::ReportWindow& window, EcarSession* session) {
    session->setParent(&window);
    window.setExit({session->table.alias}, [session] {
        if (session->edited && session->closedAfterEdit)
            session->closedAfterEdit();
    });
}

} // namespace

EcarTable freeEcarTable(xbase::Workspace& workspace) {
    const QString folder = appState().TMPRUTA;
    for (int slot = 1;; ++slot) {
        const QString suffix = slot == 1 ? QString() : QString::number(slot);
        EcarTable table{QStringLiteral("TMPECAR") + suffix,
                        QDir(folder).filePath(QStringLiteral("tmpecar") + suffix)};
        if (gui::aliasInUse(table.alias, nullptr))
            continue;
        if (!workspace.tableExists(table.path)) {
            try {
                workspace.createTable(table.path, data::localTable(u"tmpecar")->fields);
            } catch (const xbase::Error&) {
                continue;
            }
        }
        return table;
    }
}

void CALECAR(const EcarOptions& options, gui::ReportWindow& window) {
    EcarSession* session = sessionOf(&window);
    if (session == nullptr)
        return;
    const EcarResult result = CALECAR(options, window.workspace(), session->table);
    session->titles = result.titles;
    window.grid().refresh();
    output::GRAFICO01(&window, 2, 0, result.labels, 1,
                      {QStringLiteral("Totales ") +
                       (appState().NMONEDA == 1 ? QStringLiteral("Soles") : QStringLiteral("Dolares"))},
                      {result.balances}, QString(), QStringLiteral("ESTADO DE CUENTA"), true, true);
}

gui::ReportWindow* PANTECAR(int mode, const QString& code, const QString& name, const QString& stateText,
                            const QDate& from, const QDate& to, const QString& status, int currency,
                            const QString& partner, std::function<void()> closedAfterEdit) {
    AppState& state = appState();
    state.P_TEXTO = name;
    state.W_CAMBIO = false;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const EcarTable table = freeEcarTable(workspace);
    if (!openEmptyTable(workspace, table))
        return nullptr;
    const EcarOptions options{mode, code, name, stateText, from, to, status, currency, partner};
    const EcarResult result = CALECAR(options, workspace, table);
    if (!result.ok)
        return nullptr;

    auto* session = new EcarSession(table, nullptr);
    session->titles = result.titles;
    session->closedAfterEdit = std::move(closedAfterEdit);

    auto holder = std::make_shared<QWidget*>(nullptr);
    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Detail;
    def.title = result.titles.full;
    def.alias = table.alias;
    def.placement = gui::GridPlacement::DetailTall;
    def.frozenColumns = 1;
    def.columns = detailColumns();
    def.style = output::windowStyle();
    const auto edit = [](gui::ReportWindow& window) {
        MODMC(window.grid());
        window.update();
    };
    def.onEnter = edit;
    def.onDoubleClick = edit;
    def.buildBar = output::buttonBar(QStringLiteral("c_car"), output::BarKind::Detail, barActions(holder));
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), workspace);
    *holder = window;
    QObject::connect(window, &QObject::destroyed, [holder] { *holder = nullptr; });
    finishWindow(*window, session);
    return window;
}

gui::ReportWindow* C_CAR() {
    AppState& state = appState();
    state.CTEXTO = state.CTEXTO2 = state.CTEXTO3 = QStringLiteral("ESTADO DE CUENTA");
    state.W_CTA = QStringLiteral(" ");
    const int year = state.NOMCIA4.trimmed().toInt();
    const QDate today = shell::today();
    state.W_FECHA1 = QDate(year > 0 ? year : today.year(), 1, 1);
    state.W_FECHA2 = today;
    state.NMONEDA = 1;
    state.NPERIODO = 2;
    state.NNIVEL = 1;
    state.W_PLAN = QString(10, QLatin1Char(' '));
    state.P_TEXTO = QString(30, QLatin1Char(' '));
    state.W_RUT = QString(15, QLatin1Char(' '));
    state.R_TEXTO = QString(60, QLatin1Char(' '));
    state.T_A = state.NOMCIA4;

    xbase::Workspace& workspace = xbase::Workspace::instance();
    const EcarTable table = freeEcarTable(workspace);
    if (!openEmptyTable(workspace, table))
        return nullptr;
    auto* session = new EcarSession(table, nullptr);

    auto holder = std::make_shared<QWidget*>(nullptr);
    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Report;
    def.title = QStringLiteral("ESTADO DE CUENTA");
    def.alias = table.alias;
    def.placement = gui::GridPlacement::RightChart;
    def.frozenColumns = 2;
    def.filters = {
        gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta "), gui::FilterKind::Code,
                         state.W_PLAN)
            .checkedBy([](QString& code, QString& name) {
                if (code.trimmed().isEmpty()) {
                    code = QString(10, QLatin1Char(' '));
                    name = QString();
                    return true;
                }
                if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("6"), QStringLiteral("0")))
                    return false;
                code = appState().W_PLAN;
                name = appState().P_TEXTO.trimmed();
                return true;
            })
            .withPicture(QString(), 10),
        gui::FilterField(QStringLiteral("rut"), QStringLiteral("Código"), gui::FilterKind::Code, state.W_RUT)
            .checkedBy([](QString& code, QString& name) {
                if (code.trimmed().isEmpty()) {
                    code = QString(15, QLatin1Char(' '));
                    name = QString();
                    return true;
                }
                if (!lookups::HELPRUC(code))
                    return false;
                code = appState().W_RUT;
                name = appState().R_TEXTO.trimmed();
                return true;
            })
            .withPicture(QString(), 15),
        {QStringLiteral("fecha1"), QStringLiteral("F.inicio : "), gui::FilterKind::Date, state.W_FECHA1},
        {QStringLiteral("fecha2"), QStringLiteral("F.término: "), gui::FilterKind::Date, state.W_FECHA2},
        {QStringLiteral("periodo"),
         QString(),
         gui::FilterKind::Options,
         state.NPERIODO,
         {QStringLiteral("&Histórico"), QStringLiteral("&Pendiente")}},
        {QStringLiteral("estado"), QString(), gui::FilterKind::List, state.NNIVEL, ARRECAR()},
    };
    def.columns = statementColumns();
    def.style = output::windowStyle();
    def.compute = [](gui::ComputeContext& context) {
        const EcarOptions options = statementOptions(context.filters);
        AppState& app = appState();
        app.W_FECHA1 = options.from;
        app.W_FECHA2 = options.to;
        app.NPERIODO = options.mode;
        app.NNIVEL = context.filters.number(QStringLiteral("estado"));
        if (options.from > options.to) {
            // Never the previous run's rows under new filters.
            if (EcarSession* session = sessionOf(&context.window))
                openEmptyTable(context.window.workspace(), session->table);
            output::GRAFICO01(&context.window, 2, 0, {}, 1, {QStringLiteral("Totales Soles")}, {{}},
                              QString(), QStringLiteral("ESTADO DE CUENTA"), true, true);
            gui::MsgInfo(QStringLiteral("La fecha de inicio es posterior a la fecha de término."),
                         QStringLiteral("Atención"));
            return;
        }
        CALECAR(options, context.window);
    };
    def.buildBar = output::buttonBar(QStringLiteral("c_car"), output::BarKind::Main, barActions(holder));
    gui::ReportWindow* window = gui::openReportWindow(std::move(def), workspace);
    *holder = window;
    QObject::connect(window, &QObject::destroyed, [holder] { *holder = nullptr; });
    finishWindow(*window, session);
    return window;
}

EcarOptions statementOptions(const gui::FilterValues& filters) {
    const QStringList states = ARRECAR();
    const int chosen = std::clamp(filters.number(QStringLiteral("estado")), 1, int(states.size()));
    const QString state = states.at(chosen - 1);
    EcarOptions options;
    options.mode = filters.number(QStringLiteral("periodo")) == 1 ? 1 : 2;
    options.code = filters.text(QStringLiteral("cuenta")).leftJustified(10, QLatin1Char(' '));
    options.name = appState().P_TEXTO;
    if (options.code.trimmed().isEmpty())
        options.name = QString();
    options.stateText = state.mid(4, 12);
    options.status = state.mid(1, 1);
    options.from = filters.date(QStringLiteral("fecha1"));
    options.to = filters.date(QStringLiteral("fecha2"));
    options.currency = appState().NMONEDA;
    options.partner = filters.text(QStringLiteral("rut")).leftJustified(15, QLatin1Char(' '));
    return options;
}

bool saveLineEdit(gui::GridView& grid, const QDate& dueDate, const QString& description) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return false;
    const QString mtv = row->text("mtv");
    // The opening row is no line of the books.
    if (mtv.trimmed().isEmpty())
        return false;
    // The books first: a refused update leaves the row as the books hold it.
    if (!updateVoucherLine(mtv, dueDate, description))
        return false;
    appState().W_CAMBIO = true;
    if (EcarSession* session = sessionOf(&grid))
        session->edited = true;
    if (row->tryLockRow()) {
        row->setDate("fechav", dueDate);
        // A partner-account line shows the partner's name, whatever its description.
        if (row->text("rs").trimmed().isEmpty())
            row->setText("glosa", description);
        row->unlockRow();
    }
    return true;
}

bool MODMC(gui::GridView& grid) {
    xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof() || row->text("mtv").trimmed().isEmpty())
        return false;
    const QDate due = row->date("fechav");
    const QString description = voucherLineDescription(row->text("mtv"));

    const AppState& state = appState();
    const gui::WindowStyle style = output::windowStyle();
    QDialog dialog(grid.window());
    dialog.setObjectName(QStringLiteral("Datosecar2"));
    dialog.setWindowTitle(QStringLiteral(" "));
    dialog.setFont(style.grid.font);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::WindowText, gui::windowsColor(state.WCOLOR1));
    palette.setColor(QPalette::Window, gui::windowsColor(state.WCOLOR2));
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);

    auto* layout = new QGridLayout(&dialog);
    auto* dateLabel = new QLabel(QStringLiteral("Fecha"), &dialog);
    dateLabel->setObjectName(QStringLiteral("302"));
    auto* textLabel = new QLabel(QStringLiteral("Glosa"), &dialog);
    textLabel->setObjectName(QStringLiteral("303"));
    auto* dateEdit = new QDateEdit(due.isValid() ? due : shell::today(), &dialog);
    dateEdit->setObjectName(QStringLiteral("174"));
    dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateEdit->setCalendarPopup(true);
    auto* textEdit = new QLineEdit(description.trimmed(), &dialog);
    textEdit->setObjectName(QStringLiteral("177"));
    textEdit->setMaxLength(60);
    textEdit->setMinimumWidth(400);
    auto* accept = new QPushButton(QStringLiteral("Aceptar"), &dialog);
    accept->setObjectName(QStringLiteral("111"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("112"));
    layout->addWidget(dateLabel, 0, 0);
    layout->addWidget(dateEdit, 0, 1);
    layout->addWidget(textLabel, 1, 0);
    layout->addWidget(textEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    bool saved = false;
    if (dialog.exec() == QDialog::Accepted)
        saved = saveLineEdit(grid, dateEdit->date(), textEdit->text());
    grid.refresh();
    grid.table().setFocus();
    return saved;
}

void IMPECAR(gui::GridView& grid) {
    IMPECAR(grid, output::reporteRunner());
}

void IMPECAR(gui::GridView& grid, const output::ReportRunner& runner) {
    EcarSession* session = sessionOf(&grid);
    if (session == nullptr)
        return;
    // The print reads the titles of this statement, whichever window computed last.
    AppState& state = appState();
    state.CTEXTO = session->titles.full;
    state.CTEXTO2 = session->titles.statement;
    state.CTEXTO3 = session->titles.range;
    output::printThroughTemplate(grid,
                                 {QStringLiteral("kvtdet"), session->table.path, session->titles.full,
                                  session->titles.statement, session->titles.range,
                                  session->table.indexPath()},
                                 runner);
    grid.setCurrentRow(std::max(0, grid.currentRow() - 1));
    grid.refresh();
}

} // namespace tandoril::analysis
