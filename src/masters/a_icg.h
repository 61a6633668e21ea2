#pragma once

// The concepts' window "CONCEPTOS" (menu "Tablas" / "Conceptos"): the book table zep_icg kept on the
// master-table frame over its mirror, which the mirror loader refills when the window opens.

#include "masters/a_icg_compute.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::masters {

gui::ReportWindow* A_ICG();
// The entry dialog "DatosTd": adding, or modifying the current row's name.
void EDITICG(gui::GridView& grid, bool adding = false);
void DELICG(gui::GridView& grid);
// Prints the concepts through the template "kvticg".
void LISTICG(gui::GridView& grid);

namespace a_icg {
// A name edited in the grid: saved to the books, then to the mirror. False when refused.
bool GRABADATO(const QString& value, const QString& field, gui::GridView* grid);
} // namespace a_icg

} // namespace tandoril::masters
