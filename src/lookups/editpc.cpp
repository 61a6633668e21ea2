/*
 * The partner entry takes both its arguments and uses neither.
 */
#include "lookups/editpc.h"

namespace tandoril::lookups {

void EDITPC(LookupLabel* label, bool newRow) {
    Q_UNUSED(label);
    Q_UNUSED(newRow);
}

} // namespace tandoril::lookups
