#pragma once

// The cash-flow window "FLUJO DE CAJA ": the six periods of the work table tmpfc (alias TMPFC, which the
// dashboard shows too), a daily, weekly or monthly choice, the chart of the running total and the
// drill-downs into the account statement. Closing the window leaves tmpfc open for the dashboard.

#include "analysis/c_fluj_compute.h"

#include <functional>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// Opens the window (it deletes itself when it closes) and returns it; null when tmpfc cannot be opened.
gui::ReportWindow* C_FLUJ();

// Fills tmpfc for the kind of period from the start date and sets the cash-flow fields of the application
// state and the chart hand-over. The currency is accepted and not used (amounts are in local currency). With
// a window and grid it also relabels the period columns, refreshes the grid and draws the chart.
void CALFC(int currency, int kind, const QDate& start, gui::ReportWindow* window = nullptr,
           gui::GridView* grid = nullptr);

// Enter on a row: the statement of the row's account, pending lines up to the end of the sixth period;
// a saved edit there recomputes the window when the statement closes.
void XCAMBIO(gui::ReportWindow& window, gui::GridView& grid);

// Prints tmpfc through the template "kvtfc", titled by the period dates and the currency.
void IMPFC(gui::GridView& grid);

} // namespace tandoril::analysis
