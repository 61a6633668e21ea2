// The current-accounts window offscreen over a file company with hand-computed books: opened from its menu
// item it stays empty until "PROCESAR", then shows the partners of the chosen type with footers and chart;
// the heading "Razón Social" orders by name; a double click opens the partner's detail with its running
// balance and stored balance; both print through their templates; the figures stay the window's own when
// another window changes the shared state.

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

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridFooters;
using tandoril::testing::gridRefilled;
using tandoril::testing::gridRow;
using tandoril::testing::waitFor;

namespace {

const QString kTitle = QStringLiteral("CUENTAS CORRIENTES PROVEEDORES CLIENTES");

class CtaWindow : public ::testing::Test {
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
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->failure);
        tandoril::testing::useCompany(s_books->connection);
        AppState& state = appState();
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.751"));
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_MMES = QStringLiteral("05");
        state.MES = QStringLiteral("MAYO");
        state.CMONEDAS = QStringLiteral("S/");
        state.CMONEDAD = QStringLiteral("Soles");
        state.VARC1 = QStringLiteral("Clientes");
        state.VARC2 = QStringLiteral("Proveedores");
        for (QString* caption : {&state.VARC3, &state.VARC4, &state.VARC5, &state.VARC6, &state.VARC7,
                                 &state.VARC8, &state.VARC9})
            *caption = QStringLiteral("Otros");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.NOMCIA33 = QStringLiteral("20512345678");
        state.W_DATOS = QString(50, u'N');
        shell::setClock(QDateTime(tandoril::testing::kCtaToday, QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtctacte")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install/reportes/kvtpcd.fr3",
                                dir.filePath(QStringLiteral("inst/reportes/kvtpcd.fr3"))));
    }

    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    // PROCESAR with the type chosen in the panel.
    static void process(ReportWindow& window, int type) {
        const QList<QRadioButton*> types =
            window.filterControl(QStringLiteral("tipo"))->findChildren<QRadioButton*>();
        ASSERT_EQ(types.size(), 9);
        types[type - 1]->setChecked(true);
        window.procesar()->click();
    }

    // The preview's document of the next print.
    static report::Document printed(QToolButton* button) {
        report::Document shown;
        tandoril::testing::whenModal([&](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        button->click();
        return shown;
    }

    static inline tandoril::testing::CtaFileBooks* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(CtaWindow, MenuItemOpensTheListThatFillsOnProcesar) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(
        *menu, QStringLiteral("&Cuentas Corrientes Proveedores / Clientes /..."));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ReportWindow* window = tandoril::testing::shownReportWindow(kTitle);
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(grid.column(QStringLiteral("Saldo S/")), 2);

    process(*window, 1);
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(gridRow(grid, 0), (QStringList{"CLIENTE UNO", "100", "1,300", "1,675", ""}));
    EXPECT_EQ(gridRow(grid, 2), (QStringList{"O'HARA", "", "10", "10", ""}));
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "100", "1,360", "1,735", ""}));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, kTitle);
    EXPECT_EQ(chart->aYVals.value(1), QStringLiteral("NUEVE"));
    window->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/c_cta-window.png"));

    // The heading "Razón Social" orders by name; the amounts' headings do not sort.
    process(*window, 2);
    ASSERT_EQ(grid.model().rowCount(), 1);
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "-800", "-800", ""}));
    process(*window, 5);
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(gridFooters(grid).value(3), "");
    // The empty result says so, the only box of the run.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No hay datos que mostrar para los filtros elegidos."));
}

