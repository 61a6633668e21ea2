#pragma once

// The receivables and payables aging: the open lines of the partner current accounts of one side spread
// over eight day buckets by due date, four overdue and four not yet due, one row per partner, then a
// separator row and the "TOTALES" row. Amounts are debe - haber in local currency (dollars at the day's
// rate), so receivables are normally positive and payables negative. Everything here runs without
// widgets and without the application state.

#include "analysis/c_car_compute.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

enum class AgingSide { Receivable = 1, Payable = 2 };

// What one computation works with: the side, the day the aging is computed for and the day's rate WX_TC.
struct AgingOptions {
    AgingSide side = AgingSide::Receivable;
    QDate today;
    Decimal rate = 1;
};

// The buckets in the order of the fields m90 .. m97: overdue 61 days or more, 31 to 60, 16 to 30, 0 to 15
// (due today included), then due in 1 to 15 days, 16 to 30, 31 to 60, 61 or more.
inline constexpr int kAgingBuckets = 8;
using AgingAmounts = std::array<Decimal, kAgingBuckets>;

// The bucket (0 for m90 .. 7 for m97) of a line `days` past its due date (negative: not yet due).
int agingBucket(qint64 days);

// How a row of the work table is marked in its field `bd`: partner rows blank, the closing rows with a
// mark of their own, so that the order "bd+codigo" keeps them last whatever the partner codes are.
enum class AgingRowKind { Partner, Separator, Totals };
QString agingMark(AgingRowKind kind);
AgingRowKind agingKind(const QString& mark);
// The work table's order: closing rows after every partner, partners by code.
inline const QString kAgingOrder = QStringLiteral("bd+codigo");

struct AgingRow {
    AgingRowKind kind = AgingRowKind::Partner;
    QString codigo; // the partner code; blank on the closing rows
    QString nombre; // the partner's name cut to 30 (blank when missing), "================" or "TOTALES"
    AgingAmounts buckets{};
    Decimal total;
    bool operator==(const AgingRow&) const = default;
};

struct Aging {
    std::vector<AgingRow> rows; // the partner rows listed, then the two closing rows
    AgingAmounts totals{};      // the bucket totals, as on the "TOTALES" row
};

// The open lines (settlement month blank) of the side's partner current accounts, the side's account kind
// bound as a value, by partner.
sql::Statement agingQuery(AgingSide side);

// The rows from the lines: a line in dollars counts at the rate; a line with rate 0 or an amount that rounds
// to zero is left out; an empty due date counts as 01/01/1970. Each partner's bucket is the sum of its
// lines at two decimals, and the bucket totals are the sums of those rounded amounts, so "TOTALES" adds up
// from the rows. A partner whose buckets add up to zero is not listed, though its amounts stay in the
// totals.
Aging agingRows(const sql::RecordSet& lines, const AgingOptions& options);

// The same rows from lines that come a chunk at a time, in the query's order.
class AgingAccumulator {
public:
    explicit AgingAccumulator(AgingOptions options) : m_options(std::move(options)) {}
    void add(const sql::RecordSet& lines);
    Aging finish() const;

private:
    struct Partner {
        QString codigo, nombre;
        AgingAmounts buckets{}; // unrounded
    };
    AgingOptions m_options;
    std::vector<Partner> m_partners; // in the order they first come
    std::map<QString, std::size_t> m_byCode;
};

// Streams the query's lines through the runner (the lines of a big company are never held whole). A failed
// query gives the two closing rows with zero totals.
Aging computeAging(const AgingOptions& options, const sql::Stream& stream);

// Empties the open work table and writes the rows in order.
void writeAging(xbase::WorkArea& table, const Aging& aging);

// The chart: the eight bucket labels, and the totals with the overdue ones negated on the receivable side
// and the others on the payable side, so that with the usual signs the overdue bars point down.
QStringList agingLabels();
QList<double> agingValues(const Aging& aging, AgingSide side);

// The titles: "CUENTAS VENCIDAS Y VIGENTES POR COBRAR" (PAGAR) and, for the print, "  POR COBRAR".
QString agingTitle(AgingSide side);
QString agingPrintTitle(AgingSide side);

// The drill-down of a row: every open line of the row's partner on the side's partner accounts, whatever
// its due date. A row without partner (a closing row, or lines without a partner code) has none.
bool hasAgingStatement(const QString& codigo, AgingRowKind kind);
EcarOptions agingStatementOptions(AgingSide side, const QString& codigo, int currency);

} // namespace tandoril::analysis
