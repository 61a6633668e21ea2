#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace tandoril::gui {

// Where a chart of a kind stands in a window of that size (its client area, below the title bar the
// window manager draws), compared as a prefix: "pie1" top right, "pie2" below it, "barra" bottom left,
// "tlargo" across the lower part, anything else below the grid right of the filter panel. These are the
// window's own proportions; the caller keeps the chart inside the window.
QRect chartRect(const QString& kind, const QSize& area);

// Keeps a child at the rectangle `rect` gives for its parent's size: now and after every resize of the
// parent, so that a window laid out for one size follows when the window manager or the user gives it
// another. The rectangle is kept inside the parent. A second call replaces the first.
void keepPlaced(QWidget& child, std::function<QRect(const QSize&)> rect);

} // namespace tandoril::gui
