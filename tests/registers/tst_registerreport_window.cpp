// The register windows offscreen over a file company with hand-computed books: opened from their menu
// items they show an empty grid with zero footers; PROCESAR fills the rows, footers, title and chart; the
// pending filter keeps the open documents; the figures stay when another window opens between two runs;
// a blank VAT account says so; "Reporte" prints through the register's template; "Excel" keeps the cents;
// XLS_LV2 writes "ventas".

#include "analysis/r_sbco.h"
#include "app/menupp.h"
#include "appstate/appstate.h"
#include "lookups/picklist.h"
#include "output/grafico.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/sheet/xlsxread.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "platform/text/picture.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "registers/r_lc2.h"
#include "registers/r_lv2.h"
#include "registers/registerbooks.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/chunkedstream.h"
#include "support/democompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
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

// One set of books serves the whole suite, while the directory, installation, state scope and
// message recorder are new for each test. A test that changes the books must put them back before
// it ends, because the next one reads the same connection.
class RegisterWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::RegisterFileBooks();
    }
    // Deleted here and not left to static destruction, so the books go while the test run is still
    // active. The null pointer lets a repeated suite start clean.
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }

    // A failed ASSERT here makes the framework skip the test body but still run TearDown. The
    // connection is therefore checked first, before any global state is written.
    void SetUp() override {
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->failure);
        tandoril::testing::useCompany(s_books->connection);
        AppState& state = appState();
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_MMES = QStringLiteral("06");
        state.MES = QStringLiteral("JUNIO");
        state.CMONEDAD = QStringLiteral("SOLES");
        // The two VAT accounts differ, so a register that read the other one's account would list
        // other lines. The tests that need a blank or changed account overwrite these after SetUp.
        state.VALIVAC = QStringLiteral("40111");
        state.VALIVAV = QStringLiteral("40112");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.NOMCIA33 = QStringLiteral("20512345678");
        state.W_DATOS = QString(50, u'N');
        state.WX_TC = text::Decimal(3);
        // The clock stands inside the books' year, so that nothing derived from the current date
        // depends on the day the tests run.
        shell::setClock(QDateTime(QDate(2024, 6, 18), QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtcom")));
        // The sales template is copied by hand beside the purchases one. QFile::copy neither
        // creates folders nor overwrites: "reportes" must already exist under the current
        // directory and must not hold this file yet, which is why the copy follows prepare.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install/reportes/kvtvta.fr3",
                                QStringLiteral("reportes/kvtvta.fr3")));
    }

    // This also runs after a SetUp that stopped halfway, so both calls have to tolerate an
    // installation that was never prepared.
    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
    }

    // Returns null when the item is missing or disabled, so each caller asserts before using the
    // window. The menu bar lives only as long as this call, and the window must go on working
    // without it.
    static ReportWindow* openFromMenu(const char* caption, const char* title) {
        const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
        QAction* item = tandoril::testing::menuBarItem(*menu, QString::fromUtf8(caption));
        if (item == nullptr || !item->isEnabled())
            return nullptr;
        item->trigger();
        return tandoril::testing::shownReportWindow(QString::fromUtf8(title));
    }

    // A real mouse click rather than a direct call, so the run passes through the button's own
    // signal as it does for a user.
    static void procesar(ReportWindow& window) { QTest::mouseClick(window.procesar(), Qt::LeftButton); }

    static inline tandoril::testing::RegisterFileBooks* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    // Constructed before SetUp writes the global state and destroyed after TearDown, so it spans
    // every change a test makes.
    tandoril::testing::AppStateScope appStateScope;
    // Must stay declared before the presenter that refers to it: members are destroyed in reverse
    // order, so the presenter goes first.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

