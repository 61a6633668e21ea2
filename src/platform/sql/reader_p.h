#pragma once

// Shared by the connection kinds: value conversion between Qt SQL and record sets.

#include "platform/sql/connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <string_view>
#include <vector>

namespace tandoril::sql::detail {

// A number as the engines write it ("-12.30", "5", "1.5e-3"); more than ten decimals are rounded half away
// from zero. Nothing else is a number.
std::optional<Decimal> parseNumber(std::string_view text);
// "yyyy-mm-dd" (a time may follow); the zero date and anything else give the empty date.
QDate parseIsoDate(std::string_view text);

// How one result column is read besides the value's own type.
struct ColumnPlan {
    int padWidth = 0;      // a text shorter than this is filled with blanks (fixed-width text)
    bool isDate = false;   // a text of the form yyyy-mm-dd is a date (SQLite keeps dates as text)
    bool isNumber = false; // a text is a number (Qt hands exact decimals over as text)
};

// Reads every remaining row of an executed query into `result` (a failure on the way, such as a lost
// connection, makes it a failed result). `plans` may be shorter than the column list.
void readAll(QSqlQuery& query, const std::vector<ColumnPlan>& plans, Result& result, const QString& source);

// How a QVariant of that type holds an integer: not at all, signed (booleans too), or unsigned 64 bits.
enum class IntegerKind { None, Signed, Unsigned };
IntegerKind integerKind(int typeId);

// The parameter as the given kind takes it (decimals, empty dates, booleans).
QVariant bindable(const QVariant& value, Kind kind);
bool bindAll(QSqlQuery& query, const QVariantList& params, Kind kind);

Error errorFrom(const QSqlError& error, const QString& source);

// A unique name for a QSqlDatabase connection of this process.
QString nextConnectionName();

} // namespace tandoril::sql::detail
