#pragma once

// The receivables and payables aging "CUENTAS VENCIDAS Y VIGENTES POR COBRAR" (POR PAGAR): one row per
// partner over eight day buckets, the closing rows, a bar chart of the bucket totals and a drill-down to
// the partner's open lines. It has no filter panel and computes as of today when it is first shown.

#include "analysis/r_ad_compute.h"
#include "output/brwbtnbar.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// Opens the window for the kind "C" (receivables) or anything else (payables) and returns at once. Each
// open window has a work table of its own ("tmpag", "tmpag2"...), so a receivables and a payables window
// open side by side keep their own rows. Null when the table cannot be opened (a message says why).
gui::ReportWindow* R_AD(const QString& kind);

// Fills the window's table for the options, draws the chart and returns the figures shown.
Aging CALAG(gui::ReportWindow& window, gui::GridView& grid, const AgingOptions& options);

// Prints the grid's table through "kvtcxp" in its order.
void IMPAG(gui::GridView& grid, AgingSide side, const output::ReportRunner& runner = output::reporteRunner());

// The drill-down of the grid's current row on the window's side: the partner's open lines (PANTECAR). A
// row without partner says so and opens nothing.
void openAgingStatement(gui::GridView& grid, AgingSide side, int currency);

} // namespace tandoril::analysis
