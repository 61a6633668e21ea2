// The statements of voucher posting: the amounts a line puts into the month totals, the accounts they go
// to, the month codes that may name columns, the keys, every text bound cut to its column of the books, and
// a SQL Server company's statements in one transaction with nothing its engine lacks.

#include "posting/iv_statements.h"
#include "schema/bookschema.h"
#include "support/printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

TEST(PostingStatements, AmountsOfALineInBothCurrencies) {
    struct Case {
        const char *moneda, *debe, *haber, *tc;
        MonthAmounts want;
    };
    const Case cases[] = {
        {"D", "100.00", "0", "3.755", {dec("375.50"), dec("0"), dec("100.00"), dec("0")}},
        {"S", "100.00", "0", "3.755", {dec("100.00"), dec("0"), dec("26.63"), dec("0")}},
        {"S", "0", "100.00", "0", {dec("0"), dec("100.00"), dec("0"), dec("0")}},
        {"D", "0", "10.01", "3.5", {dec("0"), dec("35.04"), dec("0"), dec("10.01")}}, // 35.035 half away
        {" ", "3.00", "0", "2.4", {dec("3.00"), dec("0"), dec("1.25"), dec("0")}},    // blank: local
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moneda) + " " + c.debe + " " + c.haber + " at " + c.tc);
        EXPECT_EQ(monthAmounts(QString::fromLatin1(c.moneda), dec(c.debe), dec(c.haber), dec(c.tc)), c.want);
    }
}

// The totals of the account and of its two-character parent move, no other level; a two-character account
// is its own parent and moves once.
TEST(PostingStatements, TotalsGoToTheAccountAndItsParent) {
    const MonthAmounts amounts{dec("1"), dec("2"), dec("3"), dec("4")};
    const auto accounts = [&](const QString& cuenta) {
        QStringList touched;
        for (const sql::Statement& s : addToTotals(QStringLiteral("05"), cuenta, amounts)) {
            EXPECT_TRUE(s.text.contains(QLatin1String("debe05=round(coalesce(debe05,0)+?,2)")));
            EXPECT_TRUE(s.text.contains(QLatin1String("haberd05=round(coalesce(haberd05,0)+?,2)")));
            touched << s.params.last().toString();
        }
        return touched;
    };
    EXPECT_EQ(accounts(QStringLiteral("6011")), (QStringList{"6011", "60"}));
    EXPECT_EQ(accounts(QStringLiteral("601")), (QStringList{"601", "60"}));
    EXPECT_EQ(accounts(QStringLiteral("60")), (QStringList{"60"}));
}

TEST(PostingStatements, OnlyMonthCodesNameColumns) {
    for (const char* good : {"00", "05", "12", "13"})
        EXPECT_TRUE(validMonth(QString::fromLatin1(good))) << good;
    for (const char* bad : {"14", "5", "", "0a", "99", "1;", "-1"})
        EXPECT_FALSE(validMonth(QString::fromLatin1(bad))) << bad;
}

TEST(PostingStatements, KeysAreTheUserTheMonthAndSixDigits) {
    EXPECT_EQ(keyPrefix(QStringLiteral("DEMO"), QStringLiteral("05")), "DEMO 05");
    EXPECT_EQ(keyPrefix(QStringLiteral("LONGUSER"), QStringLiteral("05")), "LONGU05");
    EXPECT_EQ(keyCounter(QStringLiteral("DEMO 05200417"), QStringLiteral("DEMO 05")), 200417);
    EXPECT_EQ(keyCounter(QStringLiteral("DEMO 06200417"), QStringLiteral("DEMO 05")), std::nullopt);
    EXPECT_EQ(keyCounter(QStringLiteral(" "), QStringLiteral("DEMO 05")), std::nullopt);
    EXPECT_EQ(keyCounter(QStringLiteral("DEMO 0520041X"), QStringLiteral("DEMO 05")), std::nullopt);
}

