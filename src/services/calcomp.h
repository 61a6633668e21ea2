#pragma once

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::services {

// The purchase register of the working month W_MMES (purchase VAT account VALIVAC) into the work table
// TMPLC, ordered by type, date, series and number, on its first row. Null when the account is blank or a
// step failed; the message has been shown.
xbase::WorkArea* CALCOMP();

} // namespace tandoril::services
