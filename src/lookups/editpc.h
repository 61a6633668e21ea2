#pragma once

#include "lookups/lookupfield.h"

namespace tandoril::lookups {

// The partner entry that the new-partner code "*" of the partner lookups opens on the emptied partner
// table. It records nothing: the table stays empty, so the lookup's fields become blank.
void EDITPC(LookupLabel* label, bool newRow);

} // namespace tandoril::lookups
