#pragma once

// The monthly income statement by the user's format (zep_epg): the SQL text it reads the books with and
// the arithmetic that turns the query rows into the statement's rows. No widgets, no tables and no
// application state here: the window (c_epg.h) hands in its options and a query runner and writes the
// rows into tmpepg.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

using text::Decimal;

// The options of one run: what the window computes with, the working month as it was when it opened.
struct EpgOptions {
    int period = 1;                              // 1: month values; any other: running values
    int level = 1;                               // 2: a row per business unit under each unit-kept account
    QString unit = QString(10, u' ');            // the business unit (W_CC); blank: all units
    QString workingMonth = QStringLiteral("12"); // W_MMES, "00" to "13": later months stay zero

    bool monthMode() const { return period == 1; }
    bool withUnitRows() const { return level == 2; }
    bool allUnits() const { return unit.trimmed().isEmpty(); }
};

// The opening (month "00") and the months January to December of a row.
inline constexpr int kEpgPeriods = 13;
using EpgAmounts = std::array<Decimal, kEpgPeriods>;
// The work table's month fields, in the order of EpgAmounts.
inline constexpr std::array<const char*, kEpgPeriods> kEpgMonthFields = {
    "ape", "ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "set", "oct", "nov", "dic"};

// One row of the statement, the fields of tmpepg it fills. Codes are kept as the work table stores them
// (14 characters, blank-padded), since the kind of a line is read from fixed character positions.
struct EpgRow {
    QString cuenta;  // the format line's code; a unit row: four blanks and the unit's code
    QString cuenta1; // the posting account that last added to the row (decides the sign)
    QString nombre;
    QString cta3; // a formula line's formula: codes joined by "+"
    QString rnf;
    EpgAmounts months{}; // [0] ape, [1] ene .. [12] dic
    Decimal tot;

    bool operator==(const EpgRow&) const = default;
};

// The code as tmpepg holds it: cut or padded to 14 characters.
QString epgCode(const QString& code);
// The line kinds, tested on the stored code.
bool isGroupLine(const QString& code);   // characters 4 and 5 blank (codes of three characters or fewer)
bool isFormulaLine(const QString& code); // characters 2 to 4 are "999"

// A working month code the statement can run with: "00" to "13".
bool isWorkingMonth(const QString& month);

// The format, read when the window opens.
sql::Statement epgFormatQuery();
// The format's rows with zero amounts, in the query's order; a NULL text is blank.
std::vector<EpgRow> formatRows(const sql::RecordSet& format);

// The amounts: without a unit one row per posting account with movement (its month totals in zep_plan);
// with a unit one row per voucher line of that unit and its sub-units up to the working month.
sql::Statement epgAmountsQuery(const EpgOptions& options);
// The lines of one posting account that carry a business unit, up to the working month, ordered by unit:
// the columns the unit rows are made of (cc, nom, mesv, debe, haber, moneda, tc). With a unit only the
// lines of that unit and its sub-units (codes beginning with it), as the amounts take them; a blank unit
// takes every unit.
sql::Statement epgUnitLinesQuery(const QString& account, const QString& workingMonth, const QString& unit);

// A query row's opening and month values. From the month totals: month mode debe - haber of each month;
// running mode each month adds its movement to the month before (the opening for January). From a
// voucher line (the unit query): debe - haber, times tc unless moneda is "S", in its month (month mode) or
// in it and every later month (running mode); lines of months "00" and "13" give nothing.
EpgAmounts accountAmounts(const sql::RecordSet& rows, bool monthMode);
EpgAmounts voucherAmounts(const sql::RecordSet& rows, bool monthMode);

// Adds a query row into its format line (appended at the end when the format lacks the code): the line
// takes the account and its rnf, the opening and every month up to the working month are added, each sum
// kept to two decimals as the work table keeps it. Returns the line's position.
std::size_t postAmounts(std::vector<EpgRow>& rows, const QString& code, const QString& name,
                        const QString& account, const QString& rnf, const EpgAmounts& amounts,
                        const QString& workingMonth);

// The unit rows of one account from its lines (epgUnitLinesQuery): one per unit, its lines' amounts
// (debe - haber, times tc when moneda is "D", each kept to two decimals) added in their month (month mode)
// or from their month to December (running mode).
std::vector<EpgRow> unitRows(const sql::RecordSet& lines, const QString& account, bool monthMode);

// Month mode: rows of accounts beginning with 6, 7, 8 or 9 change sign; tot is the signed sum of the
// opening and the months.
void applySigns(std::vector<EpgRow>& rows);
// Each group line, walked in code order, takes the sum of its own months and tot and those of the
// following lines with its first two characters (the opening is left as it was).
//   01 [10] 0101 [5] 0102 [2] 02 [0] 0201 [4]   ->   01 [17] ... 02 [4]
void sumGroups(std::vector<EpgRow>& rows);
// Each formula line, in code order, takes the sum of the lines its formula names: each term between "+"
// signs, exactly as written, names the first line in code order whose code begins with it (an empty term
// the first line of all); a trailing "+" adds nothing; an empty formula gives zero.
//   0999 "01+02" with 01 [17] and 02 [4]   ->   0999 [21]
void applyFormulas(std::vector<EpgRow>& rows);
// The terms of a formula as applyFormulas reads them.
QStringList formulaTerms(const QString& cta3);

// The whole statement from the format and the amounts query's rows: the rows in table order (the format,
// then the rows appended for codes the format lacks and the unit rows). Each run starts again from the
// format, and the unit rows of an account are read (epgUnitLinesQuery through `unitLines`; a failed or
// absent runner gives none) and made once, however many of its lines the query gave. Query rows without a
// format code (an account whose epg names no format line) are left out. `amounts` may be the rows
// `unitLines` handed out.
std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const sql::RecordSet& amounts,
                                     const EpgOptions& options, const sql::Query& unitLines);

// The same with every query through `query`: the amounts (a failed query gives the format's lines at
// zero), then the unit lines. A working month other than "00" to "13" reads nothing and gives the format's
// lines at zero.
std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const EpgOptions& options,
                                     const sql::Query& query);
// The same with each account's unit lines read through `unitLines` and summed a chunk at a time as they
// come, never held whole.
std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const EpgOptions& options,
                                     const sql::Query& query, const sql::Stream& unitLines);

// Writes the rows in order into the open work table (it must be open exclusively and empty).
void writeEpgRows(xbase::WorkArea& table, const std::vector<EpgRow>& rows);

} // namespace tandoril::statements
