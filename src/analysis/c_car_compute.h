#pragma once

// The account statement's computation, apart from its windows: the options of one statement, its titles,
// the SQL text of its lines, the rows of the work table with their running balance and the chart's series.
// It runs without widgets and without the application state: the windows read the state into the options
// and hand over the query runner.

#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// The codes that select a group of accounts instead of one account or concept.
inline const QString kEveryPartner = QString(10, QLatin1Char(' '));
inline const QString kBanks = QStringLiteral("Banco     ");
inline const QString kReceivable = QStringLiteral("x Cobrar  ");
inline const QString kPayable = QStringLiteral("x Pagar   ");
inline const QString kEveryState = QStringLiteral("TODOS       ");
inline const QString kOpeningAccount = QStringLiteral("Saldo Ini.");

// One statement, as PANTECAR and C_CAR ask for it.
struct EcarOptions {
    int mode = 2; // 1 historic, 2 pending (open documents only)
    QString code; // account, concept or one of the codes above
    QString name; // shown in the title
    QString stateText = kEveryState;
    QDate from, to;                         // due dates, both inclusive
    QString status = QStringLiteral("   "); // bill status (ecar); a leading blank: every status
    int currency = 1;                       // 1 local, 2 dollars: only the opening row's currency mark
    QString partner = QString(15, QLatin1Char(' ')); // a partner, 15 blanks, or "000..." (concept mode)

    bool conceptMode() const { return partner.startsWith(QLatin1String("000")); }
};

// The report titles CTEXTO, CTEXTO2 and CTEXTO3.
struct EcarTitles {
    QString full;      // "ESTADO DE CUENTA CAJA  del 01/01/2024 al 30/06/2024"
    QString statement; // "ESTADO DE CUENTA CAJA "
    QString range;     // 13 blanks + "del 01/01/2024 al 30/06/2024"
};
EcarTitles ecarTitles(const QString& name, const QString& stateText, const QDate& from, const QDate& to);

// The bill states of C_CAR's list: character 2 is the code written in `ecar` (blank: every state),
// characters 5 to 16 the state's name.
QStringList ARRECAR();

// Writes a date as the company's SQL literal (FECHASQL2 for conditions, FECHASQL for values).
using DateLiteral = std::function<QString(const QDate&)>;

// The query of the statement's lines. `dateCondition` writes a date as a condition literal (FECHASQL2).
sql::Statement ecarQuery(const EcarOptions& options, const DateLiteral& dateCondition);

// One row of the work table tmpecar.
struct EcarRow {
    QString mtv, mesv, t, glosa, doc, numero, rut, moneda, ecar, mesc, cuenta;
    QString rs; // the partner's name, on partner-account lines only
    int vou = 0;
    QDate fecha, fechav;
    Decimal debe, haber, saldo;

    bool operator==(const EcarRow&) const = default;
};

// The lines of the same selection due before the range (their currency, debit and credit), and the
// balance they leave: debit minus credit in local currency, dollar lines at `rate` as the rows convert
// them. The opening row carries it, so that the statement's last balance is the selection's balance.
sql::Statement ecarOpeningQuery(const EcarOptions& options, const DateLiteral& dateCondition);
Decimal ecarOpeningBalance(const sql::RecordSet& lines, const Decimal& rate);

// The opening row that heads every statement, its balance zero.
EcarRow openingRow(const EcarOptions& options);

// The statement's rows from the lines of the query (read from its first row): the opening row with the
// `opening` balance, then one row per line in query order, dollar amounts at `rate`, lines that come to
// zero left out; each row's balance is the opening balance plus debit minus credit of every row up to it
// in due-date order (equal due dates in the order of the rows), e.g. from 0, due 05/01 +100, due 03/01
// +50, due 05/01 -30 give 150, 50 and 120.
std::vector<EcarRow> ecarRows(const sql::RecordSet& lines, const EcarOptions& options, const Decimal& rate,
                              const Decimal& opening = {});

// Writes the rows into the table, which is open exclusively, replacing what it held.
void writeEcarRows(xbase::WorkArea& table, const std::vector<EcarRow>& rows);

// One statement computed: its titles and its rows.
struct EcarStatement {
    EcarTitles titles;
    std::vector<EcarRow> rows;
};
// The titles, the opening balance's query and the lines' query through the runner (a failed query
// leaves the opening row only, its balance zero) and the rows, dollar lines at `rate` (WX_TC).
EcarStatement computeEcar(const EcarOptions& options, const Decimal& rate, const sql::Query& query,
                          const DateLiteral& dateCondition);

// Reading the statement straight into its table, as the lines arrive.

// The lines of the statement due up to the end of the range, in no order: those due before the range open
// the balance. The partner's name is not joined on every line: see ecarPartnersQuery.
sql::Statement ecarStreamQuery(const EcarOptions& options, const DateLiteral& dateCondition);
// The partners' names the statement may show (rut, rs): the one partner asked for, or every partner; none
// (an empty text) for the banks, whose lines show their own description.
sql::Statement ecarPartnersQuery(const EcarOptions& options);

// Fills the statement table (open, empty or locked, its current order the due date's) through the stream:
// the partners' names, then the opening row and one row per line as each chunk arrives; once the last line
// is in, the rows are put in the order of ecarQuery and given the balances of ecarRows. A failed query
// leaves the opening row alone, its balance zero. Gives the chart's balances: every row's, in due-date
// order.
QList<double> fillEcar(xbase::WorkArea& table, const EcarOptions& options, const Decimal& rate,
                       const sql::Stream& stream, const DateLiteral& dateCondition);

// The chart of the running balance: one point per row in due-date order, labelled "         1",
// "         2"..., valued by the row's balance.
struct EcarChart {
    QStringList labels;
    QList<double> balances;
};
EcarChart ecarChart(const std::vector<EcarRow>& rows);
// The chart's labels of `count` points: "         1" to the count, ten characters each.
QStringList ecarChartLabels(qsizetype count);

// The books' side of an edit of a line: its due date (written by `dateValue`, FECHASQL) and description,
// by key. A blank key (the opening row) is no line of the books: no statement.
std::optional<sql::Statement> voucherLineUpdate(const QString& mtv, const QDate& dueDate,
                                                const QString& description, const DateLiteral& dateValue);
// The line's own description in the books: its query, and the answer from its rows (a blank when there
// is none, no key or the query failed).
sql::Statement voucherLineDescriptionQuery(const QString& mtv);
QString voucherLineDescription(const sql::RecordSet* rows);

} // namespace tandoril::analysis
