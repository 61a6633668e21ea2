#pragma once

// The statement of cash flows laid out by the company's own format table zep_fe: one row per format row,
// filled from the cash-flow item `fe` of the voucher lines, then the rows with a formula over account
// balances, then the subtotal rows by code. Everything here runs without widgets and without the
// application state: the caller reads the state into the options, hands over the query runner and the
// account balances, and writes the rows into the local copy of the format table.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

using text::Decimal;

// What one computation works with.
struct CashFlowFormatOptions {
    int currency = 1;     // 1 local currency, 2 dollars
    int period = 1;       // 1 the working month; any other value from the start of the year to it
    QString month;        // the working month W_MMES, "01".."12"
    Decimal rate = 1;     // the day's rate WX_TC
    QString currencyName; // CMONEDAD, the local currency's name in titles
};

// A row of the local copy of the format table (alias fe).
struct CashFlowFormatRow {
    QString cuenta; // the item code, 4 characters
    QString nombre;
    Decimal monto;
    QString cta2;
    QString orden; // 1 character; blank when the format row has none
    QString cta;   // the formula; blank for most rows
    QString sbs;
    bool operator==(const CashFlowFormatRow&) const = default;
};

// "FLUJO DE EFECTIVO SOLES MENSUAL ", "FLUJO DE EFECTIVO DOLARES ACUMULADO ".
QString cashFlowFormatTitle(const CashFlowFormatOptions& options);

// The format rows in the order orden, cuenta.
sql::Statement cashFlowFormatQuery();
// One row per record (from its first row), amount 0.
std::vector<CashFlowFormatRow> cashFlowFormatRows(const sql::RecordSet& format);

// The voucher lines with a cash-flow item: of the working month, or of every month up to it (the opening
// month among them) for the period from the start of the year.
sql::Statement cashFlowItemLinesQuery(const CashFlowFormatOptions& options);
// What one line adds to its item's row: debe - haber (each at two decimals), converted at the day's rate
// where the statement's and the line's currencies differ. The line's own rate is not used.
Decimal cashFlowLineAmount(const CashFlowFormatOptions& options, const QString& moneda, const Decimal& debe,
                           const Decimal& haber);
// Adds the lines (from the record set's first row) to the first row of their item; a line whose item has
// no row adds nothing.
void addCashFlowItemLines(std::vector<CashFlowFormatRow>& rows, const sql::RecordSet& lines,
                          const CashFlowFormatOptions& options);

// An account of zep_plan3, the accounts table filled for the statement's currency.
struct AccountBalance {
    Decimal debe00, haber00; // opening month
    Decimal debe, haber;     // working month
    Decimal debeA, haberA;   // accumulated before the working month
};
// The account of that code, or nullopt when the table does not have it.
using AccountBalances = std::function<std::optional<AccountBalance>(const QString& code)>;

// The outcome of a row formula: its value, or why it has none.
struct FormulaValue {
    enum class Fault { None, MissingAccount, Invalid };
    Decimal value;
    Fault fault = Fault::None;
    QString element; // the account element as written ("C1011") or the formula's unreadable rest
    bool ok() const { return fault == Fault::None; }
};

// Evaluates a row formula: "C" + account (its balance at the end of the working month) and "A" + account
// (its opening balance), each as an absolute value at two decimals, numbers, + - * / ^ and parentheses,
// blanks ignored. "^" binds tighter than "*" and "/", which bind tighter than "+" and "-"; each level
// applies from left to right; "+" and "-" also stand as signs. A division by zero gives 0. The evaluation
// stops at the first account that is missing. A value beyond the room of an amount is invalid.
FormulaValue evaluateCashFlowFormula(const QString& formula, const AccountBalances& balances);

// The message a formula's fault shows for the row of that item code; empty when it has none.
QString cashFlowFormulaMessage(const QString& code, const QString& formula, const FormulaValue& value);

// The subtotal rows, walking the rows in order: "..99" the section, ".999" the group, "999." every row
// except the items beginning "F2", "9999" every row.
void applyCashFlowSubtotals(std::vector<CashFlowFormatRow>& rows);

struct CashFlowFormat {
    std::vector<CashFlowFormatRow> rows;
    QStringList messages; // the formulas' faults, in row order
    bool ok = false;      // false when a query failed (the runner has said why)
};

// The whole statement: the format rows, the lines added through the stream, each formula row evaluated
// (a row whose formula has a fault keeps the amount the lines gave it) and the subtotals. `balances` is
// asked for only when a row has a formula; `fillBalances` runs once before the first formula and false
// from it stops the formulas (their rows keep their amounts).
CashFlowFormat computeCashFlowFormat(const CashFlowFormatOptions& options, const sql::Query& query,
                                     const sql::Stream& stream, const std::function<bool()>& fillBalances,
                                     const AccountBalances& balances);

// Empties the open table (it must be open exclusively) and writes the rows in order.
void writeCashFlowFormat(xbase::WorkArea& table, const std::vector<CashFlowFormatRow>& rows);

} // namespace tandoril::statements
