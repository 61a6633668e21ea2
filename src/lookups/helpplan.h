#pragma once

#include "lookups/engine.h"

namespace tandoril::lookups {

// The chart-of-accounts lookup over the mirror zep_plan. `kind` chooses the accounts that pass ("1" posting
// partner accounts ... "9"; any other value every account), `slot` the result fields ("0" W_PLAN, P_TEXTO
// and W_SD; "1" to "3" W_PLAN1..3 and P_TEXTO1..3; any other value W_PLAN4, P_TEXTO4 and W_SD). Kind "6"
// also lists and accepts the codes "Banco     ", "x Cobrar  " and "x Pagar   ".
bool HELPPLAN(const QString& code, LookupLabel* label, const QString& kind, const QString& slot);

// Whether an account row passes the filter of a kind (WWCTA and WLARGO as set by the validation).
bool accountPasses(const xbase::WorkArea& row, const QString& kind);

// The family description HELPPLAN runs (for a kind and slot).
Family accountFamily(const QString& kind, const QString& slot);

} // namespace tandoril::lookups
