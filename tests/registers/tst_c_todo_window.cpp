// The dashboard on the demo company, offscreen: opened at start inside the main frame with its grid over
// tmpfc, its charts and its "DATOS" panel, grabbed to PNG; the same figures on MariaDB and on a file
// company; a second opening (a change of company) leaving exactly one dashboard, on the new books' tmpfc.

#include "analysis/c_fluj.h"
#include "analysis/r_sbco.h"
#include "app/mainwindow.h"
#include "app/menupp.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "output/grafico.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/layoutcheck.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workspace.h"
#include "registers/c_todo.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/demobothkinds.h"
#include "support/keyboard.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::registers;
using sql::Kind;
using tandoril::MainWindow;

namespace {

QStringList panelTexts(QWidget* dashboard) {
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        if (const auto* value = dashboard->findChild<QLabel*>(QStringLiteral("valor%1").arg(i)))
            texts << value->text();
    return texts;
}

// The grid's rows as shown, cells joined by "|".
QStringList gridRows(const gui::GridView& grid) {
    QStringList rows;
    for (int row = 0; row < grid.model().rowCount(); ++row)
        rows << tandoril::testing::gridRow(grid, row).join(u'|');
    return rows;
}

gui::GridView* flowGrid(QWidget* dashboard) {
    return dashboard == nullptr ? nullptr : dashboard->findChild<gui::GridView*>(QStringLiteral("flujo"));
}

// The grid row whose first cell begins with `name`; -1 when none.
int rowNamed(const gui::GridView& grid, const QString& name) {
    for (int row = 0; row < grid.model().rowCount(); ++row)
        if (tandoril::testing::gridCell(grid, row, 0).startsWith(name))
            return row;
    return -1;
}

int flowRows() {
    xbase::WorkArea* flow = xbase::Workspace::instance().find(QStringLiteral("TMPFC"));
    int rows = 0;
    if (flow != nullptr)
        for (flow->goTop(); !flow->eof(); flow->skip())
            ++rows;
    return rows;
}

} // namespace

class DashboardWindowTest : public tandoril::testing::DemoBooksOnBothKinds {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        tandoril::testing::DemoBooksOnBothKinds::SetUp();
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtfc")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/") +
                                    kDueDateFile,
                                QDir::current().filePath(kDueDateFile)));
        AppState& state = appState();
        state.W_MMES = QStringLiteral("06");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NOMCIA33 = QStringLiteral("20123456783");
        state.WBUENO = QStringLiteral("N");
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.712"));
        state.XPGRAF = QStringLiteral("SSNNN122111");
        shell::setClock(QDateTime(QDate(2024, 6, 12), QTime(9, 0)));
        frame = std::make_unique<QMainWindow>();
        frame->resize(1280, 900);
        frame->show();
    }
    void TearDown() override {
        frame.reset();
        shell::setClock({});
        installation.release();
        tandoril::testing::DemoBooksOnBothKinds::TearDown();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope scope;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::unique_ptr<QMainWindow> frame;
};

