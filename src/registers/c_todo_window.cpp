#include "registers/c_todo.h"

#include "analysis/c_car.h"
#include "analysis/c_fluj.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "output/brwbtnbar.h"
#include "output/grafico.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/placement.h"
#include "platform/gui/waitmsg.h"
#include "platform/shell/clock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>

namespace tandoril::registers {

namespace {

const QString kTitle = QStringLiteral(" Panel de Control ");
const QString kObjectName = QStringLiteral("C_TODO");
const QString kFlowAlias = QStringLiteral("TMPFC");
// The orders a click on a heading selects, kept apart from tmpfc itself: the cash-flow window, which
// refills the same table, shows its rows in the order written.
const QString kFlowOrders = QStringLiteral("tmpfcord");
const QString kNameOrder = QStringLiteral("NOMBRE");
constexpr const char* kFlowPicture = "@Z 99,999,999";
constexpr int kFirstPeriodColumn = 1; // the grid column of p1

QFont fontOf(const FontSpec& spec) {
    QFont font(spec.family);
    if (spec.height != 0)
        font.setPixelSize(spec.height < 0 ? -spec.height : spec.height);
    font.setBold(spec.bold);
    return font;
}

// Paints each row of the cash flow in the colour its kind of row has; the rest as the grid paints it.
class RowColorDelegate final : public QStyledItemDelegate {
public:
    RowColorDelegate(gui::GridView& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        xbase::WorkArea* area = m_grid.model().area();
        const std::uint32_t recno = m_grid.model().recnoAt(index.row());
        if (area == nullptr || recno == 0)
            return;
        const std::uint32_t kept = area->recNo();
        area->goTo(recno);
        const int color = cashFlowRowColor(area->text("cuenta"), area->text("nombre"));
        area->goTo(kept);
        option->palette.setColor(QPalette::Text, gui::windowsColor(color));
    }

private:
    gui::GridView& m_grid;
};

std::vector<gui::GridColumn> flowColumns(const QStringList& periods) {
    const QString picture = QString::fromLatin1(kFlowPicture);
    std::vector<gui::GridColumn> columns = {gui::GridColumn(QString(), QStringLiteral("FLUJO DE CAJA "))
                                                .computed([](const xbase::WorkArea& area) {
                                                    return xbase::FieldValue(area.text("nombre").left(30));
                                                })
                                                .sorted(kNameOrder)};
    for (int p = 0; p < 6; ++p)
        columns.push_back(gui::GridColumn(QStringLiteral("p%1").arg(p + 1),
                                          p == 0 ? QStringLiteral("Inicial") : periods.value(p), {}, picture)
                              .aligned(true)
                              .sorted(QStringLiteral("P%1").arg(p + 1)));
    columns.push_back(gui::GridColumn(QString(), QStringLiteral(" ")).computed([](const xbase::WorkArea&) {
        return xbase::FieldValue(QString());
    }));
    return columns;
}

} // namespace

class DashboardWindow final : public QWidget {
public:
    DashboardWindow(DashboardInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs)) {
        setObjectName(kObjectName);
        setWindowTitle(kTitle);
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, gui::windowsColor(appState().WCOLOR4));
        colors.setColor(QPalette::WindowText, gui::windowsColor(appState().WCOLOR1));
        setPalette(colors);
        m_wait = new QLabel(QStringLiteral("Procesando..."), this);
        m_wait->setObjectName(QStringLiteral("procesando"));
    }

    const DashboardInputs& inputs() const { return m_inputs; }
    const Dashboard& figures() const { return m_figures; }
    gui::GridView* grid() const { return m_grid; }

    // The dashboard's steps in order; the frame keeps painting between them.
    void compute() {
        const gui::WaitCursor wait;
        QPointer<DashboardWindow> alive(this);
        const auto paint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        paint();

        AppState& state = appState();
        const analysis::CashFlowOptions flow = dashboardFlowOptions(m_inputs);
        state.W_CAMBIO = false;
        state.CTEXTO = QStringLiteral("FLUJO DE CAJA ");
        state.NMONEDA = 1;
        state.W_FECHA1 = flow.start;
        state.NPERIODO = flow.kind;
        m_flowStart = flow.start;
        // One read of the lines gives the cash flow and every other figure; the frame paints while they are
        // read, user input waits until the statement has ended.
        m_figures = computeDashboard(m_inputs, data::companyQuery(), data::companyStream(), paint);
        if (!alive)
            return;
        analysis::CALFC(flow, m_figures.flow);
        addFlowOrders(state.TMPRUTA);
        followTable();
        paint();
        if (!alive)
            return;
        drawCharts();
        buildPanel();
        buildGrid();
        delete m_wait;
        m_wait = nullptr;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // The rows of tmpfc are those of its last fill, the dashboard's own or the cash-flow window's: the
    // headings and the drill-downs' dates follow the periods of that fill, and the heading clicks' orders
    // are made again on the refilled table.
    void followTable() {
        const CashFlowTableFill& shown = appState().flowTableFill;
        if (shown.fill == m_fill)
            return;
        m_fill = shown.fill;
        m_periods = shown.periodTexts;
        m_flowStart = shown.start;
        m_periodEnd = shown.periods[5].last.isValid() ? shown.periods[5].last : shown.start;
        if (m_grid == nullptr)
            return;
        for (int p = 1; p < 6; ++p)
            m_grid->setHeading(kFirstPeriodColumn + p, m_periods.value(p));
        if (const xbase::WorkArea* flow = m_grid->area(); flow != nullptr && flow->orderCount() == 0)
            addFlowOrders(appState().TMPRUTA);
    }

    // The orders of the grid's heading clicks on the rows CALFC left; the rows stay in the order written.
    static void addFlowOrders(const QString& folder) {
        xbase::WorkArea* flow = xbase::Workspace::instance().find(kFlowAlias);
        if (flow == nullptr)
            return;
        const QString file = QDir(folder).filePath(kFlowOrders);
        try {
            flow->createTag(file, kNameOrder, QStringLiteral("nombre"));
            for (int p = 1; p <= 6; ++p)
                flow->createTag(file, QStringLiteral("P%1").arg(p), QStringLiteral("p%1").arg(p));
        } catch (const xbase::Error&) {
            // Without the orders the headings do not sort; the rows are shown all the same.
        }
        flow->setOrder(0);
        flow->goTop();
    }

    void drawCharts() {
        const masters::DashboardOptions& o = m_inputs.options;
        const auto pie = [this](const Pie& figures, const QString& series, const QString& kind, bool legends,
                                bool values) {
            gui::ChartRequest request;
            request.type = 4;
            request.labels = figures.labels;
            request.seriesNames = {series};
            request.data = {figures.values};
            request.kind = kind;
            request.title = figures.title;
            request.legends = legends;
            request.values = values;
            output::drawChart(this, request);
        };
        pie(m_figures.income, QStringLiteral("INGRESOS"), QStringLiteral("pie1"), o.incomeLegend,
            o.incomeValues);
        gui::ChartRequest monthly;
        monthly.type = o.monthlyLines ? 3 : 1;
        monthly.points = 12;
        for (int m = 1; m <= 12; ++m)
            monthly.labels << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        monthly.seriesCount = 3;
        monthly.seriesNames = {QStringLiteral("Año anterior"), QStringLiteral("Año actual"),
                               QStringLiteral(" ")};
        monthly.data = {m_figures.monthly.previous, m_figures.monthly.current, QList<double>(12, 0.0)};
        monthly.kind = QStringLiteral("barra");
        monthly.title = appState().XTITLEY;
        monthly.legends = o.monthlyLegend;
        monthly.values = o.monthlyValues;
        output::drawChart(this, monthly);
        pie(m_figures.expense, QStringLiteral("GASTOS"), QStringLiteral("pie2"), o.expenseLegend,
            o.expenseValues);
    }

    void buildPanel() {
        m_panel = new QFrame(this);
        m_panel->setObjectName(QStringLiteral("DATOS"));
        m_panel->setFrameShape(QFrame::Box);
        const QFont font = fontOf(appState().OFONTL);
        const auto text = [this](const QString& name, const QString& shown, const QFont& f,
                                 Qt::Alignment align) {
            auto* label = new QLabel(shown, m_panel);
            label->setObjectName(name);
            label->setFont(f);
            label->setAlignment(align | Qt::AlignVCenter);
            return label;
        };
        m_panelTitle = text(QStringLiteral("titulo"), QStringLiteral("DATOS"), fontOf(appState().OFONTSMALL),
                            Qt::AlignLeft);
        const QStringList captions = {QStringLiteral("  IGV por Pagar:"), QStringLiteral("Renta por Pagar:"),
                                      QStringLiteral(" Tipo de Cambio:"), QStringLiteral(" Pago Impuestos:"),
                                      QStringLiteral(" Rta.Proy.Anual:")};
        const QStringList values = taxPanelTexts(m_figures.panel);
        m_panelRows.clear();
        for (int i = 0; i < 5; ++i)
            m_panelRows.push_back(
                {text(QStringLiteral("etiqueta%1").arg(i + 1), captions[i], font, Qt::AlignLeft),
                 text(QStringLiteral("valor%1").arg(i + 1), i == 3 ? values[i] : values[i].trimmed(), font,
                      i == 3 ? Qt::AlignLeft : Qt::AlignRight)});
        m_panel->show();
        place();
    }

    // The panel's texts for its width: each caption with its figure beside it, right-aligned to the
    // panel's edge, in the panel's rows; when a figure does not fit beside its caption it goes under it.
    // A figure is never cut.
    void placePanel() {
        if (m_panel == nullptr)
            return;
        const int width = m_panel->width();
        const int height = m_panel->height();
        constexpr int kMargin = 8;
        const int line = std::max(QFontMetrics(fontOf(appState().OFONTL)).height() + 2, 18);
        // Rows of text units of 16 pixels.
        const auto row = [](double r) { return static_cast<int>(r * 16); };
        const int titleWidth = std::max(70, m_panelTitle->sizeHint().width());
        m_panelTitle->setGeometry(std::min(12 * 8, std::max(0, width - titleWidth)), row(1.1), titleWidth,
                                  line);
        bool beside = true;
        for (const PanelRow& r : m_panelRows)
            beside =
                beside &&
                kMargin + r.caption->sizeHint().width() + 12 + r.value->sizeHint().width() + kMargin <= width;
        // The panel's own rows while they fit its height; else the lines share what there is.
        const int first = m_panelTitle->geometry().bottom() + 4;
        const int lines = beside ? 1 : 2;
        const int count = static_cast<int>(m_panelRows.size());
        const double rows[] = {5.0, 7.5, 10.0, 12.5, 15.5};
        const bool ownRows = beside && row(rows[count - 1]) + line <= height;
        const int step = std::max(lines * line, (height - first) / std::max(count, 1));
        for (int i = 0; i < count; ++i) {
            const PanelRow& r = m_panelRows[static_cast<std::size_t>(i)];
            const int captionWidth = r.caption->sizeHint().width();
            const int valueWidth =
                std::max(r.value->sizeHint().width(), width - 2 * kMargin - (beside ? captionWidth + 12 : 0));
            const int top = ownRows ? row(rows[i]) : first + i * step;
            r.caption->setGeometry(kMargin, top, captionWidth, line);
            r.value->setGeometry(width - kMargin - valueWidth, beside ? top : top + line, valueWidth, line);
        }
    }

    void buildGrid() {
        gui::WindowStyle style = output::windowStyle();
        gui::GridStyle gridStyle = style.grid;
        gridStyle.text = appState().WCOLOR1;
        gridStyle.background = appState().WCOLOR4;
        gridStyle.evenRow = gridStyle.oddRow = appState().WCOLOR4;
        gridStyle.wholeRow = false;
        m_grid = new gui::GridView(xbase::Workspace::instance(), kFlowAlias, flowColumns(m_periods),
                                   gridStyle, 2, this);
        m_grid->setObjectName(QStringLiteral("flujo"));
        auto* delegate = new RowColorDelegate(*m_grid, m_grid);
        m_grid->table().setItemDelegate(delegate);
        m_grid->table().frozenView()->setItemDelegate(delegate);
        connect(m_grid, &gui::GridView::doubleClicked, this, [this] { openStatement(); });
        // The grid rereads tmpfc when another window refills it: the rows changed (a reset) or only their
        // cells (the same number of rows).
        connect(&m_grid->model(), &QAbstractItemModel::modelReset, this, [this] { followTable(); });
        connect(&m_grid->model(), &QAbstractItemModel::dataChanged, this, [this] { followTable(); });
        m_grid->show();
        place();
        m_grid->refresh();
        m_grid->table().setFocus();
    }

    // The pending lines of the row's concept (a heading or total row: every partner account).
    void openStatement() {
        const xbase::WorkArea* area = m_grid->area();
        if (area == nullptr || area->eof())
            return;
        analysis::EcarOptions statement;
        statement.mode = 2;
        statement.code = area->text("icg");
        statement.name = area->text("nombre");
        statement.stateText = analysis::kEveryState;
        statement.from = m_flowStart;
        statement.to = m_periodEnd;
        statement.status = QStringLiteral("   ");
        statement.currency = 1;
        statement.partner = QStringLiteral("000");
        analysis::PANTECAR({statement, {}});
    }

    // The parts in fractions of the dashboard's own size: the grid top left, the panel between the monthly
    // chart and the expense pie (its fifth of the width would run over the pie, so it takes the gap); the
    // charts follow the size themselves.
    void place() {
        const double w = width();
        const double h = height();
        if (m_grid != nullptr)
            m_grid->setGeometry(0, 0, static_cast<int>(0.66 * w), static_cast<int>(0.45 * h));
        if (m_panel != nullptr) {
            const int left = static_cast<int>(0.5 * w);
            const int pie = gui::chartRect(QStringLiteral("pie2"), size()).left();
            m_panel->setGeometry(left, static_cast<int>(0.45 * h),
                                 std::min(static_cast<int>(0.2 * w), pie - left), static_cast<int>(0.45 * h));
            placePanel();
        }
        if (m_wait != nullptr)
            m_wait->setGeometry(10, 10, 200, 24);
    }

    DashboardInputs m_inputs;
    Dashboard m_figures;
    QDate m_flowStart, m_periodEnd;
    QStringList m_periods;
    std::uint64_t m_fill = 0; // the fill of tmpfc the grid's headings belong to
    gui::GridView* m_grid = nullptr;
    QFrame* m_panel = nullptr;
    struct PanelRow {
        QLabel* caption;
        QLabel* value;
    };
    QLabel* m_panelTitle = nullptr;
    std::vector<PanelRow> m_panelRows;
    QLabel* m_wait = nullptr;
};

