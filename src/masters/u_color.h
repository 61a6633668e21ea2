#pragma once

// The colour dialog "color": the logged-in user's seven colours of entry dialogs, windows and grids and the
// height of the list font. No menu item opens it. A colour picked in it, and a restore of the defaults, take
// effect at once for the rest of the run; "Grabar" also stores them, with the height, in the user's row of
// zep_acc1, from which the next log-in reads them. Windows and dialogs opened afterwards use them.

#include "masters/u_color_compute.h"

class QDialog;
class QWidget;

namespace tandoril::masters {

// The dialog; true when saved.
bool U_COLOR(QWidget* parent = nullptr);

// Picks colour `number` (1..7) in the system colour chooser, starting at its current value; a cancelled
// chooser keeps it. The swatch is repainted.
void CAMBCOLOR(QDialog& dialog, int number, QWidget& swatch);

// Sets the seven colours and the height to the defaults, the list font to "Calibri" of that height, and
// repaints the dialog's swatches and height field.
void CAMBCOLOR0(QDialog& dialog);

} // namespace tandoril::masters