// The footers are the exact sums rounded once, not sums of rounded cells: 1,456.85 shows as 1,457,
// 247.38 as 247 and 1,704.23 as 1,704.
TEST_F(RegisterWindow, PurchasesFromTheMenuWithFootersTitleAndChart) {
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Opening the window must not run the query. The amount footers already read "0" at this
    // point, while the columns without a total stay blank.
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "", "", "0", "0", "0", "", ""}));

    procesar(*window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("INFORME DE COMPRAS "));
    ASSERT_EQ(grid.model().rowCount(), 4);
    EXPECT_EQ(gridRow(grid, 0), (QStringList{"05/03/2024", "01", "F001-100", "DISTRIBUIDORA NORTE SAC",
                                             "1,000", "180", "1,180", "", "LINEA C1"}));
    // Type 07 is a credit note, so its amounts are subtracted: -100 and -18 give -118. Only the
    // first seven columns are compared.
    EXPECT_EQ(gridRow(grid, 3).mid(0, 7), (QStringList{"02/05/2024", "07", "F001-300",
                                                       "DISTRIBUIDORA NORTE SAC", "-100", "-18", "-118"}));
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "", "", "1,457", "247", "1,704", "", ""}));

    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("INFORME DE COMPRAS"));
    ASSERT_EQ(chart->aSeries.size(), 1);
    EXPECT_EQ(chart->aSeries[0].name, QStringLiteral("Totales "));
    // The chart holds a running sum, so the fourth of four values is the whole total, with its
    // cents. QList::value gives a default for a missing index, so a short series fails the
    // comparison instead of crashing.
    EXPECT_EQ(appState().WDATS.value(0).value(3), 1704.23);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// "Excel" of the purchases: each amount cell holds the document's value to the cent, shown in whole units
// as the grid shows it, so that the sheet's columns sum to the books' totals the footers round.
TEST_F(RegisterWindow, PurchasesWorkbookSumsToTheCents) {
    // The button is clicked only after a run has filled the grid, since the workbook is compared
    // with the grid's own cell values.
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    procesar(*window);
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 4);
    // Takes the request to open the workbook in place of the desktop, so the test can check the
    // path and no spreadsheet program starts.
    shell::RecordingOpener desktop;
    shell::ScopedOpener opener(desktop);
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("EXCEL"))->click();
    const QString book = QDir(appState().RUTA).filePath(QStringLiteral("reporte.xlsx"));
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].target, book);
    EXPECT_TRUE(boxes.shown.isEmpty());

    const auto cells = tandoril::testing::sheetCells(book);
    EXPECT_EQ(cells.value("G1").value, QStringLiteral("Total"));
    // Sheet columns and grid columns run in step, A being grid column 0, so the amounts in E, F
    // and G are grid columns 4, 5 and 6.
    const struct {
        const char* column;
        int gridColumn;
    } amounts[] = {{"E", 4}, {"F", 5}, {"G", 6}};
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.column);
        text::Decimal books;
        text::Decimal sheet;
        for (int row = 0; row < 4; ++row) {
            // The model's cell value is the unrounded decimal, not the text on screen. std::get
            // throws if the cell holds another type, which also fails the test.
            books += std::get<text::Decimal>(grid.model().cellValue(row, a.gridColumn));
            // Row 1 of the sheet holds the headings, so grid row 0 is sheet row 2 and its first
            // amount is in E2.
            const auto cell = cells.value(QStringLiteral("%1%2").arg(QLatin1String(a.column)).arg(row + 2));
            EXPECT_EQ(cell.format, QStringLiteral("#,##0"));
            sheet += text::Decimal::fromString(cell.value);
        }
        EXPECT_EQ(sheet, books);
        // Rounding the sheet's sum must give the footer, for example 1456.85 becomes "1,457". The
        // text is trimmed because the number is formatted to a width of 12.
        EXPECT_EQ(text::formatNumber(sheet, u"9999,999,999", 12, 0).trimmed(),
                  gridFooters(grid).value(a.gridColumn));
    }
    // The loop above only proves that sheet and grid agree. This sum over the four data rows, 2 to
    // 5, ties both to the hand-computed total.
    text::Decimal total;
    for (int row = 2; row <= 5; ++row)
        total += text::Decimal::fromString(cells.value(QStringLiteral("G%1").arg(row)).value);
    EXPECT_EQ(total, text::Decimal::fromString(QStringLiteral("1704.23")));
}

