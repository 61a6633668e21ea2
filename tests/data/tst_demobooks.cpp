// The demo books are consistent: every month total of the chart and every partner balance is what the
// voucher lines add up to under the posting rule, settled documents carry their settlement month, the file
// company holds the same books as MariaDB, and the same seed gives the same books.

#include "demo/demobooks.h"
#include "schema/bookschema.h"
#include "support/democompany.h"

#include <gtest/gtest.h>

using namespace tandoril;
using sql::RecordSet;

namespace {

// Makes the demo books once for the whole suite, in a file company and through a connection to the
// fixture's MariaDB server. The tests share both and change no rows, so their order does not
// matter; the one thing a test sets is a session variable of the MariaDB connection.
class DemoBooks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_file = new tandoril::testing::DemoFileCompany();
        s_maria = sql::open(tandoril::testing::fixtureOptions()).connection;
    }
    // Both statics are let go here, so neither connection lasts until the statics of the program
    // are destroyed.
    static void TearDownTestSuite() {
        delete s_file;
        s_maria.reset();
    }
    // A connection that could not be made stops each test here, before its body uses the pointer.
    void SetUp() override {
        ASSERT_TRUE(s_maria);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
    }
    // A failing statement marks the test as failed and still returns, so the caller goes on with
    // whatever rows the result holds; the failure message carries the statement and the database's
    // report.
    static RecordSet query(sql::Connection& connection, const QString& statement) {
        sql::Result result = connection.execute(statement, {});
        EXPECT_TRUE(result.ok) << qPrintable(statement) << "\n" << qPrintable(result.error.report());
        return std::move(result.rows);
    }

    static inline tandoril::testing::DemoFileCompany* s_file = nullptr;
    static inline std::shared_ptr<sql::Connection> s_maria;
};

// One line's four amounts under the posting rule: local and dollar debit and credit.
const char* const kAmounts =
    "CASE WHEN moneda='D' THEN round(debe*tc,2) ELSE debe END as d, "
    "CASE WHEN moneda='D' THEN round(haber*tc,2) ELSE haber END as h, "
    "CASE WHEN moneda='D' THEN debe WHEN tc=0 THEN 0 ELSE round(debe/tc,2) END as dd, "
    "CASE WHEN moneda='D' THEN haber WHEN tc=0 THEN 0 ELSE round(haber/tc,2) END as hd";

} // namespace

