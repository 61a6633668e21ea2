#pragma once

// The open-document analysis: the voucher lines of the partner accounts (chart kind cta 'S') in one of
// five selections relative to the working month, grouped by account and partner, in local currency and in
// dollars, with the running balances of each group, a "*" on the last row of a group that does not close,
// the exchange-difference row of each group in the summary, and the dollar total valued at the working
// month's closing rate of zep_var. It runs without widgets and without the application state: the window
// reads the state into the options and hands over the query runner.

#include "analysis/c_car_compute.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// The five selections, by their position in the window's option group.
enum class OpenDocumentMode { Pending = 1, Monthly, Historic, Settled, Summary };
// The selection of an option position: 2 to 5 as they are, anything else Pending.
OpenDocumentMode openDocumentMode(int position);
// The selection's heading: "PENDIENTE", " MENSUAL", "HISTORICO", "CANCELADOS", "RESUMEN".
QString openDocumentHeading(OpenDocumentMode mode);

// What one computation works with.
struct OpenDocumentOptions {
    QString account; // an account code, or blank for every account
    QString partner; // a partner code, or blank for every partner
    OpenDocumentMode mode = OpenDocumentMode::Pending;
    QDate from, to;                       // voucher dates: Historic uses both, Pending and Summary `to`
    QString month = QStringLiteral("01"); // the working month W_MMES

    bool operator==(const OpenDocumentOptions&) const = default;
};

// Why a computation cannot run, or nothing when it can: the month must be "00".."12" (the closing month
// "13" has no open documents of its own), and a selection that reads a date range needs from <= to.
std::optional<QString> openDocumentRefusal(const OpenDocumentOptions& options);

// The closing rates of the working month: "SELECT tccMM,tcvMM FROM zep_var". Nothing for a month code
// outside "00".."13", so no other text becomes part of a column name.
std::optional<sql::Statement> closingRateQuery(const QString& month);
struct ClosingRates {
    Decimal buy;  // tccMM
    Decimal sell; // tcvMM
    bool operator==(const ClosingRates&) const = default;
};
// The rates of the query's first row; zero when there is none or it failed (null).
ClosingRates closingRates(const sql::RecordSet* rows);

// The lines of the selection, every value bound (month, dates, account, partner), ordered by account,
// partner, document type, number, due date, voucher date and line key, so that the running balances are
// the same on every kind of books and every run.
sql::Statement openDocumentQuery(const OpenDocumentOptions& options);
// What the work table's fill reads: the summary the lines in that order (its exchange-difference rows go
// between the groups), every other selection the same lines with their key zep_vou.mtv in no order, so
// that the engine hands each line as it finds it rather than after sorting them all.
sql::Statement openDocumentFillQuery(const OpenDocumentOptions& options);

// One row of the work table tmpadp.
struct OpenDocumentRow {
    QString cuenta, nombre, rut, rs, doc, numero, t, mesv, mesc, moneda, glosa, vend, zona;
    QString dif; // "*" on the last row of a group whose local balance is not zero
    int vou = 0;
    QDate fecha, fechad, fechav;
    Decimal tc;                      // the line's own rate
    Decimal debe, haber;             // local currency
    Decimal debed, haberd;           // dollars
    Decimal saldo, saldod;           // the group's running balances
    bool exchangeDifference = false; // the summary's "DIFERENCIA DE CAMBIO" row

    bool operator==(const OpenDocumentRow&) const = default;
};

// The footers: the grand local and dollar totals and the dollar total at the closing rate (the buy rate
// when the account filter begins below "4", a blank filter included, else the sell rate).
struct OpenDocumentTotals {
    Decimal local;   // T_NETO1
    Decimal dollars; // T_NETO3
    Decimal closing; // T_IVA1, to the cent
    bool operator==(const OpenDocumentTotals&) const = default;
};

struct OpenDocuments {
    std::vector<OpenDocumentRow> rows;
    OpenDocumentTotals totals;
};

// The rows of the lines (read from their first row). A group is a run of lines with the same account and
// partner (trimmed codes compared whole). A dollar line (moneda "D") is valued at its own rate, each side
// rounded to the cent: 100.00 at 3.7512345 gives a local debit of 375.12. In the summary a local line at
// rate 0 is an exchange difference: it is not listed, but summed into the group's "DIFERENCIA DE CAMBIO"
// row after the group's last line. Example, one group: +300.00, -100.00 give balances 300.00, 200.00 and a
// "*" on the second row; with a further exchange line of 12.50 (summary) a third row of debit 12.50 and
// balance 212.50 follows.
OpenDocuments openDocumentRows(const sql::RecordSet& lines, const OpenDocumentOptions& options,
                               const ClosingRates& rates);

// Takes the rows one by one, in the order shown.
using OpenDocumentSink = std::function<void(const OpenDocumentRow&)>;

// The whole run: the rates' query through `query`, then the lines read chunk by chunk through `stream`,
// each row handed to `sink` as soon as it is final, so that no run holds every line. A refused option set
// reads nothing and a failed lines query (also one that fails midway) gives nothing; a failed rates query
// gives a closing value of 0.
std::optional<OpenDocumentTotals> streamOpenDocuments(const OpenDocumentOptions& options,
                                                      const sql::Query& query, const sql::Stream& stream,
                                                      const OpenDocumentSink& sink);
// The same, the rows collected: a refused option set or a failed lines query gives no rows and zero totals.
OpenDocuments computeOpenDocuments(const OpenDocumentOptions& options, const sql::Query& query,
                                   const sql::Stream& stream);

// The run into the open work table (open exclusively, or shared and locked whole), with the rows and totals
// of computeOpenDocuments: emptied (a table shared for filling in place comes empty), each line appended as
// it is read (openDocumentFillQuery) and, save in the summary, put in order with its balances once the
// last is in; the rows are taken out again when the read fails (also midway: a part is never shown). Left
// on its first row.
std::optional<OpenDocumentTotals> fillOpenDocuments(xbase::WorkArea& table,
                                                    const OpenDocumentOptions& options,
                                                    const sql::Query& query, const sql::Stream& stream);
// Appends one row to the open work table.
void appendOpenDocument(xbase::WorkArea& table, const OpenDocumentRow& row);
// Empties the open work table (open exclusively) and writes the rows in order.
void writeOpenDocuments(xbase::WorkArea& table, const OpenDocuments& documents);

// The drill-down of a row: the account statement (PANTECAR) of the row's account and partner over the
// window's dates, every line for the historic and settled selections, the open ones otherwise. A row
// without partner has no partner statement: a blank partner would list every partner's lines instead.
bool hasPartnerStatement(const QString& partner);
EcarOptions partnerStatementOptions(const QString& account, const QString& accountName,
                                    const QString& partner, const OpenDocumentOptions& options);

} // namespace tandoril::analysis