TEST_F(DashboardWindowTest, OpensInTheFrameWithGridChartsAndPanel) {
    use(Kind::MySql);
    QWidget* dashboard = C_TODO(frame.get());
    ASSERT_NE(dashboard, nullptr);
    // A child window of the frame, maximized, titled and with its system menu.
    auto* child = qobject_cast<QMdiSubWindow*>(dashboard->parentWidget());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), QStringLiteral(" Panel de Control "));
    EXPECT_TRUE(child->isMaximized());
    EXPECT_TRUE(child->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral(" Panel de Control "));
    auto* grid = dashboard->findChild<gui::GridView*>(QStringLiteral("flujo"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->model().rowCount(), 0);
    EXPECT_EQ(grid->model().rowCount(), flowRows());
    EXPECT_EQ(dashboard->findChildren<output::TGraph*>().size(), 3);
    const QStringList panel = panelTexts(dashboard);
    ASSERT_EQ(panel.size(), 5);
    EXPECT_EQ(panel[2], QStringLiteral("3.712"));
    EXPECT_EQ(panel[3], QStringLiteral("17 Jul")); // June 2024, last digit 3
    EXPECT_EQ(dashboard->findChild<QLabel*>(QStringLiteral("procesando")), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
    const QString png = dir.filePath(QStringLiteral("c_todo.png"));
    EXPECT_TRUE(frame->grab().save(png));
    EXPECT_GT(QFileInfo(png).size(), 0);
}

// In the main frame as a window manager leaves it on a 1366x768 and on a 1920x1080 screen, and after a
// resize: the grid, the three charts and the "DATOS" panel inside the dashboard, none over another (the
// panel in the gap between the monthly chart and the expense pie), every figure and name whole.
TEST_F(DashboardWindowTest, FitsTheFrameAtEverySize) {
    use(Kind::File);
    QWidget* dashboard = C_TODO(frame.get());
    ASSERT_NE(dashboard, nullptr);
    for (const QSize size : {QSize(1366, 768 - 24), QSize(1920, 1080 - 54), QSize(1024, 600)}) {
        frame->resize(size);
        QCoreApplication::processEvents();
        const QString where = QStringLiteral("dashboard in %1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(where.toStdString());
        EXPECT_LT(dashboard->height(), size.height());
        tandoril::testing::expectLaidOut(*dashboard, where, {QStringLiteral("DATOS")});
        const auto* monthly = dashboard->findChildren<output::TGraph*>().at(1);
        EXPECT_EQ(monthly->geometry().bottom(), static_cast<int>(dashboard->height() * 0.9) - 1);
    }
    frame->grab().save(dir.filePath(QStringLiteral("c_todo_small.png")));
}

TEST_F(DashboardWindowTest, SameFiguresOnBothKindsAndOneDashboardAfterAChange) {
    use(Kind::MySql);
    const DashboardInputs inputs = dashboardInputs(QDir::currentPath());
    const Dashboard onMaria = computeDashboard(inputs, data::companyQuery(), data::companyStream());
    C_TODO(frame.get());
    const int mariaRows = flowRows();

    use(Kind::File);
    const Dashboard onFile = computeDashboard(inputs, data::companyQuery(), data::companyStream());
    EXPECT_EQ(onMaria.income, onFile.income);
    EXPECT_EQ(onMaria.expense, onFile.expense);
    EXPECT_EQ(onMaria.monthly, onFile.monthly);
    EXPECT_EQ(onMaria.panel, onFile.panel);
    EXPECT_EQ(onMaria.flow.rows, onFile.flow.rows);
    EXPECT_FALSE(onMaria.income.total.isZero());
    EXPECT_FALSE(onMaria.expense.total.isZero());

    QWidget* second = C_TODO(frame.get());
    EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("C_TODO")).size(), 1);
    EXPECT_EQ(openDashboard(frame.get()), second);
    auto* grid = second->findChild<gui::GridView*>(QStringLiteral("flujo"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model().rowCount(), flowRows());
    EXPECT_EQ(flowRows(), mariaRows); // the demo books are the same on both kinds
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DashboardWindowTest, ClosesThroughItsSystemMenu) {
    use(Kind::File);
    QPointer<QWidget> dashboard = C_TODO(frame.get());
    ASSERT_FALSE(dashboard.isNull());
    auto* child = qobject_cast<QMdiSubWindow*>(dashboard->parentWidget());
    ASSERT_NE(child, nullptr);
    QAction* close = child->systemMenu()->findChild<QAction*>(QStringLiteral("cerrar"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("&Cerrar"));
    close->trigger();
    EXPECT_TRUE(tandoril::testing::waitFor("the dashboard to close", [&] { return dashboard.isNull(); }));
    EXPECT_EQ(openDashboard(frame.get()), nullptr);
    // The company window opens it again.
    EXPECT_NE(C_TODO(frame.get()), nullptr);
    EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("C_TODO")).size(), 1);
}

// A click on a heading sorts the rows by that column; the first column by name.
TEST_F(DashboardWindowTest, SortsByTheClickedHeading) {
    use(Kind::File);
    gui::GridView* grid = flowGrid(C_TODO(frame.get()));
    ASSERT_NE(grid, nullptr);
    const QStringList written = gridRows(*grid);
    ASSERT_GT(written.size(), 3);
    const auto sortedBy = [&](int column) {
        grid->table().horizontalHeader()->sectionClicked(column);
        QList<QString> cells;
        xbase::WorkArea* area = grid->area();
        for (area->goTop(); !area->eof(); area->skip())
            cells << (column == 0 ? area->text("nombre")
                                  : area->number(QStringLiteral("p%1").arg(column)).toString(2));
        return cells;
    };
    const QList<QString> byAmount = sortedBy(1);
    EXPECT_EQ(byAmount.size(), written.size());
    for (qsizetype i = 1; i < byAmount.size(); ++i)
        EXPECT_LE(text::Decimal::fromString(byAmount[i - 1]), text::Decimal::fromString(byAmount[i]));
    const QList<QString> byName = sortedBy(0);
    for (qsizetype i = 1; i < byName.size(); ++i)
        EXPECT_LE(byName[i - 1].toUpper(), byName[i].toUpper()) << qPrintable(byName[i]);
    EXPECT_NE(gridRows(*grid), written);
    QStringList shown = gridRows(*grid), before = written;
    shown.sort();
    before.sort();
    EXPECT_EQ(shown, before); // the same rows, in another order
}

