#pragma once

// The portfolio maintenance "MANTENIMIENTO DE CTAS POR COBRAR " / "... POR PAGAR ": the open lines of one
// receivable or payable account, each line's status, due date and description edited in "Datosecar". No
// menu item opens it: P_MCAR is called from code.

#include "posting/p_mcar_compute.h"

#include <QString>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::posting {

// Opens the window for kind "8" (receivables) or any other (payables); null when its table cannot be
// opened.
gui::ReportWindow* P_MCAR(const QString& kind);

// Edits the grid's current line: the books first (that line alone, by its key), then the row. True when
// saved; a refused update (the database's words shown) changes nothing.
bool MODMC(gui::GridView& grid);

// Saves an edit of the grid's current line as "Aceptar" does.
bool savePortfolioEdit(gui::GridView& grid, const QString& status, const QDate& due,
                       const QString& description);

} // namespace tandoril::posting
