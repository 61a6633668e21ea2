// The "SALDO POR UNIDAD DE NEGCIO" window offscreen over a file company, opened from its menu item: an
// empty grid until "PROCESAR", then the units with their footers and the first row's chart; a reversed
// range clears grid and chart and keeps the footers; blank codes never entered give an empty grid without a
// pick list; another window writing the shared period mode between two runs
// does not move the figures; "Reporte" prints through "kvtsun" with the footers' totals; "Salir" closes the
// window's table; Shift+Tab goes back to "Salir" from a unit field that takes no blank. The balances per
// account window fills a table of its own meanwhile. In the pick list of a unit field, and in that of the
// operating result's unit field, the arrows and Enter typed as the user types them pick the row and close the
// list, whose grid fills it; the unit field takes the pick at once.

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
#include "platform/xbase/workspace.h"
#include "statements/c_bal.h"
#include "statements/c_clac.h"
#include "statements/c_scc.h"
#include "statements/unitbooks.h"
#include "statements/unitfilter.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/keyboard.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;
using tandoril::testing::gridCell;
using tandoril::testing::waitFor;

namespace {

class SccWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::freshFileBooks(
            dir, QStringLiteral("SCC.mdb"),
            [&failure](sql::Connection& b) { return tandoril::testing::writeUnitBooks(b, &failure); },
            &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        AppState& state = appState();
        state.CMONEDAD = QStringLiteral("Soles");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.W_DATOS = QString(50, u'N');
        state.W_MMES = QStringLiteral("04");
        ASSERT_TRUE(installation.prepare(dir, kSccTemplate));
        tandoril::testing::writeUnitMirror(state.TMPRUTA);
    }
    void TearDown() override { installation.release(); }

    void process(gui::ReportWindow& window, const char* from, const char* to) {
        window.findChild<QLineEdit*>(QStringLiteral("W_CC1"))->setText(QString::fromLatin1(from));
        window.findChild<QLineEdit*>(QStringLiteral("W_CC2"))->setText(QString::fromLatin1(to));
        window.procesar()->click();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::shared_ptr<sql::Connection> books;
};

// Answers the first pick list that opens while it lives: Down `downs` times, then Enter, through the window
// system to whatever holds the focus of the list's window; records what the list showed and did.
class ArrowsThenEnter {
public:
    explicit ArrowsThenEnter(int downs) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, downs] {
            auto* list = dynamic_cast<lookups::PickList*>(QApplication::activeModalWidget());
            if (list == nullptr || !list->isVisible() || !QTest::qWaitForWindowActive(list))
                return;
            m_timer.stop();
            for (int row = 0; row < list->model().rowCount(); ++row)
                rows << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
            const QRect grid = list->view()->geometry();
            filled = grid.width() >= list->width() - 24 && grid.height() >= list->height() - 40;
            // Past its last column the heading is the list's, on the system's colour, not the dialog's.
            headingColour = list->view()->horizontalHeader()->palette().color(QPalette::Window) ==
                            QApplication::palette().color(QPalette::Window);
            QWindow* handle = list->windowHandle();
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(handle, Qt::Key_Down);
            QTest::keyClick(handle, Qt::Key_Return);
            closed = !list->isVisible();
            if (list->isVisible())
                list->reject();
        });
        m_timer.start();
    }
    QStringList rows;
    bool filled = false; // its grid takes the dialog, within the margins
    bool closed = false; // Enter closed it
    bool headingColour = false;

private:
    QTimer m_timer;
};

// Types the text into the window's field, as the user does, and leaves it with Tab.
void typeAndTab(gui::ReportWindow& window, const QString& id, const char* text) {
    auto* field = window.findChild<QLineEdit*>(id);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(waitFor("the field to take the focus", [field] { return field->hasFocus(); }));
    for (const char* c = text; *c != 0; ++c)
        QTest::keyClick(window.windowHandle(), *c);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
}

} // namespace

TEST_F(SccWindow, FromTheMenuToTheUnitsFootersChartAndPrint) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Saldo por U.Negocio"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QPointer<gui::ReportWindow> window = tandoril::testing::shownReportWindow(kSccTitle);
    ASSERT_FALSE(window.isNull());
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(grid.model().columnCount(), 17);

    // 0101..0102: the heading 01, then LIMA and AREQUIPA; footers over the units (column 3 is January).
    process(*window, "0101", "0102");
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(tandoril::testing::gridRow(grid, 1).mid(0, 6),
              (QStringList{"0101", "LIMA", "", "1,000", "-300", "335"}));
    EXPECT_EQ(gridCell(grid, 1, 15), QStringLiteral("1,035"));
    EXPECT_EQ(grid.footer(3), QStringLiteral("800"));
    EXPECT_EQ(grid.footer(15), QStringLiteral("835"));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cTitle, QStringLiteral("SALDO POR UNIDAD DE NEGCIO Soles"));

    // Enter charts the current row.
    grid.setCurrentRow(1);
    emit grid.enterPressed();
    chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->aData.size(), 1);
    EXPECT_EQ(chart->aData[0].mid(0, 3), (QList<double>{1000, -300, 335}));

    // Another window writes the shared period mode and opens a table of its own; the figures stay.
    QPointer<gui::ReportWindow> other = C_CLAC();
    ASSERT_FALSE(other.isNull());
    appState().NPERIODO = 2;
    window->activateWindow();
    process(*window, "0101", "0102");
    EXPECT_EQ(gridCell(grid, 1, 15), QStringLiteral("1,035"));
    EXPECT_EQ(gridCell(grid, 1, 7), QString()); // no running value in May
    EXPECT_NE(grid.alias(), other->grid().alias());

    // "Reporte" prints the rows and the footers' total through kvtsun.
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
    const QString pdf = dir.filePath(QStringLiteral("kvtsun.pdf"));
    ASSERT_TRUE(report::writePdf(shown, pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "SALDO POR UNIDAD DE NEGOCIO", "Apertura", "LIMA",
                                 "AREQUIPA", "1,035", "TOTAL", "835", "Página 1 de 1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();

    // A reversed range clears the grid and the chart; the footers stay those of the last statement.
    const QString total = grid.footer(15);
    process(*window, "0102", "0101");
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(grid.footer(3), QStringLiteral("800"));
    EXPECT_EQ(grid.footer(15), total);
    chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->aData[0], QList<double>(12, 0.0));
    // The empty result says so, the only box of the run.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No hay datos que mostrar para los filtros elegidos."));

    const QString alias = grid.alias();
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the window to close", [&window] { return window.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(alias), nullptr);
}

