// The three-kind connection on real engines: the fixture's MariaDB server and a file company, which must
// give the same record sets for the same SQL text; fixed-width text, NULLs, quotes, errors and transactions.

#include "platform/sql/connection.h"
#include "platform/sql/sqltext.h"
#include "support/democompany.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::sql;
using tandoril::text::Decimal;

namespace {

// Both connections are opened once and shared by the tests of the suite, so a test has to leave
// them as it found them: temporary tables are dropped, transactions rolled back and a changed
// session mode restored. Tests that need other options, a short time-out or another user, open a
// connection of their own.
class Connections : public ::testing::Test {
protected:
    // A failed opening is not reported here. The error text is kept in s_openError, because the
    // OpenResult that holds it ends with this function, and SetUp shows it for each test.
    static void SetUpTestSuite() {
        s_file = new tandoril::testing::DemoFileCompany();
        OpenResult opened = open(tandoril::testing::fixtureOptions());
        s_maria = opened.connection;
        s_openError = opened.error.report();
    }
    static void TearDownTestSuite() {
        delete s_file;
        s_maria.reset();
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference both
    // connections without checking them again.
    void SetUp() override {
        ASSERT_TRUE(s_maria) << qPrintable(s_openError);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
    }

    // Runs a statement that must succeed and return rows. The checks are EXPECT and not ASSERT,
    // since ASSERT can only be used in a function that returns void. After a failure the caller
    // still gets a record set, so a test that goes on to read values by position checks the row
    // count first.
    static RecordSet rows(Connection& connection, const QString& statement, const QVariantList& params = {}) {
        Result result = connection.execute(statement, params);
        EXPECT_TRUE(result.ok) << qPrintable(statement) << "\n" << qPrintable(result.error.report());
        EXPECT_TRUE(result.isQuery);
        return std::move(result.rows);
    }

    static inline tandoril::testing::DemoFileCompany* s_file = nullptr;
    static inline std::shared_ptr<Connection> s_maria;
    static inline QString s_openError;
};

// %1 and %2 are date literals of the connection's kind (1 and 29 February 2024).
const char* const kSameRows[] = {
    "SELECT cuenta, nombre, bd, cta, rnf, cru, debe01, haber01, debed01, haberd01, debe00 FROM zep_plan "
    "ORDER BY cuenta",
    "SELECT left(cuenta,2) as padre, sum(debe) as debe, sum(haber) as haber, count(*) as n FROM zep_vou "
    "WHERE mesv='03' GROUP BY left(cuenta,2) ORDER BY left(cuenta,2)",
    "SELECT v.mtv, v.cuenta, plan0.nombre, pc0.rs, td0.doc as nomdoc, v.debe, v.haber, v.tc, v.fecha, "
    "v.moneda "
    "FROM ((zep_vou as v LEFT JOIN zep_plan as plan0 ON v.cuenta=plan0.cuenta) LEFT JOIN zep_pc as pc0 "
    "ON v.rut=pc0.rut) LEFT JOIN zep_td as td0 ON v.doc=td0.td WHERE v.fecha>=%1 and v.fecha<=%2 ORDER BY "
    "v.mtv",
    "SELECT max(right(mtv,6)) as wmtv FROM zep_vou WHERE mesv='05' and left(mtv,5)='DEMO '",
    "SELECT rut, cuenta, doc, numero, max(mesv) as mesc, sum(debe-haber) as wtotal FROM zep_vou "
    "WHERE cuenta='1212' and tc<>0 and moneda='S' GROUP BY rut, cuenta, doc, numero ORDER BY rut, numero",
    "SELECT mtv, cc, glosa, mesc FROM zep_vou WHERE cc like '01%' and mesc='  ' ORDER BY mtv",
    "SELECT codigo, nom FROM zep_cc WHERE codigo='0101' or codigo='02        ' ORDER BY codigo",
    "SELECT acodigo, adescri, adep01, adep12 FROM zep_af ORDER BY acodigo",
    "SELECT fecha, tc, tv FROM zep_tc WHERE fecha=%2",
    "SELECT rut, rs, saldos, saldod FROM zep_pc WHERE saldos<>0 or saldod<>0 ORDER BY rut",
    "SELECT count(*) as n, sum(tc) as tcs, min(fecha) as desde, max(fecha) as hasta FROM zep_vou WHERE tc>0",
    "SELECT "
    "var24,var26,var1,var30,var31,var32,var33,var5,toa,var25,var50,var29,var23,var13,var14,var15,var21,"
    "var91,var92,var95,var22,var93,var94,var96,var71,var72,var73,var74,var75,var76,var77,var78,var79,var81,"
    "var82,"
    "var83,var28,vcompra,mes00,mes01,mes02,mes03,mes04,mes05,mes06,mes07,mes08,mes09,mes10,mes11,mes12,mes13,"
    "monedad,monedas,origen1,origen5,origen2,codtrib,codimp,pimp4,cta18,cta15,cta13,cta14,cta11,cta12,fbackup"
    "  FROM  zep_var ",
};

} // namespace

// The two engines check each other: no expected values are written down, only that the record sets
// are equal. A new statement in the list needs an ORDER BY when it can return several rows, or the
// engines may order them differently.
TEST_F(Connections, SameSqlTextGivesTheSameRowsOnMariaDbAndFileCompany) {
    for (const char* text : kSameRows) {
        auto statement = [&](bool file) {
            // In a Qt date format two single quotes stand for one literal quote, so 1 February
            // becomes '2024-02-01' for the file and '20240201' for MariaDB. The markers are filled
            // with replace and not with arg, because arg fills the lowest marker present: in the
            // statement that has only %2, the first date would land in the place of the second.
            const QString form = file ? QStringLiteral("''yyyy-MM-dd''") : QStringLiteral("''yyyyMMdd''");
            return QString::fromUtf8(text)
                .replace(QLatin1String("%1"), QDate(2024, 2, 1).toString(form))
                .replace(QLatin1String("%2"), QDate(2024, 2, 29).toString(form));
        };
        const RecordSet maria = rows(*s_maria, statement(false));
        const RecordSet file = rows(*s_file->connection, statement(true));
        // Two empty record sets are equal as well, so without this check a statement that finds
        // nothing would pass.
        EXPECT_GT(maria.rowCount(), 0) << text;
        EXPECT_EQ(maria, file) << text << "\nMariaDB:\n"
                               << qPrintable(describe(maria)) << "file company:\n"
                               << qPrintable(describe(file));
    }
}

// A statement with bound values reads its rows the same way as one written out: numbers, dates, padded
// text, NULLs, and texts longer than a first read holds.
TEST_F(Connections, BoundAndWrittenOutStatementsGiveTheSameRowsOnMariaDb) {
    const RecordSet written = rows(
        *s_maria, QStringLiteral("SELECT v.mtv, v.cuenta, pc0.rs, v.debe, v.haber, v.tc, v.fecha, v.fechav, "
                                 "v.mesc, v.vou FROM zep_vou as v LEFT JOIN zep_pc as pc0 ON v.rut=pc0.rut "
                                 "WHERE v.fecha>='20240201' and v.fecha<='20240229' and v.cuenta<>'x' "
                                 "ORDER BY v.mtv"));
    // The same query with the three literals taken out and bound as two dates and a text. The
    // condition on cuenta is there to have a text among the bound values.
    const RecordSet bound = rows(
        *s_maria,
        QStringLiteral("SELECT v.mtv, v.cuenta, pc0.rs, v.debe, v.haber, v.tc, v.fecha, v.fechav, v.mesc, "
                       "v.vou FROM zep_vou as v LEFT JOIN zep_pc as pc0 ON v.rut=pc0.rut "
                       "WHERE v.fecha>=? and v.fecha<=? and v.cuenta<>? ORDER BY v.mtv"),
        {QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("x")});
    EXPECT_GT(written.rowCount(), 10);
    EXPECT_EQ(written, bound) << qPrintable(describe(bound));

    ASSERT_TRUE(s_maria
                    ->execute(QStringLiteral("CREATE TEMPORARY TABLE big (id INT, t MEDIUMTEXT, "
                                             "n DECIMAL(17,2), b BLOB)"))
                    .ok);
    // The text is 9005 characters long and takes 9006 bytes in UTF-8, as the ñ needs two. The
    // ending differs from the filler, so a value that is cut short or joined wrongly from pieces
    // does not compare equal.
    const QString text = QString(9000, u'x') + QStringLiteral("ñ fin");
    // The length is given because the first byte is zero: taken as a C string, the array would be
    // empty.
    const QByteArray bytes("\0\x01\xff", 3);
    // Five values for two rows: the first four fill row 1, and the last is the id of row 2, whose
    // other columns are NULL in the statement itself.
    ASSERT_TRUE(s_maria
                    ->execute(QStringLiteral("INSERT INTO big VALUES (?, ?, ?, ?), (?, NULL, NULL, NULL)"),
                              {1, text, QVariant::fromValue(Decimal::fromString("-1234567.89")), bytes, 2})
                    .ok);
    // The id is bound only to send this read down the path of statements with values, which is the
    // one under test. Binding it as a Decimal also shows that a decimal can be compared with an
    // INT column.
    const RecordSet read =
        rows(*s_maria, QStringLiteral("SELECT id, t, n, b FROM big WHERE id>=? ORDER BY id"),
             {QVariant::fromValue(Decimal(1))});
    ASSERT_EQ(read.rowCount(), 2);
    EXPECT_EQ(read.value(0, 1).toString(), text);
    EXPECT_EQ(read.value(0, 2), Value::number(Decimal::fromString("-1234567.89")));
    EXPECT_EQ(read.value(0, 3), Value::bytes(bytes));
    EXPECT_EQ(read.value(1, 1), Value());
    s_maria->execute(QStringLiteral("DROP TABLE big"), {});

    // Too few or too many values: the database is not asked.
    for (const QVariantList& values : {QVariantList{1}, QVariantList{1, 2, 3}})
        EXPECT_FALSE(
            s_maria->execute(QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo=? OR codigo=?"), values)
                .ok);
}

// Dates and integers, which the bound form fetches in their binary form, read as the written-out form's
// text of them: the zero date as no date, negative, unsigned 64-bit and NULL values.
TEST_F(Connections, BoundStatementsReadDatesAndIntegersAsWrittenOutOnesOnMariaDb) {
    ASSERT_TRUE(s_maria
                    ->execute(QStringLiteral("CREATE TEMPORARY TABLE kinds (id INT, d DATE, s TINYINT, "
                                             "m MEDIUMINT, b BIGINT, u BIGINT UNSIGNED)"))
                    .ok);
    // The zero date needs a mode that takes it; the session's own mode is put back.
    ASSERT_TRUE(s_maria->execute(QStringLiteral("SET @kept_mode=@@SESSION.sql_mode")).ok);
    ASSERT_TRUE(s_maria->execute(QStringLiteral("SET SESSION sql_mode=''")).ok);
    // The outcome is kept and asserted only after the mode is back. An ASSERT here would leave the
    // test at once and hand the shared session to later tests with an empty sql_mode.
    const bool inserted =
        s_maria
            ->execute(QStringLiteral(
                "INSERT INTO kinds VALUES (1, '2024-02-29', -128, -8388608, -9223372036854775808, "
                "18446744073709551615), (2, '0000-00-00', 127, 8388607, 9223372036854775807, 0), "
                "(3, NULL, NULL, NULL, NULL, NULL), (4, '1970-01-01', 0, 5, -1, 9223372036854775808)"))
            .ok;
    ASSERT_TRUE(s_maria->execute(QStringLiteral("SET SESSION sql_mode=@kept_mode")).ok);
    ASSERT_TRUE(inserted);
    // One text serves both forms: with "0" in the marker it is a plain statement, with "?" it is a
    // bound one. The ids start at 1, so both return the four rows.
    const QString select = QStringLiteral("SELECT id, d, s, m, b, u FROM kinds WHERE id>=%1 ORDER BY id");
    const RecordSet written = rows(*s_maria, select.arg(QStringLiteral("0")));
    const RecordSet bound = rows(*s_maria, select.arg(QStringLiteral("?")), {0});
    s_maria->execute(QStringLiteral("DROP TABLE kinds"), {});
    ASSERT_EQ(written.rowCount(), 4);
    EXPECT_EQ(written, bound) << "written out:\n"
                              << qPrintable(describe(written)) << "bound:\n"
                              << qPrintable(describe(bound));
    // Equality alone would also hold if both forms misread a value in the same way, so the risky
    // ones are pinned: the zero date of the second row is a null Value, 18446744073709551615 has
    // not turned into -1, and the lowest signed 64-bit integer keeps its sign.
    EXPECT_EQ(bound.value(0, 1), Value::date(QDate(2024, 2, 29)));
    EXPECT_EQ(bound.value(1, 1), Value());
    EXPECT_EQ(bound.value(0, 5), Value::number(Decimal::fromString("18446744073709551615")));
    EXPECT_EQ(bound.value(0, 4), Value::number(Decimal::fromString("-9223372036854775808")));
}

// The stored code is "DEMO " with its trailing blank. Whether the bound text has the blank, lacks
// it or is in small letters, the same single row must be found, and the code comes back as stored,
// not as asked for.
TEST_F(Connections, BoundValuesMatchPaddedCodesWithoutCaseOnBothKinds) {
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        for (const QString& code :
             {QStringLiteral("DEMO "), QStringLiteral("demo"), QStringLiteral("DEMO")}) {
            const RecordSet found = rows(
                *connection, QStringLiteral("SELECT codigo, clave FROM zep_acc1 WHERE codigo=?"), {code});
            ASSERT_EQ(found.rowCount(), 1) << qPrintable(code);
            EXPECT_EQ(found.Fields(u"codigo").toString(), QStringLiteral("DEMO "));
            EXPECT_EQ(found.Fields(u"clave").toString().size(), 50);
        }
    }
}

TEST_F(Connections, FixedWidthTextComesBackPaddedAndNullStaysNull) {
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        // The table definitions differ by engine: the file company's CHAR column names the
        // ESWIN_CI collation, and its types are spelled TEMP and NUMERIC. The insert and the
        // select below are the same text for both.
        const bool file = connection->kind() == Kind::File;
        ASSERT_TRUE(connection
                        ->execute(file
                                      ? QStringLiteral("CREATE TEMP TABLE pad (c CHAR(6) COLLATE ESWIN_CI, "
                                                       "v VARCHAR(6), n NUMERIC(17,2), d DATE)")
                                      : QStringLiteral("CREATE TEMPORARY TABLE pad (c CHAR(6), v VARCHAR(6), "
                                                       "n DECIMAL(17,2), d DATE)"),
                                  {})
                        .ok);
        ASSERT_TRUE(connection
                        ->execute(QStringLiteral("INSERT INTO pad VALUES ('ab','ab',0,NULL),('','',NULL,?),"
                                                 "(NULL,NULL,12.5,NULL)"),
                                  {QDate(2024, 3, 5)})
                        .ok);
        // Ordering by n fixes the row order, since both engines put NULL before numbers: first the
        // row of empty texts, then 0, then 12.5. The column c is read a second time under an alias
        // to show that the padding does not depend on the name in the result.
        const RecordSet read =
            rows(*connection, QStringLiteral("SELECT c, v, n, d, c as alias FROM pad ORDER BY n"));
        ASSERT_EQ(read.rowCount(), 3);
        // CHAR(6) gives six blanks for an empty text and "ab    " for "ab", while VARCHAR gives
        // back just what was stored. NULL stays a null Value in both kinds of column and is not
        // padded into blanks.
        const Value expected[3][5] = {
            {Value::text("      "), Value::text(""), Value(), Value::date(QDate(2024, 3, 5)),
             Value::text("      ")},
            {Value::text("ab    "), Value::text("ab"), Value::number(0), Value(), Value::text("ab    ")},
            {Value(), Value(), Value::number(Decimal::fromString("12.50")), Value(), Value()},
        };
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(read.value(row, column), expected[row][column])
                    << (file ? "file " : "MariaDB ") << row << "," << column << " "
                    << qPrintable(describe(read.value(row, column)));
        }
        connection->execute(QStringLiteral("DROP TABLE pad"), {});
    }
}

