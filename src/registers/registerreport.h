#pragma once

// The window both register reports share: the filter panel ("Pendientes ", the partner, the two dates),
// the grid of documents with its three footers, the running-total chart, the template print and the bar.
// R_LC2 and R_LV2 open it for their register.

#include "output/brwbtnbar.h"
#include "registers/registerreport_compute.h"

#include <QDate>

namespace tandoril {
struct AppState;
}

namespace tandoril::gui {
class GridView;
class ReportWindow;
class FilterValues;
} // namespace tandoril::gui

namespace tandoril::registers {

// What the window keeps from the application state as it opens: the register's VAT account and the
// panel's first dates (1 January of the company's year, today).
struct RegisterWindowOptions {
    Register kind = Register::Purchases;
    QString taxAccount;
    QDate from, to;
};
RegisterWindowOptions registerWindowOptions(Register kind, const AppState& state, const QDate& today);

// The options of one computation: the window's own, with the panel's values.
RegisterOptions registerOptions(const RegisterWindowOptions& window, const gui::FilterValues& filters);

// Opens the register's window (it deletes itself when it closes); null when its work table cannot be
// opened (a message says why). Each open window has a work table of its own ("tmplc", "tmplc2", ...).
gui::ReportWindow* openRegisterReport(Register kind);

// Fills the window's work table, titles the window, sets the three footers and draws the chart. A blank
// VAT account says so and leaves the grid empty. Returns the figures shown.
RegisterSummary computeRegisterReport(gui::ReportWindow& window, gui::GridView& grid,
                                      const RegisterOptions& options);

// Prints the grid's table through the register's template, ordered by its index, with the titles " ",
// " " and the local currency's name.
void printRegisterReport(gui::GridView& grid, Register kind, const output::ReportRunner& runner);

} // namespace tandoril::registers
