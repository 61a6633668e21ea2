#pragma once

// The petty-cash book: the lines of one cash account in the working month, one row per voucher line, after
// an opening row with the balance before the month, in date and voucher order with a running balance.
// Everything here runs without widgets and without the application state: the window reads the company's
// parameters into the options and hands over the query runner.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::posting {

using text::Decimal;

// The company's parameters of the book and its entry, read once when the window opens (one query of the
// zep_var row).
struct PettyCashSettings {
    QString cashAccount;      // cta19: the default cash account
    QString year;             // var5
    QString openingOrigin;    // toa
    QString taxName;          // codimp: the name of the value-added tax
    QString deductionName;    // var3: the name of the second fee-receipt deduction
    Decimal withholdingRate;  // pimp4
    QString origin;           // origen4: the origin of petty-cash vouchers
    QString deductionAccount; // cta15
    Decimal taxRate;          // pigv
    Decimal deductionRate;    // pimp42
    bool operator==(const PettyCashSettings&) const = default;
};
sql::Statement pettyCashSettingsQuery();
// The settings from the query's first row; none when there is no row.
std::optional<PettyCashSettings> pettyCashSettings(const sql::RecordSet& row);

// What one fill of the book works with.
struct PettyCashOptions {
    QString account;       // the cash account (10 characters)
    QString month;         // the working month "00".."13"
    QString year;          // the company's working year (zep_var.var5)
    QString openingOrigin; // the origin of the opening vouchers (zep_var.toa), left out of the book
};

// A row of the work table tmplma. Amounts are in the line's own currency.
struct PettyCashRow {
    int vou = 0;
    Decimal debe, haber, saldo;
    QString glosa, t;
    Decimal tc;
    QDate fecha;
    QString numero, doc;
    QDate fechad, fechav;
    QString rut, rs, moneda, tbien, mtv;
    bool operator==(const PettyCashRow&) const = default;
};

struct PettyCashBook {
    QString name;     // the account's name
    QString currency; // "S" local; "D" for an account kept in dollars (chart code sd "S")
    std::vector<PettyCashRow> rows;
    // The last replenishment in date order: the last row whose debit exceeds its credit (the opening row
    // when its balance is a debit), else the opening row. An index into rows.
    std::size_t lastReplenishment = 0;
};

// Whether a month code is one of "00" to "13".
bool validBookMonth(const QString& month);

// The opening row's date: the day before the first day of the working month of the year; "00" takes the
// last day of the year before, "13" (the closing) the last day of the year. A year that is not a number:
// the empty date.
QDate pettyCashOpeningDate(const QString& year, const QString& month);

// The account's row of the chart: name, dollar code and the debit and credit of the months before the
// working month in local currency (adebe, ahaber) and in dollars (adebed, ahaberd). None for a month code
// outside "00" to "13".
std::optional<sql::Statement> pettyCashAccountQuery(const QString& account, const QString& month);

// The month's lines of the account, the opening origin and exchange-difference lines (rate 0) left out,
// with the partner's name.
sql::Statement pettyCashLinesQuery(const PettyCashOptions& options);

// The book from the account's row (at its first row; none when the account is missing) and the lines:
// the opening row, the lines, sorted by date then voucher number (rows of one key keep their order), and
// the running balance.
PettyCashBook pettyCashBook(const sql::RecordSet& account, const sql::RecordSet& lines,
                            const PettyCashOptions& options);

// Sorts the rows after the opening row by date and voucher number and recomputes the running balance and
// the last replenishment.
void orderPettyCash(PettyCashBook& book);

// Runs both queries through the runner (a failure is shown by it). None when a query failed or the month
// code is not valid.
std::optional<PettyCashBook> computePettyCash(const PettyCashOptions& options, const sql::Query& query);

// Empties the open table (open exclusively) and writes the rows from `from` on, in order.
void writePettyCash(xbase::WorkArea& table, const PettyCashBook& book, std::size_t from = 0);

// The footers: the sums of the two amount columns and the last running balance.
struct PettyCashTotals {
    Decimal income, expense, balance;
    bool operator==(const PettyCashTotals&) const = default;
};
PettyCashTotals pettyCashTotals(const PettyCashBook& book);

// The account field: a code is offered to the lookup only when it begins with the default cash account's
// code (trimmed).
bool beginsWithDefaultCash(const QString& code, const QString& defaultAccount);

} // namespace tandoril::posting
