#pragma once

// The business-unit assignment "MANTENIMIENTO UNIDAD DE NEGOCIO" (menu "&Utilitarios" / "&Mantenimiento
// U.N."): the posted lines of income and expense accounts without a unit, on the master-table frame (no
// add, delete or search); the unit typed into a line's "C.C." cell is written to that line in the books,
// then to the grid.

#include "masters/p_mcc_compute.h"

#include <QString>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::masters {

// Reloads the unit mirror, lists the lines and opens the window, or brings the open one to the front. Null
// when the window could not open.
gui::ReportWindow* P_MCC();

// Checks a typed unit and leaves the unit to write in W_CC: blanks for a blank code or a first-level unit;
// a unit of the mirror as typed; otherwise the pick list of the units that begin with the typed text gives
// it. False (with a message) when the list was closed without a choice: the line is then left as it is.
bool XMCC(const QString& typed);

namespace p_mcc {
// With the selector "xx", writes the unit to the grid's current line: the books first (that line alone, by
// its key), then the local row; any other selector only refreshes the grid. False when nothing was written.
bool GRABADATO(const QString& unit, const QString& field, gui::GridView* grid);
} // namespace p_mcc

} // namespace tandoril::masters
