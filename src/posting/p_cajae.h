#pragma once

// The petty-cash book "CAJA CHICA": the movements of one cash account in the working month with an opening
// row and a running balance; its entry dialog adds, changes and deletes whole petty-cash vouchers. No menu
// item opens it: P_CAJAE is called from code.

#include "output/brwbtnbar.h"
#include "posting/p_cajae_compute.h"
#include "posting/p_cajae_entry_compute.h"

#include <QString>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::posting {

// Opens the window and returns at once (it deletes itself when it closes). The company's parameters of the
// book are read once, now; the account field starts on the default cash account. Null when they cannot be
// read or the work table cannot be opened (a message says why).
gui::ReportWindow* P_CAJAE();

// "PROCESAR": fills the window's table with the book of the account for the window's month, sets the
// footers and refreshes the grid. Returns the book shown (none when a query failed).
std::optional<PettyCashBook> FCAJA(gui::ReportWindow& window, const QString& account);

// "Reporte ": asks "Listar" from the last replenishment or the whole month, copies those rows of the last
// fill into the table "tmp" of the current folder and prints it through "gfcaj" with the account's name as
// third title.
void IMPCAJA(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

// Saves an entry as a whole voucher of the petty-cash origin: `number` 0 posts a new voucher, numbered from
// the origin's counter, at the day's rate as the window opened; any other number replaces the lines of
// the grid's current voucher in one transaction (the current row must pass entryRefusal). A refusal (an
// unbalanced voucher, a closed month, another origin, the database's words) is shown and changes nothing.
// The book is filled again afterwards. True when the voucher was posted.
bool saveEntry(gui::GridView& grid, const PettyCashEntry& entry, int number);

// The entry dialog "cajadet": mode "A" a new voucher, "C" the voucher of the grid's current row, loaded from
// the books. "Grabar" saves it through saveEntry with the dialog still open, so that a voucher refused or not
// posted keeps what was typed; a voucher saved unchanged is not posted again, so the books stay exactly as
// they were. The voucher date must fall in the working month and year. True when saved.
bool CAJADET(gui::GridView& grid, const QString& mode);

// Deletes the voucher of the grid's current row after the question (unless `ask` is false), in one
// transaction, when the row passes entryRefusal; the book is filled again. True when it was deleted.
bool CAJABORRA(gui::GridView& grid, bool ask = true);

} // namespace tandoril::posting
