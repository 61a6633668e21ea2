#pragma once

// The one-year shift of the voucher dates: each of the six date columns of zep_vou moves 365 days later
// where it is after 01/10/1970, so that the empty dates (stored as 01/01/1970) stay. The days are added as
// dates, in each kind's own date arithmetic.

#include "platform/sql/connection.h"
#include "platform/sql/statement.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tandoril::services {

// The date columns of zep_vou that move, in the order they are updated.
QStringList shiftedDateColumns();

// The six updates; `after` is the condition literal of 01/10/1970 for the company's kind (FECHASQL2).
std::vector<sql::Statement> yearShiftStatements(sql::Kind kind, const QString& after);

} // namespace tandoril::services