// SQLite keeps a text that is no number as written, even in a NUMERIC column: such a value is read as NULL
// and its column named once (by table and column, whatever alias the query gives it), so that it is never
// a silent 0; a blank one is NULL without a word, a number written as text is the number, and expressions
// and text columns are as they were. MariaDB cannot hold such a value.
TEST_F(Connections, TextInANumericColumnOfAFileCompanyIsNoValueAndIsNamed) {
    Connection& file = *s_file->connection;
    ASSERT_TRUE(
        file.execute(QStringLiteral("CREATE TEMP TABLE dmg (k CHAR(1), n NUMERIC(17,2), t VARCHAR(6))")).ok);
    // Column n gets a word, a blank, a number with spaces around it and a number with a decimal
    // comma. SQLite turns only ' 12.5 ' into a number on storing, and the other three stay text.
    ASSERT_TRUE(file.execute(QStringLiteral("INSERT INTO dmg VALUES ('a','abc','x'),('b','',' '),"
                                            "('c',' 12.5 ','12.5'),('d','1,5','y')"))
                    .ok);
    const QString query = QStringLiteral("SELECT k, n, n as alias, t, n+0 as expr FROM dmg ORDER BY k");
    const Result read = file.execute(query);
    ASSERT_TRUE(read.ok) << qPrintable(read.error.report());
    // The column is read twice, as n and as alias, and two of its rows hold unusable text, yet the
    // list has a single entry.
    EXPECT_EQ(read.damaged, QStringList{QStringLiteral("dmg.n")});
    ASSERT_EQ(read.rows.rowCount(), 4);
    const Value none;
    // The columns are n, alias, t and expr; k is left out, hence the column + 1 below. The
    // expression follows SQLite's own arithmetic, which takes the leading digits of a text:
    // 'abc'+0 and ''+0 are 0, and '1,5'+0 is 1. It is no plain column, so its result is not turned
    // into NULL.
    const Value expected[4][4] = {
        {none, none, Value::text("x"), Value::number(0)},
        {none, none, Value::text(" "), Value::number(0)},
        {Value::number(Decimal::fromString("12.5")), Value::number(Decimal::fromString("12.5")),
         Value::text("12.5"), Value::number(Decimal::fromString("12.5"))},
        {none, none, Value::text("y"), Value::number(1)},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(read.rows.value(row, column + 1), expected[row][column])
                << row << "," << column << " " << qPrintable(describe(read.rows.value(row, column + 1)));

    // Streaming must report damage like a plain read. The rows go to the callback and are added up
    // over the chunks, while the damaged column is named once in the Result returned at the end.
    qsizetype streamed = 0;
    const Result chunks = file.stream(
        query, {},
        [&streamed](const RecordSet& chunk) {
            streamed += chunk.rowCount();
            return true;
        },
        1);
    EXPECT_EQ(streamed, 4);
    EXPECT_EQ(chunks.damaged, QStringList{QStringLiteral("dmg.n")});
    // The damage belongs to what a query reads, not to the table: the bad texts are still stored,
    // but a query that leaves n out reports nothing.
    EXPECT_TRUE(file.execute(QStringLiteral("SELECT k, t FROM dmg")).damaged.isEmpty());
    file.execute(QStringLiteral("DROP TABLE dmg"));
    EXPECT_TRUE(s_maria->execute(QStringLiteral("SELECT fecha, tc, tv FROM zep_tc")).damaged.isEmpty());
}

TEST_F(Connections, QuotesAndBackslashesInBoundValuesAreStoredAsTyped) {
    // Once C++ has read its escapes, the text holds a quote, a backslash before another quote, a
    // semicolon, a comment mark and two backslashes before an n. Pasted into a statement, these
    // could end the literal or be read as escapes, so the text must travel as a value.
    const QString tricky = QStringLiteral("O'Brien \\' ; -- \\\\n ñ");
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        const bool file = connection->kind() == Kind::File;
        ASSERT_TRUE(connection
                        ->execute(file ? QStringLiteral("CREATE TEMP TABLE q (t CHAR(40) COLLATE ESWIN_CI)")
                                       : QStringLiteral("CREATE TEMPORARY TABLE q (t CHAR(40))"),
                                  {})
                        .ok);
        ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO q (t) VALUES (?)"), {tricky}).ok);
        // A literal with a backslash means the same on every kind.
        ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO q (t) VALUES ('a\\b')"), {}).ok);
        // The statement text holds a\b with one backslash. Were the backslash an escape character,
        // MariaDB would read \b as a backspace and the first value checked below would differ.
        const RecordSet read =
            rows(*connection, QStringLiteral("SELECT t FROM q WHERE t=? OR t='a\\b' ORDER BY t"), {tricky});
        // The order relies on a comparison without case: "a\b" comes before "O'Brien", although a
        // capital O has a lower code than a small a. The values are trimmed because CHAR(40) pads
        // them.
        ASSERT_EQ(read.rowCount(), 2);
        EXPECT_EQ(read.value(0, 0).toString().trimmed(), QStringLiteral("a\\b"));
        EXPECT_EQ(read.value(1, 0).toString().trimmed(), tricky);
        connection->execute(QStringLiteral("DROP TABLE q"), {});
    }
}

