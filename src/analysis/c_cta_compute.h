#pragma once

// The customer and supplier current accounts: the partners of one type with the balances the books keep
// for them in zep_pc (local currency, dollars, and both at the day's rate), and the detail of one partner's
// lines on the partner current accounts with a running balance. Everything here runs without widgets and
// without the application state: the window reads the state into the options and hands over the runner.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// What one list computation works with: the partner type "1".."9", the level (1: only partners with a
// balance; any other: every partner of the type) and the day's selling rate WX_TC.
struct CtaOptions {
    int type = 1;
    int level = 1;
    Decimal rate = 1;
};

// A row of the work table tmpctac.
struct CtaRow {
    QString rut;
    QString rs; // upper case; blank when the partner has no name
    Decimal saldod;
    Decimal saldos;
    Decimal saldo; // saldos + saldod x rate, at two decimals
    bool operator==(const CtaRow&) const = default;
};

// The footers: T_NETO1 the dollars, T_NETO2 the local currency, T_NETO3 both at the day's rate (the sum
// of the unrounded conversions).
struct CtaTotals {
    Decimal dollars;
    Decimal local;
    Decimal total;
    bool operator==(const CtaTotals&) const = default;
};

struct CtaList {
    std::vector<CtaRow> rows;
    CtaTotals totals;
};

// The partners of the type (bound as the text "1".."9", the column being text), with a balance in either
// currency at level 1, in code order.
sql::Statement ctaQuery(const CtaOptions& options);
CtaList ctaRows(const sql::RecordSet& partners, const Decimal& rate);
// A type outside 1..9 or a failed query gives no rows and zero totals.
CtaList computeCta(const CtaOptions& options, const sql::Query& query);

// Empties the open work table and writes the rows; then builds its two orders in the compound index file
// `indexFile`: "TEMP1" on the code (order 1, left current) and "TEMP2" on the name.
void writeCta(xbase::WorkArea& table, const CtaList& list, const QString& indexFile);

// The chart: one bar per partner in code order, labelled by its name, valued by its total.
QStringList ctaLabels(const CtaList& list);
QList<double> ctaValues(const CtaList& list);

// The caption of a type for the print's third title: VARC1..VARC8 for types 1 to 8, VARC9 otherwise.
QString ctaTypeCaption(const QStringList& captions, int type);

// The detail of a partner: currency 1 local else dollars; history 1 every line else only the open ones
// (settlement month blank); the two accounts left out (VAUDC and VAPDC; blank leaves out nothing).
struct CtadOptions {
    int currency = 1;
    int history = 1;
    QString excluded1, excluded2;
};

// The condition on the lines by currency and history ("moneda='S' and mesc = '  '"...).
QString ctadCondition(int currency, int history);

// One partner's lines in the currency on partner current accounts, without exchange-difference lines (rate
// 0), the partner bound as a value. The running balance reads the lines by due date, document date and
// line key, so it is the same on every kind of company and every run.
sql::Statement ctadQuery(const QString& partner, const CtadOptions& options);

// A row of the work table tmpctad.
struct CtadRow {
    QString rut, rs, doc, ndoc, t, mesv, glosa, cuenta;
    int vou = 0;
    QDate fechav, fechad;
    Decimal debe, haber, tc;
    Decimal saldo; // running balance from 0: previous + debe - haber
    bool operator==(const CtadRow&) const = default;
};

// The partner's rows from its lines, leaving out the lines of the two excluded accounts.
std::vector<CtadRow> ctadRows(const sql::RecordSet& lines, const QString& partner, const QString& name,
                              const CtadOptions& options);

// The partners a detail lists: the given one (scope 1), or every partner of the list in code order.
struct CtadPartner {
    QString rut, rs;
};
// One partner's rows read through the runner; none when the query failed.
std::optional<std::vector<CtadRow>> LLENA_CTE(const CtadPartner& partner, const CtadOptions& options,
                                              const sql::Query& query);
// Each partner's lines, each with a running balance of its own. A failed query ends the run with the rows
// read so far.
std::vector<CtadRow> computeCtad(const CtadOptions& options, const std::vector<CtadPartner>& partners,
                                 const sql::Query& query);

void writeCtad(xbase::WorkArea& table, const std::vector<CtadRow>& rows);

} // namespace tandoril::analysis
