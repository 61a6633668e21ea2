// The bank balances' computation without books or widgets: the query text, the row arithmetic over the
// year sums (movement test, currency by account, conversion at the day's rate, totals), the runner it reads
// through, and the drill-down's period and statement.

#include "analysis/r_sbco_compute.h"
#include "platform/sql/recordset.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using text::Decimal;

namespace {

// Amounts go in as text, so a figure such as 376.24 does not pass through a binary double before
// it is compared exactly.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

TEST(BankBalanceQuery, IsOneQueryOverTheChartAndTheConceptsForMonthsZeroToTwelve) {
    // The text is compared character by character, so even the three spaces before FROM and the
    // trailing space after ORDER BY count. Each month needs its own coalesce because in SQL one
    // null term makes the whole sum null. The left join keeps accounts whose concept is missing
    // from zep_icg. left(cuenta,2)<='10' compares text: account 1041 gives '10' and is taken, 1211
    // gives '12' and is not.
    const sql::Statement query = bankBalanceQuery();
    EXPECT_TRUE(query.params.isEmpty());
    EXPECT_EQ(
        query.text,
        "SELECT cuenta,sd,zep_plan.icg,icg0.nombre as icgnom, round(coalesce(debe00,0)+coalesce(debe01,0)+"
        "coalesce(debe02,0)+coalesce(debe03,0)+coalesce(debe04,0)+coalesce(debe05,0)+coalesce(debe06,0)+"
        "coalesce(debe07,0)+coalesce(debe08,0)+coalesce(debe09,0)+coalesce(debe10,0)+coalesce(debe11,0)+"
        "coalesce(debe12,0),2) as tdebes,round(coalesce(haber00,0)+coalesce(haber01,0)+coalesce(haber02,0)+"
        "coalesce(haber03,0)+coalesce(haber04,0)+coalesce(haber05,0)+coalesce(haber06,0)+coalesce(haber07,0)+"
        "coalesce(haber08,0)+coalesce(haber09,0)+coalesce(haber10,0)+coalesce(haber11,0)+coalesce(haber12,"
        "0),2) as thabers , round(coalesce(debed00,0)+coalesce(debed01,0)+coalesce(debed02,0)+"
        "coalesce(debed03,0)+coalesce(debed04,0)+coalesce(debed05,0)+coalesce(debed06,0)+coalesce(debed07,0)+"
        "coalesce(debed08,0)+coalesce(debed09,0)+coalesce(debed10,0)+coalesce(debed11,0)+coalesce(debed12,0),"
        "2) as tdebed,round(coalesce(haberd00,0)+coalesce(haberd01,0)+coalesce(haberd02,0)+"
        "coalesce(haberd03,0)+coalesce(haberd04,0)+coalesce(haberd05,0)+coalesce(haberd06,0)+"
        "coalesce(haberd07,0)+coalesce(haberd08,0)+coalesce(haberd09,0)+coalesce(haberd10,0)+"
        "coalesce(haberd11,0)+coalesce(haberd12,0),2) as thaberd"
        "   FROM (zep_plan left join zep_icg as icg0 on zep_plan.icg=icg0.icg) WHERE   cta='B' and "
        "left(cuenta,2)<='10'  ORDER BY cuenta ");
}

// Each account's year sums against its row: the movement test is the four sums added, the currency is the
// account's, dollars convert at the rate and are stored at two decimals.
TEST(BankBalanceRows, FollowTheAccountsCurrencyAndSkipAccountsWithoutMovement) {
    // The first four sums are local debits, local credits, dollar debits and dollar credits; the
    // last three fields are the expected row. When listed is false those three stay empty and are
    // never parsed, because the loop moves on first.
    struct Case {
        const char* what;
        const char* sd;
        const char* debes;
        const char* habers;
        const char* debed;
        const char* haberd;
        bool listed;
        const char* montos;
        const char* montod;
        const char* monto;
    };
    // In the first case 1000 - 400 = 600 dollars, and 600 x 3.75 = 2250; the local columns would
    // give 3700 - 1480 = 2220, so the figure shows which side was used. 100.33 x 3.75 = 376.2375
    // is stored as 376.24. With 5000 on both sides the balance is zero but the four sums add to
    // 10000, so the account is still listed. A blank sd is treated as local currency.
    const Case cases[] = {
        {"dollar account at 3.75", "S", "3700", "1480", "1000", "400", true, "0", "600", "2250"},
        {"dollar amount rounded to the cent", "S", "0", "0", "100.33", "0", true, "0", "100.33", "376.24"},
        {"local account ignores its dollar columns", "N", "1500", "300", "99", "0", true, "1200", "0",
         "1200"},
        {"debits equal to credits: listed at zero", "N", "5000", "5000", "0", "0", true, "0", "0", "0"},
        {"no movement", "N", "0", "0", "0", "0", false, "", "", ""},
        {"credit balance", "", "0", "800", "0", "0", true, "-800", "0", "-800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql::RecordSetBuilder builder(
            {"cuenta", "sd", "icg", "icgnom", "tdebes", "thabers", "tdebed", "thaberd"});
        // Values are appended in the order of the column names given to the builder, one per
        // column, and endRow closes the row. A new column needs its value at the same place here.
        builder.appendText(QStringLiteral("1042"));
        builder.appendText(QString::fromLatin1(c.sd));
        builder.appendText(QStringLiteral("B02 "));
        builder.appendText(QStringLiteral("BANCOS"));
        for (const char* sum : {c.debes, c.habers, c.debed, c.haberd})
            builder.appendNumber(dec(sum));
        builder.endRow();
        const BankBalances result = bankBalanceRows(builder.finish(), dec("3.75"));
        // The size is asserted before front() is called, since front() on an empty vector is
        // undefined behaviour.
        ASSERT_EQ(result.rows.size(), c.listed ? 1u : 0u);
        if (!c.listed) {
            // A skipped account must leave the totals untouched as well as add no row.
            EXPECT_EQ(result.totals, BankBalanceTotals());
            continue;
        }
        const BankBalanceRow& row = result.rows.front();
        // The concept keeps its trailing blank; the row computation does not trim it.
        EXPECT_EQ(row.cuenta, QStringLiteral("B02 "));
        EXPECT_EQ(row.nombre, QStringLiteral("BANCOS"));
        EXPECT_EQ(row.montos, dec(c.montos));
        EXPECT_EQ(row.montod, dec(c.montod));
        EXPECT_EQ(row.monto, dec(c.monto));
    }
}

TEST(BankBalanceRows, NullConceptAndNullSumsCountAsBlankAndZero) {
    sql::RecordSetBuilder builder(
        {"cuenta", "sd", "icg", "icgnom", "tdebes", "thabers", "tdebed", "thaberd"});
    builder.appendText(QStringLiteral("1045"));
    builder.appendText(QStringLiteral("N"));
    // The two nulls are the concept and its name, as the left join returns them for an account
    // without a concept. Of the four sums only the local debits have a value, so the balance is 50
    // - 0 = 50.
    builder.appendNull();
    builder.appendNull();
    builder.appendNumber(dec("50"));
    builder.appendNull();
    builder.appendNull();
    builder.appendNull();
    builder.endRow();
    const BankBalances result = bankBalanceRows(builder.finish(), 1);
    ASSERT_EQ(result.rows.size(), 1u);
    // In Qt a null QString equals an empty one, so this comparison accepts either for the concept
    // and the name.
    EXPECT_EQ(result.rows[0], (BankBalanceRow{QString(), QString(), dec("50"), Decimal(), dec("50")}));
}

TEST(BankBalanceRows, TotalAddsTheUnroundedConversions) {
    // This record set has no cuenta column, which moves every other column one place to the left.
    // The rows still come out right, so the computation must not rely on fixed column positions or
    // on the account number.
    sql::RecordSetBuilder builder({"sd", "icg", "icgnom", "tdebes", "thabers", "tdebed", "thaberd"});
    for (const char* local : {"10.00", "20.50"}) {
        builder.appendText(QStringLiteral("N"));
        builder.appendText(QStringLiteral("C01 "));
        builder.appendText(QStringLiteral("CAJA"));
        for (const Decimal& v : {dec(local), Decimal(), Decimal(), Decimal()})
            builder.appendNumber(v);
        builder.endRow();
    }
    for (const char* dollars : {"0.01", "0.01"}) { // 0.0375 each: 0.04 stored, 0.075 in the total
        builder.appendText(QStringLiteral("S"));
        builder.appendText(QStringLiteral("B02 "));
        builder.appendText(QStringLiteral("DOLARES"));
        for (const Decimal& v : {Decimal(), Decimal(), dec(dollars), Decimal()})
            builder.appendNumber(v);
        builder.endRow();
    }
    const BankBalances result = bankBalanceRows(builder.finish(), dec("3.75"));
    ASSERT_EQ(result.rows.size(), 4u);
    EXPECT_EQ(result.rows[2].monto, dec("0.04"));
    // The total is 10.00 + 20.50 + 0.0375 + 0.0375 = 30.575. Adding the stored row amounts instead
    // would give 30.58, so the sum has to be taken before each row is rounded.
    EXPECT_EQ(result.totals, (BankBalanceTotals{dec("0.02"), dec("30.50"), dec("30.575")}));
    // Labels and values run parallel, one entry per row in row order. Rows of the same concept are
    // not merged, and the values are the rounded amounts, 0.04 rather than 0.0375.
    EXPECT_EQ(bankBalanceLabels(result), (QStringList{"CAJA", "CAJA", "DOLARES", "DOLARES"}));
    EXPECT_EQ(bankBalanceValues(result), (QList<double>{10.0, 20.5, 0.04, 0.04}));
}

TEST(BankBalancePeriod, FromTheWorkingMonthsFirstDayToToday) {
    struct Case {
        const char* year;
        const char* month;
        QDate from;
    };
    // A fixed day stands in for today, so the expected dates hold whenever the test runs.
    const QDate today(2024, 6, 18);
    // Month 00 is raised to January and 13 lowered to December, since neither makes a valid date.
    // A blank year gives 2024, the year of the fixed day. For month 13 the period starts on 1
    // December, after its end on 18 June, and the dates are expected in that order.
    const Case cases[] = {
        {"2024", "06", QDate(2024, 6, 1)},  {"2024", "02", QDate(2024, 2, 1)},
        {"2023", "11", QDate(2023, 11, 1)}, {"2024", "00", QDate(2024, 1, 1)}, // the opening month
        {"2024", "13", QDate(2024, 12, 1)},                                    // the closing month
        {"    ", "06", QDate(2024, 6, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        const BankBalancePeriod period =
            bankBalancePeriod(QString::fromLatin1(c.year), QString::fromLatin1(c.month), today);
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, today);
    }
}

TEST(BankStatementOptions, OpenTheConceptsHistoricStatementOverThePeriod) {
    const EcarOptions call =
        bankStatementOptions(QStringLiteral("B02       "), QStringLiteral("BANCOS DOLARES"),
                             {QDate(2024, 6, 1), QDate(2024, 6, 18)}, 1);
    EXPECT_EQ(call.mode, 1);
    // The code is handed on with its padding to ten characters.
    EXPECT_EQ(call.code, QStringLiteral("B02       "));
    EXPECT_EQ(call.name, QStringLiteral("BANCOS DOLARES"));
    EXPECT_EQ(call.stateText, QStringLiteral("TODOS       "));
    EXPECT_EQ(call.from, QDate(2024, 6, 1));
    EXPECT_EQ(call.to, QDate(2024, 6, 18));
    EXPECT_EQ(call.status, QStringLiteral("   "));
    EXPECT_EQ(call.currency, 1);
    EXPECT_EQ(call.partner, QStringLiteral("000"));
    EXPECT_TRUE(hasBankStatement(call.code));
    EXPECT_FALSE(hasBankStatement(QString(10, u' '))); // would list every partner's lines
}

// The computation reads the books only through the runner it is handed: the query goes in, the rows come
// back; a failed query (no rows) gives no rows and zero totals.
TEST(ComputeBankBalances, RunsTheQueryThroughTheRunner) {
    sql::RecordSetBuilder builder(
        {"cuenta", "sd", "icg", "icgnom", "tdebes", "thabers", "tdebed", "thaberd"});
    for (const char* text : {"1041", "S", "B02", "BANCOS DOLARES"})
        builder.appendText(QString::fromLatin1(text));
    for (const char* number : {"0", "0", "10", "0"})
        builder.appendNumber(dec(number));
    builder.endRow();
    // The runner returns a pointer to this record set, so it must live until the computation has
    // read the rows.
    const sql::RecordSet accounts = builder.finish();
    QList<sql::Statement> asked;
    const sql::Query books = [&](const sql::Statement& statement) {
        asked << statement;
        return &accounts;
    };
    const BankBalances balances = computeBankBalances({dec("3.75")}, books);
    // Comparing the whole list proves that the query was asked exactly once and that nothing else
    // was read.
    EXPECT_EQ(asked, QList<sql::Statement>{bankBalanceQuery()});
    ASSERT_EQ(balances.rows.size(), 1u);
    EXPECT_EQ(balances.rows[0].monto, dec("37.50"));

    // A null pointer is how the runner reports failure, as distinct from a record set without
    // rows; the computation has to test for it before reading.
    const BankBalances failed = computeBankBalances(
        {dec("3.75")}, [](const sql::Statement&) { return static_cast<const sql::RecordSet*>(nullptr); });
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(failed.totals, BankBalanceTotals());
}
