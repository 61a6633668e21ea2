#pragma once

// What the business-unit statements' windows share besides their unit field: a date cell.

#include "platform/xbase/field.h"

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

// A date field of the row as a date (shown dd/mm/yyyy), blank for the empty date.
xbase::FieldValue dateCell(const xbase::WorkArea& row, const char* field);

} // namespace tandoril::statements
