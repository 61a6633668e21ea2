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

// Opens the stand-alone statement window "ESTADO DE CUENTA" with its filter panel.
gui::ReportWindow* C_CAR();

// The edit dialog of the grid's current line (due date and description); true when the user saved.
bool MODMC(gui::GridView& grid);

// Prints the statement shown in the grid through the template "kvtdet".
void IMPECAR(gui::GridView& grid);

} // namespace tandoril::analysis
