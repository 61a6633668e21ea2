#pragma once

// The bank and cash balances window "SALDO  DE  BANCOS": a grid of the bank and cash accounts that moved
// in the working year, with footers, a bar chart of the local amounts and a drill-down to the statement
// of the row's concept. It has no filter panel and computes when it is first shown.

#include "analysis/r_sbco_compute.h"
#include "output/brwbtnbar.h"

class QWidget;

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// Opens the window and returns at once (it deletes itself when it closes); the frame argument is not used.
// Each open window has a work table of its own: the first one "tmpsbco" under the alias "TMPsbco", a
// second one opened meanwhile "tmpsbco2" under "TMPsbco2", and so on, so that neither refills nor closes
// the rows the other shows. Returns null when the work table cannot be opened (a message says why).
gui::ReportWindow* R_SBCO(QWidget* mainFrame = nullptr);

// Fills the window's work table with the window's options (the day's rate WX_TC as the window opened),
// sets the three footers and draws the chart. Returns the figures shown.
BankBalances CALSBCO(gui::ReportWindow& window, gui::GridView& grid, const BankBalanceOptions& options);

// Prints the grid's table through the template "kvtbco", three blank titles, no index.
void IMPSBCO(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

// The drill-down of a row: the account statement of the row's concept (PANTECAR). A row without concept
// has no statement and says so.
void openBankStatement(const EcarOptions& statement);

} // namespace tandoril::analysis
