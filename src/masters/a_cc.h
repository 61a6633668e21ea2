#pragma once

// The business units' window "UNIDADES DE NEGOCIO" (menu "Tablas" / "&Unidades de Negocio "): the book
// table zep_cc kept on the master-table frame, its mirror refilled when the window opens.

#include "masters/a_cc_compute.h"

#include <QString>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::masters {

// Refills the mirror and opens the window, or brings the open one to the front.
gui::ReportWindow* A_CC();
// The entry dialog "DatosCc": adding, or modifying the current row.
void EDITCC(gui::GridView& grid, bool adding = false);
// Asks (naming the voucher lines that use the unit), then deletes the current row.
void DELCC(gui::GridView& grid);
// Asks for a code and goes to the first one equal to it or following it.
void SEEKCC(gui::GridView& grid);
// Prints the units through the template "kvtune".
void LISTCC(gui::GridView& grid);

namespace a_cc {
// A name edited in the grid (field selector 1): saved to the books, then to the mirror. False when refused.
bool GRABADATO(const QString& value, int field, gui::GridView* grid);
} // namespace a_cc

} // namespace tandoril::masters
