#pragma once

// The account classification's window "CLASIFICAR CUENTAS" (menu "Tablas" / "&Clasificar Cuentas"): the
// posting accounts with movement in a table of the window's own, each account's four codes set through a
// dialog, saved to the books and then to that table. The chart's mirror that the lookups read is never
// emptied or refilled while the window is open; "Salir" reloads it so that it carries the new codes.

#include "masters/a_pcc_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::masters {

gui::ReportWindow* A_PCC();
// The dialog "SeleImp12" for the current account (a row that is not a posting account is left alone).
void EDITPCC(gui::GridView& grid);
// Prints the accounts through the template "kvtclacu".
void LISTPCC(gui::GridView& grid);

} // namespace tandoril::masters