// Every text of a line reaches the books cut to the width of its column in the books' definition, and every
// value is bound: the statement's text holds only column names and marks.
TEST(PostingStatements, EveryTextIsBoundAndCutToItsColumn) {
    const QString longText(120, QLatin1Char('x'));
    VoucherLine line;
    for (QString* text :
         {&line.cuenta,  &line.ecar,    &line.numero,  &line.doc,      &line.tl,      &line.rut,
          &line.glosa,   &line.cc,      &line.pre,     &line.fe,       &line.rtdoc,   &line.rnumero,
          &line.rdoc,    &line.rcoddes, &line.rnumdes, &line.rcodtasa, &line.rindret, &line.mpago,
          &line.snumero, &line.tbien,   &line.cdi,     &line.trenta,   &line.tmoda,   &line.mesc})
        *text = longText;
    const LineHeader header{longText, QStringLiteral("05"), longText, 12, {}, {}, longText, longText, true};
    const sql::Statement insert = insertLine(header, line);
    const QRegularExpression shape(
        QStringLiteral(R"(^insert into zep_vou \(([a-z0-9,]+)\) values \(([?,]+)\)$)"));
    const auto match = shape.match(insert.text);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(insert.text);
    const QStringList columns = match.captured(1).split(u',');
    ASSERT_EQ(columns.size(), insert.params.size());
    EXPECT_EQ(match.captured(2).count(u'?'), columns.size());
    const schema::Table* vou = schema::bookTable(QStringLiteral("zep_vou"));
    ASSERT_TRUE(vou);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        const schema::Column* column = vou->column(columns[i]);
        ASSERT_TRUE(column);
        if (column->type == 'C') {
            EXPECT_LE(insert.params[i].toString().size(), column->width);
        } else if (column->type == 'D') {
            EXPECT_EQ(insert.params[i].toDate(), QDate(1970, 1, 1));
        }
    }
    EXPECT_TRUE(columns.contains(QStringLiteral("umtv")));
}

namespace {

// A SQL Server company that takes every statement and has no rows: it records what reaches it.
class RecordingSqlServer final : public sql::Connection {
public:
    sql::Kind kind() const override { return sql::Kind::SqlServer; }
    sql::Result execute(const QString& statement, const QVariantList&) override {
        steps << statement;
        sql::Result result;
        result.ok = true;
        result.isQuery = statement.startsWith(QLatin1String("select"));
        result.rowsAffected = 1;
        return result;
    }
    bool begin(sql::Error*) override { return steps << QStringLiteral("BEGIN"), true; }
    bool commit(sql::Error*) override { return steps << QStringLiteral("COMMIT"), true; }
    bool rollback(sql::Error*) override { return steps << QStringLiteral("ROLLBACK"), true; }
    QStringList steps;
};

} // namespace

TEST(PostingStatements, ASqlServerCompanyPostsInOneTransactionInPlainSql) {
    RecordingSqlServer company;
    PostingContext context{QStringLiteral("DEMO "), QStringLiteral("05"), false, QStringLiteral(" "), {}, {}};
    Voucher voucher{QStringLiteral("06"), 0, QDate(2024, 5, 14), {}, {}};
    VoucherLine line;
    line.cuenta = QStringLiteral("4212");
    line.debe = dec("10");
    line.rut = QStringLiteral("20100000001");
    voucher.lines = {line, line};
    ASSERT_TRUE(postVoucher(company, context, voucher).ok);
    ASSERT_GE(company.steps.size(), 3);
    EXPECT_EQ(company.steps.front(), "BEGIN");
    EXPECT_EQ(company.steps.back(), "COMMIT");
    EXPECT_EQ(company.steps.count(QStringLiteral("BEGIN")), 1);
    EXPECT_EQ(company.steps.count(QStringLiteral("ROLLBACK")), 0);
    // What the engine has not: MySQL's quotes, limits and functions, SQLite's operators.
    const QRegularExpression foreign(
        QStringLiteral(R"(`|\blimit\b|\bifnull\b|\|\||\bnow\(|\bconcat\(|\bsubstr\()"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& step : company.steps)
        EXPECT_FALSE(foreign.match(step).hasMatch()) << qPrintable(step);
}
