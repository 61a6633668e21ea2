#pragma once

// The business-unit assignment of posted lines: the voucher lines of income and expense accounts (the
// account's result class cru not blank) that have no unit yet, and the write of one line's unit, addressed
// by the line's key alone.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QString>
#include <optional>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::masters {

inline constexpr int kUnitWidth = 10;

// The lines to assign, of every month, by account, origin and voucher number.
sql::Statement unassignedLinesQuery();

// Writes the lines into the open table (the layout of tmpcob, open exclusively), emptied first; a missing
// partner or account name is a blank.
void writeUnassignedLines(xbase::WorkArea& table, const sql::RecordSet& lines);

// What a row shows: "Documento" (the first 20 characters of the document kind, a blank, the number), "Monto"
// (the absolute value of debit minus credit) and "Voucher" (origin, "/", the number in 5 characters).
QString lineDocument(const QString& doc, const QString& numero);
text::Decimal lineAmount(const text::Decimal& debe, const text::Decimal& haber);
QString lineVoucher(const QString& origin, long long number);

// The unit a chosen code gives a line: the code in ten characters, or ten blanks for a code shorter than 3
// characters once trimmed (a first-level unit, or none).
QString unitToWrite(const QString& code);

// The update of one line's unit, by its key. A unit other than blanks is written only while the books hold
// it (a unit deleted meanwhile changes nothing). None for a blank key.
std::optional<sql::Statement> unitAssignment(const QString& mtv, const QString& unit);
// The line's unit as the books hold it after the update.
sql::Statement lineUnitQuery(const QString& mtv);

// The outcome of an assignment; `message` tells the user why it was refused (empty when the runner has
// already shown the database's words).
struct UnitAssignmentResult {
    bool ok = false;
    QString message;
};

// Writes the unit to the line through the runner: the update, then the line read back, so that only a unit
// the books took counts as written. Refused when the key is blank, the line is no longer in the books or
// the unit is not (or no longer) a unit of the books.
UnitAssignmentResult assignUnit(const sql::Query& query, const QString& mtv, const QString& unit);

} // namespace tandoril::masters