// A bound decimal is stored as it is or refused, never wrapped or rounded: a whole number past 2^63 is not
// wrapped, and one with more digits than a double holds is refused by a file company (MariaDB keeps it in a
// column wide enough).
TEST_F(Connections, DecimalsAreBoundExactlyOrRefused) {
    // What decides is whether the double gives back the same decimal. 10^19 is past 2^63 but is a
    // double exactly. -9223372036854775809 is one below the lowest 64-bit integer, and the nearest
    // double is another number. Near 10^15 doubles lie 0.125 apart, so 999999999999999.99 would
    // lose its cents. 0.1 has no exact double, yet it reads back as 0.1 and is kept.
    const struct {
        const char* value;
        bool keptOnFile;
    } cases[] = {
        {"10000000000000000000", true}, // 1e19 is a double
        {"9223372036854775807", true},  // the largest 64-bit integer
        {"-9223372036854775809", false},
        {"123456789012345678.25", false},
        {"70368744177663.99", true}, // below 2^46 every cent is a double of its own
        {"999999999999999.99", false},
        {"-12345678901.23", true},
        {"0.1", true},
    };
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        const bool file = connection->kind() == Kind::File;
        SCOPED_TRACE(file ? "file" : "MariaDB");
        ASSERT_TRUE(connection
                        ->execute(file ? QStringLiteral("CREATE TEMP TABLE n (v NUMERIC(30,2))")
                                       : QStringLiteral("CREATE TEMPORARY TABLE n (v DECIMAL(30,2))"),
                                  {})
                        .ok);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            const Decimal value = Decimal::fromString(QString::fromLatin1(c.value));
            const bool kept = !file || c.keptOnFile;
            // keepsExactly must foretell what the insert then does. If the two disagreed, a caller
            // who asks first would be told something other than what happens.
            EXPECT_EQ(keepsExactly(connection->kind(), value), kept);
            const Result inserted = connection->execute(QStringLiteral("INSERT INTO n (v) VALUES (?)"),
                                                        {QVariant::fromValue(value)});
            EXPECT_EQ(inserted.ok, kept) << qPrintable(inserted.error.report());
            const RecordSet read = rows(*connection, QStringLiteral("SELECT v FROM n"));
            if (kept) {
                ASSERT_EQ(read.rowCount(), 1);
                EXPECT_EQ(read.value(0, 0), Value::number(value)) << qPrintable(describe(read.value(0, 0)));
            } else {
                // A refusal must leave no row at all, not a rounded one, and the message must
                // quote the value so that the user can find it.
                EXPECT_EQ(read.rowCount(), 0);
                EXPECT_TRUE(inserted.error.description.contains(QString::fromLatin1(c.value)))
                    << qPrintable(inserted.error.report());
            }
            // The table is emptied after each case, so the next read sees only its own value and
            // the row counts of 1 and 0 hold.
            connection->execute(QStringLiteral("DELETE FROM n"), {});
        }
        connection->execute(QStringLiteral("DROP TABLE n"), {});
    }
}

