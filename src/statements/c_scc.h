#pragma once

// The balances per business unit window ("SALDO POR UNIDAD DE NEGCIO", menu "Gestión de Negocio" >
// "&Saldo por U.Negocio"): a range of units month by month, with footers, a row chart on Enter and the
// print "kvtsun".

#include "output/brwbtnbar.h"
#include "statements/c_scc_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::statements {

inline const QString kSccTitle = QStringLiteral("SALDO POR UNIDAD DE NEGCIO");
inline const QString kSccTemplate = QStringLiteral("kvtsun");

// What a window keeps from its opening: its period mode (month values; no control of the window changes
// it) and the currency name of its titles.
struct SccWindowOptions {
    int period = 1;
    QString currencyName; // CMONEDAD
};

// The menu entry: opens the window with an empty grid and returns at once. Each open window has a work
// table of its own ("tmpscc", "tmpscc2"...), so a second window or the balances per account never refill
// the rows it shows. Null when the table cannot be opened (a message says why).
gui::ReportWindow* C_SCC(output::ReportRunner runner = output::reporteRunner());

// Fills the window's table for the range and concept choice with the window's own period mode, writes
// the footers and draws the first row's chart. A blank or reversed range empties the grid, zeroes the
// footers and the chart. Returns the statement shown.
SccStatement CALSCC(gui::ReportWindow& window, const SccOptions& options, const QString& currencyName);

// The print of the window's rows through "kvtsun" with a closing line of the footers' totals.
void IMPCC2(gui::ReportWindow& window, const output::ReportRunner& runner = output::reporteRunner());

// The unit mirror of the work folder (zep_cc) in code order; none when it cannot be read.
std::vector<BusinessUnit> workFolderUnits();

} // namespace tandoril::statements
