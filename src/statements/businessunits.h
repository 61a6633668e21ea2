#pragma once

// Business units as the unit statements read them: the local copy of zep_cc in code order, the
// first-level units among them and the amount of a voucher line in either currency. No widgets, no
// application state.

#include "platform/sql/recordset.h"
#include "platform/text/decimal.h"

#include <QString>
#include <functional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

using text::Decimal;

// A unit code is compared at its full width, trailing blanks included: "01" is "01        ".
inline constexpr int kUnitWidth = 10;
QString unitCode(const QString& code);

// The name of the row that gathers the lines of accounts without concept.
inline const QString kNoConcept = QStringLiteral("Sin concepto");

struct BusinessUnit {
    QString code; // as stored, 10 characters
    QString name;
    bool operator==(const BusinessUnit&) const = default;
};

// A first-level unit has blanks in positions 3 and 4 ("01", "A"); its sub-units begin with its first two
// characters.
bool isFirstLevelUnit(const QString& code);

// The rows of the unit mirror (fields codigo and nom) in code order, by the collation.
std::vector<BusinessUnit> readBusinessUnits(xbase::WorkArea& mirror);

// The name of the unit with exactly that code (full width), blank when the list lacks it.
QString unitName(const std::vector<BusinessUnit>& units, const QString& code);

// The first-level units, in list order, for which `hasMember(prefix)` says some listed code begins with
// their first two characters: the heading rows of a statement by unit.
std::vector<BusinessUnit> headingUnits(const std::vector<BusinessUnit>& units,
                                       const std::function<bool(const QString& prefix)>& hasMember);

// The amount of the current or given voucher line in the statement's currency, rounded half away from zero
// to two decimals: `debe` - `haber` (or `haber` - `debe` when creditMinusDebit). In local currency
// (currency 1) a dollar line ("D") is multiplied by its rate; in dollars (2) a local line ("S") is divided
// by it, a rate of 0 giving 0. Other lines are taken as they are.
Decimal lineAmount(const Decimal& debe, const Decimal& haber, const QString& moneda, const Decimal& tc,
                   int currency, bool creditMinusDebit);

// Column readers of a record set by row: a NULL text is blank, a NULL number zero.
QString textAt(const sql::RecordSet& rows, qsizetype row, int column);
Decimal numberAt(const sql::RecordSet& rows, qsizetype row, int column);

} // namespace tandoril::statements