// A statement that runs past the connection's time-out ends with words that say so; the next statement
// connects again on its own, with the session's settings (fixed-width text padded, the character set), and
// the company need not be opened again. Inside a transaction the statements after it are refused until the
// caller rolls back.
TEST_F(Connections, AStatementPastTheTimeOutEndsAndTheNextConnectsAgain) {
    // This test breaks its session on purpose, so it uses a connection of its own and the shared
    // one keeps its session.
    ConnectionOptions options = tandoril::testing::fixtureOptions();
    options.timeoutSeconds = 1;
    OpenResult opened = open(options);
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    Connection& connection = *opened.connection;
    // Takes a picture of the session: its id on the server, its mode, its character set and a text
    // column. A bound value is used so that statements with values are also shown to work after
    // connecting again.
    const auto session = [&] {
        return rows(connection,
                    QStringLiteral("SELECT CONNECTION_ID() as id, @@SESSION.sql_mode as mode, "
                                   "@@character_set_connection as cs, nom FROM zep_cc WHERE codigo=?"),
                    {QStringLiteral("01")});
    };
    const RecordSet first = session();
    ASSERT_EQ(first.rowCount(), 1);

    // SLEEP(10) is well past the limit of one second. Code 2013 is the client library's own code
    // for a connection lost during a query.
    const Result slow = connection.execute(QStringLiteral("SELECT SLEEP(10)"), {});
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.error.nativeCode, QStringLiteral("2013")) << qPrintable(slow.error.report());
    EXPECT_TRUE(slow.error.description.startsWith(
        QStringLiteral("La base de datos no respondió en 1 segundo, su tiempo de espera, y se dejó la "
                       "operación. La siguiente operación vuelve a conectar. (")))
        << qPrintable(slow.error.report());

    const RecordSet again = session();
    ASSERT_EQ(again.rowCount(), 1);
    // A different id proves that the connection was made anew. The mode, the character set and the
    // text must then equal those of the first session, since a new session starts from the
    // server's defaults and has to be set up again.
    EXPECT_NE(again.Fields(u"id"), first.Fields(u"id")); // a new session
    EXPECT_EQ(again.Fields(u"mode"), first.Fields(u"mode"));
    EXPECT_TRUE(again.Fields(u"mode").toString().contains(QStringLiteral("PAD_CHAR_TO_FULL_LENGTH")));
    EXPECT_EQ(again.Fields(u"cs"), first.Fields(u"cs"));
    EXPECT_EQ(again.Fields(u"nom"), first.Fields(u"nom"));

    // In a transaction, connecting again unasked would do harm: the server drops the work done so
    // far with the old session, and later statements would be kept on their own, leaving half an
    // operation. So even SELECT 1 is refused and commit reports failure, until rollback clears the
    // state and the session can be used again.
    ASSERT_TRUE(connection.begin());
    EXPECT_FALSE(connection.execute(QStringLiteral("SELECT SLEEP(10)"), {}).ok);
    const Result inside = connection.execute(QStringLiteral("SELECT 1"), {});
    EXPECT_FALSE(inside.ok);
    EXPECT_TRUE(inside.error.description.contains(QStringLiteral("en medio de una transacción")))
        << qPrintable(inside.error.report());
    EXPECT_FALSE(connection.commit());
    EXPECT_TRUE(connection.rollback());
    EXPECT_EQ(session().rowCount(), 1);
}