// The pending filter keeps the open documents, and the window keeps its own options: another window that
// writes the report fields, and a changed VAT account, move nothing.
TEST_F(RegisterWindow, PendingFiguresStayWhenAnotherWindowOpens) {
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    // Ticked before the run, because the filter takes effect when PROCESAR computes the rows.
    qobject_cast<QCheckBox*>(window->filterControl(QStringLiteral("pendientes")))->setChecked(true);
    procesar(*window);
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 3);
    const QStringList first = gridFooters(grid);
    // These are the unfiltered footers less the one row left out, 1,000 + 180 = 1,180: 1,457
    // becomes 457, 247 becomes 67 and 1,704 becomes 524.
    EXPECT_EQ(first, (QStringList{"", "", "", "", "457", "67", "524", "", ""}));

    ASSERT_NE(analysis::R_SBCO(), nullptr); // writes W_FECHA1, W_FECHA2, CTEXTO
    // A window that read the global fields again would now ask for account 6 from 2030 on, and the
    // second run would lose its rows.
    appState().VALIVAC = QStringLiteral("6");
    appState().W_FECHA1 = QDate(2030, 1, 1);
    procesar(*window);
    EXPECT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(gridFooters(grid), first);
}

// The rows come by series and number, not by amount or entry: B001 stands before F001, and
// F001-00020 follows. Their totals 118, 236 and 590 add up to the footer's 944.
TEST_F(RegisterWindow, SalesShowTheirTitleSortAndMissingCustomer) {
    ReportWindow* window = openFromMenu("&Informe de Ventas", "INFORME DE VENTAS");
    ASSERT_NE(window, nullptr);
    procesar(*window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("INFORME DE DE VENTAS "));
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 3);
    // The heading can span several lines, so only the part before the first line break is
    // compared.
    EXPECT_EQ(grid.model().headerData(0, Qt::Horizontal).toString().split(u'\n').value(0),
              QStringLiteral("Fecha D."));
    // The grid shows 15 characters of the number, so "B001-0001 AL 0005" ends at "AL 00". The
    // printed report is expected to show it in full.
    EXPECT_EQ(gridRow(grid, 0).mid(0, 7),
              (QStringList{"01/03/2024", "01", "B001-0001 AL 00", "NO EXISTE", "100", "18", "118"}));
    EXPECT_EQ(gridRow(grid, 1).value(2), QStringLiteral("F001-00020"));
    EXPECT_EQ(gridFooters(grid), (QStringList{"", "", "", "", "800", "144", "944", "", ""}));
    EXPECT_EQ(output::windowChart(window)->cTitle, QStringLiteral("INFORME DE VENTAS"));

    // The workbook "ventas": no pending flag under another heading, the customer as the row shows it.
    shell::RecordingOpener desktop;
    shell::ScopedOpener opener(desktop);
    // Called directly on the grid's work area, found by its alias, with the target directory
    // passed in. An empty optional means that no error came back.
    ASSERT_EQ(registers::XLS_LV2(*xbase::Workspace::instance().find(grid.alias()), dir.path()), std::nullopt);
    const QString book = dir.filePath(QStringLiteral("ventas.xlsx"));
    const auto cells = tandoril::testing::sheetCells(book);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Vou.Numero")); // headings without their blanks
    // The document number is split for the workbook: "B001-0001 AL 0005" leaves its series B001 in
    // this column.
    EXPECT_EQ(cells.value("E2").value, QStringLiteral("B001"));
    EXPECT_EQ(cells.value("L2").value, QStringLiteral("NO EXISTE"));
    EXPECT_EQ(cells.value("N2").value, QStringLiteral("100"));
    // Row 4 is the third sale, after the heading and two others, and its total is 590.
    EXPECT_EQ(cells.value("T4").value, QStringLiteral("590"));
    for (const auto& cell : cells)
        EXPECT_NE(cell.value, QStringLiteral("Vou.Origen"));
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].target, book);
}

TEST_F(RegisterWindow, BlankTaxAccountSaysSoAndListsNothing) {
    // Three blanks, not an empty string: a VAT account made only of spaces must count as missing.
    appState().VALIVAV = QStringLiteral("   ");
    ReportWindow* window = openFromMenu("&Informe de Ventas", "INFORME DE VENTAS");
    ASSERT_NE(window, nullptr);
    procesar(*window);
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    // The message has to name the field, so that the user knows which of the two accounts to fill
    // in.
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("VALIVAV")));
}