// A double click opens the pending lines of the row's concept from the dashboard's first day to the end
// of its sixth period; on a heading or total row, of every partner current account.
TEST_F(DashboardWindowTest, DoubleClickOpensTheStatementOfTheRowsConcept) {
    use(Kind::File);
    gui::GridView* grid = flowGrid(C_TODO(frame.get()));
    ASSERT_NE(grid, nullptr);
    // Daily from today, 12/06/2024: six days up to 17/06/2024.
    const QString dates = QStringLiteral(" del 12/06/2024 al 17/06/2024");
    const int total = rowNamed(*grid, QStringLiteral("Saldo  Ingresos"));
    ASSERT_GE(total, 0);
    int line = -1;
    for (int row = 0; row < grid->model().rowCount() && line < 0; ++row) {
        grid->setCurrentRow(row);
        if (!grid->area()->text("icg").trimmed().isEmpty())
            line = row;
    }
    ASSERT_GE(line, 0);
    std::vector<QStringList> accounts;
    for (const int row : {line, total}) {
        SCOPED_TRACE(row);
        grid->setCurrentRow(row);
        const QString name = grid->area()->text("nombre").trimmed();
        emit grid->doubleClicked();
        gui::ReportWindow* statement =
            tandoril::testing::shownReportWindow(QStringLiteral("ESTADO DE CUENTA"));
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(statement->windowTitle(),
                  QStringLiteral("ESTADO DE CUENTA ") + name + QLatin1Char(' ') + dates);
        QStringList seen;
        xbase::WorkArea* lines = statement->grid().area();
        for (lines->goTop(); !lines->eof(); lines->skip())
            if (!seen.contains(lines->text("cuenta").trimmed()))
                seen << lines->text("cuenta").trimmed();
        accounts.push_back(seen);
        tandoril::testing::closeReportWindows();
    }
    ASSERT_EQ(accounts.size(), 2u);
    // The bank's concept: its own account; every partner account: the customers' 1212, not the bank.
    EXPECT_EQ(accounts[0], (QStringList{"Saldo Ini.", "1041"}));
    EXPECT_TRUE(accounts[1].contains(QStringLiteral("1212")));
    EXPECT_FALSE(accounts[1].contains(QStringLiteral("1041")));
}