// MariaDB's code 1054 and state 42S22 mean an unknown column. The statement is tried without and
// with a bound value, because a prepared statement reports its errors through other calls of the
// client library, and both ways must fill the same fields.
TEST_F(Connections, RefusedStatementsGiveTheDatabaseWords) {
    Result maria = s_maria->execute(QStringLiteral("SELECT nocol FROM zep_cc"), {});
    EXPECT_FALSE(maria.ok);
    EXPECT_TRUE(maria.error.description.contains(QStringLiteral("nocol")))
        << qPrintable(maria.error.report());
    EXPECT_EQ(maria.error.nativeCode, QStringLiteral("1054"));
    EXPECT_EQ(maria.error.state, QStringLiteral("42S22"));
    EXPECT_EQ(maria.error.source, QStringLiteral("MariaDB"));
    Result prepared =
        s_maria->execute(QStringLiteral("SELECT nocol FROM zep_cc WHERE codigo=?"), {QStringLiteral("01")});
    EXPECT_FALSE(prepared.ok);
    EXPECT_EQ(prepared.error.nativeCode, QStringLiteral("1054"));
    EXPECT_EQ(prepared.error.state, QStringLiteral("42S22"));

    Result file = s_file->connection->execute(QStringLiteral("SELECT nocol FROM zep_cc"), {});
    EXPECT_FALSE(file.ok);
    EXPECT_TRUE(file.error.description.contains(QStringLiteral("nocol"))) << qPrintable(file.error.report());
    Result syntax = s_file->connection->execute(QStringLiteral("SELEC 1"), {});
    EXPECT_FALSE(syntax.ok);
    EXPECT_FALSE(syntax.error.description.isEmpty());
    // One statement per text on every kind.
    for (Connection* connection : {s_maria.get(), s_file->connection.get()})
        EXPECT_FALSE(connection->execute(QStringLiteral("SELECT 1; DELETE FROM zep_cc"), {}).ok);
    // The refusal must come before anything runs: the rows are still there, so the DELETE behind
    // the semicolon did not reach the table.
    EXPECT_GT(rows(*s_maria, QStringLiteral("SELECT count(*) as n FROM zep_cc")).Fields(u"n").toLongLong(),
              0);
}

