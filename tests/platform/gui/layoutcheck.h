#pragma once

#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "support/printers.h"
#include "support/waitfor.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <gtest/gtest.h>

namespace tandoril::testing {

// What a window shows of a grid column is all of it: the width the grid's delegate needs for every row's
// cell and for the heading.
inline void expectColumnsShowTheirData(const gui::GridView& grid, const QString& where) {
    const gui::GridModel& model = grid.model();
    // The rows are formatted (as scrolling to them does) and the grid makes its room.
    for (int row = 0; row < model.rowCount(); ++row)
        model.data(model.index(row, 0));
    QCoreApplication::processEvents();
    QStyleOptionViewItem option;
    option.initFrom(&grid.table());
    option.font = grid.table().font();
    const QFontMetrics metrics(grid.table().font());
    for (int c = 0; c < model.columnCount(); ++c) {
        const int width = grid.table().columnWidth(c);
        EXPECT_GE(width, metrics.horizontalAdvance(model.columns()[static_cast<std::size_t>(c)].heading))
            << where.toStdString() << ": heading of column " << c;
        for (int row = 0; row < model.rowCount(); ++row) {
            // What the grid's own delegate needs to draw the cell uncut.
            const QModelIndex index = model.index(row, c);
            const int needed = grid.table().itemDelegate()->sizeHint(option, index).width();
            if (needed > width) {
                ADD_FAILURE() << where.toStdString() << ": column " << c << " row " << row << " \""
                              << model.data(index).toString().toStdString() << "\" needs " << needed
                              << ", has " << width;
                break;
            }
        }
    }
}

// The window's visible parts stand inside its client area and none covers another; a part with child
// parts of its own that are named in `inner` is checked the same way inside itself. Every grid shows its
// columns' data.
inline void expectLaidOut(const QWidget& window, const QString& where, const QStringList& inner = {}) {
    std::vector<const QWidget*> parts;
    for (const QObject* object : window.children()) {
        const auto* part = qobject_cast<const QWidget*>(object);
        if (part == nullptr || !part->isVisibleTo(&window) || part->isWindow() || part->width() <= 0 ||
            part->height() <= 0 || part->objectName() == QLatin1String("procesando"))
            continue;
        parts.push_back(part);
    }
    const QRect area(QPoint(0, 0), window.size());
    const auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName())
            .toStdString();
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(area.contains(parts[i]->geometry()))
            << where.toStdString() << ": " << name(parts[i]) << " at " << parts[i]->geometry().x() << ","
            << parts[i]->geometry().y() << " " << parts[i]->width() << "x" << parts[i]->height()
            << " outside " << area.width() << "x" << area.height();
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << where.toStdString() << ": " << name(parts[i]) << " over " << name(parts[j]);
        }
        if (const auto* label = qobject_cast<const QLabel*>(parts[i])) {
            EXPECT_GE(label->width(), label->sizeHint().width())
                << where.toStdString() << ": \"" << label->text().toStdString() << "\" cut";
        }
        if (inner.contains(parts[i]->objectName()))
            expectLaidOut(*parts[i], where + QStringLiteral(" / ") + parts[i]->objectName());
        if (const auto* grid = qobject_cast<const gui::GridView*>(parts[i]))
            expectColumnsShowTheirData(*grid, where + QStringLiteral(" / ") + grid->objectName());
    }
}

} // namespace tandoril::testing
