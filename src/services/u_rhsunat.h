#pragma once

// The fee-receipt import: the tax authority's text file of fee receipts into the books, every paid receipt
// of the working month as one voucher of three lines (expense, withholding, payable) of the import's origin,
// an issuer that is not yet a partner added to zep_pc. No menu entry or window opens it.

#include "services/u_rhsunat_compute.h"

#include <QString>

namespace tandoril::services {

// Asks for the file ("Seleccionar el Archivo") and imports it.
void U_RHSUNAT();

// Imports the file at `path` into the open company: its size and line count against `limits` before its
// lines are read, its checks first (a refusal shows every fault found and posts nothing), then each receipt
// in a transaction of its own, a new issuer made a partner in its voucher's (a refusal of that row alone
// leaves the receipt posted, and the summary says so), a message for each line the import cannot take,
// "Proceso terminado" and a summary of what was posted, what may be and what not, and why. A failure that
// would repeat for every receipt after it ends the posting there, saying what was posted and which was the
// first receipt not posted, or the one that may be in the books when its commit's answer was lost.
FeeReceiptImport importFeeReceipts(const QString& path, const FeeReceiptLimits& limits = {});

} // namespace tandoril::services