// The prefix "01" finds three codes. In "0_" the underscore would stand for any character if left
// bare, and codes that begin with 01 would match; escaped, it matches only an underscore, which no
// code has there. The statement names a single backslash as the escape character.
TEST_F(Connections, EscapedLikePrefixMatchesItsCharactersLiterallyOnBothKinds) {
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        const RecordSet all =
            rows(*connection, QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo like ? escape '\\'"),
                 {likePrefix(QStringLiteral("01"))});
        EXPECT_EQ(all.rowCount(), 3);
        const RecordSet none =
            rows(*connection, QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo like ? escape '\\'"),
                 {likePrefix(QStringLiteral("0_"))});
        EXPECT_EQ(none.rowCount(), 0);
    }
}

TEST_F(Connections, TransactionsCommitAndRollBackOnBothKinds) {
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        // The count is read through the same connection, so inside the transaction it includes the
        // row not yet committed. After the rollback it must be back at the first count, which also
        // leaves the demo data unchanged for other tests.
        const auto count = [&] {
            return rows(*connection, QStringLiteral("SELECT count(*) as n FROM zep_cc"))
                .Fields(u"n")
                .toLongLong();
        };
        const long long before = count();
        ASSERT_TRUE(connection->begin());
        ASSERT_TRUE(connection
                        ->execute(QStringLiteral("INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)"),
                                  {QStringLiteral("99"), QStringLiteral("PRUEBA")})
                        .ok);
        EXPECT_EQ(count(), before + 1);
        ASSERT_TRUE(connection->rollback());
        EXPECT_EQ(count(), before);
    }
}

