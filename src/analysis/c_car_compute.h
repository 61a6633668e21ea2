#pragma once

// The account statement's computation, apart from its windows: the options of one statement, its titles,
// the SQL text of its lines, the rows of the work table with their running balance, and CALECAR, which
// fills a statement table from the books.

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace tandoril::sql {
class RecordSet;
}
namespace tandoril::xbase {
class Workspace;
class WorkArea;
} // namespace tandoril::xbase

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

struct SqlStatement {
    QString text;
    QVariantList params;
};
// The query of the statement's lines. `dateCondition` writes a date as a condition literal (FECHASQL2).
SqlStatement ecarQuery(const EcarOptions& options, const std::function<QString(const QDate&)>& dateCondition);

// One row of the work table tmpecar.
struct EcarRow {
    QString mtv, mesv, t, glosa, doc, numero, rut, moneda, ecar, mesc, cuenta;
    QString rs; // the partner's name, on partner-account lines only
    int vou = 0;
    QDate fecha, fechav;
    Decimal debe, haber, saldo;

    bool operator==(const EcarRow&) const = default;
};

// The opening row that heads every statement.
EcarRow openingRow(const EcarOptions& options);

// The statement's rows from the lines of the query (read from its first row): the opening row, then one
// row per line in query order, dollar amounts at `rate`, lines that come to zero left out; each row's
// balance is the sum of debit minus credit of every row up to it in due-date order (equal due dates in
// the order of the rows), e.g. due 05/01 +100, due 03/01 +50, due 05/01 -30 give 150, 50 and 120.
std::vector<EcarRow> ecarRows(sql::RecordSet& lines, const EcarOptions& options, const Decimal& rate);

// Where a statement lives: its work table (path without extension, which is also its index file on
// `fechav`) and the alias it is open under.
struct EcarTable {
    QString alias;
    QString path;
    QString indexPath() const { return path; }
};

// Writes the rows into the table, which is open exclusively, replacing what it held.
void writeEcarRows(xbase::WorkArea& table, const std::vector<EcarRow>& rows);

// What a computation leaves beside its table: the titles and the running balances in due-date order
// (the chart's series).
struct EcarResult {
    EcarTitles titles;
    QStringList labels; // "         1", "         2"...
    QList<double> balances;
    bool ok = false; // false when the table could not be opened
};

// Fills the statement table from the books: titles and chart fields of the application state, the query
// through CSQL (a failed query leaves the opening row only), the rows, then the table open shared on its
// due-date index at its first row. The account kind of the system's call is not needed.
EcarResult CALECAR(const EcarOptions& options, xbase::Workspace& workspace, const EcarTable& table);

// The books' side of an edit of a line: its due date and description, by key. False (with the database's
// message shown by CSQL) when the database refused it; a blank key (the opening row) changes nothing and
// gives false.
bool updateVoucherLine(const QString& mtv, const QDate& dueDate, const QString& description);
// The line's own description in the books (a blank when there is none or it cannot be read).
QString voucherLineDescription(const QString& mtv);

} // namespace tandoril::analysis
