#pragma once

// The open-document analysis window "ANALISIS DE DOCUMENTOS": a filter panel (account, partner, dates and
// the five selections), a grid of the partner-account lines with their running balances per account and
// partner, the footers of the local and dollar totals and the dollar total at the month's closing rate, a
// bar with the "Reporte" popup, the export and the window print, and a drill-down to the account statement
// of the row's account and partner.

#include "analysis/c_crd_compute.h"
#include "output/brwbtnbar.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// Opens the window and returns at once (it deletes itself when it closes); the grid stays empty until
// "PROCESAR". The working month, the working year and today are read once, here. A working month "13"
// (closing), or one that is no month code, opens no window and says why. Each open window has a work table
// of its own ("tmpadp" under "TMPadp", then "tmpadp2" under "TMPadp2", ...). Null when no window opened.
gui::ReportWindow* C_CRD();

// Fills the window's work table with the options as the lines are read, sets the three footers and
// returns the figures shown.
OpenDocumentTotals CALADP(gui::ReportWindow& window, gui::GridView& grid, const OpenDocumentOptions& options);

// Prints the grid's table through the template "icado", titled by the selection's heading, with the
// window's totals as the second title ("Saldo S/. ... Saldo US$ ...") and the closing value as the third.
void IMPADP(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

// Clears the typed-search text CADENA and puts the current table on its order 1 (n = 1) or 2 (any other n).
void INDICE(int n);

// The drill-down: the statement PANTECAR opens; a row without partner opens nothing and says so.
void openPartnerStatement(const EcarOptions& statement);

} // namespace tandoril::analysis