// A savepoint undoes what was done after it and nothing before it; released, what was done after it stays
// in the transaction.
TEST_F(Connections, ASavepointUndoesWhatFollowsItAloneOnBothKinds) {
    for (Connection* connection : {s_maria.get(), s_file->connection.get()}) {
        SCOPED_TRACE(connection->kind() == Kind::MySql ? "MariaDB" : "file");
        const SavepointStatements savepoint = savepointStatements(connection->kind(), QStringLiteral("fila"));
        // For steps that must succeed. The INSERT that is meant to fail goes to the connection
        // directly, as this helper would record its failure.
        const auto run = [&](const QString& statement, const QVariantList& params = {}) {
            const Result result = connection->execute(statement, params);
            EXPECT_TRUE(result.ok) << qPrintable(statement) << "\n" << qPrintable(result.error.report());
        };
        const auto add = [&](const char* code) {
            run(QStringLiteral("INSERT INTO zep_cc (codigo, nom) VALUES (?, 'PRUEBA')"),
                {QString::fromLatin1(code)});
        };
        // Lists the codes this test added, sorted and joined by commas. They are recognised by the
        // name PRUEBA, and the codes are trimmed because the column is padded.
        const auto added = [&] {
            QStringList codes;
            for (RecordSet found =
                     rows(*connection, QStringLiteral("SELECT codigo FROM zep_cc WHERE nom='PRUEBA' "
                                                      "ORDER BY codigo"));
                 !found.Eof(); found.MoveNext())
                codes << found.Fields(u"codigo").toString().trimmed();
            return codes.join(u',');
        };
        ASSERT_TRUE(connection->begin());
        add("98");
        run(savepoint.set);
        add("97");
        // A refused statement in the middle must not end the transaction or remove the savepoint,
        // or the undo after it would fail.
        EXPECT_FALSE(connection->execute(QStringLiteral("INSERT INTO zep_cc (nocol) VALUES ('x')"), {}).ok);
        // Undoing goes back to the savepoint but leaves it standing, so it is released as well
        // before the same name is set again. 97 is gone and 98, added before the savepoint,
        // remains.
        run(savepoint.undo);
        run(savepoint.release);
        EXPECT_EQ(added(), QStringLiteral("98"));
        run(savepoint.set);
        add("96");
        // Releasing without undoing keeps 96 in the transaction but does not commit it: the
        // rollback below still removes both codes.
        run(savepoint.release);
        EXPECT_EQ(added(), QStringLiteral("96,98"));
        ASSERT_TRUE(connection->rollback());
        EXPECT_EQ(added(), QString());
    }
}

TEST_F(Connections, PasswordWithSeparatorsConnectsAndChangesNothingElse) {
    // The separators in the password must not be taken for the start of another option. The check
    // therefore goes beyond connecting and asks the server which database and which user the
    // session has.
    ConnectionOptions options = tandoril::testing::fixtureOptions();
    options.user = tandoril::testing::kTrickyUser;
    options.password = tandoril::testing::kTrickyPassword;
    OpenResult opened = open(options);
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    const RecordSet where =
        rows(*opened.connection, QStringLiteral("SELECT DATABASE() as db, CURRENT_USER() as u"));
    EXPECT_EQ(where.Fields(u"db").toString(), tandoril::testing::kFixtureDatabase);
    EXPECT_TRUE(where.Fields(u"u").toString().startsWith(QStringLiteral("tando@")));

    // The same user with another password is refused with the server's code 1045, so the opening
    // above did depend on the password it was given.
    options.password = QStringLiteral("pa");
    OpenResult refused = open(options);
    EXPECT_FALSE(refused.connection);
    EXPECT_TRUE(refused.error.description.contains(QStringLiteral("Access denied")))
        << qPrintable(refused.error.report());
    EXPECT_EQ(refused.error.nativeCode, QStringLiteral("1045"));
}

