// The "BALANCE" window offscreen, opened from its menu item over a file company: an empty grid until
// "PROCESAR", then the statement with the first line's chart; Enter charts the current line; the panel's
// period mode, level and unit change the rows; "Reporte" prints tmpepg through "kvtgyp" from its first
// row, titled with the unit; the shipped template renders the statement to a PDF
// with the company header, the lines and page numbers; "Salir" closes tmpepg.

#include "app/menupp.h"
#include "appstate/appstate.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/tabledata.h"
#include "platform/report/templateparser.h"
#include "statements/c_epg.h"
#include "statements/epgbooks.h"
#include "support/application.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tandoril;
using namespace tandoril::statements;
using tandoril::testing::gridCell;
using tandoril::testing::waitFor;

namespace {

// Returns a pointer into the caller's menus, so these must be kept in a variable while the item is
// used. The caption is compared whole, with its "&" accelerator mark.
const MenuItem* menuItem(const std::vector<Menu>& menus, const QString& caption) {
    for (const Menu& menu : menus)
        for (const MenuItem& item : menu.items)
            if (item.caption == caption)
                return &item;
    return nullptr;
}

// Each test gets its own file company, work folder and unit table, so a test may change the unit
// or refill tmpepg without touching the next one.
class EpgWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::fileEpgBooks(dir, &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        // The business-unit mirror the unit lookup reads.
        xbase::WorkArea& units =
            xbase::Workspace::instance().use(folder.work + QStringLiteral("/zep_cc"), QStringLiteral("mk_cc"),
                                             xbase::OpenOptions(xbase::Share::Exclusive));
        for (const auto& [code, name] :
             {std::pair{"01", "ADMINISTRACION"}, {"0101", "LIMA"}, {"02", "VENTAS"}}) {
            // The fields are set on the record just appended, so a failed append has to end the
            // set-up here.
            ASSERT_TRUE(units.tryAppend());
            units.setText("codigo", QString::fromLatin1(code));
            units.setText("nom", QString::fromLatin1(name));
        }
        // The table was opened for exclusive use; it is closed so that the window's unit lookup
        // can open it.
        xbase::Workspace::instance().close(u"mk_cc");
    }
    // Runs before the members are destroyed, so windows still open are closed while the presenter,
    // the folder and the books they use exist.
    void TearDown() override { tandoril::testing::closeReportWindows(); }

    // Members are destroyed in reverse order: the fixture lets go of the books before the
    // directory holding them is removed, and the presenter goes before the boxes it refers to.
    QTemporaryDir dir;
    tandoril::testing::EpgFolder folder;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::shared_ptr<sql::Connection> books;
};

} // namespace