// Adds up the voucher lines again in SQL and asks for the accounts whose stored totals differ, so
// an empty answer is the good one and a failure prints the wrong accounts. A line of account 1211
// counts for 1211 and for its parent 12.
TEST_F(DemoBooks, MonthTotalsAreWhatTheLinesAddUpToOnAccountAndParent) {
    // Quotients to ten places before rounding, as the exact decimals of the generator.
    ASSERT_TRUE(s_maria->execute(QStringLiteral("SET SESSION div_precision_increment = 8"), {}).ok);
    // The chart has a set of amount columns for each suffix from 00 to 13, so the loop makes
    // fourteen passes.
    for (int month = 0; month <= 13; ++month) {
        // Month 5 becomes "05", which serves both as the ending of the column names (debe05) and
        // as the value of mesv.
        const QString mm = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        // At rate 3.75 a debit of 100 in dollars gives d 375.00 and dd 100, while the same debit
        // in soles gives d 100 and dd 26.67; at rate 0 the soles line gives dd 0. UNION ALL keeps
        // lines that look alike, which UNION would merge into one. An account without lines has
        // NULL in x, and coalesce turns it into 0; a comparison with NULL would let a wrong total
        // slip through.
        const QString statement =
            QStringLiteral(
                "SELECT p.cuenta, p.debe%1 as debe, x.d, p.haber%1 as haber, x.h, p.debed%1 as debed, "
                "x.dd, p.haberd%1 as haberd, x.hd FROM zep_plan p LEFT JOIN "
                "(SELECT k, sum(d) as d, sum(h) as h, sum(dd) as dd, sum(hd) as hd FROM "
                "(SELECT cuenta as k, %2 FROM zep_vou WHERE mesv='%1' UNION ALL "
                " SELECT left(cuenta,2) as k, %2 FROM zep_vou WHERE mesv='%1') u GROUP BY k) x "
                "ON x.k=p.cuenta WHERE p.debe%1<>coalesce(x.d,0) OR p.haber%1<>coalesce(x.h,0) "
                "OR p.debed%1<>coalesce(x.dd,0) OR p.haberd%1<>coalesce(x.hd,0)")
                .arg(mm, QLatin1String(kAmounts));
        const RecordSet wrong = query(*s_maria, statement);
        EXPECT_EQ(wrong.rowCount(), 0) << "month " << qPrintable(mm) << "\n" << qPrintable(describe(wrong));
    }
    // The comparison above starts from zep_plan, so a line on an account the chart lacks would go
    // unnoticed there; it is looked for here.
    const RecordSet unknown =
        query(*s_maria, QStringLiteral("SELECT count(*) as n FROM zep_vou v LEFT JOIN zep_plan p "
                                       "ON v.cuenta=p.cuenta WHERE p.cuenta IS NULL"));
    EXPECT_EQ(unknown.Fields(u"n").toLongLong(), 0);
    // The books have what the rule is about: dollar lines, lines at rate 0, the opening month, every month.
    const RecordSet shape =
        query(*s_maria, QStringLiteral("SELECT sum(CASE WHEN moneda='D' THEN 1 ELSE 0 END) as dollars, "
                                       "sum(CASE WHEN tc=0 THEN 1 ELSE 0 END) as zero, "
                                       "sum(CASE WHEN mesv='00' THEN 1 ELSE 0 END) as opening, "
                                       "count(DISTINCT mesv) as months, count(*) as n "
                                       "FROM zep_vou"));
    // These counts keep the comparison from passing on books that have no such lines.
    EXPECT_GT(shape.Fields(u"dollars").toLongLong(), 10);
    EXPECT_EQ(shape.Fields(u"zero").toLongLong(), 24);
    EXPECT_GT(shape.Fields(u"opening").toLongLong(), 0);
    // Thirteen different months against fourteen passes of the loop: at least one pass meets no
    // lines and demands totals of 0.
    EXPECT_EQ(shape.Fields(u"months").toLongLong(), 13);
    // The generator need not hit the asked number of lines exactly; 30 either way is accepted.
    EXPECT_NEAR(double(shape.Fields(u"n").toLongLong()), double(tandoril::testing::kFixtureLines), 30.0);
}

// Checks three things the lines decide: the two balances of each partner, the settlement month of
// each document, and that lines on accounts without cta 'S' carry no settlement month.
TEST_F(DemoBooks, PartnerBalancesAndSettlementMonthsFollowTheLines) {
    // Each balance is debits less credits in its own currency, with no conversion: soles lines of
    // 500 debit and 200 credit make saldos 300 and leave saldod alone. Only accounts with cta 'S'
    // and lines with a rate other than 0 count. A partner without such lines must have 0 in both.
    const RecordSet balances = query(
        *s_maria,
        QStringLiteral(
            "SELECT pc.rut, pc.saldos, x.s, pc.saldod, x.d FROM zep_pc pc LEFT JOIN "
            "(SELECT v.rut, sum(CASE WHEN v.moneda<>'D' THEN v.debe-v.haber ELSE 0 END) as s, "
            " sum(CASE WHEN v.moneda='D' THEN v.debe-v.haber ELSE 0 END) as d FROM zep_vou v JOIN zep_plan a "
            " ON a.cuenta=v.cuenta WHERE a.cta='S' and v.tc<>0 GROUP BY v.rut) x ON x.rut=pc.rut "
            "WHERE pc.saldos<>coalesce(x.s,0) OR pc.saldod<>coalesce(x.d,0)"));
    EXPECT_EQ(balances.rowCount(), 0) << qPrintable(describe(balances));

    // A document is the lines sharing rut, account, doc, number and currency. g gives its net
    // amount t and its last month m, and is joined back to each of its lines. The text ends inside
    // the WHERE, so whoever uses it adds a further condition beginning with "and". max(mesv) finds
    // the last month because the months are text of two digits.
    const QString documents =
        QStringLiteral("FROM (zep_vou as v JOIN zep_plan as a ON a.cuenta=v.cuenta) JOIN "
                       "(SELECT rut, cuenta, doc, numero, moneda, sum(debe-haber) as t, max(mesv) as m FROM "
                       "zep_vou WHERE tc<>0 "
                       " GROUP BY rut, cuenta, doc, numero, moneda) as g ON g.rut=v.rut and "
                       "g.cuenta=v.cuenta and g.doc=v.doc "
                       " and g.numero=v.numero and g.moneda=v.moneda WHERE a.cta='S' and v.rut<>' ' ");
    // A debit of 100 in month 03 paid by a credit of 100 in month 05 has t 0 and m '05', so both
    // lines must carry mesc '05'. If the credit were 60, t would be 40 and mesc must be two blanks
    // on both.
    const RecordSet wrong =
        query(*s_maria, QStringLiteral("SELECT v.mtv, v.mesc, g.m, g.t ") + documents +
                            QStringLiteral("and ((g.t=0 and v.mesc<>g.m) or (g.t<>0 and v.mesc<>'  '))"));
    EXPECT_EQ(wrong.rowCount(), 0) << qPrintable(describe(wrong));
    const RecordSet settled =
        query(*s_maria, QStringLiteral("SELECT count(*) as n ") + documents + QStringLiteral("and g.t=0"));
    const RecordSet open =
        query(*s_maria, QStringLiteral("SELECT count(*) as n ") + documents + QStringLiteral("and g.t<>0"));
    // Both kinds must be present in number, or the check above would prove little. The counts are
    // of lines, not of documents, as g is joined to every line.
    EXPECT_GT(settled.Fields(u"n").toLongLong(), 100);
    EXPECT_GT(open.Fields(u"n").toLongLong(), 50);
    const RecordSet others =
        query(*s_maria, QStringLiteral("SELECT count(*) as n FROM zep_vou v JOIN zep_plan a ON "
                                       "a.cuenta=v.cuenta WHERE a.cta<>'S' and v.mesc<>'  '"));
    EXPECT_EQ(others.Fields(u"n").toLongLong(), 0);
}