TEST(FileCompanyOpening, RefusesJetFilesOtherFilesAndMissingFiles) {
    QTemporaryDir dir;
    const QString jet = dir.filePath(QStringLiteral("viejo.mdb"));
    QFile file(jet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Builds only the start of a Jet file: four bytes and the name, 19 in all. The length is given
    // because the zero bytes would otherwise end the text. This is enough for the file to be
    // recognised and named as Microsoft Access in the message.
    QByteArray header(2048, '\0');
    header.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    file.write(header);
    file.close();
    OpenResult opened = open({Kind::File, {}, jet, {}, {}});
    EXPECT_FALSE(opened.connection);
    EXPECT_TRUE(opened.error.description.contains(QStringLiteral("Microsoft Access")))
        << qPrintable(opened.error.description);

    const QString text = dir.filePath(QStringLiteral("texto.mdb"));
    QFile other(text);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("no es una base de datos");
    other.close();
    EXPECT_FALSE(open({Kind::File, {}, text, {}, {}}).connection);

    // SQLite creates a missing file by default when it opens one. A mistyped path must give an
    // error instead, and must not leave an empty database behind.
    OpenResult missing = open({Kind::File, {}, dir.filePath(QStringLiteral("no.mdb")), {}, {}});
    EXPECT_FALSE(missing.connection);
    EXPECT_TRUE(missing.error.description.contains(QStringLiteral("No existe")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no.mdb"))));
}

// The engine's own English never reaches the user bare: a file company that is a folder, held by another
// program, or damaged inside gives a Spanish message that names its file.
TEST(FileCompanyOpening, EngineFailuresAreSpanishAndNameTheFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("carpeta.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const OpenResult asFolder = open({Kind::File, {}, folder, {}, {}});
    EXPECT_FALSE(asFolder.connection);
    EXPECT_EQ(asFolder.error.description,
              QStringLiteral("El archivo de la empresa %1 es una carpeta, no un archivo de base de datos.")
                  .arg(folder));

    const QString path = dir.filePath(QStringLiteral("e.mdb"));
    // An empty file is put there first, since opening a missing one is refused. SQLite takes a
    // file of zero length as an empty database.
    QFile(path).open(QIODevice::WriteOnly);
    {
        OpenResult made = open({Kind::File, {}, path, {}, {}});
        ASSERT_TRUE(made.connection) << qPrintable(made.error.report());
        // The second statement counts to 500 and stores each number padded to 100 digits, about
        // 50,000 bytes, so that the table spreads over several pages and there is something to
        // damage later.
        for (const char* statement :
             {"CREATE TABLE t (x TEXT)", "INSERT INTO t WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT "
                                         "n+1 FROM c WHERE n<500) SELECT printf('%0100d', n) FROM c"})
            ASSERT_TRUE(made.connection->execute(QString::fromLatin1(statement)).ok);

        // Another program holds the file.
        OpenResult holder = open({Kind::File, {}, path, {}, {}});
        ASSERT_TRUE(holder.connection);
        // An exclusive transaction on a second connection plays the other program, and the first
        // connection's read must then end as a lock wait. Both connections close at the end of
        // this block, before the file is overwritten.
        ASSERT_TRUE(holder.connection->execute(QStringLiteral("BEGIN EXCLUSIVE")).ok);
        const Result locked = made.connection->execute(QStringLiteral("SELECT count(*) FROM t"));
        EXPECT_FALSE(locked.ok);
        EXPECT_EQ(locked.error.kind(), tandoril::sql::ErrorKind::LockWait);
        EXPECT_EQ(locked.error.explained(),
                  tandoril::sql::advice(tandoril::sql::ErrorKind::LockWait) +
                      QStringLiteral("\nError en el archivo de la empresa %1: database is locked").arg(path));
    }

    // The table's first page overwritten: the header still says SQLite, the rest does not hold together.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Makes sure that the overwritten stretch, bytes 4096 to 8191, lies inside the file; otherwise
    // the write would only lengthen it.
    ASSERT_GT(damaged.size(), 3 * 4096);
    damaged.seek(4096);
    damaged.write(QByteArray(4096, '\xff'));
    damaged.close();
    OpenResult opened = open({Kind::File, {}, path, {}, {}});
    // Opening still succeeds, because the first 4096 bytes were left alone. The damage shows only
    // when a statement reads the table, so the message has to come from execute.
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    const Result malformed = opened.connection->execute(QStringLiteral("SELECT count(*) FROM t"));
    EXPECT_FALSE(malformed.ok);
    EXPECT_TRUE(malformed.error.description.startsWith(
        QStringLiteral("El archivo de la empresa %1 está dañado").arg(path)))
        << qPrintable(malformed.error.report());
}

TEST(FileCompanyOpening, RegistersLeftRightCollationAndRoundsFloats) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    OpenResult opened = open({Kind::File, {}, path, {}, {}});
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    // left and right must count characters, not bytes: "Ña" is two characters but three bytes in
    // UTF-8. The collation ignores case and trailing blanks, so 'abc' equals 'ABC   ', yet it
    // still orders 'abd' after 'ABC'. In doubles 0.1 + 0.2 is 0.30000000000000004, which must be
    // read as exactly 0.3.
    Result result = opened.connection->execute(
        QStringLiteral("SELECT left('Ñandú',2) as l, right('Ñandú',3) as r, left(NULL,2) as n, "
                       "'abc' = 'ABC   ' COLLATE ESWIN_CI as eq, 'abd' > 'ABC' COLLATE ESWIN_CI as gt, "
                       "0.1 + 0.2 as f, 7 as i"),
        {});
    ASSERT_TRUE(result.ok) << qPrintable(result.error.report());
    const RecordSet& r = result.rows;
    EXPECT_EQ(r.Fields(u"l").toString(), QStringLiteral("Ña"));
    EXPECT_EQ(r.Fields(u"r").toString(), QStringLiteral("ndú"));
    EXPECT_TRUE(r.Fields(u"n").isNull());
    EXPECT_EQ(r.Fields(u"eq").toLongLong(), 1);
    EXPECT_EQ(r.Fields(u"gt").toLongLong(), 1);
    EXPECT_EQ(r.Fields(u"f"), Value::number(Decimal::fromString(QStringLiteral("0.3"))));
    EXPECT_EQ(r.Fields(u"i"), Value::number(7));
}
