#pragma once

// The business units as the books keep them (zep_cc) and the voucher lines that use one.

#include "masters/maintenance_compute.h"

namespace tandoril::masters {

// zep_cc: codigo (the key) and nom; an added row writes both, a change the name.
BookTable unitBookTable();

// The row the entry dialog gives: the code in upper case, the name as typed; only the name when modifying.
MasterRow unitRow(const QString& code, const QString& name, bool adding);

// The voucher lines (zep_vou) that name the unit.
sql::Statement unitUsageQuery(const QString& unit);
// Their count from the query's rows; 0 when none came.
int unitUsageCount(const sql::RecordSet* rows);
// The delete question's note for a unit that `lines` voucher lines use; empty for none.
QString unitUsageNote(int lines);

} // namespace tandoril::masters
