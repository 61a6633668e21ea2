#pragma once

// The parts of the account statement's windows that other code and the tests drive directly.

#include "analysis/c_car_compute.h"
#include "output/brwbtnbar.h"

namespace tandoril::gui {
class FilterValues;
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// The statement table of a new window: "tmpecar" under "TMPECAR" unless an open window shows it, else
// the first of "tmpecar2", "tmpecar3"... free (created in the work folder with the same layout), so that
// two statements shown at once never share rows and the "Salir" of one keeps the other's.
EcarTable freeEcarTable(xbase::Workspace& workspace);

// CALECAR with a statement window: fills the window's own table, refreshes its grid and draws the chart
// of the running balance.
void CALECAR(const EcarOptions& options, gui::ReportWindow& window);

// The statement C_CAR's filter panel asks for.
EcarOptions statementOptions(const gui::FilterValues& filters);

// Saves an edit of the grid's current line: the books first, then the row (when its lock is granted) and
// W_CAMBIO. A refused update (the database's message shown) or the opening row changes nothing: false.
bool saveLineEdit(gui::GridView& grid, const QDate& dueDate, const QString& description);

// IMPECAR through another report runner.
void IMPECAR(gui::GridView& grid, const output::ReportRunner& runner);

} // namespace tandoril::analysis
