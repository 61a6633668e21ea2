#pragma once

#include <QString>

namespace tandoril::data {

// Moves ODBF to its first row whose `mtv` begins with `key` (the system's text equality; an empty key matches
// any row, a NULL `mtv` none), or to its end.
void ANDAAL(const QString& key);

} // namespace tandoril::data
