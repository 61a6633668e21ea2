#pragma once

// The balances per account: the posting accounts of a code range with their opening and the twelve months
// of the working year from the month totals of the chart (zep_plan), monthly or accumulated, in local
// currency or dollars, optionally with a row per business unit under each income or expense account, in
// the management view (accounts of classes 6, 7 and 9 change sign, with a total) or the accounting view
// (debit minus credit as booked). No widgets, no tables opened, no application state.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "statements/aclarow.h"
#include "statements/businessunits.h"

#include <QString>
#include <vector>

namespace tandoril::statements {

struct ClacOptions {
    QString from;                                // W_PLAN1
    QString to;                                  // W_PLAN2
    int currency = 1;                            // 1 local currency, 2 dollars
    int period = 1;                              // 1 monthly movements, 2 accumulated balances
    int level = 1;                               // 2: business-unit rows under income and expense accounts
    int view = 1;                                // 1 management, 2 accounting
    QString workingMonth = QStringLiteral("12"); // W_MMES as the window opened: later months stay zero
    bool dollars() const { return currency == 2; }
    bool monthly() const { return period == 1; }
};

// A range the window reads: both codes given and the last not before the first (collation order).
bool isAccountRange(const QString& from, const QString& to);
// A working month the window runs with: "00" to "13".
bool isClacMonth(const QString& month);

// The posting-level accounts of the range with any debit or credit in months 00 to 13 in the currency, in
// code order, with the month columns of the currency. Both codes bound.
sql::Statement clacAccountsQuery(const ClacOptions& options);
// The lines of one account that carry a business unit, up to the working month, by unit (both bound).
sql::Statement clacUnitLinesQuery(const QString& account, const QString& workingMonth);

// The rows: per account its row, and with level 2 and an account of class "G" or "P" its unit rows after
// it. `units` is the unit mirror (the first-level unit of a unit is the unit of its first two
// characters). Each account's lines are read chunk by chunk through `unitLines`; a failed unit query
// gives that account no unit rows.
std::vector<AclaRow> clacRows(const sql::RecordSet& accounts, const ClacOptions& options,
                              const std::vector<BusinessUnit>& units, const sql::Stream& unitLines);

// The whole run: a blank or reversed range or a working month outside "00".."13" reads nothing and gives
// no rows; a failed accounts query gives none. The accounts through `query`, the unit lines through
// `stream`.
std::vector<AclaRow> computeClac(const ClacOptions& options, const std::vector<BusinessUnit>& units,
                                 const sql::Query& query, const sql::Stream& stream);

} // namespace tandoril::statements
