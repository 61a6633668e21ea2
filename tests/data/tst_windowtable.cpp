// A window's own work table: the first free one per open window ("tmpsbco" under "TMPsbco", then
// "tmpsbco2" under "TMPsbco2"), made from its layout when missing, emptied, filled, reopened shared with
// its order at the first row, and a failure shown once; the table a grid shows found from the grid.

#include "data/windowtable.h"
#include "appstate/appstate.h"
#include "data/worktables.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;

namespace {

class WindowTableTest : public ::testing::Test {
protected:
    WindowTableTest() { tandoril::testing::guiApp(); }
    ~WindowTableTest() override { ws.closeAll(); }

    QTemporaryDir dir;
    xbase::Workspace ws;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

void fillNames(xbase::WorkArea& area, const QStringList& names) {
    for (const QString& name : names) {
        ASSERT_TRUE(area.tryAppend());
        area.setText("nombre", name);
    }
}

} // namespace

TEST_F(WindowTableTest, EachOpenWindowGetsATableOfItsOwn) {
    const data::WindowTable first = data::freeWindowTable("tmpsbco", "TMPsbco", dir.path());
    EXPECT_EQ(first.alias, QStringLiteral("TMPsbco"));
    EXPECT_EQ(first.path, dir.filePath("tmpsbco"));
    ASSERT_NE(data::openEmptied(ws, first), nullptr); // made from the layout
    EXPECT_TRUE(ws.tableExists(first.path));

    gui::ReportWindowDefinition def;
    def.alias = first.alias;
    gui::ReportWindow window(def, ws);
    const data::WindowTable second = data::freeWindowTable("tmpsbco", "TMPsbco", dir.path());
    EXPECT_EQ(second.alias, QStringLiteral("TMPsbco2"));
    EXPECT_EQ(second.path, dir.filePath("tmpsbco2"));
    EXPECT_EQ(second.layout, QStringLiteral("tmpsbco"));
}

// The table a window's grid shows is the file its window opened, whatever the alias; a grid that shows none
// yet names its alias's file in the work folder.
TEST_F(WindowTableTest, TheTableAGridShowsIsTheFileItsWindowOpened) {
    tandoril::testing::AppStateScope scope;
    appState().TMPRUTA = dir.path();
    ASSERT_TRUE(QDir(dir.path()).mkdir("otra"));
    const data::WindowTable opened{"TMPSCC2", dir.filePath("otra/tmpscc2"), "tmpacla"};
    ASSERT_NE(data::openEmptied(ws, opened), nullptr);
    gui::ReportWindowDefinition def;
    def.alias = opened.alias;
    const gui::ReportWindow window(def, ws);
    const data::WindowTable shown = data::shownWindowTable(window.grid(), "tmpacla");
    EXPECT_EQ(shown.alias, QStringLiteral("TMPSCC2"));
    EXPECT_EQ(shown.path, dir.filePath("otra/tmpscc2"));
    EXPECT_EQ(shown.layout, QStringLiteral("tmpacla"));

    def.alias = QStringLiteral("TMPsbco3");
    const gui::ReportWindow none(def, ws);
    EXPECT_EQ(data::shownWindowTable(none.grid(), "tmpsbco").path, dir.filePath("tmpsbco3"));
}

TEST_F(WindowTableTest, FillEmptiesWritesAndReopensSharedInItsOrder) {
    const data::WindowTable table{"TMPsbco", dir.filePath("tmpsbco"), "tmpsbco"};
    for (const QStringList& names : {QStringList{"OLD"}, QStringList{"CAJA", "BANCO", "AHORRO"}}) {
        xbase::WorkArea* area = data::fillWindowTable(
            ws, table, [&](xbase::WorkArea& rows) { fillNames(rows, names); }, "nombre");
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->isExclusive());
        QStringList read;
        for (; !area->eof(); area->skip())
            read << area->text("nombre").trimmed();
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(read, sorted); // in the order's keys, none of the previous fill
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(WindowTableTest, AFailureIsShownOnce) {
    const data::WindowTable table{"TMPx", dir.filePath("missing/tmpsbco"), "tmpsbco"};
    EXPECT_EQ(data::fillWindowTable(ws, table, {}), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
}
