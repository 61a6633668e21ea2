// The cash-flow window offscreen over a file company: opened from its menu item it shows an empty grid;
// "PROCESAR" fills tmpfc weekly from today, relabels the period columns and draws the running total;
// "Reporte" prints through "kvtfc"; "Salir" leaves tmpfc open for the dashboard. Enter opens the pending
// statement of the row's account, and a due date moved there moves the amount to its new week once the
// statement closes; double click opens the statement of the row's concept. The window computes and
// drills down with the dates it opened with, whatever another window writes to the shared ones.

#include "analysis/c_fluj.h"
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
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include "platform/gui/typededit.h"
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridRefilled;
using tandoril::testing::waitFor;

namespace {

class CashFlowWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(books.connection) << qPrintable(books.error.report());
        // Bank 1041 and partner 1011 (concept C01, like cash 101) at posting level; open lines, weeks
        // from Tuesday 18/06/2024.
        ASSERT_TRUE(books.connection
                        ->execute(QStringLiteral("UPDATE zep_plan SET bd='3' WHERE cuenta IN "
                                                 "('1041','1011')"))
                        .ok);
        for (const auto& [mtv, cuenta, debe, haber, due] :
             {std::tuple{"F01", "1041", "500", "0", QDate(2024, 6, 1)},
              std::tuple{"F02", "1011", "0", "120", QDate(2024, 6, 26)},
              std::tuple{"F03", "1011", "80", "0", QDate(2024, 7, 30)},
              std::tuple{"F04", "101", "40", "0", QDate(2024, 6, 20)}}) { // not at posting level
            const sql::Result result = books.connection->execute(
                QStringLiteral(
                    "INSERT INTO zep_vou (mtv, cuenta, moneda, debe, haber, tc, fechav, glosa, mesc) "
                    "VALUES (?, ?, 'S', ?, ?, 3.7, ?, 'LINEA', '  ')"),
                {QString::fromLatin1(mtv), QString::fromLatin1(cuenta), QString::fromLatin1(debe),
                 QString::fromLatin1(haber), due});
            ASSERT_TRUE(result.ok) << qPrintable(result.error.report());
        }
        tandoril::testing::useCompany(books.connection);
        AppState& state = appState();
        state.NOMCIA4 = QStringLiteral("2024");
        state.CMONEDAD = QStringLiteral("Soles");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.W_DATOS = QString(50, u'N');
        shell::setClock(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtfc")));
    }

    // The window opened from its menu item, after "PROCESAR".
    ReportWindow* processed() {
        const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
        QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Flujo de Caja"));
        if (item == nullptr)
            return nullptr;
        item->trigger();
        ReportWindow* flow = tandoril::testing::shownReportWindow(QStringLiteral("FLUJO DE CAJA "));
        if (flow != nullptr) {
            const auto refilled = gridRefilled(flow->grid());
            flow->procesar()->click();
            EXPECT_TRUE(waitFor("PROCESAR to refill the grid", refilled));
        }
        return flow;
    }

    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    tandoril::testing::BankFileBooks books;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(CashFlowWindow, MenuItemOpensTheWindowAndProcesarFillsTheWeeks) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Flujo de Caja"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    ReportWindow* window = tandoril::testing::shownReportWindow(QStringLiteral("FLUJO DE CAJA "));
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(grid.column(QStringLiteral("S.Inicial")), 1);
    EXPECT_EQ(grid.column(QStringLiteral("18/06/2024")), 2); // today's date until the first computation

    const auto refilled = gridRefilled(grid);
    window->procesar()->click();
    EXPECT_TRUE(waitFor("PROCESAR to refill the grid", refilled));
    EXPECT_EQ(grid.column(QStringLiteral("25/06/2024")), 2); // the first day of period 2
    EXPECT_EQ(grid.column(QStringLiteral("23/07/2024")), 6);
    // 1041 (500 overdue) and 1011 (-120 in week 2; the line of 30/07 is past the sixth week).
    ASSERT_EQ(grid.model().rowCount(), 5) << qPrintable(tandoril::testing::gridRow(grid, 0).join(u'|'));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 3).mid(0, 3), (QStringList{"Saldo Final", "500", "-120"}));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 4).mid(0, 4),
              (QStringList{"Saldo Acumulado", "500", "380", "380"}));
    const AppState& state = appState();
    EXPECT_EQ(state.CTEXTO, QStringLiteral("FLUJO DE CAJA Soles"));
    EXPECT_EQ(state.W_FECHA2, QDate(2024, 6, 18));
    ASSERT_EQ(state.WDATS.size(), 1);
    EXPECT_EQ(state.WDATS[0], QList<double>({500, 380, 380, 380, 380, 380}));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("FLUJO CAJA SEMANAL"));
    window->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/c_fluj-window.png"));

    // Reporte prints through kvtfc.
    report::Document shown;
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString text = shown.pageText(0);
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "FLUJO DE CAJA Soles", "18/06/2024",
                                 "Saldo Acumulado", "380", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString pdf = QStringLiteral(TANDORIL_BUILD_DIR "/kvtfc.pdf");
    ASSERT_TRUE(report::writePdf(shown, pdf));
    // Each column headed by its period, as in the grid.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QRegularExpression(
        QStringLiteral("S\\.Inicial +25/06/2024 +02/07/2024 +09/07/2024 +16/07/2024 +23/07/2024\\n"))))
        << qPrintable(printed);
    EXPECT_FALSE(printed.contains(QStringLiteral("Período 2"))) << qPrintable(printed);
    EXPECT_FALSE(printed.contains(QStringLiteral("18/06/202425/06/2024"))) << qPrintable(printed);

    // The window holds its table, not the rows it read; Salir leaves tmpfc open for the dashboard.
    EXPECT_TRUE(appState().ODBF.isEmpty());
    const QPointer<ReportWindow> guard(window);
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the window to close", [&guard] { return guard.isNull(); }));
    EXPECT_NE(xbase::Workspace::instance().find(u"TMPFC"), nullptr);
}

