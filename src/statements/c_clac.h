#pragma once

// The balances per account window ("SALDO POR CUENTAS"): no menu item opens it. The accounts of a range
// with their opening and twelve months, a bar chart of a row's months and the print "gnsc1".

#include "output/brwbtnbar.h"
#include "statements/c_clac_compute.h"

namespace tandoril::gui {
class ReportWindow;
}

namespace tandoril::statements {

inline const QString kClacTitle = QStringLiteral("SALDO POR CUENTAS");
inline const QString kClacTemplate = QStringLiteral("gnsc1");

// Opens the window, its grid empty until "PROCESAR", and returns at once. The working month and the
// currency name are read when it opens and kept. Each open window has a table of its own ("tmpacla",
// "tmpacla2"...). Null when the table cannot be opened (a message says why).
gui::ReportWindow* C_CLAC(output::ReportRunner runner = output::reporteRunner());

// Fills the window's table with the options, draws the first row's chart (twelve zeros when there is
// none). Returns the rows shown.
std::vector<AclaRow> CALACLA(gui::ReportWindow& window, const ClacOptions& options,
                             const QString& currencyName);

// The print of the window's table through "gnsc1" from its first row, three blank titles.
void IMPACLA2(gui::ReportWindow& window, const output::ReportRunner& runner = output::reporteRunner());

} // namespace tandoril::statements
