#pragma once

// The operating result of a business unit: every voucher line of the unit and of its sub-units summed by
// the concept (icg) of its account, laid out as income and expenses with their totals and the result
// ("Utilidad/Pérdida"). Amounts are credit minus debit: income positive, expenses negative. The monthly
// statement (c_tavin_compute.h) spreads the same rows over the months of the year; both are built here.
// No widgets, no application state: the window hands in its options and a query runner.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"
#include "statements/businessunits.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

using text::Decimal;

// January to December; the yearly statement keeps everything in the first.
inline constexpr int kResultMonths = 12;
using ResultAmounts = std::array<Decimal, kResultMonths>;

// A concept code as the statement's rows keep it (the work table's `item`): ten characters, blank-padded.
// Rows are matched on the whole padded code, so "70" never takes the lines of "7001".
QString conceptItem(const QString& code);

// A row of the sorted work table tmpccs.
struct ResultRow {
    QString pg;   // row group: "G0".."G9" income, "P0".."P9" expenses, "R1"/"R2" result, class + "1"
    QString item; // the concept code (padded); blank on the fixed rows and on "Sin concepto"
    QString nomi;
    ResultAmounts months{};

    Decimal total() const;
    bool isConcept() const { return pg.size() == 2 && pg[1] == u'1'; }
    bool operator==(const ResultRow&) const = default;
};

struct UnitResult {
    std::vector<ResultRow> rows; // in the sorted order: by pg, then item
    ResultAmounts income{};      // the lines of runs of class "G"
    ResultAmounts expense{};     // every other line

    Decimal incomeTotal() const;
    Decimal expenseTotal() const;
    // The share base: the income when the result is a profit, else the expenses (as a positive number).
    // Units whose lines cancel give zero, and then no row has a share.
    Decimal base() const;
};

// A line's amount in local currency: haber - debe, times its own rate tc (rounded to two decimals) when
// moneda is "D".
inline Decimal lineAmount(const Decimal& debe, const Decimal& haber, const QString& moneda,
                          const Decimal& tc) {
    return lineAmount(debe, haber, moneda, tc, 1, true);
}
// One side of a line in local currency: times tc, rounded to two decimals, when moneda is "D".
Decimal lineSide(const Decimal& side, const QString& moneda, const Decimal& tc);

// The "%" column: the row's share of the base as a positive number, to two decimals; none for a zero
// row or a zero base.
std::optional<Decimal> resultShare(const Decimal& amount, const Decimal& base);

// The lines of the unit and every unit whose code begins with it, every month "00" to "13", by unit and
// concept. The unit is bound as an escaped LIKE prefix.
sql::Statement unitResultQuery(const QString& unit);

// Which month (0 = January) a line adds to, from its mesv (blank when the lines have none).
using ResultMonthOf = int (*)(const QString& mesv);

// The statement from the lines, read a chunk at a time: runs of equal concept code (the `cuenta` column;
// NULL counts as blank), each run's class the `cru` of its first row. A run adds its amounts to the row of
// its concept (a concept met again, under another sub-unit, ends in one row) or appends one: pg = class +
// "1", the concept's name. Lines without concept get the row "Sin concepto" of their class. The eight
// fixed rows carry the headings, lines and totals; finish() gives the rows sorted.
class UnitResultBuilder {
public:
    explicit UnitResultBuilder(ResultMonthOf monthOf) : m_monthOf(monthOf) {}
    void add(const sql::RecordSet& lines); // from the record set's first row
    UnitResult finish();

private:
    struct Run {
        QString item;
        QString name;
        QString cls;
        ResultAmounts months{};
    };
    void closeRun();

    ResultMonthOf m_monthOf;
    std::vector<ResultRow> m_concepts;
    std::optional<Run> m_run;
    ResultAmounts m_income{};
    ResultAmounts m_expense{};
};

// The row builder's two steps, shared by the statements laid out in these rows: adds the row's amounts
// into the row of the same item (compared at full width) or appends it; sorts rows by pg (two characters),
// then item, by the collation, rows of equal keys keeping their order.
void mergeResultRow(std::vector<ResultRow>& rows, ResultRow row);
void sortResultRows(std::vector<ResultRow>& rows);

// The statement of one record set of lines.
UnitResult unitResultRows(const sql::RecordSet& lines, ResultMonthOf monthOf);

// The lines of a statement streamed through the runner into its rows. A failed query gives the fixed rows
// at zero, never part of the lines.
UnitResult streamUnitResult(const sql::Statement& statement, ResultMonthOf monthOf,
                            const sql::Stream& stream);

// The yearly statement: every line in the first month. A blank unit reads nothing and gives the fixed rows
// at zero.
UnitResult computeUnitResult(const QString& unit, const sql::Stream& stream);

// Writes the yearly rows into the open table (exclusively open): monto the total, monto2 its share of the
// base (zero when it has none).
void writeUnitResult(xbase::WorkArea& table, const UnitResult& result);

// The pie: the expense concepts and the result, in table order, by name and absolute amount.
QStringList unitResultLabels(const UnitResult& result);
QList<double> unitResultValues(const UnitResult& result);

// One line of the detail table tmpccd.
struct ConceptLine {
    QString cc, t, glosa, mesv, doc, numero, moneda, codigo, nombre, rs;
    int vou = 0;
    QDate fecha, fechad;
    Decimal tc, debe, haber, saldo;
    bool operator==(const ConceptLine&) const = default;
};

// The lines of one concept of the unit and its sub-units, by account and posting date. A blank item (the
// fixed rows and "Sin concepto") asks for the lines of accounts without concept, those missing from the
// chart included.
sql::Statement conceptLinesQuery(const QString& unit, const QString& item);
// The detail's rows, sides converted as lineSide says, codigo the account and nombre its name; the
// running balance (- debe + haber) starts again at each account.
std::vector<ConceptLine> conceptLines(const sql::RecordSet& lines);
std::vector<ConceptLine> computeConceptLines(const QString& unit, const QString& item,
                                             const sql::Query& query);

// The detail's running balance: - debe + haber, starting again at 0 whenever codigo differs from the
// previous line's.
void runningBalances(std::vector<ConceptLine>& lines);

// Writes detail rows into the open table (exclusively open), in order.
void writeConceptLines(xbase::WorkArea& table, const std::vector<ConceptLine>& lines);

} // namespace tandoril::statements