TEST_F(CashFlowWindow, EnterOpensTheAccountsStatementAndAnEditThereMovesTheAmount) {
    ReportWindow* flow = processed();
    ASSERT_NE(flow, nullptr);
    gui::GridView& grid = flow->grid();
    ASSERT_EQ(grid.model().rowCount(), 5);
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).mid(0, 5), (QStringList{"CAJA", "", "-120", "", ""}));

    // Enter on 1011: its pending lines from today to the end of week 6 (the line of 30/07 is later).
    grid.setCurrentRow(0);
    emit grid.enterPressed();
    const QString title = QStringLiteral("ESTADO DE CUENTA Cuenta 1011  del 18/06/2024 al 29/07/2024");
    ReportWindow* statement = tandoril::testing::shownReportWindow(title);
    ASSERT_NE(statement, nullptr);
    QPointer<ReportWindow> guard(statement);
    ASSERT_EQ(statement->grid().model().rowCount(), 2); // the opening row and F02
    EXPECT_EQ(statement->grid().area()->text("cuenta").trimmed(), QStringLiteral("Saldo Ini."));

    // Its due date moves to 10/07 (week 4) in the statement's edit dialog.
    statement->grid().setCurrentRow(1);
    ASSERT_EQ(statement->grid().area()->text("mtv").trimmed(), QStringLiteral("F02"));
    tandoril::testing::whenModal([](QWidget* dialog) {
        dialog->findChild<tandoril::gui::DateEdit*>(QStringLiteral("174"))->setDate(QDate(2024, 7, 10));
        dialog->findChild<QPushButton*>(QStringLiteral("111"))->click();
    });
    emit statement->grid().enterPressed();
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The cash flow is recomputed only when the statement closes.
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).mid(0, 5), (QStringList{"CAJA", "", "-120", "", ""}));
    statement->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the statement to close", [&guard] { return guard.isNull(); }));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).mid(0, 5), (QStringList{"CAJA", "", "", "", "-120"}));
    EXPECT_EQ(appState().WDATS, (QList<QList<double>>{{500, 500, 500, 380, 380, 380}}));

    // A statement closed without an edit leaves the cash flow as it is.
    emit grid.enterPressed();
    statement = tandoril::testing::shownReportWindow(title);
    ASSERT_NE(statement, nullptr);
    guard = statement;
    appState().WDATS.clear();
    statement->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the statement to close", [&guard] { return guard.isNull(); }));
    EXPECT_TRUE(appState().WDATS.isEmpty());
}

TEST_F(CashFlowWindow, DoubleClickOpensTheStatementOfTheRowsConcept) {
    ReportWindow* flow = processed();
    ASSERT_NE(flow, nullptr);
    flow->grid().setCurrentRow(0); // 1011, concept C01
    emit flow->grid().doubleClicked();
    ReportWindow* statement = tandoril::testing::shownReportWindow(
        QStringLiteral("ESTADO DE CUENTA Cuenta 1011  del 18/06/2024 al 29/07/2024"));
    ASSERT_NE(statement, nullptr);
    // Every bank and partner account of C01: cash 101 too, which the cash flow leaves out.
    gui::GridView& lines = statement->grid();
    ASSERT_EQ(lines.model().rowCount(), 3);
    QStringList accounts;
    for (lines.area()->goTop(); !lines.area()->eof(); lines.area()->skip())
        accounts << lines.area()->text("cuenta").trimmed();
    EXPECT_EQ(accounts, (QStringList{"Saldo Ini.", "101", "1011"}));
}

TEST_F(CashFlowWindow, AnotherWindowOpenedBetweenTwoComputationsMovesNoFigure) {
    // "Saldo de Bancos" writes the first of the working month (01/06/2024) to the shared start date; from
    // there the line of 26/06 would fall in week 4 and the headings would move.
    appState().W_MMES = QStringLiteral("06");
    ReportWindow* flow = processed();
    ASSERT_NE(flow, nullptr);
    gui::GridView& grid = flow->grid();
    const auto shown = [&grid] {
        QStringList rows{grid.model().headerData(2, Qt::Horizontal).toString()};
        for (int row = 0; row < grid.model().rowCount(); ++row)
            rows << tandoril::testing::gridRow(grid, row).join(u'|');
        return rows;
    };
    const QStringList before = shown();
    ASSERT_EQ(before.size(), 6);
    EXPECT_TRUE(before[0].contains(QStringLiteral("25/06/2024"))) << qPrintable(before[0]);

    QPointer<ReportWindow> banks = analysis::R_SBCO();
    ASSERT_FALSE(banks.isNull());
    EXPECT_TRUE(waitFor("the bank window's first display", gridRefilled(banks->grid())));
    ASSERT_EQ(appState().W_FECHA1, QDate(2024, 6, 1));

    const auto refilled = gridRefilled(grid);
    flow->procesar()->click();
    EXPECT_TRUE(waitFor("PROCESAR to refill the grid", refilled));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(appState().WDATS, (QList<QList<double>>{{500, 380, 380, 380, 380, 380}}));
    // The drill-down keeps the window's dates too.
    grid.setCurrentRow(0);
    emit grid.enterPressed();
    EXPECT_NE(tandoril::testing::shownReportWindow(
                  QStringLiteral("ESTADO DE CUENTA Cuenta 1011  del 18/06/2024 al 29/07/2024")),
              nullptr);
    banks->salir();
    EXPECT_TRUE(waitFor("the bank window to close", [&banks] { return banks.isNull(); }));
}
