#pragma once

// The monthly operating result of a business unit ("RESULTADO OPERACIONAL MENSUAL", menu "Gestión de
// Negocio" > "&Resultado Operacional Mensual"): the rows of the operating result with one column per
// month up to the working month the window opened with, the bar chart of the monthly result, and the
// detail of a concept's lines in date order.

#include "output/brwbtnbar.h"
#include "statements/c_tavin_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::statements {

// Opens the window for the working month W_MMES as it is now and returns at once (it deletes itself when
// it closes); each open window has tables of its own. Null when its table cannot be opened.
gui::ReportWindow* C_TAVIN();

// PROCESAR: the statement of the options' unit (blank: "Debe ingresar un Centro de Costos", nothing
// changes; a working month outside "00".."13": a message and the fixed rows at zero), written to the
// window's table, with the bar chart titled `title`. Returns the statement shown.
UnitResult CALCCX(gui::ReportWindow& window, const MonthlyResultOptions& options, const QString& title);

// The detail of a row: the lines of the concept `item`, in date order.
gui::ReportWindow* DATOSCCX(const MonthlyResultOptions& options, const QString& item);

// "Reporte": the statement through "kvtrom" (titles " ", the window's title, the currency text) and the
// detail through "kvgnr2d" (titles " ", the detail's title, the currency text).
void IMPACCX(gui::GridView& grid, const QString& title, const QString& currency,
             const output::ReportRunner& runner = output::reporteRunner());
void IMPCCDX(gui::GridView& grid, const QString& title, const QString& currency,
             const output::ReportRunner& runner = output::reporteRunner());

} // namespace tandoril::statements
