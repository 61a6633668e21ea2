#pragma once

// Finding the report windows a test has opened, and reading their grids as text.

#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"

#include <QApplication>
#include <QStringList>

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

// The cells of a grid row as shown, trimmed.
inline QStringList gridRow(const gui::GridView& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.model().columnCount(); ++c)
        cells << grid.model().data(grid.model().index(row, c)).toString().trimmed();
    return cells;
}

} // namespace tandoril::testing
