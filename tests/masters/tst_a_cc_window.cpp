// The master windows offscreen on a file company: each opens from its menu item and a second opening
// brings the open window to the front; the search goes to the first code equal or following with soft
// seek switched back after it; a search past every code keeps the row; each window prints its rows through
// its template; the name is edited in place only under right 5.

#include "app/menupp.h"
#include "data/llenax.h"
#include "masters/a_cc.h"
#include "masters/masterbooks.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/xbase/workspace.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using tandoril::testing::fillNextDialog;

class MasterWindows : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        books = tandoril::testing::freshFileBooks(
            booksDir, "VENTANAS.mdb",
            [&](sql::Connection& c) {
                return tandoril::testing::writeMasterBooks(c, sql::Kind::File, &failure);
            },
            &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        appState().W_DATOS = QString(5, QLatin1Char('S')) + QString(45, QLatin1Char('N')); // no designer
        ASSERT_TRUE(install.prepare(dir, "kvtune"));
        for (const char* name : {"kvticg", "kvtepg", "kvtclacu"}) {
            const QString file = QStringLiteral("/reportes/%1.fr3").arg(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install" + file,
                                    QDir::currentPath() + file));
        }
        ASSERT_TRUE(data::LLENAXICG() && data::LLENAXEPG());
    }
    void TearDown() override {
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    gui::ReportWindow* fromMenu(const QString& caption) {
        const auto bar = BUILDMENUPP();
        QAction* item = tandoril::testing::menuBarItem(*bar, caption);
        if (item == nullptr || !item->isEnabled())
            return nullptr;
        item->trigger();
        const QList<gui::ReportWindow*> open = tandoril::testing::openReportWindows({});
        return open.isEmpty() ? nullptr : open.back();
    }

    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    QTemporaryDir booksDir, dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation install;
};

TEST_F(MasterWindows, EachOpensFromItsMenuOnceAndPrintsThroughItsTemplate) {
    const struct {
        const char *caption, *title, *expected;
    } cases[] = {
        {"&Unidades de Negocio ", "UNIDADES DE NEGOCIO", "ADMINISTRACION"},
        {"Conceptos", "CONCEPTOS", "VENTAS LOCALES"},
        {"Balance", "FORMATO DE BALANCE", "UTILIDAD"},
        {"&Clasificar Cuentas", "CLASIFICAR CUENTAS", "CUENTA 7011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QPointer<gui::ReportWindow> window = fromMenu(QString::fromUtf8(c.caption));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->definition().kind, gui::WindowKind::Maintenance);
        const int rows = window->grid().model().rowCount();
        EXPECT_GT(rows, 0);

        // Again: the same window, its table not refilled under it.
        window->grid().setCurrentRow(1);
        EXPECT_EQ(fromMenu(QString::fromUtf8(c.caption)), window.data());
        EXPECT_EQ(tandoril::testing::openReportWindows(QString::fromUtf8(c.title)).size(), 1);
        EXPECT_EQ(window->grid().currentRow(), 1);

        report::Document shown;
        tandoril::testing::whenModal([&shown](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
        ASSERT_EQ(shown.pageCount(), 1);
        EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
        EXPECT_TRUE(shown.pageText(0).contains(QString::fromUtf8(c.expected)))
            << shown.pageText(0).toStdString();
        EXPECT_EQ(window->grid().currentRow(), 1);

        window->salir();
        EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    }
}

TEST_F(MasterWindows, SearchGoesToTheFirstCodeEqualOrFollowingAndSwitchesSoftSeekBack) {
    gui::ReportWindow* window = A_CC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    xbase::Workspace& workspace = xbase::Workspace::instance();
    workspace.setSoftSeek(false);

    fillNextDialog({{"codigo", "B"}});
    SEEKCC(grid);
    EXPECT_EQ(grid.area()->text("codigo").trimmed(), QStringLiteral("B01"));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_FALSE(workspace.softSeek());

    fillNextDialog({{"codigo", "ZZ"}});
    SEEKCC(grid);
    EXPECT_FALSE(grid.area()->eof()) << "no blank row is left current";
    EXPECT_EQ(grid.area()->text("codigo").trimmed(), QStringLiteral("B01"));
    EXPECT_TRUE(boxes.shown.back().text.contains("No hay un código igual o posterior a ZZ"));
    EXPECT_FALSE(workspace.softSeek());
}

TEST_F(MasterWindows, TheNameIsEditedInPlaceOnlyUnderRightFive) {
    for (const char right : {'S', 'N'}) {
        SCOPED_TRACE(right);
        appState().W_DATOS = QString(50, QLatin1Char(right));
        QPointer<gui::ReportWindow> window = A_CC();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->definition().columns.at(1).editable, right == 'S');
        EXPECT_FALSE(window->definition().columns.at(0).editable);
        window->salir();
        EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    }
}
