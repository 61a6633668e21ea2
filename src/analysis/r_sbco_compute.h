#pragma once

// The bank and cash balances: one row per bank or cash account that moved in the working year, labelled
// by the account's concept, with its balance in its own currency and in local currency at the day's rate.
// The balances come from the month totals of the chart of accounts (zep_plan), months 00 to 12.
// Everything here runs without widgets and without the application state: the window reads the state into
// the options and hands over the query runner.

#include "analysis/c_car_compute.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// What one computation works with: the day's selling rate WX_TC.
struct BankBalanceOptions {
    Decimal rate = 1;
};

// A row of the work table tmpsbco.
struct BankBalanceRow {
    QString cuenta; // the account's concept code (icg), not the account code
    QString nombre; // the concept's name; blank when the concept has none
    Decimal montos; // balance in local currency (0 for a dollar account)
    Decimal montod; // balance in dollars (0 for a local-currency account)
    Decimal monto;  // the balance in local currency, at two decimals
    bool operator==(const BankBalanceRow&) const = default;
};

// The footers: T_NETO1 the dollars, T_NETO2 the local currency, T_NETO3 both in local currency (the sum
// of the unrounded conversions, so it may differ from the column's sum by a cent or so).
struct BankBalanceTotals {
    Decimal dollars;
    Decimal local;
    Decimal total;
    bool operator==(const BankBalanceTotals&) const = default;
};

struct BankBalances {
    std::vector<BankBalanceRow> rows;
    BankBalanceTotals totals;
};

// The one query over the chart of accounts and the concepts: every account flagged bank or cash (cta 'B')
// whose code's first two characters sort at or below "10", at any level, in account order, with its year
// sums of months 00 to 12 (the closing month 13 is not counted).
sql::Statement bankBalanceQuery();

// The rows of the query's record set (from its first row): accounts whose four year sums add up to more
// than zero. A dollar account (sd "S") takes debed - haberd, converted at the rate; any other account
// debe - haber. NULL sums count as zero.
BankBalances bankBalanceRows(const sql::RecordSet& accounts, const Decimal& rate);

// Runs the query through the runner (a failure is shown by it) and computes the rows. A failed query gives
// no rows and zero totals.
BankBalances computeBankBalances(const BankBalanceOptions& options, const sql::Query& query);

// Empties the open work table (it must be open exclusively) and writes the rows in order.
void writeBankBalances(xbase::WorkArea& table, const BankBalances& balances);

// The chart: one point per row, labelled by the concept's name (without its padding), valued by the row's
// local amount.
QStringList bankBalanceLabels(const BankBalances& balances);
QList<double> bankBalanceValues(const BankBalances& balances);

// The due-date range of the drill-down: from the first day of the working month of the working year to
// today. A month code outside "01".."12" ("00" opening, "13" closing) takes January or December; a year
// that is not a number takes today's year.
struct BankBalancePeriod {
    QDate from;
    QDate to;
};
BankBalancePeriod bankBalancePeriod(const QString& year, const QString& month, const QDate& today);

// The account statement a row opens: the lines of all bank and partner accounts of the row's concept
// (concept mode, partner "000"), historic mode, every status, due in the period. A row without concept
// (blank code) has no statement: a blank code would list every partner's lines instead.
bool hasBankStatement(const QString& conceptCode);
EcarOptions bankStatementOptions(const QString& code, const QString& name, const BankBalancePeriod& period,
                                 int currency);

} // namespace tandoril::analysis
