#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/error.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Voucher posting: the only code that writes voucher lines into the books. A voucher lands whole or not at
// all: every statement of one call (the number drawn from zep_to, the rows the voucher requires, the keys,
// the lines, the month totals of zep_plan on the account and its two-character parent, the partner balances
// of zep_pc and the settlement month mesc) runs in one transaction, and a refusal anywhere rolls all of it
// back and answers the database's words. An amount that the books cannot hold as it is refuses the voucher
// before any statement; a month total or partner balance that it would leave past what its column holds
// exactly refuses it before any total is written; every total is kept at two decimals. When the connection
// is lost at the commit, the books are read again to answer what they hold: done (ok, with a message that
// says what happened), not done, or, only when they cannot be read, not known, with what the user should
// look for.
namespace tandoril::posting {

using text::Decimal;

// One voucher line as the caller gives it. Texts longer than their column are cut to it; an empty date is
// stored as 01/01/1970. A line of a partner account (chart kind cta "S") with a partner and a rate other than
// 0 also moves the partner's balance in zep_pc and the settlement month mesc of its document, on posting and
// on deletion alike, so that a balance is always what the partner's lines add up to.
struct VoucherLine {
    QString cuenta;
    Decimal debe; // in the line's currency
    Decimal haber;
    QString moneda = QStringLiteral("S"); // "D" dollars, anything else the local currency (stored "S")
    Decimal tc = 1;                       // local units per dollar; 0 an exchange-difference line
    QString ecar;                         // portfolio status
    QString numero;                       // document number
    QString doc;                          // document type
    QDate fechad;                         // document date
    QDate fechav;                         // due date
    std::array<Decimal, 9> neto{};        // register amounts neto, neto2 .. neto9
    Decimal igv;
    QString tl; // register kind: "C" purchases, "V" sales, "H" fee receipts, blank none
    QString rut;
    QString glosa;
    QString cc;
    QString pre;
    QString fe;
    QString rtdoc;
    QString rnumero;
    QDate rfecha;
    Decimal rmonto;
    Decimal rigv;
    QString rdoc;
    QString rcoddes;
    QString rnumdes;
    QString rcodtasa;
    QString rindret;
    QString mpago = QStringLiteral(" ");
    QString snumero = QStringLiteral(" ");
    QDate sfecha;
    // The four parts of serie, joined with one blank between each.
    QString tbien = QStringLiteral(" ");
    QString cdi = QStringLiteral("  ");
    QString trenta = QStringLiteral("  ");
    QString tmoda = QStringLiteral(" ");
    QString mesc = QStringLiteral("  ");
    // A key the caller chose (its counter 200000 or more) is stored as given; otherwise a fresh key is drawn.
    QString mtv;
};

// A row a voucher requires in the books before its lines (the partner row of an issuer new to the books),
// written in the voucher's transaction unless `present` finds it there: it is in the books exactly when the
// voucher is. A refused insert refuses the voucher, unless the row is optional: its insert then runs behind
// a savepoint, and a refusal undoes that insert alone and the voucher is posted without the row (named in
// the result). A failure that would repeat (no room, no connection, no rights, rows held by another
// session) refuses the voucher all the same.
struct RequiredRow {
    sql::Statement present; // a query that gives a row when it is in the books already
    sql::Statement insert;
    bool optional = false;
};

// A whole voucher: its origin (the first two characters are stored), its number and its lines.
struct Voucher {
    QString origin;
    int number = 0; // 0: a new number, drawn from the origin's counter of the month in zep_to
    QDate fecha;    // the voucher date of every line
    std::vector<VoucherLine> lines;
    std::vector<RequiredRow> requiredRows; // written before the lines, in this order
};

// What posting needs to know of the session: the user, the working month (the month of every line posted
// and of the totals it moves), the key layout of the books and the user's key counter.
struct PostingContext {
    QString user;          // W_USER, 5 characters
    QString month;         // W_MMES, "00" to "13"
    bool splitKey = false; // NMTV: the books also carry the key as umtv and cmtv
    QString lastKey;       // ZEP_MTV: the user's last key; a posting leaves the last key it drew here
    QString logFolder;     // TMPRUTA (the NoPaso log itself is the table the log-in opens as "nopaso")
    QDate today;           // afecha of the lines; empty, the system's date
};

struct PostingResult {
    bool ok = false;
    // For the user, in Spanish; empty on success, but for work found done in the books after the connection
    // was lost at its commit (which the user is told).
    QString message;
    sql::Error error; // the database's words when a statement was refused
    // The connection was lost at the commit and the books could not be read again: the voucher may be in
    // them or not (`message` says what to look for).
    bool unknown = false;
    int number = 0; // the voucher's number
    // The optional required rows that the books refused, by their place in the voucher's requiredRows: the
    // voucher was posted without them.
    std::vector<std::size_t> rowsLeftOut;
    QStringList keys; // the keys of the lines posted, in their order
    QString lastKey;  // the key of the last line posted (WWWMTV)
    // A refused line's values in column order, texts in single quotes (the NoPaso log's dato).
    QString refusedValues;
};

// Posts the voucher (IV for every line). Nothing reaches the books when any line is refused.
PostingResult postVoucher(sql::Connection& connection, PostingContext& context, const Voucher& voucher);

// Deletes every line of the voucher `number` of `origin` in the working month (BV for every line), taking
// out of the totals the amounts of the lines actually deleted, as the books hold them.
PostingResult deleteVoucher(sql::Connection& connection, PostingContext& context, const QString& origin,
                            int number);

// Deletes the lines of one key (BV), as the books hold them.
PostingResult deleteKey(sql::Connection& connection, PostingContext& context, const QString& key);

// Replaces the voucher's lines in the working month by `voucher`'s, under its number (which must be given),
// in one transaction: deleted and posted again, or left exactly as it was.
PostingResult repostVoucher(sql::Connection& connection, PostingContext& context, const Voucher& voucher);

// The same on the open company with the session's values of AppState (W_USER, W_MMES, NMTV, ZEP_MTV,
// TMPRUTA); they write ZEP_MTV and WWWMTV back, and a line a SQL Server or file company refused is added
// to the NoPaso log. They show nothing: the caller tells the user `message`.
PostingResult IV(const Voucher& voucher);
PostingResult BV(const QString& origin, int number);
PostingResult repost(const Voucher& voucher);

// What a posting on the open company leaves in the session: ZEP_MTV takes the context's last key, WWWMTV
// the key of the last line posted, and a line a SQL Server or file company refused is added to the NoPaso
// log and written to disk at once, so that it is kept before the user is told. When the log cannot keep
// it, `result.message` says so. The session forms above call it; a window that posts with a context of
// its own calls it after each posting.
void recordPosting(const sql::Connection& connection, const PostingContext& context, PostingResult& result);
// The value list of a refused line that the user is shown after the database's words: that of a SQL
// Server or file company; empty for a MySQL company and when no line was refused.
QString refusedValuesShown(const sql::Connection& connection, const PostingResult& result);

// Rewrites the rate (to 4 decimals) of the working month's lines of `origin` dated `date` (TCCVMES), taking
// each line out of the month totals of its account and its parent at its old rate and putting it back at the
// new one, in one transaction. Exchange-difference lines (rate 0) keep theirs. The second form takes the
// origin WORIGEN1 and the open company.
PostingResult TCCVMES(sql::Connection& connection, const PostingContext& context, const QString& origin,
                      const Decimal& rate, const QDate& date);
PostingResult TCCVMES(const Decimal& rate, const QDate& date);

} // namespace tandoril::posting
