#pragma once

// The expenses by business unit: the voucher lines of an account or account prefix over a date range
// summed by unit, in local currency or in dollars, one row per unit with a heading row for each first-level
// unit that has units in the list, the grand total and each row's share of it. Amounts are credit minus
// debit. The rows are the operating result's (c_bal_compute.h): pg "1" units and headings, "R1" the line
// of "=", "XX" the total. No widgets, no application state: the window hands in its options, the unit
// mirror's rows and a query runner.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "statements/businessunits.h"
#include "statements/c_bal_compute.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tandoril::statements {

struct UnitExpenseOptions {
    QString account; // W_PLAN: the account or prefix, as typed (blank reads nothing)
    QDate from;
    QDate to;
    int currency = 1; // NMONEDA: 1 local currency, 2 dollars
    bool dollars() const { return currency == 2; }
};

// A run reads the books only with an account and a range whose last date is not before its first.
bool isUnitExpenseRun(const UnitExpenseOptions& options);

// The lines of every account beginning with the prefix (bound as an escaped LIKE prefix) dated in the
// range (both bound), with the unit's name, by account and unit.
sql::Statement unitExpenseQuery(const UnitExpenseOptions& options);

struct UnitExpenses {
    std::vector<ResultRow> rows; // sorted by pg, then item; the amount in months[0]
    Decimal total;               // the sum of the units' amounts: the base of the shares
    bool hasUnits() const;       // rows "1" to chart
};

// The "%" column: the row's amount as a share of the total, a positive number to three decimals; none
// for a zero row or a zero total.
std::optional<Decimal> unitExpenseShare(const Decimal& amount, const Decimal& total);

// The statement from the lines, a chunk at a time: runs of equal unit (full width); a run whose first line
// has no unit is left out. A run adds its converted amounts (haber - debe, by the currency as lineAmount
// says) to the row of its unit or appends one (pg "1", the unit's code and name) and to the total.
// finish() adds the headings of the first-level units among `units` that have a listed unit beginning
// with their two characters (a first-level unit with lines of its own is then listed twice), the "R1" and
// "XX" rows, and sorts.
class UnitExpenseBuilder {
public:
    explicit UnitExpenseBuilder(int currency) : m_currency(currency) {}
    void add(const sql::RecordSet& lines); // from the record set's first row
    UnitExpenses finish(const std::vector<BusinessUnit>& units);

private:
    struct Run {
        QString unit;
        QString name;
        bool skipped = false;
        Decimal amount;
    };
    void closeRun();

    int m_currency;
    std::vector<ResultRow> m_units;
    std::optional<Run> m_run;
    Decimal m_total;
};

// The whole run through the stream; no run (isUnitExpenseRun) or a failed query gives the fixed rows at
// zero, never part of the lines.
UnitExpenses computeUnitExpenses(const UnitExpenseOptions& options, const std::vector<BusinessUnit>& units,
                                 const sql::Stream& stream);

// Writes the rows into the open table (exclusively open): monto the amount, monto2 its share (two
// decimals, zero when it has none).
void writeUnitExpenses(xbase::WorkArea& table, const UnitExpenses& expenses);

// The pie: the rows "1" in table order, by name and absolute amount.
QStringList unitExpenseLabels(const UnitExpenses& expenses);
QList<double> unitExpenseValues(const UnitExpenses& expenses);

// The detail: the lines of the prefix in the range, of the unit `item` only or, with allUnits, of every
// unit (those without one included), by unit and account; codigo the unit, nombre its name, the sides
// converted by the currency, the running balance starting again at each unit.
sql::Statement unitExpenseLinesQuery(const UnitExpenseOptions& options, const QString& item, bool allUnits);
std::vector<ConceptLine> unitExpenseLines(const sql::RecordSet& lines, int currency);
std::vector<ConceptLine> computeUnitExpenseLines(const UnitExpenseOptions& options, const QString& item,
                                                 bool allUnits, const sql::Query& query);

} // namespace tandoril::statements
