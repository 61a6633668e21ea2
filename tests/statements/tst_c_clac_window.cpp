// The "SALDO POR CUENTAS" window offscreen over a file company: an empty grid until "PROCESAR", then the
// accounts of the range with their months up to the working month it opened with and the first row's bar
// chart; Enter charts the current row; another window writing the shared options and the working month
// between two runs does not move the figures; "Reporte " prints through "gnsc1", read back from the PDF;
// "Salir" closes the window's table.

#include "data/llenax.h"
#include "output/grafico.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/xbase/workspace.h"
#include "statements/c_clac.h"
#include "statements/c_scc.h"
#include "statements/unitbooks.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;
using tandoril::testing::gridCell;
using tandoril::testing::gridRow;

namespace {

class ClacWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::freshFileBooks(
            dir, QStringLiteral("CLAC.mdb"),
            [&failure](sql::Connection& b) { return tandoril::testing::writeUnitBooks(b, &failure); },
            &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        AppState& state = appState();
        state.CMONEDAD = QStringLiteral("Soles");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.W_DATOS = QString(50, u'N');
        state.W_MMES = QStringLiteral("04");
        ASSERT_TRUE(installation.prepare(dir, kClacTemplate));
        tandoril::testing::writeUnitMirror(state.TMPRUTA);
        ASSERT_TRUE(data::LLENAXPLAN()); // the accounts the range fields check
    }
    void TearDown() override {
        installation.release();
        tandoril::testing::useCompany(nullptr);
    }

    static void process(gui::ReportWindow& window, const char* from, const char* to) {
        window.findChild<QLineEdit*>(QStringLiteral("W_PLAN1"))->setText(QString::fromLatin1(from));
        window.findChild<QLineEdit*>(QStringLiteral("W_PLAN2"))->setText(QString::fromLatin1(to));
        window.procesar()->click();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::shared_ptr<sql::Connection> books;
};

} // namespace

TEST_F(ClacWindow, AccountsChartOtherWindowsAndPrint) {
    QPointer<gui::ReportWindow> window = C_CLAC();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), kClacTitle);
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(grid.model().columnCount(), 17);

    // Management view, monthly: the expense account changes sign, months after April stay empty.
    process(*window, "1041", "7011");
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(gridRow(grid, 0).mid(0, 4), (QStringList{"1041", "Banco", "", "300.00"}));
    EXPECT_EQ(gridRow(grid, 1).mid(0, 5), (QStringList{"6011", "Personal", "-100.00", "", "-100.00"}));
    EXPECT_EQ(gridCell(grid, 1, 8), QString()); // June, after the working month
    EXPECT_EQ(gridCell(grid, 2, 15), QStringLiteral("1,000.00"));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->aData.size(), 1);
    EXPECT_EQ(chart->aData[0], (QList<double>{300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Enter charts the current row.
    grid.setCurrentRow(2);
    emit grid.enterPressed();
    chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->aData[0].mid(0, 4), (QList<double>{500, 0, 500, 0}));

    // Another window opens with a table of its own and computes; the shared options and the working
    // month change meanwhile; this window's figures stay.
    QPointer<gui::ReportWindow> other = C_SCC();
    ASSERT_FALSE(other.isNull());
    other->findChild<QLineEdit*>(QStringLiteral("W_CC1"))->setText(QStringLiteral("0101"));
    other->findChild<QLineEdit*>(QStringLiteral("W_CC2"))->setText(QStringLiteral("0102"));
    other->procesar()->click();
    EXPECT_GT(other->grid().model().rowCount(), 0);
    AppState& state = appState();
    state.NMONEDA = state.NPERIODO = state.NNIVEL = 2;
    state.W_MMES = QStringLiteral("12");
    window->activateWindow();
    process(*window, "1041", "7011");
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(gridRow(grid, 1).mid(0, 5), (QStringList{"6011", "Personal", "-100.00", "", "-100.00"}));
    EXPECT_EQ(gridCell(grid, 1, 8), QString());
    EXPECT_EQ(gridCell(grid, 2, 15), QStringLiteral("1,000.00"));
    EXPECT_NE(grid.alias(), other->grid().alias());

    // "Reporte" opens its pop-up; "Reporte " prints the rows through gnsc1.
    report::Document shown;
    tandoril::testing::whenModal([&shown](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    auto* tool = window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"));
    tool->click();
    QMenu* menu = tool->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    menu->close();
    ASSERT_GE(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString pdf = dir.filePath(QStringLiteral("gnsc1.pdf"));
    ASSERT_TRUE(report::writePdf(shown, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "SALDO POR CUENTAS", "Apertura", "Diciembre",
                                 "1041", "Banco", "Personal", "Ventas", "1,000", "Página 1 de 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());

    const QString alias = grid.alias();
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(alias), nullptr);
}
