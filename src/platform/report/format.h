#pragma once

#include "platform/report/dataset.h"

#include <QString>

namespace tandoril::report {

// A value as a report prints it: the grid's text of the value under the picture (platform/text/picture.h)
// without the blanks that place it, since the item's alignment does that: text loses its trailing blanks,
// every other value its blanks on both sides. A number without a template takes the field's decimals and
// as many places as it needs; the empty date prints blank.
QString formatValue(const Value& value, int decimals, const QString& picture);

} // namespace tandoril::report
