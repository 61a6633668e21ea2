// The petty-cash book's computation: the opening row's date and side, the order and running balance of
// the rows, the last replenishment, the account query's month sums and the account field's prefix rule.

#include "posting/p_cajae_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using text::Decimal;

namespace {

// Amounts are given as text so that a figure such as 0.18 reaches Decimal exactly, without passing
// through a double.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The one row the account query would give. Values go in by position, so the appends must keep the
// order of the column list. The sd flag decides which pair of sums the book opens from: "S" takes
// adebed and ahaberd, "N" takes adebe and ahaber.
sql::RecordSet accountRow(const char* sd, const char* adebe, const char* ahaber, const char* adebed = "0",
                          const char* ahaberd = "0") {
    sql::RecordSetBuilder rows({"cuenta", "nombre", "sd", "adebe", "ahaber", "adebed", "ahaberd"});
    rows.appendText(QStringLiteral("1011"));
    rows.appendText(QStringLiteral("CAJA CHICA"));
    rows.appendText(QString::fromLatin1(sd));
    for (const char* amount : {adebe, ahaber, adebed, ahaberd})
        rows.appendNumber(dec(amount));
    rows.endRow();
    return rows.finish();
}

// One voucher line in short form; lineRows turns the amounts into decimals and fills in the other
// columns.
struct Line {
    int vou;
    QDate fecha;
    const char* debe;
    const char* haber;
};

// Builds the lines in exactly the order given, so a test can hand them over unsorted and see the
// computation sort them.
sql::RecordSet lineRows(const std::vector<Line>& lines) {
    sql::RecordSetBuilder rows({"mtv", "vou", "debe", "haber", "fecha", "serie", "rs"});
    for (const Line& line : lines) {
        rows.appendText(QStringLiteral("K%1").arg(line.vou));
        rows.appendNumber(line.vou);
        rows.appendNumber(dec(line.debe));
        rows.appendNumber(dec(line.haber));
        rows.appendDate(line.fecha);
        // The first letter of serie comes back as the row's tbien, which
        // RunningBalanceAndLastReplenishment checks.
        rows.appendText(QStringLiteral("B 01"));
        rows.appendNull(); // no partner row
        rows.endRow();
    }
    return rows.finish();
}

// "vou:debe-haber=saldo" per row.
QStringList shown(const PettyCashBook& book) {
    QStringList rows;
    for (const PettyCashRow& row : book.rows)
        rows << QStringLiteral("%1:%2-%3=%4")
                    .arg(row.vou)
                    .arg(row.debe.toString(2), row.haber.toString(2), row.saldo.toString(2));
    return rows;
}

// Account, working month, year and opening origin. The account is padded with blanks to ten
// characters and is bound that way, as the queries' parameters show.
const PettyCashOptions kMay{QStringLiteral("1011      "), QStringLiteral("05"), QStringLiteral("2024"),
                            QStringLiteral("00")};

} // namespace