TEST_F(CtaWindow, HeadingOrdersByNameAndThePrintComesInCodeOrder) {
    ReportWindow* window = analysis::C_CTA();
    ASSERT_NE(window, nullptr);
    process(*window, 1);
    gui::GridView& grid = window->grid();
    // Names that sort otherwise than their codes: "O'HARA" has the last code and the last name, so add one.
    ASSERT_TRUE(s_books->connection
                    ->execute(QStringLiteral("INSERT INTO zep_pc (rut, rs, tipo, saldos, saldod) VALUES "
                                             "('10000000001', 'ZAPATA', '1', 5, 0)"))
                    .ok);
    process(*window, 1);
    ASSERT_TRUE(
        s_books->connection->execute(QStringLiteral("DELETE FROM zep_pc WHERE rut='10000000001'")).ok);
    ASSERT_EQ(grid.model().rowCount(), 4);
    EXPECT_EQ(gridRow(grid, 0).value(0), "ZAPATA");
    emit grid.table().horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(gridRow(grid, 0).value(0), "CLIENTE UNO");
    EXPECT_EQ(gridRow(grid, 3).value(0), "ZAPATA");

    // The search goes to the first partner at or after the text, by code or by name.
    analysis::seekPartner(grid, true, QStringLiteral("5"));
    EXPECT_EQ(grid.area()->text("rut").trimmed(), "9000000009");
    analysis::seekPartner(grid, false, QStringLiteral("o'h"));
    EXPECT_EQ(grid.area()->text("rut").trimmed(), "O'HARA_%");
    analysis::seekPartner(grid, true, QString());
    EXPECT_EQ(gridRow(grid, 0).value(0), "ZAPATA"); // code order again
    EXPECT_EQ(grid.area()->text("rut").trimmed(), "O'HARA_%");

    const report::Document shown =
        printed(window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT")));
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString text = shown.pageText(0);
    for (const char* expected :
         {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "CLIENTES", "Saldo US$", "CLIENTE UNO",
          "1,675.10", "TOTALES", "1,365.00", "1,740.10", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("ZAPATA"), text.indexOf("CLIENTE UNO")); // code order
    EXPECT_TRUE(report::writePdf(shown, dir.filePath(QStringLiteral("kvtctacte.pdf"))));
}

TEST_F(CtaWindow, DoubleClickOpensThePartnersDetailWithItsStoredBalance) {
    ReportWindow* window = analysis::C_CTA();
    ASSERT_NE(window, nullptr);
    process(*window, 1);
    window->grid().setCurrentRow(0);
    emit window->grid().doubleClicked();
    ReportWindow* detail =
        tandoril::testing::shownReportWindow(QStringLiteral("DETALLE DE LA CUENTA CORRIENTE"));
    ASSERT_NE(detail, nullptr);
    gui::GridView& lines = detail->grid();
    EXPECT_TRUE(waitFor("the detail's lines", gridRefilled(lines)));
    ASSERT_EQ(lines.model().rowCount(), 4);
    EXPECT_EQ(gridRow(lines, 0).mid(0, 7),
              (QStringList{"01/02/2024", "CLIENTE UNO", "700", "", "700", "01", "F001-V01"}));
    EXPECT_EQ(gridRow(lines, 3).value(4), "1,300");
    EXPECT_EQ(gridFooters(lines).value(4), "1,300");

    const report::Document shown =
        printed(detail->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT")));
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString text = shown.pageText(0);
    for (const char* expected : {"DETALLE DE LA CUENTA CORRIENTE", "Soles", "20100000001", "DOCUMENTO V03",
                                 "1,500.00", "2,200.00", "900.00", "1,300.00", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Every partner of the list at once, each with its own running balance, under the list's total.
    const analysis::CtadRequest all = analysis::ctadRequest(window->grid(), {}, 1, 2, 2, {}, {});
    ASSERT_EQ(all.partners.size(), 3u);
    EXPECT_EQ(all.partners[2].rut.trimmed(), "O'HARA_%");
    EXPECT_EQ(all.footer, text::Decimal(1360));
    EXPECT_EQ(window->grid().currentRow(), 0);

    // A second partner's detail is a window of its own; the first keeps its lines.
    window->grid().setCurrentRow(1);
    emit window->grid().doubleClicked();
    const QList<ReportWindow*> details =
        tandoril::testing::openReportWindows(QStringLiteral("DETALLE DE LA CUENTA CORRIENTE"));
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(lines.model().rowCount(), 4);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The window computes with the rate it read when it opened, whatever another window or the settings
// change in the shared state afterwards.
TEST_F(CtaWindow, FiguresStayTheWindowsOwnAfterAnotherWindowOpens) {
    ReportWindow* window = analysis::C_CTA();
    ASSERT_NE(window, nullptr);
    process(*window, 1);
    const QStringList before = gridFooters(window->grid());

    appState().WX_TC = text::Decimal::fromString(QStringLiteral("4.5"));
    appState().NPERIODO = 2;
    appState().NNIVEL = 2;
    ASSERT_NE(analysis::R_AD(QStringLiteral("P")), nullptr);
    process(*window, 1);
    EXPECT_EQ(gridFooters(window->grid()), before);
    EXPECT_EQ(window->grid().model().rowCount(), 3);
}
