#pragma once

#include <QString>

namespace tandoril::services {

// Whether the first file that matches `mask` (a folder and a name with "*" and "?", as "c:\x\*.zip"; by
// name order) has exactly `size` bytes; false when no file matches.
bool ESPITA(const QString& mask, qint64 size);

} // namespace tandoril::services
