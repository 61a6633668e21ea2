#pragma once

// The statement format's window "FORMATO DE BALANCE" (menu "Tablas" / "Balance"): the book table zep_epg
// kept on the master-table frame over its mirror, which the mirror loader refills when the window opens.

#include "masters/u_epg_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::masters {

gui::ReportWindow* U_EPG();
// The entry dialog "DatosEpg": adding, or modifying the current row's caption and formula.
void EDITEPG(gui::GridView& grid, bool adding = false);
void DELEPG(gui::GridView& grid);
// Prints the format through the template "kvtepg".
void LISTEPG(gui::GridView& grid);

namespace u_epg {
// A cell edited in the grid: selector "1" the caption, "2" the formula; saved to the books, then to the
// mirror. False when refused.
bool GRABADATO(const QString& value, const QString& field, gui::GridView* grid);
} // namespace u_epg

} // namespace tandoril::masters
