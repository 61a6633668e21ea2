#pragma once

// The statement of cash flows by the row formulas of the company's format table zep_fe. The result stays
// in the local copy of the format table in the work folder, open under the alias "fe" on its first row;
// no window shows it.

namespace tandoril::statements {

// currency 1 = local currency, 2 = dollars; period 1 = the working month, any other value = from the start
// of the year to the working month. Sets the title CTEXTO and the period text T_A. A formula's fault is
// shown in a message and its row keeps the amount the lines gave it. False when a query failed or the
// local copy could not be written (the message has been shown).
bool CALFE(int currency, int period);

// Evaluates the formula of the current row of "fe" over the accounts table zep_plan3, filled anew for the
// currency, and stores the value in the row's monto. False, with a message, when the formula has a fault
// (the row keeps its amount) or there is no current row.
bool CALFE2(int currency);

} // namespace tandoril::statements
