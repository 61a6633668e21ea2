#pragma once

// The operating result of a business unit ("RESULTADO OPERACIONAL", menu "Gestión de Negocio" >
// "&Resultado Operacional"): the unit's result by concept in the window's own table tmpccs, with the "%"
// column against the window's own base, the pie of the expenses and the result, and the detail of a
// concept's lines (tmpccd) with a running balance per account.

#include "output/brwbtnbar.h"
#include "statements/c_bal_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::statements {

// Opens the window and returns at once (it deletes itself when it closes). Each open window has tables of
// its own ("tmpccs" under "TMPccs", then "tmpccs2" under "TMPccs2"...). Null when its table cannot be
// opened (a message says why).
gui::ReportWindow* C_BAL();

// PROCESAR: the statement of the unit (ten characters; blank shows "Debe ingresar un Centro de Costos" and
// leaves the window as it was), written to the window's table, with the pie titled `title`. Returns the
// statement shown.
UnitResult CALCC(gui::ReportWindow& window, const QString& unit, const QString& title);

// The detail of a row: the lines of the concept `item` of the unit, in a detail window titled `title`.
gui::ReportWindow* DATOSCC(const QString& unit, const QString& item, const QString& title);

// "Reporte": the statement through "kvtro" (titles: the base with seven decimals, the window's title, " "),
// and the detail through "kvgnr1d" (titles " ", the detail's title, " ").
void IMPACC(gui::GridView& grid, const QString& title, const Decimal& base,
            const output::ReportRunner& runner = output::reporteRunner());
void IMPCCD(gui::GridView& grid, const QString& title,
            const output::ReportRunner& runner = output::reporteRunner());

} // namespace tandoril::statements
