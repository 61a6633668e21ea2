// The bank-balance window offscreen over a file company with hand-computed books: opened from its menu
// item it computes at once and shows the rows, the three footers and the chart; a double click opens the
// statement of the row's concept; "Reporte" prints through "kvtbco"; two windows open at once keep their
// own rows; a failed query leaves an empty grid with zero footers.

#include "analysis/r_sbco.h"
#include "analysis/sbcobooks.h"
#include "app/menupp.h"
#include "appstate/appstate.h"
#include "data/worktables.h"
#include "output/grafico.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/keyboard.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridFooters;
using tandoril::testing::gridRefilled;
using tandoril::testing::waitFor;

namespace {

// The books are made once and shared by all the tests, while the application state, the clock and
// the installation folder are set for each one. A test that changes the books must therefore put
// them back. The presenter refers to boxes and is declared after it, so it is destroyed first.
class BankWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::BankFileBooks();
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a connection.
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->error.report());
        tandoril::testing::useCompany(s_books->connection);
        AppState& state = appState();
        // At this rate the 600.00 dollar row shows 2,250, and the tests' expected totals depend on
        // it.
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.75"));
        // The year and month here give the period's first day, 1 June 2024, and the clock set
        // below gives its last, 18 June. Both dates come back in W_FECHA1, W_FECHA2 and the
        // statement's title.
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_MMES = QStringLiteral("06");
        state.MES = QStringLiteral("JUNIO");
        // This symbol ends up in the heading "Monto S/" by which a test looks up the column.
        state.CMONEDAS = QStringLiteral("S/");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.NOMCIA33 = QStringLiteral("20512345678");
        state.W_DATOS = QString(50, u'N');
        shell::setClock(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));

        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtbco")));
    }

    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    // Opens the window and lets its first display compute.
    static ReportWindow* open() {
        // The rows are not there when R_SBCO returns, so the wait must come before anything reads
        // the grid. A timeout only records a failure and the window is still returned; callers
        // check for null themselves.
        ReportWindow* window = analysis::R_SBCO();
        if (window != nullptr) {
            EXPECT_TRUE(waitFor("the first display's computation", gridRefilled(window->grid())));
        }
        return window;
    }

    static inline tandoril::testing::BankFileBooks* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(BankWindow, MenuItemOpensTheFilledWindowWithFootersAndChart) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Saldo de Bancos"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    // Triggering the menu item returns no window, so the window is looked up by its title.
    const QList<ReportWindow*> windows =
        tandoril::testing::openReportWindows(QStringLiteral("SALDO  DE  BANCOS"));
    ASSERT_EQ(windows.size(), 1);
    ReportWindow& window = *windows.front();
    EXPECT_TRUE(waitFor("the first display's computation", gridRefilled(window.grid())));
    EXPECT_TRUE(window.isMaximized());
    gui::GridView& grid = window.grid();
    // Columns count from zero: concept, name, local amount, dollar amount, converted amount.
    EXPECT_EQ(grid.column(QStringLiteral("Monto S/")), 2);
    ASSERT_EQ(grid.model().rowCount(), 7);
    // The grid shows whole units and leaves zeros blank, so 100.00 reads "100" and 0.00 reads "".
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0), (QStringList{"C00", "CAJA Y BANCOS", "100", "", "100"}));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 2),
              (QStringList{"B01", "BANCO SOLES", "", "", ""})); // moved, balance zero
    EXPECT_EQ(tandoril::testing::gridRow(grid, 3),
              (QStringList{"B02", "BANCOS DOLARES", "", "600", "2,250"}));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 4), (QStringList{"B02", "BANCOS DOLARES", "", "100", "376"}));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 5), (QStringList{"", "", "50", "", "50"}));
    // Local: 100 + 1200 + 0 + 50 - 800 = 550. Dollars: 600 + 100.33 = 700.33, shown as 700.
    // Converted: 3,176.2375, shown as 3,176. The first two columns have no footer.
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "550", "700", "3,176"}));

    const AppState& state = appState();
    EXPECT_EQ(state.CTEXTO, QStringLiteral("SALDO  DE  BANCOS"));
    EXPECT_EQ(state.W_FECHA1, QDate(2024, 6, 1));
    EXPECT_EQ(state.W_FECHA2, QDate(2024, 6, 18));
    // The chart's data are in the application state too: one label per row and a single series,
    // whose fourth value is the 2,250.00 of the first dollar row.
    EXPECT_EQ(state.VTIPY.size(), 7);
    ASSERT_EQ(state.WDATS.size(), 1);
    EXPECT_EQ(state.WDATS[0][3], 2250.0);

    output::TGraph* chart = output::windowChart(&window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("SALDO  DE  BANCOS"));
    EXPECT_EQ(chart->nType, output::TGraph::Bars);
    ASSERT_EQ(chart->aSeries.size(), 1);
    EXPECT_EQ(chart->aSeries[0].name, QStringLiteral("Totales Soles"));
    // Labels follow the rows, so index 1 is the second row's name.
    EXPECT_EQ(chart->aYVals.value(1), QStringLiteral("CAJA"));

    window.grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/r_sbco-window.png"));

    // The window holds its table, not the rows it read; Salir closes the table.
    EXPECT_TRUE(appState().ODBF.isEmpty());
    // The window is deleted some time after the click, and the QPointer turns null when that
    // happens. The references window and grid must not be used after this.
    const QPointer<ReportWindow> guard(&window);
    window.buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the window to close", [&guard] { return guard.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPsbco"), nullptr);
}

