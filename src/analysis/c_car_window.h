#pragma once

// The parts of the account statement's windows that other code and the tests drive directly.

#include "analysis/c_car_compute.h"
#include "data/windowtable.h"
#include "output/brwbtnbar.h"

namespace tandoril::gui {
class FilterValues;
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// The statement table of a new window: "tmpecar" under "TMPECAR" unless an open window shows it, else
// "tmpecar2" under "TMPECAR2" and so on, in the work folder.
data::WindowTable freeEcarTable();

// What a computation leaves beside its table: the titles and the chart of the running balance.
struct EcarResult {
    EcarTitles titles;
    QStringList labels; // "         1", "         2"...
    QList<double> balances;
    bool ok = false; // false when the table could not be filled
};

// Fills a statement table from the books: titles and chart fields of the application state (CTEXTO,
// CTEXTO2, CTEXTO3, T_A, VTIPY, WDATS), the lines read in chunks from the company connection (as CSQL
// runs them, no slot keeping them) at the day's rate WX_TC, then the table open shared on its due-date
// order at its first row.
EcarResult CALECAR(const EcarOptions& options, xbase::Workspace& workspace, const data::WindowTable& table);

// CALECAR with a statement window: fills the window's own table, showing its first screen of rows as soon
// as their balances are final while the rest is read, refreshes its grid and draws the chart of the running
// balance (when the window has a chart).
void CALECAR(const EcarOptions& options, gui::ReportWindow& window);

// The statement C_CAR's filter panel asks for.
EcarOptions statementOptions(const gui::FilterValues& filters);

// The books' side of an edit of a line, through CSQL (a refusal shown by it): false when refused or for
// the opening row. And the line's own description in the books (a blank when it cannot be read).
bool updateVoucherLine(const QString& mtv, const QDate& dueDate, const QString& description);
QString voucherLineDescription(const QString& mtv);

// Saves an edit of the grid's current line: the books first, then the row (when its lock is granted) and
// W_CAMBIO. A refused update (the database's message shown) or the opening row changes nothing: false.
bool saveLineEdit(gui::GridView& grid, const QDate& dueDate, const QString& description);

// IMPECAR through another report runner.
void IMPECAR(gui::GridView& grid, const output::ReportRunner& runner);

} // namespace tandoril::analysis
