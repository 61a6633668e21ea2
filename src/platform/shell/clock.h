#pragma once

#include <QDate>
#include <QDateTime>

namespace tandoril::shell {

// The one clock of the program: the working month, "today" of the reports and every date default come from
// here. Tests set it; nothing else reads the system clock for a computation.
QDate today();
QDateTime now();

// Fixes the clock at a moment (tests); an invalid moment gives the system clock back.
void setClock(const QDateTime& fixed);

} // namespace tandoril::shell
