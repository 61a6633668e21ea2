#pragma once

// The balances per business unit: for a range of unit codes, every unit's voucher lines month by month
// as credit minus debit, a heading row for each first-level unit with units in the list and, on request,
// each unit's concepts. No widgets, no tables opened and no application state here: the window reads the
// state into the options and hands over the query runner and the unit mirror's rows.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "statements/aclarow.h"
#include "statements/businessunits.h"

#include <QString>
#include <vector>

namespace tandoril::statements {

struct SccOptions {
    QString from = QString(kUnitWidth, u' '); // W_CC1
    QString to = QString(kUnitWidth, u' ');   // W_CC2
    int period = 1;                           // 1: month values; any other: running values
    int level = 1;                            // 2: each unit's concept rows under it
    bool monthMode() const { return period == 1; }
    bool withConcepts() const { return level == 2; }
};

// A range the statement reads: both codes given and the last not before the first (compared at full
// width by the collation).
bool isUnitRange(const QString& from, const QString& to);

// Every line of every unit from the first code to the last, months "00" to "13", with its account's
// concept, ordered by unit and account. Both codes bound, at their full width.
sql::Statement sccQuery(const SccOptions& options);

enum class SccRowKind { Heading, Unit, Concept };

struct SccRow {
    SccRowKind kind = SccRowKind::Unit;
    AclaRow row;
    bool operator==(const SccRow&) const = default;
};

struct SccStatement {
    std::vector<SccRow> rows; // in the order shown
    AclaAmounts footers{};    // the sums of the unit rows, T_APE .. T_DIC
    Decimal total;            // T_TOT: the sum of the unit rows' totals (0 in running mode)
    bool operator==(const SccStatement&) const = default;
};

// The statement from the query's rows, in the order shown: under each first-level heading its units in
// code order, each unit followed by its concepts (in the order the lines give them) before the next
// unit, so a first-level unit with lines of its own stands under its heading with its concepts before its
// sub-units. Each line counts debe - haber (a dollar line times its rate), kept to two decimals; a row
// shows the negative of its sums. Month mode adds a line to its month, running mode to its month and
// every later one up to December; month "13" is not shown. The concept rows of a unit merge the lines of
// one concept code compared at full width; lines without concept form a row of their own, kNoConcept.
SccStatement sccStatement(const sql::RecordSet& lines, const SccOptions& options,
                          const std::vector<BusinessUnit>& units);

// The whole run, the lines read chunk by chunk through the stream: a blank or reversed range, or a
// failed query, gives no rows and zero footers.
SccStatement computeScc(const SccOptions& options, const std::vector<BusinessUnit>& units,
                        const sql::Stream& stream);

// The rows as tmpacla holds them.
std::vector<AclaRow> sccTableRows(const SccStatement& statement);

// The total of a unit and its sub-units in month mode: the sum of the totals of the unit rows whose code
// begins with the unit's code (its trailing blanks dropped), as the operating result by unit sums the
// lines of the unit and its sub-units. Lines of the closing month "13" are not in it.
Decimal unitAndSubUnitsTotal(const SccStatement& statement, const QString& unit);

} // namespace tandoril::statements
