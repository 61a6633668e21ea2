#pragma once

#include "platform/xbase/field.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::gui {

// One column of a grid over a local table, declared once by the window that shows it: a row of the
// window's column table, {field, heading, second heading line, picture, width, totalled, colour}, with the
// rarer settings chained after it.
struct GridColumn {
    GridColumn(QString field, QString heading, QString heading2 = {}, QString picture = {}, int width = 0,
               bool totalled = false, std::optional<int> color = std::nullopt)
        : field(std::move(field)), heading(std::move(heading)), heading2(std::move(heading2)),
          picture(std::move(picture)), width(width), totalled(totalled), color(color) {}

    // The order (tag or index name) of the table that a click on the heading selects.
    GridColumn& sorted(QString order) {
        sortOrder = std::move(order);
        return *this;
    }
    // Edited in place; `saver` stores the typed text (else the grid writes the field under a row lock).
    GridColumn& editing(std::function<bool(xbase::WorkArea&, const QString&)> saver = {}) {
        editable = true;
        save = std::move(saver);
        return *this;
    }
    GridColumn& computed(std::function<xbase::FieldValue(const xbase::WorkArea&)> cell) {
        value = std::move(cell);
        return *this;
    }
    GridColumn& aligned(bool toTheRight) {
        right = toTheRight;
        return *this;
    }

    QString field;             // the table's field; may be empty when `value` gives the cell
    QString heading;           // first heading line
    QString heading2;          // second heading line; empty for a one-line heading
    QString picture;           // "@Z 999,999,999.99", "@!", "99"... (platform/text/picture.h)
    int width = 0;             // pixels; 0: from the picture, the field width and the heading
    bool totalled = false;     // the footer shows the column's total unless the window sets it
    std::optional<int> color;  // text colour, a Windows colour number; none: the grid's row text
    std::optional<bool> right; // right-aligned; none: numbers right, everything else left
    QString sortOrder;
    bool editable = false; // edited in place (F2, typing, or a double click)
    // A computed cell instead of the field (the field in upper case, its first 20 characters...); it reads
    // the table's current row.
    std::function<xbase::FieldValue(const xbase::WorkArea&)> value;
    // Saves an edited cell: called on the edited row with the typed text; false refuses it.
    std::function<bool(xbase::WorkArea&, const QString&)> save;
};

// Colours and font of a grid: the user's colours of the application state (Windows colour numbers).
struct GridStyle {
    int text = 8388608;        // WCOLOR1: headings and footers
    int background = 16119025; // WCOLOR4: the grid's empty area
    int rowText = 8388608;     // WCOLOR5
    int evenRow = 16119025;    // WCOLOR6: rows at an even position (the second, the fourth...)
    int oddRow = 16118984;     // WCOLOR7: rows at an odd position (the first, the third...)
    QFont font;
    bool wholeRow = true; // whole-row highlight with the current cell outlined; false: the cell alone
};

} // namespace tandoril::gui