TEST(PettyCashCompute, OpeningDateIsTheDayBeforeTheMonth) {
    // Months 00 and 01 both open on 31 December of the year before, while 13 opens on 31 December
    // of the year itself. March 2024 checks the leap day. A year that is no number or a month
    // above 13 gives a null date.
    const struct {
        const char* year;
        const char* month;
        QDate date;
    } cases[] = {
        {"2024", "05", QDate(2024, 4, 30)},
        {"2024", "03", QDate(2024, 2, 29)},
        {"2024", "01", QDate(2023, 12, 31)},
        {"2024", "00", QDate(2023, 12, 31)},
        {"2024", "13", QDate(2024, 12, 31)},
        {"xx", "05", QDate()},
        {"2024", "14", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        EXPECT_EQ(pettyCashOpeningDate(QString::fromLatin1(c.year), QString::fromLatin1(c.month)), c.date);
    }
}

// Rows by date then voucher number whatever order the books give them in; the balance runs from the
// opening row; the last replenishment is the last income row in that order.
TEST(PettyCashCompute, RunningBalanceAndLastReplenishment) {
    // The opening is 900 - 500 = 400. Vouchers 4 and 3 share 20 May and arrive in reverse, so only
    // the voucher number can put 3 first: 250 - 30 = 220, then 220 + 200 = 420.
    const PettyCashBook book = pettyCashBook(accountRow("N", "900", "500"),
                                             lineRows({{4, QDate(2024, 5, 20), "200", "0"},
                                                       {2, QDate(2024, 5, 3), "100", "0"},
                                                       {3, QDate(2024, 5, 20), "0", "30"},
                                                       {1, QDate(2024, 5, 3), "0", "250"},
                                                       {5, QDate(2024, 5, 28), "0", "20"}}),
                                             kMay);
    EXPECT_EQ(shown(book),
              (QStringList{"0:400.00-0.00=400.00", "1:0.00-250.00=150.00", "2:100.00-0.00=250.00",
                           "3:0.00-30.00=220.00", "4:200.00-0.00=420.00", "5:0.00-20.00=400.00"}));
    // An index into the rows, with the opening row at 0. Voucher 4 is the last row with a debit;
    // voucher 5 after it is an expense and does not move the mark.
    EXPECT_EQ(book.lastReplenishment, 4u);
    EXPECT_EQ(book.rows[0].glosa, QStringLiteral("Saldo Inicial"));
    EXPECT_EQ(book.rows[0].fecha, QDate(2024, 4, 30));
    EXPECT_EQ(book.rows[1].tbien, QStringLiteral("B"));
    // The opening row counts in the totals: debits 400 + 100 + 200 = 700, credits 250 + 30 + 20 =
    // 300, and their difference 400 equals the last running balance.
    EXPECT_EQ(pettyCashTotals(book), (PettyCashTotals{dec("700"), dec("300"), dec("400")}));
}

// A credit before the month stands under "Egreso" and the balance starts negative; without any income
// the last replenishment stays on the opening row. A dollar account opens from its dollar columns.
TEST(PettyCashCompute, CreditOpeningAndDollarAccount) {
    // 100 - 160 = -60 is shown as a positive 60 on the credit side; only the balance carries the
    // sign, and the expense of 10 takes it to -70.
    const PettyCashBook credit =
        pettyCashBook(accountRow("N", "100", "160"), lineRows({{1, QDate(2024, 5, 8), "0", "10"}}), kMay);
    EXPECT_EQ(shown(credit), (QStringList{"0:0.00-60.00=-60.00", "1:0.00-10.00=-70.00"}));
    EXPECT_EQ(credit.lastReplenishment, 0u);
    // Currency "S" comes from an account whose sd is "N"; an sd of "S" gives "D" below. The same
    // letter means different things in the two fields.
    EXPECT_EQ(credit.currency, QStringLiteral("S"));

    // The opening is 1000 - 250 = 750 from the dollar sums; the 3750 in the other pair must not
    // show up. With no lines the book still has its opening row.
    const PettyCashBook dollars =
        pettyCashBook(accountRow("S", "3750", "0", "1000", "250"), lineRows({}), kMay);
    EXPECT_EQ(shown(dollars), (QStringList{"0:750.00-0.00=750.00"}));
    EXPECT_EQ(dollars.currency, QStringLiteral("D"));
    EXPECT_EQ(dollars.rows[0].moneda, QStringLiteral("D"));
}

TEST(PettyCashCompute, AccountQuerySumsTheMonthsBeforeTheWorkingMonth) {
    // Working month 03 adds up months 00 to 02 and leaves out its own. The coalesce on each column
    // matters because a single NULL month would make the whole SQL sum NULL.
    const auto may = pettyCashAccountQuery(QStringLiteral("1011      "), QStringLiteral("03"));
    ASSERT_TRUE(may);
    EXPECT_TRUE(may->text.contains(
        QStringLiteral("coalesce(debe00,0)+coalesce(debe01,0)+coalesce(debe02,0) as adebe")));
    EXPECT_TRUE(may->text.contains(QStringLiteral("coalesce(haberd02,0) as ahaberd")));
    EXPECT_EQ(may->params, (QVariantList{QStringLiteral("1011      ")}));
    // Nothing comes before month 00, so the sum is a literal 0 and the statement stays valid.
    const auto opening = pettyCashAccountQuery(QStringLiteral("1011"), QStringLiteral("00"));
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->text.contains(QStringLiteral("0 as adebe")));
    // The month becomes part of column names, which cannot be bound as parameters, so a code that
    // is not a month yields no statement at all.
    EXPECT_FALSE(pettyCashAccountQuery(QStringLiteral("1011"), QStringLiteral("1'")));

    const sql::Statement lines = pettyCashLinesQuery(kMay);
    // The parameters are positional: month, opening origin, then account.
    EXPECT_EQ(lines.params,
              (QVariantList{QStringLiteral("05"), QStringLiteral("00"), QStringLiteral("1011      ")}));
}

// The computation reads through the runner it is given; a failed query gives no book.
TEST(PettyCashCompute, ReadsThroughTheRunner) {
    // The runner hands out pointers to these two sets, so both must outlive the call to
    // computePettyCash.
    const sql::RecordSet account = accountRow("N", "50", "0");
    const sql::RecordSet lines = lineRows({{1, QDate(2024, 5, 8), "0", "10"}});
    QStringList asked;
    // Answers by order of call: the account must be asked for first, and whatever follows gets the
    // lines.
    const auto book = computePettyCash(kMay, [&](const sql::Statement& statement) -> const sql::RecordSet* {
        asked << statement.text.section(u' ', 0, 1);
        return asked.size() == 1 ? &account : &lines;
    });
    ASSERT_TRUE(book);
    EXPECT_EQ(shown(*book), (QStringList{"0:50.00-0.00=50.00", "1:0.00-10.00=40.00"}));
    EXPECT_EQ(asked.size(), 2);
    // A null record set stands for a failed query; here the very first one fails and the result is
    // empty.
    EXPECT_FALSE(computePettyCash(kMay, [](const sql::Statement&) { return nullptr; }));
}

TEST(PettyCashCompute, AccountMustBeginWithTheDefaultCashAccount) {
    // The default's trailing blanks do not count, or "10111" would fail at its fifth character. A
    // code shorter than the default, "10" or all blanks, is refused.
    const struct {
        const char* code;
        bool accepted;
    } cases[] = {{"1011      ", true},
                 {"10111     ", true},
                 {"1012      ", false},
                 {"10        ", false},
                 {"          ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(beginsWithDefaultCash(QString::fromLatin1(c.code), QStringLiteral("1011      ")),
                  c.accepted);
    }
}
