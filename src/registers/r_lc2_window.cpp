// The purchases report's entry functions over the register window.

#include "registers/r_lc2.h"

#include "registers/registerreport.h"

namespace tandoril::registers {

gui::ReportWindow* R_LC2(QWidget* /*mainFrame*/) {
    return openRegisterReport(Register::Purchases);
}

// The options are copied so that the kind can be forced to purchases: whatever register the
// caller's options carry, the query, the row rules and the window title follow this one, and the
// caller's object stays unchanged.
RegisterSummary CALLC(gui::ReportWindow& window, gui::GridView& grid, const RegisterOptions& options) {
    RegisterOptions purchases = options;
    purchases.kind = Register::Purchases;
    return computeRegisterReport(window, grid, purchases);
}

void LISTLC(gui::GridView& grid, const output::ReportRunner& runner) {
    printRegisterReport(grid, Register::Purchases, runner);
}

} // namespace tandoril::registers
