#pragma once

// What the business-unit statements' windows share besides their unit field: the work table a grid shows
// (for the print's copy and the refill) and a date cell.

#include "data/windowtable.h"
#include "platform/xbase/field.h"

#include <QString>

namespace tandoril::gui {
class GridView;
}
namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

// The table the grid shows, as its window made it (its file without extension), of the given layout; the
// grid's alias in the work folder when the grid shows none.
data::WindowTable shownTable(const gui::GridView& grid, const QString& layout);

// A date field of the row as a date (shown dd/mm/yyyy), blank for the empty date.
xbase::FieldValue dateCell(const xbase::WorkArea& row, const char* field);

} // namespace tandoril::statements
