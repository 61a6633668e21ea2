// The open-document window offscreen over a file company with the hand-computed books of crdbooks.h: it
// opens empty and "PROCESAR" fills the grid and the three footers for the chosen selection; a working month
// "13" opens no window and says why; another window opened between two computations moves no figure; a
// double click opens the statement of the row's account and partner, a row without partner only a
// message; "Reporte " prints through "icado" with the company header.

#include "analysis/c_car.h"
#include "analysis/c_crd.h"
#include "analysis/crdbooks.h"
#include "appstate/appstate.h"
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
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using gui::ReportWindow;
using tandoril::testing::gridCell;
using tandoril::testing::waitFor;

namespace {

// Outer blanks are trimmed, but the third footer holds a label and an amount with padding between
// them, and that padding remains in the expected texts.
QStringList footers(const gui::GridView& grid) {
    return {grid.footer(12).trimmed(), grid.footer(15).trimmed(), grid.footer(19).trimmed()};
}

// The books are built once and shared by the tests of the suite, while application state,
// directory and message recorder are members and so new for each test.
class OpenDocumentWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::CrdFileBooks();
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }

    void SetUp() override {
        // A failed assertion here skips the test body, so the tests may rely on the connection;
        // the message carries the reason that the books could not be opened.
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->error.report());
        tandoril::testing::useCompany(s_books->connection);
        AppState& state = appState();
        // These fields must be set before a test opens the window, which takes its month from
        // them; the report prints the year, month name, company name and number found here.
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_MMES = QStringLiteral("05");
        state.MES = QStringLiteral("MAYO");
        state.NPERIODO = 1;
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.75"));
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.NOMCIA33 = QStringLiteral("20512345678");
        state.W_DATOS = QString(50, u'N');
        // Today is fixed at 15 June 2024, so titles and dates such as "al 15/06/2024" do not
        // depend on the day the tests run.
        shell::setClock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("icado")));
    }

    void TearDown() override {
        installation.release();
        // A null date-time replaces the fixed one, so that 15 June does not stay set for later
        // tests.
        shell::setClock(QDateTime());
    }

    // Positions count from 1 as the selections do, so the index is one less. The buttons are taken
    // in the order findChildren returns them, and five are required before indexing.
    static void choose(ReportWindow& window, int position) {
        const QList<QRadioButton*> buttons =
            window.filterControl(QStringLiteral("periodo"))->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 5);
        buttons[position - 1]->setChecked(true);
    }

    static inline tandoril::testing::CrdFileBooks* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    // Declared after boxes because it is built on it; members are destroyed in reverse, so the
    // presenter goes while the recorder still exists.
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(OpenDocumentWindow, ProcesarFillsTheSelectionAndAnotherWindowMovesNoFigure) {
    ReportWindow* window = analysis::C_CRD();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitFor("the window to be shown", [window] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ANALISIS DE DOCUMENTOS"));
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.columnCount(), 24);
    EXPECT_EQ(grid.model().rowCount(), 0);

    choose(*window, 5); // "Resúmen"
    ASSERT_TRUE(window->compute());
    ASSERT_EQ(grid.model().rowCount(), 7);
    EXPECT_EQ(gridCell(grid, 3, 10), QStringLiteral("375.12"));
    EXPECT_EQ(gridCell(grid, 3, 16), QStringLiteral("*"));
    EXPECT_EQ(gridCell(grid, 4, 19).trimmed(), QStringLiteral("DIFERENCIA DE CAMBIO"));
    // The running balance after the exchange row: 375.12 of the row above plus 12.50.
    EXPECT_EQ(gridCell(grid, 4, 12), QStringLiteral("387.62"));
    // 50.00 dollars closing at 185.00 means a rate of 3.70, taken from the books; the 3.75 set in
    // WX_TC would give 187.50.
    const QStringList shown{"-548.38", "50.00", "Soles a TC de cierre          185.00"};
    EXPECT_EQ(footers(grid), shown);
    window->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/c_crd-window.png"));

    // Another window writes the shared period, dates and month fields; this one keeps its own.
    QPointer<ReportWindow> other = analysis::C_CAR();
    ASSERT_TRUE(other);
    // The shared month is moved on as well. Were it read again at each computation, the second run
    // would select for "06"; the same rows and footers show that it is not.
    appState().W_MMES = QStringLiteral("06");
    ASSERT_TRUE(window->compute());
    EXPECT_EQ(grid.model().rowCount(), 7);
    EXPECT_EQ(footers(grid), shown);
    other->salir();

    // Reversed dates in the historic selection: a message, no rows, zero footers.
    choose(*window, 3);
    qobject_cast<tandoril::gui::DateEdit*>(window->filterControl(QStringLiteral("fecha1")))
        ->setDate(QDate(2024, 7, 1));
    // The historic range now runs from 1 July to 15 June. The table was full from the previous
    // run, so empty rows and zero footers show that old figures are cleared.
    window->compute();
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(footers(grid), (QStringList{"0.00", "0.00", "Soles a TC de cierre            0.00"}));
    // Exactly one message also means that the two earlier computations showed none.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("La fecha de inicio es posterior a la fecha de término."));

    // Salir closes the window's table.
    const QPointer<ReportWindow> guard(window);
    // The window goes away some time after salir(), so the test holds a guarded pointer and waits
    // for it to turn null before looking for the table.
    window->salir();
    EXPECT_TRUE(waitFor("the window to close", [&guard] { return guard.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPadp"), nullptr);
}

TEST_F(OpenDocumentWindow, ClosingMonthOpensNoWindowAndSaysWhy) {
    appState().W_MMES = QStringLiteral("13");
    EXPECT_EQ(analysis::C_CRD(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("13")));
    // Besides the null result, no window with this title may be left open.
    EXPECT_TRUE(tandoril::testing::openReportWindows(QStringLiteral("ANALISIS DE DOCUMENTOS")).isEmpty());
}

TEST_F(OpenDocumentWindow, DoubleClickOpensThePartnersStatement) {
    ReportWindow* window = analysis::C_CRD();
    ASSERT_NE(window, nullptr);
    // No selection is chosen, so this computes the one that the window opens with.
    ASSERT_TRUE(window->compute());
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 7);

    grid.setCurrentRow(1); // 1212 C001
    // The signal is emitted directly, without a mouse position, so the row has to be made current
    // first.
    emit grid.doubleClicked();
    const QList<ReportWindow*> statements =
        tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA"));
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements.front()->windowTitle(),
              QStringLiteral("ESTADO DE CUENTA FACTURAS POR COBRAR  del 01/01/2024 al 15/06/2024"));
    const QPointer<ReportWindow> statement = statements.front();
    EXPECT_GT(statement->grid().model().rowCount(), 1);
    // The statement must be closed and gone before the next part, which takes an empty list of
    // statements as proof that the second double click opened none.
    statement->salir();
    EXPECT_TRUE(waitFor("the statement to close", [&statement] { return statement.isNull(); }));

    // The first row has no partner: a message, no statement.
    grid.setCurrentRow(0);
    emit grid.doubleClicked();
    EXPECT_TRUE(tandoril::testing::openReportWindows(QStringLiteral("ESTADO DE CUENTA")).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("no tiene código de cliente")));
}

