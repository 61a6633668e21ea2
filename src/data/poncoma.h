#pragma once

#include <QString>

namespace tandoril::data {

// One item of a value list: a comma, then the text between single quotes with every inner quote doubled
// (MariaDB sessions run without backslash escapes, so doubling quotes is the whole rule on every kind).
QString PONCOMA(const QString& text);

} // namespace tandoril::data
