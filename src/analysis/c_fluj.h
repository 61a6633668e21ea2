#pragma once

// The cash-flow window "FLUJO DE CAJA ": the six periods of the work table tmpfc (alias TMPFC, which the
// dashboard shows too), a daily, weekly or monthly choice, the chart of the running total and the
// drill-downs into the account statement. Closing the window leaves tmpfc open for the dashboard.

#include "analysis/c_fluj_compute.h"

namespace tandoril::gui {
class ReportWindow;
}

namespace tandoril::analysis {

// Opens the window (it deletes itself when it closes) and returns it; null when tmpfc cannot be opened.
// The window computes weekly from today in local currency at the day's rate, as they are when it opens.
gui::ReportWindow* C_FLUJ();

// The dashboard's form: fills tmpfc for the kind of period from the start date at the day's rate WX_TC
// and sets the cash-flow fields of the application state and the chart hand-over. The currency is
// accepted and not used (amounts are in local currency). `chunkRead`, when given, runs after each chunk of
// voucher lines while they are read (the dashboard paints there).
void CALFC(int currency, int kind, const QDate& start, const ChunkRead& chunkRead = {});
// The same with the cash flow of `options` already computed from lines the caller read itself (the
// dashboard reads them once for all its figures): tmpfc rewritten and the fields set as above.
void CALFC(const CashFlowOptions& options, const CashFlow& computed);

} // namespace tandoril::analysis
