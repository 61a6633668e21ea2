// The business-unit assignment offscreen on a file company: it opens from its menu item on the
// master-table frame (a second opening brings the open window to the front), its bar has "Excel" and
// "Salir" alone, only the unit is edited in place, an edit still reaches its line after another window
// has opened meanwhile, and "Salir" closes its table.

#include "app/menupp.h"
#include "masters/a_cc.h"
#include "masters/masterbooks.h"
#include "masters/p_mcc.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/opener.h"
#include "platform/xbase/workspace.h"
#include "support/appstatescope.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;

// Builds a file company in which one voucher line has no unit, opens the assignment window as a
// user would, from the menu bar, and judges the edits by reading zep_vou straight from the books.
// Message boxes and requests to the desktop are recorded instead of shown. SetUp makes the books
// the company in use and prepares the installation before a menu is built, and TearDown takes both
// back in reverse order.
class AssignmentWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::freshFileBooks(
            booksDir, "ASIGNAR.mdb",
            [&](sql::Connection& c) {
                if (!tandoril::testing::writeMasterBooks(c, sql::Kind::File, &failure))
                    return false;
                // A line of the result account 7011 without a unit, beside the seed's lines of B01.
                return tandoril::testing::runOnBooks(
                    c, "INSERT INTO zep_vou (mtv, t, vou, cuenta, cc, haber, moneda, glosa) VALUES "
                       "('V1', '05', 7, '7011', '          ', 1234567890123.45, 'S', 'VENTA GRANDE')");
            },
            &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        appState().W_DATOS = QString(50, QLatin1Char('S'));
        // This picture has places for nine integer digits, while the amount inserted above has
        // thirteen; the check of column 5 would notice an amount cut to such a size.
        appState().CDIGITO11 = QStringLiteral("@Z 999,999,999.99");
        ASSERT_TRUE(install.prepare(dir, "kvtune"));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a failed ASSERT in SetUp, so this can run without a
        // prepared installation.
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    // Builds a new menu bar on each call and finds the window by its title. The result is null if
    // the item is missing or disabled, which the caller's ASSERT then reports.
    gui::ReportWindow* fromMenu() {
        const auto bar = BUILDMENUPP();
        QAction* item = tandoril::testing::menuBarItem(*bar, QStringLiteral("&Mantenimiento U.N."));
        if (item == nullptr || !item->isEnabled())
            return nullptr;
        item->trigger();
        return tandoril::testing::openReportWindow(QStringLiteral("MANTENIMIENTO UNIDAD DE NEGOCIO"));
    }

    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    shell::RecordingOpener opener;
    shell::ScopedOpener scopedOpener{opener};
    // Members are destroyed from last to first, so the reference to the books is dropped before
    // their temporary folder is removed.
    QTemporaryDir booksDir, dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation install;
};

TEST_F(AssignmentWindow, OpensFromItsMenuWithExcelAndSalirAndEditsTheUnitOnly) {
    QPointer<gui::ReportWindow> window = fromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->definition().kind, gui::WindowKind::Maintenance);
    gui::GridView& grid = window->grid();
    // The table holds three lines, but the two that already have B01 are not listed.
    ASSERT_EQ(grid.model().rowCount(), 1);
    EXPECT_EQ(tandoril::testing::gridCell(grid, 0, 5), QStringLiteral("1,234,567,890,123.45"))
        << "a wide amount is shown whole";
    QStringList headings;
    for (const gui::GridColumn& column : window->definition().columns) {
        headings << column.heading;
        // The heading is added before this check, so the size is 1 for "C.C." alone and editing is
        // expected to be off from "Concepto" on.
        EXPECT_EQ(column.editable, headings.size() == 1) << column.heading.toStdString();
    }
    EXPECT_EQ(headings, (QStringList{"C.C.", "Concepto", "Fecha", "Documento", "M", "Monto", "Razón Social",
                                     "Voucher", "Glosa"}));
    QStringList buttons;
    // A QToolBar has internal buttons of its own, such as the overflow arrow, whose names start
    // with "qt_".
    for (const QToolButton* button : window->buttonBar().findChildren<QToolButton*>())
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            buttons << button->objectName();
    EXPECT_EQ(buttons, (QStringList{"EXCEL", "CLOSE"}));

    // Again: the same window.
    EXPECT_EQ(fromMenu(), window.data());
    EXPECT_EQ(tandoril::testing::openReportWindows(QStringLiteral("MANTENIMIENTO UNIDAD")).size(), 1);

    window->buttonBar().findChild<QToolButton*>(QStringLiteral("EXCEL"))->click();
    ASSERT_EQ(opener.requests.size(), 1);
    EXPECT_TRUE(opener.requests[0].target.endsWith(QStringLiteral(".xlsx")));

    // The business units' window opens between two edits; each edit reaches its line.
    ASSERT_TRUE(grid.model().setData(grid.model().index(0, 0), QStringLiteral("B01"), Qt::EditRole));
    ASSERT_NE(A_CC(), nullptr);
    window->activateWindow();
    ASSERT_TRUE(grid.model().setData(grid.model().index(0, 0), QStringLiteral("A01"), Qt::EditRole));
    // The seed's lines still have B01, so the second edit changed only the inserted line.
    EXPECT_EQ(tandoril::testing::bookRows(*books, "zep_vou", {"mtv", "cc"}),
              (QStringList{"1|B01", "2|B01", "V1|A01"}));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Copied now, because the definition goes away with the window.
    const QString alias = window->definition().alias;
    window->salir();
    // The QPointer turns null only when the window object is really deleted, not when it is merely
    // hidden.
    EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(alias), nullptr);
}