// Another window writing the shared start date, currency and period between two openings of the
// dashboard moves none of its figures, and its drill-down keeps its own dates.
TEST_F(DashboardWindowTest, AnotherWindowOpenedBetweenTwoComputationsMovesNoFigure) {
    use(Kind::MySql);
    QWidget* first = C_TODO(frame.get());
    ASSERT_NE(first, nullptr);
    const QStringList panel = panelTexts(first);
    const QStringList rows = gridRows(*flowGrid(first));
    const auto titles = [](QWidget* dashboard) {
        QStringList texts;
        for (const output::TGraph* chart : dashboard->findChildren<output::TGraph*>()) {
            texts << chart->cTitle;
            for (const QList<double>& series : chart->aData)
                for (const double value : series)
                    texts << QString::number(value, 'f', 2);
        }
        return texts;
    };
    const QStringList charts = titles(first);

    QPointer<gui::ReportWindow> banks = analysis::R_SBCO();
    ASSERT_FALSE(banks.isNull());
    EXPECT_TRUE(tandoril::testing::waitFor("the bank window's first display",
                                           tandoril::testing::gridRefilled(banks->grid())));
    appState().NMONEDA = 2;
    appState().NPERIODO = 3;
    ASSERT_NE(appState().W_FECHA1, QDate(2024, 6, 12));

    gui::GridView* grid = flowGrid(first);
    grid->setCurrentRow(0);
    emit grid->doubleClicked();
    EXPECT_NE(tandoril::testing::shownReportWindow(QStringLiteral("ESTADO DE CUENTA")), nullptr);
    EXPECT_TRUE(tandoril::testing::openReportWindow(QStringLiteral("ESTADO DE CUENTA"))
                    ->windowTitle()
                    .endsWith(QStringLiteral(" del 12/06/2024 al 17/06/2024")));
    tandoril::testing::closeReportWindows();

    QWidget* second = C_TODO(frame.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(panelTexts(second), panel);
    EXPECT_EQ(gridRows(*flowGrid(second)), rows);
    EXPECT_EQ(titles(second), charts);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The cash-flow window refills tmpfc, which the dashboard shows: opening it empties the dashboard's grid,
// and after its weekly PROCESAR the dashboard heads its columns with the weeks it now shows, its heading
// sort still works and its drill-down runs to the end of the sixth week.
TEST_F(DashboardWindowTest, FollowsTheCashFlowWindowsWeeklyProcesar) {
    use(Kind::File);
    gui::GridView* grid = flowGrid(C_TODO(frame.get()));
    ASSERT_NE(grid, nullptr);
    // Daily from today, 12/06/2024.
    EXPECT_EQ(grid->column(QStringLiteral("13/06/2024")), 2);
    EXPECT_EQ(grid->column(QStringLiteral("17/06/2024")), 6);
    const QStringList daily = gridRows(*grid);
    ASSERT_GT(daily.size(), 3);

    QPointer<gui::ReportWindow> flow = analysis::C_FLUJ();
    ASSERT_FALSE(flow.isNull());
    EXPECT_TRUE(tandoril::testing::waitFor("the dashboard's grid to empty",
                                           [&] { return grid->model().rowCount() == 0; }));
    const auto refilled = tandoril::testing::gridRefilled(flow->grid());
    flow->procesar()->click(); // weekly by default
    ASSERT_TRUE(tandoril::testing::waitFor("PROCESAR to refill the grid", refilled));
    // Weeks from today: 12/06, 19/06, 26/06, 03/07, 10/07 and 17/07/2024, up to 23/07/2024.
    EXPECT_TRUE(tandoril::testing::waitFor("the dashboard to head its columns with the weeks",
                                           [&] { return grid->column(QStringLiteral("19/06/2024")) == 2; }));
    EXPECT_EQ(grid->column(QStringLiteral("17/07/2024")), 6);
    EXPECT_EQ(grid->column(QStringLiteral("13/06/2024")), -1);
    EXPECT_EQ(grid->model().rowCount(), flowRows());
    EXPECT_EQ(grid->model().rowCount(), flow->grid().model().rowCount());
    // The weekly figures, the same the cash-flow window shows (whole units in both).
    const int running = rowNamed(*grid, QStringLiteral("Saldo Acumulado"));
    ASSERT_GE(running, 0);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(
            tandoril::testing::gridCell(*grid, running, p).remove(u','),
            tandoril::testing::gridCell(flow->grid(), flow->grid().model().rowCount() - 1, p).remove(u','))
            << p;

    // The heading sort on the refilled table.
    grid->table().horizontalHeader()->sectionClicked(1);
    QList<text::Decimal> amounts;
    xbase::WorkArea* area = grid->area();
    for (area->goTop(); !area->eof(); area->skip())
        amounts << area->number("p1");
    ASSERT_EQ(amounts.size(), flowRows());
    EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()));
    area->setOrder(0);

    // The drill-down of a row: from the start of the weeks to the end of the sixth.
    grid->refresh();
    grid->setCurrentRow(running);
    emit grid->doubleClicked();
    gui::ReportWindow* statement = tandoril::testing::shownReportWindow(QStringLiteral("ESTADO DE CUENTA"));
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(statement->windowTitle().endsWith(QStringLiteral(" del 12/06/2024 al 23/07/2024")))
        << qPrintable(statement->windowTitle());
    tandoril::testing::closeReportWindows();
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The main window with its dashboard from the keyboard alone: Tab from the dashboard's grid goes on to the
// bar's buttons in order and from the last one back to the grid; Shift+Tab the other way.
TEST_F(DashboardWindowTest, TabGoesRoundTheMainBarAndTheGrid) {
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    use(Kind::File);
    const std::unique_ptr<MainWindow> main = tandoril::createMainWindow();
    main->resize(1280, 900);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    gui::GridView* grid = flowGrid(C_TODO(main.get()));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model().rowCount(), 0);
    EXPECT_TRUE(tandoril::testing::waitFor("the grid to take the focus",
                                           [grid] { return QApplication::focusWidget() == &grid->table(); }));
    const QStringList round = {"Llamar a la Calculadora de Windows",
                               "Selección de Impresora",
                               "Seleccione la web",
                               "Seleccion de Empresa",
                               "Salir de Tandoril",
                               "flujo"};
    EXPECT_EQ(focusPath(Qt::Key_Tab, int(round.size())), round);
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 2, Qt::ShiftModifier),
              (QStringList{"Salir de Tandoril", "Seleccion de Empresa"}));
    EXPECT_EQ(focusPath(Qt::Key_Tab, 2), (QStringList{"Salir de Tandoril", "flujo"}));
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"Salir de Tandoril"});
    registers::closeDashboards(main.get());
}