// Each template through REPORTE with the real "var" row, read back from its PDF.
TEST_F(RegisterWindow, ReportePrintsThroughTheRegistersTemplate) {
    struct Case {
        const char *caption, *title, *pdf;
        QStringList expected;
    };
    // The expected texts mix whole figures with those the grid rounds away, such as the rate
    // 3.7123456 and the totals 1,456.85 + 247.38 = 1,704.23, so a template printing rounded values
    // fails.
    const std::vector<Case> cases = {
        {"&Informe de Compras",
         "INFORME DE COMPRAS",
         "kvtcom.pdf",
         {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "Ejercicio 2024", "Expresado en SOLES",
          "INFORME DE COMPRAS", "DISTRIBUIDORA NORTE SAC", "3.7123456", "438.05", "-118.00",
          "NOTA DE CREDITO", "TOTALES", "1,456.85", "247.38", "1,704.23", "Página 1 de 1"}},
        {"&Informe de Ventas",
         "INFORME DE VENTAS",
         "kvtvta.pdf",
         {"COMERCIAL ANDINA S.A.C.", "INFORME DE VENTAS", "B001-0001 AL 0005", "NO EXISTE", "FACTURA",
          "800.00", "144.00", "944.00", "Página 1 de 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ReportWindow* window = openFromMenu(c.caption, c.title);
        ASSERT_NE(window, nullptr);
        procesar(*window);
        // Printing goes through the rows of the table. The current row is set away from the first
        // one so that the later check can tell whether it was put back.
        window->grid().setCurrentRow(1);
        report::Document shown;
        // Registered before the click, because the click does not return while the modal preview
        // is open. The document is copied out before the dialog closes. Any other dialog is
        // rejected too, so an unexpected message leaves the document empty and fails the page
        // count instead of hanging the test.
        tandoril::testing::whenModal([&](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
        ASSERT_EQ(shown.pageCount(), 1);
        EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
        EXPECT_EQ(window->grid().currentRow(), 1);

        const QString pdf = dir.filePath(QString::fromLatin1(c.pdf));
        ASSERT_TRUE(report::writePdf(shown, pdf));
        QProcess reader;
        // Needs the pdftotext program on the path. "-layout" keeps the columns in place and "-"
        // sends the text to standard output; if the program cannot start, waitForFinished returns
        // false and the test stops here.
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(reader.waitForFinished());
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        for (const QString& expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        // Closed before the next case opens its window, so each register is looked up and printed
        // on its own.
        window->salir();
    }
}

// The demo company's purchases print on several pages, each with the company header, the title, the
// column headings and its page number; the last ends with the totals the footers show.
TEST_F(RegisterWindow, DemoPurchasesPrintOnSeveralPages) {
    tandoril::testing::DemoFileCompany demo;
    ASSERT_TRUE(demo.connection) << qPrintable(demo.error.report());
    tandoril::testing::useCompany(demo.connection);
    // The year and the clock move together with the company, since the values from SetUp belong to
    // the small books.
    appState().NOMCIA4 = QString::number(tandoril::testing::kFixtureYear);
    shell::setClock(QDateTime(QDate(tandoril::testing::kFixtureYear, 12, 31), QTime(10, 0)));
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    procesar(*window);
    // A precondition of the test: with fewer rows the report might fit on one page and the checks
    // on page breaks would prove nothing.
    ASSERT_GT(window->grid().model().rowCount(), 60);
    // The "Total" footer to the cent, as the summary prints it.
    text::Decimal sum;
    xbase::WorkArea& table = *xbase::Workspace::instance().find(window->grid().alias());
    // The total is added up from the table itself, independently of the footer and the template.
    // The walk moves the table's record pointer and leaves it at the end.
    for (table.goTop(); !table.eof(); table.skip())
        sum += table.number("total");
    EXPECT_EQ(gridFooters(window->grid()).value(6),
              text::formatNumber(sum, u"9999,999,999", 17, 2).trimmed());
    // The same sum with a picture that has cents, as the last page must show it.
    const QString total = text::formatNumber(sum, u"9,999,999,999.99", 17, 2).trimmed();

    report::Document shown;
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
    ASSERT_GT(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString pages = QString::number(shown.pageCount());
    for (int page = 0; page < shown.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString text = shown.pageText(page);
        for (const QString& expected :
             {QStringLiteral("COMERCIAL ANDINA S.A.C."), QStringLiteral("INFORME DE COMPRAS"),
              QStringLiteral("Razón Social"), QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages)})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        // In xBase formatting a number too wide for its picture turns into asterisks, so one on a
        // page means a figure was lost.
        EXPECT_FALSE(text.contains(u'*'));
    }
    const QString last = shown.pageText(shown.pageCount() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("TOTALES")));
    EXPECT_TRUE(last.contains(total)) << total.toStdString();
}

// The partner field hands back the code picked in the customer list, and the report computes with it.
TEST_F(RegisterWindow, PartnerFieldTakesTheCodePickedInTheList) {
    // The first click is taken up by the customer list, which turns "COMERCIAL" into the code
    // CLI01. The figures are checked only after the second click.
    ReportWindow* window = openFromMenu("&Informe de Ventas", "INFORME DE VENTAS");
    ASSERT_NE(window, nullptr);
    auto* field = qobject_cast<QLineEdit*>(window->filterControl(QStringLiteral("rut")));
    ASSERT_NE(field, nullptr);
    bool listed = false;
    // An ASSERT inside the lambda leaves the lambda, not the test, so the flag carries out whether
    // the list really appeared.
    tandoril::testing::whenModal([&listed](QWidget* modal) {
        auto* list = dynamic_cast<lookups::PickList*>(modal);
        ASSERT_NE(list, nullptr);
        listed = true;
        QTest::keyClick(list->view(), Qt::Key_Return);
        // If Return did not close the list, it is rejected here; otherwise its modal loop would
        // never give control back to the click.
        if (list->isVisible())
            list->reject();
    });
    field->setText(QStringLiteral("COMERCIAL"));
    procesar(*window);
    EXPECT_TRUE(listed);
    EXPECT_EQ(field->text(), QStringLiteral("CLI01"));

    procesar(*window);
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 2);
    EXPECT_EQ(gridRow(grid, 0).value(2), QStringLiteral("F001-00020"));
    // Only this customer's two sales remain: 236 + 590 = 826, which is the full 944 less the 118
    // of the missing customer.
    EXPECT_EQ(gridFooters(grid).value(6), QStringLiteral("826"));
}

// A failed query, after a run that showed rows, leaves an empty grid with zero footers and an empty chart;
// the executor's message is the only one.
TEST_F(RegisterWindow, FailedQueryEmptiesTheGrid) {
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    procesar(*window);
    ASSERT_EQ(window->grid().model().rowCount(), 4);
    // Renaming a table that the query reads makes the database itself refuse the next run.
    ASSERT_TRUE(s_books->connection->execute(QStringLiteral("ALTER TABLE zep_td RENAME TO zep_td_x")).ok);
    procesar(*window);
    // The name is restored before any expectation is checked, so that a failed check cannot leave
    // the shared books broken for the following tests.
    ASSERT_TRUE(s_books->connection->execute(QStringLiteral("ALTER TABLE zep_td_x RENAME TO zep_td")).ok);
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    EXPECT_EQ(gridFooters(window->grid()), (QStringList{"", "", "", "", "0", "0", "0", "", ""}));
    // The chart must be emptied along with the grid, or it would still show the running sum of the
    // earlier run.
    EXPECT_TRUE(output::windowChart(window)->aData.value(0).isEmpty());
    EXPECT_EQ(boxes.shown.size(), 1);
}

// A reading that fails after some rows came leaves no half-written table: an empty grid, zero footers and
// an empty chart, with the failure said once.
TEST_F(RegisterWindow, ReadingFailedHalfwayLeavesNoRows) {
    ReportWindow* window = openFromMenu("&Informe de Compras", "INFORME DE COMPRAS");
    ASSERT_NE(window, nullptr);
    // The connection is swapped after the window has opened, so the run must take the company's
    // current connection and not one kept from the opening. The wrapper reads the same books and
    // leaves their tables as they are.
    tandoril::testing::useCompany(
        std::make_shared<tandoril::testing::ChunkedBooks>(s_books->connection, 2, nullptr, 1));
    procesar(*window);
    tandoril::testing::useCompany(s_books->connection);
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    EXPECT_EQ(gridFooters(window->grid()), (QStringList{"", "", "", "", "0", "0", "0", "", ""}));
    EXPECT_TRUE(output::windowChart(window)->aData.value(0).isEmpty());
    // Exactly one message: the window must not add its own to the one already shown for the failed
    // reading.
    EXPECT_EQ(boxes.shown.size(), 1);
}