TEST_F(DemoBooks, FileCompanyHoldsTheSameBooksAsMariaDb) {
    // Each entry is pasted after FROM, so it can bring its own ORDER BY. Two engines may return
    // the same rows in different order, and the comparison below is of whole record sets.
    for (const char* table : {"zep_vou ORDER BY mtv", "zep_plan ORDER BY cuenta", "zep_pc ORDER BY rut",
                              "zep_var", "zep_to ORDER BY tov", "zep_tc ORDER BY fecha",
                              "zep_af ORDER BY acodigo", "zep_acc1", "zep_cc ORDER BY codigo",
                              "zep_icg ORDER BY icg", "zep_epg ORDER BY cuenta", "zep_td ORDER BY td"}) {
        const QString statement = QStringLiteral("SELECT * FROM ") + QLatin1String(table);
        const RecordSet maria = query(*s_maria, statement), file = query(*s_file->connection, statement);
        // Two empty tables would also be equal, so the MariaDB side must have rows.
        EXPECT_GT(maria.rowCount(), 0) << table;
        EXPECT_TRUE(maria == file) << table;
    }
}

// The printed header puts "R.U.C.: " before var33: the books hold the bare tax number.
TEST_F(DemoBooks, TaxNumberIsStoredWithoutItsLabel) {
    for (sql::Connection* books : {s_maria.get(), s_file->connection.get()}) {
        const RecordSet var = query(*books, QStringLiteral("SELECT var33 FROM zep_var"));
        EXPECT_EQ(var.Fields(u"var33").toString().trimmed(), QStringLiteral("20123456789"));
    }
}

// Generates the same 400-line year three times, twice with seed 11 and once with seed 12, and
// compares the voucher rows.
TEST(DemoGenerator, SameSeedSameBooksOtherSeedOtherBooks) {
    // Each call works in a new folder, so nothing of one run can reach the next. The rows are
    // returned by value and outlive the file. dir is declared before connection, so the connection
    // closes before the folder is removed.
    const auto lines = [](quint64 seed) {
        demo::Options options;
        options.seed = seed;
        options.year = 2023;
        options.lines = 400;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.mdb"));
        // Makes an empty file, which the connection then opens and the generator fills.
        QFile(path).open(QIODevice::WriteOnly);
        auto connection = sql::open({sql::Kind::File, {}, path, {}, {}}).connection;
        sql::Error error;
        demo::Summary summary;
        EXPECT_TRUE(demo::createDemoBooks(*connection, options, &error, &summary))
            << qPrintable(error.report());
        // The number asked for is a lower bound here; the generator may write some lines more.
        EXPECT_GE(summary.lines, 400);
        return connection->execute(QStringLiteral("SELECT * FROM zep_vou ORDER BY mtv"), {}).rows;
    };
    const RecordSet first = lines(11), again = lines(11), other = lines(12);
    // Without rows, the equality below would hold for nothing.
    EXPECT_GT(first.rowCount(), 0);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}

