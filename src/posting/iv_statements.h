#pragma once

#include "platform/sql/statement.h"
#include "posting/iv.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// The statements of voucher posting, composed apart from running them: the same text on every kind of
// company, every value bound.
namespace tandoril::posting {

// A month code that may name month columns: "00" to "13".
bool validMonth(const QString& month);
// The first 7 characters of a line key: the user code in 5 characters and the month.
QString keyPrefix(const QString& user, const QString& month);
// The counter of a key that begins with `prefix`, when it has one of six digits.
std::optional<int> keyCounter(const QString& key, const QString& prefix);
bool isDollar(const QString& moneda);
QString storedCurrency(const QString& moneda); // "D" or "S"

// A line's amounts as the month totals take them: local debit and credit, dollar debit and credit.
struct MonthAmounts {
    Decimal debe, haber, debed, haberd;
    MonthAmounts negated() const { return {-debe, -haber, -debed, -haberd}; }
    MonthAmounts& operator+=(const MonthAmounts& o) {
        debe += o.debe, haber += o.haber, debed += o.debed, haberd += o.haberd;
        return *this;
    }
    bool isZero() const { return debe.isZero() && haber.isZero() && debed.isZero() && haberd.isZero(); }
    MonthAmounts amount() const { return {debe.amount(), haber.amount(), debed.amount(), haberd.amount()}; }
    bool operator==(const MonthAmounts&) const = default;
};
// A dollar line is worth its amounts times the rate in local currency; a local line its amounts divided by
// the rate in dollars, 0 at rate 0. Each rounded to cents, half away from zero.
MonthAmounts monthAmounts(const QString& moneda, const Decimal& debe, const Decimal& haber,
                          const Decimal& tc);

// The books' amount columns are N17.2 (debe, haber, the register amounts, the month totals and the partner
// balances), a line's rate N12.7.
constexpr int kAmountDigits = 17;
constexpr int kRateDigits = 12;

// Why the voucher's amounts cannot go into books of `kind` as they are, or empty: an amount that its column
// cannot hold (more than 15 whole digits, or finer than the cent), a rate of more than 5 whole digits or one
// that its 7 decimals would keep as 0 (an exchange-difference line), a line's share of a month total (its
// amount in the other currency) that would not fit, or a number that the kind of books cannot keep exactly.
// The message names the field, the line and the value.
QString amountRefusal(const Voucher& voucher, const QString& month, sql::Kind kind);
// The same for the totals of a month total row that an update moving them by `moved` would leave (`left`;
// only the totals it moves are looked at), and for the partner balance it would leave.
QString totalRefusal(const QString& month, const QString& row, const MonthAmounts& moved,
                     const MonthAmounts& left, sql::Kind kind);
QString balanceRefusal(const QString& rut, bool dollar, const Decimal& left, sql::Kind kind);

sql::Statement lockBooks();
sql::Statement readVoucherCounter(const QString& month, const QString& origin);
sql::Statement insertVoucherCounter(const QString& month, const QString& origin);
sql::Statement raiseVoucherCounter(const QString& month, const QString& origin);
sql::Statement highestKey(const QString& prefix);
sql::Statement readAccountKind(const QString& cuenta);
// The rows of zep_plan a line's amounts go to: its account and, when it is longer, its two-character parent.
QStringList totalAccounts(const QString& cuenta);
// The month totals of one row of zep_plan (as debe, haber, debed, haberd) and a partner balance (as saldo),
// read before an update moves them.
sql::Statement readTotals(const QString& month, const QString& row);
sql::Statement readBalance(const QString& rut, bool dollar);
// Adds the amounts to the month totals of one row of zep_plan, in the statement itself, each total kept at
// two decimals: the form for books that add exact decimals.
sql::Statement addToTotal(const QString& month, const QString& row, const MonthAmounts& amounts);
// Writes the totals `left` that the program worked out for the columns that `moved` moves, the others as
// addToTotal() leaves them: the form for a file company, whose engine would add doubles and lose cents on
// large totals.
sql::Statement setTotal(const QString& month, const QString& row, const MonthAmounts& moved,
                        const MonthAmounts& left);
// The month totals of the account and its parent.
std::vector<sql::Statement> addToTotals(const QString& month, const QString& cuenta,
                                        const MonthAmounts& amounts);
sql::Statement addToPartner(const QString& rut, bool dollar, const Decimal& amount);
sql::Statement setPartner(const QString& rut, bool dollar, const Decimal& left);
// The month and amounts of every line of a partner document in one currency (rate not 0), for its
// settlement: they are added up by the program, exactly, since a file company's engine would add them as
// doubles.
sql::Statement documentLines(const QString& rut, const QString& cuenta, const QString& doc,
                             const QString& numero, const QString& moneda);
sql::Statement setSettlement(const QString& rut, const QString& cuenta, const QString& doc,
                             const QString& numero, const QString& moneda, const QString& mesc);

// What every line of one posting shares.
struct LineHeader {
    QString user;
    QString month;
    QString origin;
    int number = 0;
    QDate fecha;
    QDate afecha;
    QString ahora;
    QString key;
    bool splitKey = false;
};
sql::Statement insertLine(const LineHeader& header, const VoucherLine& line);
// A statement's values in order, separated by commas, texts in single quotes, cut to 250 characters.
QString valueList(const sql::Statement& statement);

// Conditions on zep_vou ("where" text and its values) and the statements over them.
sql::Statement voucherLines(const QString& month, const QString& origin, int number);
sql::Statement keyLines(const QString& key);
sql::Statement dayLines(const QString& month, const QString& origin, const QDate& date);
sql::Statement selectLines(const sql::Statement& where);
sql::Statement deleteLines(const sql::Statement& where);
sql::Statement setRate(const sql::Statement& where, const Decimal& rate);
// What a posting left in the books, read to learn after a connection lost at the commit whether it went
// through: the key, account, currency and amounts of the lines selected; how many lines there are; how many
// of them have a rate other than `rate`.
sql::Statement keysAndAmounts(const sql::Statement& where);
sql::Statement countLines(const sql::Statement& where);
sql::Statement countOtherRates(const sql::Statement& where, const Decimal& rate);

} // namespace tandoril::posting
