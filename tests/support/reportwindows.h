#pragma once

// Finding the report windows a test has opened, reading their grids as text, and waiting for them.

#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tandoril::testing {

// The shown report windows whose title begins with `titleStart`, in no particular order.
inline QList<gui::ReportWindow*> openReportWindows(const QString& titleStart) {
    QList<gui::ReportWindow*> result;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<gui::ReportWindow*>(widget))
            if (window->isVisible() && window->windowTitle().startsWith(titleStart))
                result << window;
    return result;
}

// The first of them; null when none is open.
inline gui::ReportWindow* openReportWindow(const QString& titleStart) {
    const QList<gui::ReportWindow*> windows = openReportWindows(titleStart);
    return windows.isEmpty() ? nullptr : windows.first();
}

// The first of them once one is shown; null, and a failure naming the title, when none came.
inline gui::ReportWindow* shownReportWindow(const QString& titleStart) {
    gui::ReportWindow* window = nullptr;
    EXPECT_TRUE(waitFor("a window titled \"" + titleStart.toStdString() + "...\"", [&] {
        window = openReportWindow(titleStart);
        return window != nullptr;
    }));
    return window;
}

// A cell of a grid as shown, trimmed.
inline QString gridCell(const gui::GridView& grid, int row, int column) {
    return grid.model().data(grid.model().index(row, column)).toString().trimmed();
}

// Types `typed` into a grid cell as a user does: the first key opens the cell's editor, the rest go into it
// and Return confirms; waits until the editor is gone. Gives what the editor held when Return was pressed
// ("no editor" when none opened).
inline QString typeInCell(gui::GridView& grid, int row, int column, const QString& typed) {
    grid.table().setCurrentIndex(grid.model().index(row, column));
    grid.table().setFocus();
    QTest::keyClicks(&grid.table(), typed.left(1));
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor.isNull())
        return QStringLiteral("no editor");
    QTest::keyClicks(editor, typed.mid(1));
    const QString held = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor("the cell's editor to close", [&editor] { return editor.isNull(); }));
    return held;
}

// The cells of a grid row as shown, trimmed.
inline QStringList gridRow(const gui::GridView& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.model().columnCount(); ++c)
        cells << gridCell(grid, row, c);
    return cells;
}

// The footers of every column of a grid, trimmed.
inline QStringList gridFooters(const gui::GridView& grid) {
    QStringList footers;
    for (int c = 0; c < grid.columnCount(); ++c)
        footers << grid.footer(c).trimmed();
    return footers;
}

// For waitFor: whether the grid has read its table again since this call (a computation refilled it, a
// window's first display computed it). Take it before the act that refills the grid.
inline std::function<bool()> gridRefilled(const gui::GridView& grid) {
    return [grid = QPointer<const gui::GridView>(&grid), before = grid.model().generation()] {
        return grid && grid->model().generation() != before;
    };
}

// Leaves every report window through "Salir" and waits until they are gone.
inline void closeReportWindows() {
    QList<QPointer<gui::ReportWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<gui::ReportWindow*>(widget)) {
            windows << window;
            window->salir();
        }
    EXPECT_TRUE(waitFor("the report windows to close", [&windows] {
        return std::ranges::all_of(windows, [](const auto& window) { return window.isNull(); });
    }));
}

} // namespace tandoril::testing