TEST(BookSchema, EveryKindDefinesEveryTableWithItsColumns) {
    // Picks a few columns to pin down how the schema is described; the loop further down then goes
    // through every table for each kind of database.
    const schema::Table* vou = schema::bookTable(QStringLiteral("zep_vou"));
    ASSERT_NE(vou, nullptr);
    const schema::Column* tc = vou->column(QStringLiteral("tc"));
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->type, 'N');
    EXPECT_EQ(tc->width, 12);
    EXPECT_EQ(tc->decimals, 7);
    // The 56 are the month amounts: debe, haber, debed and haberd, each with suffixes 00 to 13, so
    // 4 times 14. The other columns number 19.
    EXPECT_EQ(schema::bookTable(QStringLiteral("zep_plan"))->columns.size(), size_t(19 + 56));
    EXPECT_NE(schema::bookTable(QStringLiteral("zep_to"))->column(QStringLiteral("numero13")), nullptr);
    for (sql::Kind kind : {sql::Kind::MySql, sql::Kind::SqlServer, sql::Kind::File}) {
        const QString script = schema::createScript(kind);
        // The " (" after the name makes the match one of the whole name, so a table whose name
        // merely begins the same cannot stand in for it.
        for (const schema::Table& table : schema::bookTables())
            EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE %1 (").arg(table.name)))
                << qPrintable(table.name);
    }
    // One column for each kind shows how its script writes a type: text with its collation for the
    // file company, a date for SQL Server, an amount for MariaDB.
    EXPECT_TRUE(
        schema::createScript(sql::Kind::File).contains(QStringLiteral("glosa CHAR(60) COLLATE ESWIN_CI")));
    EXPECT_TRUE(schema::createScript(sql::Kind::SqlServer).contains(QStringLiteral("fecha DATETIME")));
    EXPECT_TRUE(schema::createScript(sql::Kind::MySql).contains(QStringLiteral("debe DECIMAL(17,2)")));
}

// Makes new books with their base rows and checks that they hold settings and a user but no
// vouchers.
TEST(BookSchema, TemplateBooksOpenWithTheirBaseRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veramix.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    auto connection = sql::open({sql::Kind::File, {}, path, {}, {}}).connection;
    ASSERT_TRUE(connection);
    sql::Error error;
    // The true asks for the base rows that the queries below count.
    ASSERT_TRUE(schema::createBooks(*connection, true, &error)) << qPrintable(error.report());
    const sql::Result var =
        connection->execute(QStringLiteral("SELECT count(*) as n FROM zep_var WHERE var0='VAR'"), {});
    EXPECT_EQ(var.rows.Fields(u"n").toLongLong(), 1);
    const sql::Result taxNumber = connection->execute(QStringLiteral("SELECT var33 FROM zep_var"), {});
    EXPECT_EQ(taxNumber.rows.Fields(u"var33").toString().trimmed(), QString()); // no "R.U.C.: " label
    const sql::Result settings =
        connection->execute(QStringLiteral("SELECT acodigo FROM zep_af ORDER BY acodigo"), {});
    EXPECT_EQ(settings.rows.rowCount(), 3);
    // The code is bound as a parameter with its trailing blank, five characters in all.
    const sql::Result user = connection->execute(QStringLiteral("SELECT codigo FROM zep_acc1 WHERE codigo=?"),
                                                 {QStringLiteral("DEMO ")});
    EXPECT_EQ(user.rows.rowCount(), 1);
    EXPECT_EQ(connection->execute(QStringLiteral("SELECT count(*) as n FROM zep_vou"), {})
                  .rows.Fields(u"n")
                  .toLongLong(),
              0);
}