DueDateTable installedDueDates(const QString& installationFolder) {
    QFile file(QDir(installationFolder).filePath(kDueDateFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseDueDates(QString::fromUtf8(file.readAll()));
}

DashboardInputs dashboardInputs(const QString& installationFolder) {
    const AppState& state = appState();
    DashboardInputs in;
    in.options = masters::readDashboardOptions(state.XPGRAF);
    in.today = shell::today();
    in.rate = state.WX_TC;
    in.tax = {state.W_MMES, state.VALIVAC,  state.VALIVAV, state.XPRENT, state.WX_TC,
              state.XRTRIB, state.NOMCIA33, state.NOMCIA4, state.WBUENO};
    in.dueDates = installedDueDates(installationFolder);
    return in;
}

QWidget* openDashboard(const QWidget* mainFrame) {
    if (mainFrame == nullptr)
        return nullptr;
    return mainFrame->findChild<QWidget*>(kObjectName);
}

namespace {

// The frame's workspace of child windows, made its central widget on first use.
QMdiArea* childArea(QMainWindow& frame) {
    if (auto* area = qobject_cast<QMdiArea*>(frame.centralWidget()))
        return area;
    auto* area = new QMdiArea(&frame);
    area->setObjectName(QStringLiteral("OWND0"));
    area->setBackground(frame.palette().window());
    frame.setCentralWidget(area);
    return area;
}

// The child window's system menu, in the program's language; "Cerrar" ends the dashboard.
QMenu* systemMenu(QMdiSubWindow& child) {
    auto* menu = new QMenu(&child);
    menu->setObjectName(QStringLiteral("systemMenu"));
    menu->addAction(QStringLiteral("&Restaurar"), &child, &QWidget::showNormal);
    menu->addAction(QStringLiteral("Mi&nimizar"), &child, &QWidget::showMinimized);
    menu->addAction(QStringLiteral("Ma&ximizar"), &child, &QWidget::showMaximized);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Cerrar"), &child, &QWidget::close)
        ->setObjectName(QStringLiteral("cerrar"));
    return menu;
}

// Shows the dashboard maximized in a child window of the frame titled " Panel de Control ", with system
// menu, caption, minimise and maximise boxes; the child window goes with the dashboard when it is closed.
void showInFrame(DashboardWindow& dashboard, QWidget* mainFrame) {
    auto* frame = qobject_cast<QMainWindow*>(mainFrame);
    if (frame == nullptr) {
        dashboard.show();
        return;
    }
    auto* child = childArea(*frame)->addSubWindow(&dashboard, Qt::SubWindow | Qt::WindowTitleHint |
                                                                  Qt::WindowSystemMenuHint |
                                                                  Qt::WindowMinMaxButtonsHint);
    child->setWindowTitle(kTitle);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setSystemMenu(systemMenu(*child));
    child->showMaximized();
}

// The dashboard and the child window that holds it.
void closeDashboard(QWidget* dashboard) {
    QWidget* holder = qobject_cast<QMdiSubWindow*>(dashboard->parentWidget());
    QWidget* gone = holder != nullptr ? holder : dashboard;
    gone->setParent(nullptr);
    delete gone;
}

} // namespace

void closeDashboards(const QWidget* mainFrame) {
    while (QWidget* old = openDashboard(mainFrame))
        closeDashboard(old);
}

QWidget* C_TODO(QWidget* mainFrame) {
    // One dashboard at a time: the old one goes before the new one reads anything.
    closeDashboards(mainFrame);
    auto* dashboard = new DashboardWindow(dashboardInputs(QDir::currentPath()), mainFrame);
    showInFrame(*dashboard, mainFrame);
    QPointer<DashboardWindow> alive(dashboard);
    // Without an open company there is nothing to read: the dashboard stays empty.
    if (data::companyConnection())
        dashboard->compute();
    return alive.data();
}

} // namespace tandoril::registers
