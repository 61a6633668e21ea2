// The aging window offscreen over a file company with hand-computed books: opened from its menu items it
// computes at once and shows the partner rows, the closing rows and the chart with its signs; the drill-down
// opens the partner's open lines of the window's own side, whatever another window set since; a closing
// row opens nothing and says so; "Reporte" prints through "kvtcxp"; receivables and payables windows keep
// their own rows.

#include "analysis/c_cta.h"
#include "analysis/ctabooks.h"
#include "analysis/r_ad.h"
#include "app/menupp.h"
#include "appstate/appstate.h"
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
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridRefilled;
using tandoril::testing::gridRow;
using tandoril::testing::waitFor;

namespace {

// Captions double as lookup keys: the tests find each window by its caption, and the chart's title
// is the same caption followed by the currency name.
const QString kReceivable = QStringLiteral("CUENTAS VENCIDAS Y VIGENTES POR COBRAR");
const QString kPayable = QStringLiteral("CUENTAS VENCIDAS Y VIGENTES POR PAGAR");

// The books are built once for the whole suite, while application state, clock, installation and
// recorded messages are set up anew around each test. A test may therefore change the shared state
// freely but must leave the books as they are.
class AgingWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::CtaFileBooks();
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }

    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs against books that could not
        // be built; the reason is printed with it.
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->failure);
        tandoril::testing::useCompany(s_books->connection);
        AppState& state = appState();
        // The rate behind the converted figures below: 100 × 3.751 = 375.10, shown as 375 in the
        // grid and as 375.10 on paper.
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.751"));
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_MMES = QStringLiteral("05");
        state.MES = QStringLiteral("MAYO");
        state.CMONEDAD = QStringLiteral("Soles");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.NOMCIA33 = QStringLiteral("20512345678");
        state.W_DATOS = QString(50, u'N');
        // The day decides the bucket of each line, so the clock has to be fixed before a window
        // opens and reads it.
        shell::setClock(QDateTime(tandoril::testing::kCtaToday, QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtcxp")));
    }

    // GoogleTest calls this even when SetUp stopped early, so release() can run without prepare()
    // having been reached.
    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    // "C" opens the receivables and "P" the payables. The result can be null, which callers assert
    // on; otherwise the window comes back once its first computation has filled the grid, or after
    // a recorded failure if the wait ran out.
    static ReportWindow* open(const char* kind) {
        ReportWindow* window = analysis::R_AD(QString::fromLatin1(kind));
        if (window != nullptr) {
            EXPECT_TRUE(waitFor("the first display's computation", gridRefilled(window->grid())));
        }
        return window;
    }

    // The statement windows open now, and their rows' accounts.
    static QStringList statementAccounts() {
        // Rows of all open statements end up in one list, so a test has to close the earlier
        // statements before it checks the next drill-down.
        QStringList accounts;
        for (ReportWindow* statement :
             tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA"))) {
            const gui::GridView& grid = statement->grid();
            const int cuenta = grid.column(QStringLiteral("Cuenta"));
            for (int row = 0; row < grid.model().rowCount(); ++row)
                accounts << tandoril::testing::gridCell(grid, row, cuenta).trimmed();
        }
        return accounts;
    }

    static void closeStatements() {
        for (ReportWindow* statement :
             tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA"))) {
            // The guard turns null when the window object is destroyed. Waiting for that, rather
            // than just asking it to close, keeps a dying window out of the next search.
            const QPointer<ReportWindow> guard(statement);
            statement->salir();
            EXPECT_TRUE(waitFor("the statement to close", [&guard] { return guard.isNull(); }));
        }
    }

    static inline tandoril::testing::CtaFileBooks* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    // Declared before the presenter, which is constructed from it and must be destroyed first.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(AgingWindow, MenuItemsOpenTheFilledWindowsWithClosingRowsAndChart) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    // Both windows are opened before anything is checked, so the receivables' figures are read
    // with the payables window already there.
    for (const char* caption : {"Cuentas x Cobrar", "Cuentas x Pagar"}) {
        QAction* item = tandoril::testing::menuBarItem(*menu, QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    ReportWindow* receivable = tandoril::testing::shownReportWindow(kReceivable);
    ASSERT_NE(receivable, nullptr);
    gui::GridView& grid = receivable->grid();
    EXPECT_TRUE(waitFor("the first display's computation", gridRefilled(grid)));
    // Three partners, the separator and the totals.
    ASSERT_EQ(grid.model().rowCount(), 5);
    EXPECT_EQ(grid.column(QStringLiteral("61 a Más")), 2);
    // Code and name come first, then the eight buckets from column 2 to 9, then the total: 1,500 -
    // 200 + 375 = 1,675. Empty buckets show as blanks, not zeros.
    EXPECT_EQ(gridRow(grid, 0), (QStringList{"20100000001", "CLIENTE UNO", "1,500", "", "", "-200", "", "",
                                             "375", "", "1,675", ""}));
    EXPECT_EQ(gridRow(grid, 1).mid(0, 2),
              (QStringList{"9000000009", "NUEVE"})); // a real code beginning with 9
    EXPECT_EQ(gridRow(grid, 3).mid(0, 2), (QStringList{"", "================"}));
    // The totals add up across as well: 1,500 + 110 + 50 + 375 - 300 = 1,735.
    EXPECT_EQ(gridRow(grid, 4),
              (QStringList{"", "TOTALES", "1,500", "", "", "110", "50", "", "375", "-300", "1,735", ""}));

    output::TGraph* chart = output::windowChart(receivable);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, kReceivable + QStringLiteral(" Soles"));
    const AppState& state = appState();
    EXPECT_EQ(state.VTIPY.value(0), QStringLiteral("61-Más"));
    receivable->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/r_ad-window.png"));

    ReportWindow* payable = tandoril::testing::shownReportWindow(kPayable);
    ASSERT_NE(payable, nullptr);
    // Waits for the exact row count: one partner, the separator and the totals.
    EXPECT_TRUE(
        waitFor("the payables' computation", [payable] { return payable->grid().model().rowCount() == 3; }));
    // Separate aliases are what let two windows of the same kind hold different rows at the same
    // time.
    EXPECT_NE(payable->grid().alias(), grid.alias());
    EXPECT_EQ(grid.model().rowCount(), 5); // the receivables keep theirs
    ASSERT_EQ(state.WDATS.size(), 1);
    // Index 1 is the bucket of 31 to 60 days overdue. Payables keep their sign there, whereas the
    // receivables' chart would negate it.
    EXPECT_EQ(state.WDATS[0].value(1), -800.0); // overdue payables point down as they are
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The drill-down opens the side of the window clicked, also after the other side's window opened since.
TEST_F(AgingWindow, DrillDownOpensThePartnersOpenLinesOfTheWindowsSide) {
    ReportWindow* receivable = open("C");
    ASSERT_NE(receivable, nullptr);
    ReportWindow* payable = open("P");
    ASSERT_NE(payable, nullptr);
    // Changed once both windows are open; the accounts expected below must come out the same
    // regardless.
    appState().NPERIODO = 2;
    appState().NMONEDA = 2;

    receivable->grid().setCurrentRow(0);
    emit receivable->grid().doubleClicked();
    EXPECT_EQ(statementAccounts(), (QStringList{"Saldo Ini.", "1212", "1212", "1213"}));
    closeStatements();

    payable->grid().setCurrentRow(0);
    // Enter is used here and the double click above, so both ways into the drill-down are covered.
    emit payable->grid().enterPressed();
    EXPECT_EQ(statementAccounts(), (QStringList{"Saldo Ini.", "4212"}));
    closeStatements();

    // The closing rows have no partner: a message, no statement.
    for (int row : {1, 2}) {
        // With a single partner in row 0, row 1 is the separator and row 2 the totals.
        payable->grid().setCurrentRow(row);
        emit payable->grid().doubleClicked();
    }
    EXPECT_TRUE(statementAccounts().isEmpty());
    // The count covers the whole test, so it also shows that the two drill-downs on partners
    // raised no message.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("no hay documentos")));
}

TEST_F(AgingWindow, ReportePrintsTheRowsThroughKvtcxp) {
    ReportWindow* window = open("C");
    ASSERT_NE(window, nullptr);
    window->grid().setCurrentRow(2);
    report::Document shown;
    // Has to be registered before the click, because the modal preview keeps click() from
    // returning until it is dismissed. The document is copied out since the preview does not
    // outlive that call.
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        // Rejects any dialog, not just the preview, so an unexpected one cannot leave the test
        // hanging.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString text = shown.pageText(0);
    // Paper shows the cents that the grid rounds away: 1,675.10 here against 1,675 there.
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "CUENTAS VENCIDAS Y VIGENTES POR COBRAR", "Soles",
                                 "días de atraso", "CLIENTE UNO", "9000000009", "1,675.10", "TOTALES",
                                 "375.10", "-300.00", "1,735.10", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("O'Hara"), text.indexOf("TOTALES"));
    EXPECT_EQ(window->grid().currentRow(), 2);
    EXPECT_TRUE(report::writePdf(shown, dir.filePath(QStringLiteral("kvtcxp.pdf"))));
}

// The window computes with the day and the rate it read when it opened, whatever another window or the
// settings change in the shared state afterwards.
TEST_F(AgingWindow, FiguresStayTheWindowsOwnAfterAnotherWindowOpens) {
    ReportWindow* window = open("C");
    ASSERT_NE(window, nullptr);
    const QStringList before = gridRow(window->grid(), 4);
    // Rate and day would both show up in the totals: at 4.5 the 375 would become 450, and a
    // September day would move lines to other buckets.
    appState().WX_TC = text::Decimal::fromString(QStringLiteral("4.5"));
    appState().NPERIODO = 2;
    shell::setClock(QDateTime(QDate(2024, 9, 1), QTime(10, 0)));
    ASSERT_NE(analysis::C_CTA(), nullptr);
    ASSERT_NE(open("P"), nullptr);
    // Recomputes explicitly; without it the comparison would merely find the rows of the first
    // display again.
    ASSERT_TRUE(window->compute());
    EXPECT_EQ(gridRow(window->grid(), 4), before);
    // Column 8 is the bucket of 31 to 60 days still to run. Checking its value rules out two equal
    // but empty rows.
    EXPECT_EQ(before.value(8), "375");
}
