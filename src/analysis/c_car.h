#pragma once

// The account statement: the lines of one account, a group of accounts or a concept, by due date, with
// a running balance in local currency. Two windows share one computation and one work table "tmpecar":
// the drill-down PANTECAR, opened from other windows' rows, and the stand-alone C_CAR.

#include "analysis/c_car_compute.h"

#include <QDate>
#include <QString>
#include <functional>

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// What the drill-down statement is asked for: the statement (see EcarOptions) and what runs when the
// window closes after at least one saved edit (the cash flow's XCAMBIO recomputes through it).
struct StatementRequest {
    EcarOptions options;
    std::function<void()> closedAfterEdit;
};

// Opens the drill-down statement and returns at once (the window deletes itself when it closes). Returns
// the window, or nullptr when its table could not be opened.
gui::ReportWindow* PANTECAR(const StatementRequest& request);

// The positional form, for the callers that have not moved to the request:
//   mode       1 historic (every line), 2 pending (open documents only)
//   code       account code, concept code, or "Banco     ", "x Cobrar  ", "x Pagar   ", 10 blanks
//   name       shown in the title
//   stateText  bill status name for the title; "TODOS       " leaves it out
//   from, to   due-date range, both inclusive
//   status     bill status code (ecar); a value beginning with a blank selects every status
//   currency   1 local, 2 dollars (only the opening row's currency mark depends on it)
//   partner    15 characters: a partner code, 15 blanks for every partner, or "000..." for concept mode
gui::ReportWindow* PANTECAR(int mode, const QString& code, const QString& name, const QString& stateText,
                            const QDate& from, const QDate& to, const QString& status, int currency,
                            const QString& partner, std::function<void()> closedAfterEdit = {});

// Opens the stand-alone statement window "ESTADO DE CUENTA" with its filter panel.
gui::ReportWindow* C_CAR();

// The edit dialog of the grid's current line (due date and description); true when the user saved.
bool MODMC(gui::GridView& grid);

// Prints the statement shown in the grid through the template "kvtdet".
void IMPECAR(gui::GridView& grid);

} // namespace tandoril::analysis