TEST_F(SccWindow, BlankCodesNeverEnteredGiveAnEmptyGridWithoutAPickList) {
    QPointer<gui::ReportWindow> window = C_SCC();
    ASSERT_FALSE(window.isNull());
    window->activateWindow();
    ASSERT_TRUE(waitFor("the window to show", [&window] { return window->isActiveWindow(); }));
    // Watched while the test runs only: a list the test never sees must not be answered in the next one.
    bool listed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&listed] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            listed = true;
            dialog->reject();
        }
    });
    watch.start();
    // A click on PROCESAR, the focus still in the first code field.
    QTest::mouseClick(window->procesar(), Qt::LeftButton);
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_FALSE(listed);
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    window->salir();
}

// By keys alone: the window opens on its blank "Código 1", which takes no blank; Shift+Tab goes back to
// "Salir" without a pick list or a message, whatever the field holds, and from "Código 2" back to "Código 1"
// alike; Tab on from the field still checks it (the list opens); Space on "Salir" closes the window.
TEST_F(SccWindow, ShiftTabGoesBackToSalirWithoutCheckingTheUnit) {
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Saldo por U.Negocio"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QPointer<gui::ReportWindow> window = tandoril::testing::shownReportWindow(kSccTitle);
    ASSERT_FALSE(window.isNull());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(waitFor("the focus in Código 1", [] { return focusName() == "W_CC1"; }));
    // Every modal window that opens (a pick list, a box) is noted and closed as Esc would.
    QStringList opened;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << dialog->windowTitle();
            dialog->reject();
        }
    });
    watch.start();
    const auto type = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
    };

    EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"Salir"});
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'|'));
    EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{"W_CC1"});
    tandoril::testing::pressKey(Qt::Key_Tab); // refused: the list, then the field again
    EXPECT_EQ(opened, QStringList{"Selecion de Registros"});
    window->activateWindow(); // offscreen, no window takes the place of a closed dialog by itself
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(focusName(), "W_CC1");
    opened.clear();
    type("99"); // no unit has it
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"Salir"});
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'|'));

    // 0101 is taken and the focus goes on; from the blank "Código 2" back to "Código 1" asks nothing.
    EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{"W_CC1"});
    window->findChild<QLineEdit*>(QStringLiteral("W_CC1"))->selectAll();
    type("0101");
    EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{"W_CC2"});
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 2, Qt::ShiftModifier), (QStringList{"W_CC1", "Salir"}));
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(u'|'));
    EXPECT_TRUE(boxes.shown.isEmpty());

    tandoril::testing::pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitFor("the window to close", [&window] { return window.isNull(); }));
}

TEST_F(SccWindow, EnterInTheUnitPickListPicksTheRowAndClosesIt) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Saldo por U.Negocio"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QPointer<gui::ReportWindow> window = tandoril::testing::shownReportWindow(kSccTitle);
    ASSERT_FALSE(window.isNull());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // "01" is a first-level unit, which the field never takes: the list offers its sub-units; Down once
    // stands on 0102, which is taken without a name, and the focus goes on to the next field.
    ArrowsThenEnter visit(1);
    typeAndTab(*window, QStringLiteral("W_CC1"), "01");
    EXPECT_EQ(visit.rows, (QStringList{"0101", "0102"}));
    EXPECT_TRUE(visit.closed);
    EXPECT_TRUE(visit.filled);
    EXPECT_TRUE(visit.headingColour);
    EXPECT_EQ(appState().W_CC1, QStringLiteral("0102      "));
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("W_CC1"));
    EXPECT_EQ(field->text(), QStringLiteral("0102"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("W_CC1_nombre"))->text(), QString());
    EXPECT_TRUE(waitFor("the focus on the next field", [&window] {
        return window->focusWidget() == window->findChild<QLineEdit*>(QStringLiteral("W_CC2"));
    }));
    window->salir();
}

TEST_F(SccWindow, EnterInAnotherWindowsUnitPickListPicksTheRowAndClosesIt) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Resultado Operacional"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QPointer<gui::ReportWindow> window = tandoril::testing::shownReportWindow(QStringLiteral("RESULTADO"));
    ASSERT_FALSE(window.isNull());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // No unit is "0": the list holds every unit in code order; Down once stands on 0101.
    ArrowsThenEnter visit(1);
    typeAndTab(*window, statements::kUnitFilter, "0");
    EXPECT_EQ(visit.rows, (QStringList{"01", "0101", "0102", "02"}));
    EXPECT_TRUE(visit.closed);
    EXPECT_TRUE(visit.filled);
    EXPECT_TRUE(visit.headingColour);
    EXPECT_EQ(appState().W_CC, QStringLiteral("0101      "));
    EXPECT_EQ(window->findChild<QLineEdit*>(statements::kUnitFilter)->text(), QStringLiteral("0101"));
    window->salir();
}