TEST_F(EpgWindow, FromTheMenuToTheStatementAndItsCharts) {
    const std::vector<Menu> menus = mainMenuTable();
    const MenuItem* item = menuItem(menus, QStringLiteral("&Balance mensual"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->enabled());
    // Calls what the menu item calls, so this test covers the menu's own way in, while the other
    // window tests open the window directly.
    item->entry();
    QPointer<gui::ReportWindow> window = tandoril::testing::openReportWindow(QStringLiteral("BALANCE"));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(waitFor("the window to be shown", [&window] { return window && window->isVisible(); }));
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().columnCount(), 16);
    EXPECT_EQ(grid.model().rowCount(), 6); // the format, at zero
    // Zero amounts show as empty cells, so before PROCESAR the grid has its lines but no figures.
    EXPECT_EQ(gridCell(grid, 1, 2), QString());
    EXPECT_EQ(output::windowChart(window), nullptr);

    QTest::mouseClick(window->procesar(), Qt::LeftButton);
    ASSERT_EQ(grid.model().rowCount(), 6);
    EXPECT_EQ(gridCell(grid, 0, 0), QStringLiteral("01"));
    EXPECT_EQ(gridCell(grid, 0, 2), QStringLiteral("600"));
    EXPECT_EQ(gridCell(grid, 1, 14), QStringLiteral("1,700"));
    EXPECT_EQ(gridCell(grid, 2, 5), QString()); // a zero under "@Z"
    EXPECT_EQ(gridCell(grid, 5, 14), QStringLiteral("1,100"));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("GANANCIAS Y PERDIDAS"));
    ASSERT_EQ(chart->aData.size(), 1);
    // The series starts at January, without the opening balance, so its first three values are the
    // line's 600, 400 and 200.
    EXPECT_EQ(chart->aData[0].mid(0, 3), (QList<double>{600, 400, 200}));
    // The picture is for looking at; whether it could be saved is not checked.
    window->grab().save(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/epg-window.png"));

    grid.setCurrentRow(5);
    emit grid.enterPressed();
    // The chart is asked for again, so the checks hold whether Enter refills the chart or puts a
    // new one in its place.
    chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("Resultado"));
    EXPECT_EQ(chart->aData[0].mid(0, 3), (QList<double>{550, 400, 200}));

    // The unit 01 through its lookup; a second PROCESAR leaves the same six lines.
    auto* unit = window->findChild<QLineEdit*>(QStringLiteral("W_CC"));
    ASSERT_NE(unit, nullptr);
    unit->setText(QStringLiteral("01"));
    QTest::mouseClick(window->procesar(), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("W_CC_nombre"))->text(),
              QStringLiteral("ADMINISTRACION"));
    ASSERT_EQ(grid.model().rowCount(), 6);
    // With unit 01 the line is 300 + 375 = 675 instead of 1,700.
    EXPECT_EQ(gridCell(grid, 1, 14), QStringLiteral("675"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // The window holds its table, not the rows it read; Salir closes the table.
    EXPECT_TRUE(appState().ODBF.isEmpty());
    // Closing destroys the window through the event loop, hence the wait on the QPointer below.
    // The grid reference must not be used from here on.
    QTest::mouseClick(window->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE")), Qt::LeftButton);
    EXPECT_TRUE(waitFor("the window to close", [&window] { return window.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(kEpgAlias), nullptr);
}

// "Reporte" prints from the first row and comes back to the current one; the print of one business unit
// names it in its title, code and name as the window showed them at the last PROCESAR.
TEST_F(EpgWindow, ReporteRunsTheTemplateFromTheFirstRow) {
    QStringList calls;
    std::uint32_t rowAtPrint = 0;
    EpgOptions options;
    // The callback takes the place of the real printing. It reads the table's position while the
    // print is running, because the window moves back to the current row afterwards.
    QPointer<gui::ReportWindow> window =
        openEpgWindow(xbase::Workspace::instance(), options, [&](const output::ReportCall& call) {
            calls = QStringList{call.templateName, call.tablePath, call.title1, call.title2, call.title3};
            rowAtPrint = xbase::Workspace::instance().find(kEpgAlias)->recNo();
        });
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(waitFor("the window to be shown", [&window] { return window && window->isVisible(); }));
    auto* unit = window->findChild<QLineEdit*>(QStringLiteral("W_CC"));
    ASSERT_NE(unit, nullptr);
    struct Case {
        const char* unit;
        const char* typedAfter; // typed into the field after PROCESAR, not computed
        QStringList titles;
    };
    // The titles must follow the last computation, not the field: in the second case 02 is typed
    // after computing 01 and the print still names 01. Without a unit each title is one blank, not
    // an empty text.
    const Case cases[] = {
        {"", "", {" ", " ", " "}},
        {"01", "02", {"01", "ADMINISTRACION", " "}},
        {"", "01", {" ", " ", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        unit->setText(QString::fromLatin1(c.unit));
        ASSERT_TRUE(window->compute());
        unit->setText(QString::fromLatin1(c.typedAfter));
        window->grid().setCurrentRow(3);
        QTest::mouseClick(window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT")),
                          Qt::LeftButton);
        EXPECT_EQ(calls, QStringList({"kvtgyp", folder.work + "/tmpepg"}) + c.titles);
        // Record numbers start at 1 and grid rows at 0: row 3 is the fourth record, yet printing
        // starts at record 1 and the grid then returns to row 3.
        EXPECT_EQ(rowAtPrint, 1u);
        EXPECT_EQ(window->grid().currentRow(), 3);
    }
}

// The panel's period mode, level and unit reach the computation: running values, the unit rows under a
// unit-kept account, one unit's lines; back at the defaults, the statement the menu's window computes.
TEST_F(EpgWindow, PanelOptionsChangeTheStatement) {
    EpgOptions options;
    options.workingMonth = QStringLiteral("03");
    QPointer<gui::ReportWindow> window = openEpgWindow(xbase::Workspace::instance(), options);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(waitFor("the window to be shown", [&window] { return window && window->isVisible(); }));
    // The choice counts from 1, like the option's value, while the list of buttons counts from 0.
    // This relies on the buttons being found in the order of their values.
    const auto choose = [&window](const char* group, int choice) {
        auto* box = window->findChild<QWidget*>(QString::fromLatin1(group));
        ASSERT_NE(box, nullptr);
        box->findChildren<QAbstractButton*>().at(choice - 1)->setChecked(true);
    };
    struct Cell {
        int row, column;
        const char* text;
    };
    struct Case {
        const char* what;
        int period, level;
        const char* unit;
        int rows;
        std::vector<Cell> cells;
    };
    // Columns: 0 code, 1 name, 2 January .. 13 December, 14 total.
    const Case cases[] = {
        {"running values", 2, 1, "", 6, {{1, 2, "-1,000"}, {1, 4, "-1,700"}, {1, 14, ""}}},
        {"unit rows",
         1,
         2,
         "",
         9,
         {{6, 0, "01"},
          {6, 1, "ADMINISTRACION"},
          {6, 2, "-33"},
          {6, 14, "-83"},
          {7, 0, "0101"},
          {7, 14, "-5"},
          {8, 0, "0201"}}},
        {"running values of unit 01 with unit rows",
         2,
         2,
         "01",
         8,
         {{1, 2, "-300"}, {1, 4, "-675"}, {6, 3, "83"}, {7, 2, "5"}}},
        {"the defaults", 1, 1, "", 6, {{1, 2, "1,000"}, {1, 14, "1,700"}, {5, 14, "1,100"}}},
    };
    gui::GridView& grid = window->grid();
    // One window serves all the cases, so each sets all three controls; the last one shows that
    // going back to the defaults leaves nothing of the earlier runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose("NPERIODO", c.period);
        choose("NNIVEL", c.level);
        window->findChild<QLineEdit*>(QStringLiteral("W_CC"))->setText(QString::fromLatin1(c.unit));
        QTest::mouseClick(window->procesar(), Qt::LeftButton);
        // Stops the test on a wrong row count, since the cells below are read by fixed row
        // numbers.
        ASSERT_EQ(grid.model().rowCount(), c.rows);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(gridCell(grid, cell.row, cell.column), QString::fromLatin1(cell.text))
                << cell.row << "," << cell.column;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(EpgWindow, TemplatePrintsTheStatement) {
    EpgOptions options;
    options.level = 2;
    options.workingMonth = QStringLiteral("03");
    // Fills tmpepg without a window; level 2 adds the unit rows that the search for ADMINISTRACION
    // needs.
    CALEPG(xbase::Workspace::instance(), loadEpgFormat(xbase::Workspace::instance()), options);
    const report::TemplateResult loaded =
        report::loadTemplate(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install/reportes/kvtgyp.fr3");
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    report::DataSets data;
    data.data = report::readTable(*xbase::Workspace::instance().find(kEpgAlias), QStringLiteral("data"));
    data.var.name = QStringLiteral("var");
    for (const char* name : {"var5", "var30", "var33", "varmes"})
        data.var.fields.push_back({QString::fromLatin1(name), report::FieldKind::Text, 60, 0});
    // Values match the field names above by position. The month text starts with a blank because
    // it is printed right after the report's title.
    data.var.rows.push_back({QStringLiteral("2024"), QStringLiteral("COMERCIAL ANDINA S.A.C."),
                             QStringLiteral("R.U.C.: 20512345678"), QStringLiteral(" AL MES DE MARZO")});
    const QString pdf = dir.filePath(QStringLiteral("kvtgyp.pdf"));
    QString error;
    ASSERT_TRUE(report::writePdf(report::layoutReport(*loaded.report, data), pdf, &error))
        << error.toStdString();

    QProcess text;
    // The pdftotext program must be installed, or the wait below fails. Its -layout option keeps
    // text printed side by side on one line, so the title and the month can be found as one
    // string.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected :
         {"COMERCIAL ANDINA S.A.C.", "GANANCIAS Y PERDIDAS AL MES DE MARZO", "Diciembre", "RESULTADO",
          "ADMINISTRACION", "1,700", "1,100", "Página 1 de 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
    // A page to look at: pdftoppm -png -r 60 <build>/kvtgyp.pdf
    QFile::remove(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/kvtgyp.pdf"));
    // QFile::copy does not overwrite, hence the removal before it. The copy outlives the test; the
    // original goes with its temporary directory.
    QFile::copy(pdf, qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/kvtgyp.pdf"));
}