TEST_F(BankWindow, DoubleClickOpensTheStatementOfTheRowsConcept) {
    ReportWindow* window = open();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Rows count from zero, so this is the B02 row with 600.00 dollars. The signal is emitted
    // directly, without a mouse event, so the current row alone decides which statement opens.
    grid.setCurrentRow(3);
    emit grid.doubleClicked();
    const QList<ReportWindow*> statements =
        tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA"));
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements.front()->windowTitle(),
              QStringLiteral("ESTADO DE CUENTA BANCOS DOLARES  del 01/06/2024 al 18/06/2024"));
    const QPointer<ReportWindow> statement = statements.front();
    statement->salir();
    EXPECT_TRUE(waitFor("the statement to close", [&statement] { return statement.isNull(); }));

    // The bank window keeps what it shows.
    EXPECT_EQ(grid.model().rowCount(), 7);
    EXPECT_EQ(gridFooters(grid).value(4), QStringLiteral("3,176"));

    // A row without concept has no statement.
    grid.setCurrentRow(5);
    // Row 5 is the 50.00 with a blank concept. One message in all also shows that the first double
    // click, on a row with a concept, raised none.
    emit grid.doubleClicked();
    EXPECT_TRUE(waitFor("the message about the row's concept", [this] { return !boxes.shown.isEmpty(); }));
    EXPECT_TRUE(tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA")).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("concepto")));
}

TEST_F(BankWindow, ReportePrintsTheRowsThroughKvtbco) {
    ReportWindow* window = open();
    ASSERT_NE(window, nullptr);
    // A row other than the first is chosen, so that a report that left the grid at the top or the
    // end would be noticed.
    window->grid().setCurrentRow(4);
    report::Document shown;
    int previews = 0;
    // The handler must be in place before the click, because the preview is modal and has to be
    // closed from inside its own event loop. It keeps the document for the checks below and then
    // rejects the dialog. Any other dialog is rejected too but not counted, so an unexpected one
    // fails the count instead of blocking the run.
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal)) {
            ++previews;
            shown = preview->document();
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    // The report prints two decimals where the grid shows whole units: 3,176.24 against 3,176. The
    // expected texts are read as UTF-8 because of the accent in "Página".
    const QString text = shown.pageText(0);
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "AL MES DE JUNIO",
                                 "Ejercicio 2024", "Monto US$", "BANCOS DOLARES", "2,250.00", "376.24",
                                 "-800.00", "TOTALES", "550.00", "700.33", "3,176.24", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(window->grid().currentRow(), 4); // back on the kept row
    EXPECT_TRUE(report::writePdf(shown, QStringLiteral(TANDORIL_BUILD_DIR "/kvtbco.pdf")));
}

