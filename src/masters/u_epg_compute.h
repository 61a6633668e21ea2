#pragma once

// The statement format as the books keep it (zep_epg): the line code, its caption and, for a formula
// line, the codes of the lines it adds.

#include "masters/maintenance_compute.h"

namespace tandoril::masters {

// zep_epg: cuenta (the key), nombre and cta3; an added row writes the three, a change the last two.
BookTable formatBookTable();

// The row the entry dialog gives: the code in upper case when adding; the caption and the formula.
MasterRow formatRow(const QString& code, const QString& name, const QString& formula, bool adding);

} // namespace tandoril::masters
