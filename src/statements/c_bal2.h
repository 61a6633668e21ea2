#pragma once

// The expenses by business unit ("GASTOS POR UNIDADES DE NEGOCIO"): no menu item opens it. The lines of
// an account prefix over a date range summed by unit in soles or dollars in the window's own table
// tmpccs, each row's share of the total, the pie of the units, and the lines of a unit (or of all units,
// "Todos los Códigos") with a running balance per unit.

#include "output/brwbtnbar.h"
#include "statements/c_bal2_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::statements {

inline const QString kBal2Title = QStringLiteral("GASTOS POR UNIDADES DE NEGOCIO");

// Opens the window and returns at once (it deletes itself when it closes): the dates default to 1
// January of the working year and today, read when it opens. Each open window has tables of its own
// ("tmpccs", "tmpccs2"...). Null when its table cannot be opened (a message says why).
gui::ReportWindow* C_BAL2(output::ReportRunner runner = output::reporteRunner());

// PROCESAR: the statement of the options (a blank account shows "Debe ingresar una Cuenta" and leaves the
// window as it was; a reversed range gives the fixed rows at zero and an empty pie), written to the
// window's table. Returns the statement shown.
UnitExpenses CALCC2(gui::ReportWindow& window, const UnitExpenseOptions& options);

// The window's title line of a run (CTEXTO): the account, its name and the currency.
QString unitExpenseTitle(const UnitExpenseOptions& options, const QString& accountName,
                         const QString& currencyName);

// The detail of a row: asks "Todos los Códigos" and opens the lines of the unit `item` (no) or of every
// unit (yes), titled "GASTOS POR UNIDADES DE NEGOCIO".
gui::ReportWindow* DATOSCC2(const UnitExpenseOptions& options, const QString& item,
                            output::ReportRunner runner = output::reporteRunner());
// The detail window over the lines C_CUEN2 writes into the first free tmpccd.
gui::ReportWindow* C_CUEN2(const UnitExpenseOptions& options, const QString& item, bool allUnits,
                           output::ReportRunner runner = output::reporteRunner());

// "Reporte ": the statement through "gngus" (titles: the total, the run's title, the currency name or
// "Dolares") and the detail through "gngud" (three titles " ").
void IMPACC2(gui::GridView& grid, const QString& title, const Decimal& total, const QString& currency,
             const output::ReportRunner& runner = output::reporteRunner());
void IMPCCD2(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

} // namespace tandoril::statements
