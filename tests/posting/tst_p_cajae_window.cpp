// The petty-cash book's window offscreen over a file company: it opens on the default cash account,
// "PROCESAR" fills the book with its running balance and footers, a code outside the cash account is
// refused, "Reporte " prints from the last replenishment through "gfcaj", and the window keeps computing
// with the month it opened with whatever another window writes meanwhile.

#include "posting/cajabooks.h"
#include "posting/p_cajae.h"

#include "analysis/r_sbco.h"
#include "appstate/appstate.h"
#include "data/llenax.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/shell/clock.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridRefilled;
using tandoril::testing::waitFor;

namespace {

// Each test gets its own books in a temporary directory. The order of the members matters, because
// C++ destroys them in reverse: presenter goes before the boxes it was built on, and the fixture's
// hold on the connection is dropped before the directory is removed.
class PettyCashWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::freshFileBooks(dir, QStringLiteral("CAJA.mdb"), [&](sql::Connection& c) {
            return tandoril::testing::writeCashBooks(c, &failure);
        });
        ASSERT_TRUE(books) << qPrintable(failure);
        tandoril::testing::useCompany(books);
        AppState& state = appState();
        // The month and year must be in place before a test opens the window, since the window
        // takes its month at that moment. The company name set below is the one looked for in the
        // printed header.
        state.W_MMES = QStringLiteral("02");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.W_DATOS = QString(50, u'N');
        // A fixed clock inside the working month keeps the results independent of the day the
        // tests run.
        shell::setClock(QDateTime(QDate(2024, 2, 20), QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("gfcaj")));
        ASSERT_TRUE(data::LLENAXPLAN()); // the chart's mirror, loaded at log-in, for the account field
    }
    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    bool process(ReportWindow& window) {
        // The watcher is created before the click, so that a refill completed during click() is
        // still noticed.
        const auto refilled = gridRefilled(window.grid());
        window.procesar()->click();
        return waitFor("PROCESAR to refill the grid", refilled);
    }

    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(PettyCashWindow, ProcesarShowsTheBookWithItsRunningBalance) {
    ReportWindow* window = posting::P_CAJAE();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CAJA CHICA"));
    auto* account = qobject_cast<QLineEdit*>(window->filterControl(QStringLiteral("cuenta")));
    ASSERT_NE(account, nullptr);
    // Trimmed, so that the comparison holds whether or not the field pads the code.
    EXPECT_EQ(account->text().trimmed(), QStringLiteral("1011"));
    ASSERT_TRUE(process(*window));

    gui::GridView& grid = window->grid();
    // The opening balance counts as a row, followed by three movements. The last one takes out
    // 150.00 and leaves 500.00, so the balance before it was 650.00, a figure the report test
    // looks for as well.
    ASSERT_EQ(grid.model().rowCount(), 4);
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).mid(0, 5),
              (QStringList{"31/01/2024", "Saldo Inicial", "400.00", "0.00", "400.00"}));
    EXPECT_EQ(
        tandoril::testing::gridRow(grid, 3).mid(0, 7),
        (QStringList{"10/02/2024", "GASTO 3", "0.00", "150.00", "500.00", "20100000001", "FERRETERIA SOL"}));
    const QStringList footers = tandoril::testing::gridFooters(grid);
    // The sums include the opening 400.00: 700.00 in less 200.00 out gives 500.00, the same as the
    // running balance of the last row.
    EXPECT_EQ(footers.mid(2, 3), (QStringList{"700.00", "200.00", "500.00"}));

    // Another window opened meanwhile and a working month changed since: the book keeps its own month.
    ASSERT_NE(analysis::R_SBCO(), nullptr);
    // If the window read the shared month again on PROCESAR, the second run would work with month
    // 03 and the row checked below would differ.
    appState().W_MMES = QStringLiteral("03");
    ASSERT_TRUE(process(*window));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 3).mid(0, 5),
              (QStringList{"10/02/2024", "GASTO 3", "0.00", "150.00", "500.00"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PettyCashWindow, AnAccountOutsideTheCashAccountIsRefused) {
    ReportWindow* window = posting::P_CAJAE();
    ASSERT_NE(window, nullptr);
    auto* account = qobject_cast<QLineEdit*>(window->filterControl(QStringLiteral("cuenta")));
    ASSERT_NE(account, nullptr);
    // 1041 does not start with the cash account 1011. The refusal shows up in three ways:
    // compute() returns false, a single box names the accepted account, and the grid stays empty.
    account->setText(QStringLiteral("1041"));
    EXPECT_FALSE(window->compute());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("1011")));
    EXPECT_EQ(window->grid().model().rowCount(), 0);
}

// "Reporte " from the last replenishment: the rows from vou 2 on, with the company's header, the
// account's name and the sums, read back from the PDF.
TEST_F(PettyCashWindow, ReportPrintsFromTheLastReplenishment) {
    ReportWindow* window = posting::P_CAJAE();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(process(*window));
    report::Document shown;
    // The handler has to be registered before IMPCAJA, which does not return while the preview is
    // open. It copies the document first and then rejects the dialog, which lets the call finish.
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    // The answer is queued ahead of time for the "Listar" box that IMPCAJA raises.
    boxes.answers = {1}; // "Ultima Reposición"
    posting::IMPCAJA(window->grid());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Listar"));
    // This also catches a preview that never appeared, since shown would then still be the
    // document built above.
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));

    const QString pdf = dir.filePath(QStringLiteral("gfcaj.pdf"));
    ASSERT_TRUE(report::writePdf(shown, pdf));
    QProcess pdftotext;
    // The test needs the pdftotext program on the path. The option -layout keeps the columns in
    // place, and the final "-" sends the text to standard output, where it is read as UTF-8.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "CAJA CHICA SOLES", "GASTO 2", "650.00",
                                 "GASTO 3", "FERRETERIA SOL", "300.00", "Página 1 de 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(printed);
    // The absence of these two rows is what proves the starting point: a report of the whole month
    // would satisfy all the checks above and still print them.
    EXPECT_FALSE(printed.contains(QStringLiteral("GASTO 1"))) << qPrintable(printed);
    EXPECT_FALSE(printed.contains(QStringLiteral("Saldo Inicial"))) << qPrintable(printed);
}