TEST_F(BankWindow, TwoWindowsKeepTheirOwnRows) {
    QPointer<ReportWindow> first = open();
    QPointer<ReportWindow> second = open();
    ASSERT_TRUE(first && second);
    // Each window works on a table of its own; while TMPsbco is in use the next one takes the same
    // name with a number added.
    EXPECT_EQ(first->grid().alias(), QStringLiteral("TMPsbco"));
    EXPECT_EQ(second->grid().alias(), QStringLiteral("TMPsbco2"));
    EXPECT_EQ(first->grid().model().rowCount(), 7);

    first->salir();
    EXPECT_TRUE(waitFor("the first window to close", [&first] { return first.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPsbco"), nullptr);
    // Closing the first window must take away only its own table, so the second still has its
    // seven rows and its footers.
    EXPECT_EQ(second->grid().model().rowCount(), 7);
    EXPECT_EQ(gridFooters(second->grid()).value(2), QStringLiteral("550"));

    // The first table is free again for the next window.
    QPointer<ReportWindow> third = open();
    // The freed name is used again, although TMPsbco2 is still open.
    EXPECT_EQ(third->grid().alias(), QStringLiteral("TMPsbco"));
    second->salir();
    EXPECT_TRUE(waitFor("the second window to close", [&second] { return second.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPsbco2"), nullptr);
    EXPECT_EQ(third->grid().model().rowCount(), 7);
}

TEST_F(BankWindow, FailedQueryLeavesAnEmptyGridWithZeroFooters) {
    // The query joins zep_icg, so it fails while the table has another name.
    ASSERT_TRUE(s_books->connection->execute(QStringLiteral("ALTER TABLE zep_icg RENAME TO zep_icg_x")).ok);
    ReportWindow* window = open();
    // The name is put back after open(), which waits for the computation, and before the fatal
    // assertion below. That assertion would otherwise end the test with the table still renamed
    // for the tests that share these books.
    ASSERT_TRUE(s_books->connection->execute(QStringLiteral("ALTER TABLE zep_icg_x RENAME TO zep_icg")).ok);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    // Zero totals show as blanks, like zeros in the rows.
    EXPECT_EQ(gridFooters(window->grid()), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(boxes.shown.size(), 1);
    // The chart is still attached to the window after a failure; it just has no labels.
    ASSERT_NE(output::windowChart(window), nullptr);
    EXPECT_TRUE(output::windowChart(window)->aYVals.isEmpty());
}

// A window without a filter panel and its detail window from the keyboard alone: Tab from the grid goes
// through every button of the bar in order and back to the grid, Shift+Tab the other way, and Space on
// "Salir" ends each window.
TEST_F(BankWindow, WindowAndStatementDrivenByKeysAlone) {
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    using tandoril::testing::pressKey;
    const QPointer<ReportWindow> window = open();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    // Simulated keys go to the focused widget, so the window has to be active before the first key
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(waitFor("the grid to take the focus", [] { return focusName() == "grid"; }));
    const QStringList round = {"Reporte", "Excel", "Gráfico", "Imp.Pant.", "Salir", "grid"};
    // One Tab is pressed per expected stop. Starting on the grid, six presses pass the five
    // buttons and end on the grid again.
    EXPECT_EQ(focusPath(Qt::Key_Tab, int(round.size())), round);
    // Two steps back from the grid leave the focus on "Imp.Pant.", which the end of the test
    // relies on.
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 2, Qt::ShiftModifier), (QStringList{"Salir", "Imp.Pant."}));

    window->grid().setCurrentRow(3);
    emit window->grid().doubleClicked();
    const QPointer<ReportWindow> statement =
        tandoril::testing::shownReportWindow(QStringLiteral("ESTADO DE CUENTA"));
    ASSERT_NE(statement, nullptr);
    statement->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(statement));
    // The widget itself is compared, not its name, because the bank window's grid goes by the name
    // "grid" as well.
    EXPECT_TRUE(waitFor("the statement's grid to take the focus",
                        [&statement] { return QApplication::focusWidget() == &statement->grid().table(); }));
    ASSERT_GT(statement->grid().model().rowCount(), 0);
    // The statement's bar has no "Gráfico" button, so its round is one stop shorter.
    const QStringList detailRound = {"Reporte", "Excel", "Imp.Pant.", "Salir", "grid"};
    EXPECT_EQ(focusPath(Qt::Key_Tab, int(detailRound.size())), detailRound);
    // One step back from the grid puts the focus on "Salir", the button that Space then presses.
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"Salir"});
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor("the statement to close", [&statement] { return statement.isNull(); }));

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Qt remembers the focus widget of each window, so activating this one again returns to the
    // button left earlier, and a single Tab reaches "Salir".
    EXPECT_EQ(focusName(), "Imp.Pant.");
    EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{"Salir"});
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor("the window to close", [&window] { return window.isNull(); }));
}
