#pragma once

#include "platform/report/dataset.h"

#include <QString>

namespace tandoril::report {

// A value as a report prints it, without leading or trailing blanks (the item's alignment places it):
// - text without its trailing blanks; "@!" upper-cases it;
// - numbers with the field's decimals, or through a picture such as "@Z 999,999,999.99": digits '9' or
//   '#', group commas shown only between digits, the decimals of the picture; "@Z" leaves a zero blank; a
//   number too wide for its picture shows as asterisks;
// - dates as "dd/mm/yyyy", the empty date blank; logicals as "S" or "N".
QString formatValue(const Value& value, int decimals, const QString& picture);

} // namespace tandoril::report