TEST_F(OpenDocumentWindow, ReportePrintsThroughIcado) {
    ReportWindow* window = analysis::C_CRD();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->compute());
    // A row other than the first is made current so that the check after printing can tell whether
    // the position was kept.
    window->grid().setCurrentRow(2);
    report::Document shown;
    int previews = 0;
    // Set up before the menu entry is triggered, because the preview is modal and holds trigger()
    // until it closes. The document is copied while the dialog exists, and rejecting the dialog
    // lets the test go on.
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal)) {
            ++previews;
            shown = preview->document();
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    auto* button = window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The menu is looked up after the click and its entries are taken by position, so the count is
    // asserted before the second is used.
    auto* menu = button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger(); // "Reporte "
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString text = shown.pageText(0);
    // The texts hold accented letters and are read as UTF-8. Here label and amount are one blank
    // apart, unlike the padded footer of the grid.
    for (const char* expected :
         {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "AL MES DE MAYO", "Ejercicio 2024", "PENDIENTE",
          "Cuenta 1212 FACTURAS POR COBRAR", "CLIENTE UNO S.A.", "375.12", "387.62", "-1,186.00", "TOTALES",
          "Saldo S/. -548.38", "Saldo US$ 50.00", "Soles a TC de cierre 185.00", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(window->grid().currentRow(), 2);
    // The same document must also go out as a PDF, which is left in the build directory to be
    // looked at.
    EXPECT_TRUE(report::writePdf(shown, QStringLiteral(TANDORIL_BUILD_DIR "/icado.pdf")));
}
