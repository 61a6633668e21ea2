// The refusals a user can meet, from the fixture's MariaDB server and from a file company: each box begins
// with one Spanish sentence saying what happened and what to do, before the database's own words. SQL
// Server's native codes, which no server here can give, are classified by code.

#include "appstate/appstate.h"
#include "data/csql.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/mariadbfixture.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using sql::ErrorKind;

namespace {

// The lock case needs two connections on the same tables: the books are made under this name, and
// the second workstation later opens them again by it.
const QString kDatabase = QStringLiteral("tandoril_refusals");

// Puts a company in place, runs one statement through CSQL and hands the box it raised to the
// test. The boxes are recorded, so no user has to close them. boxes stands before presenter
// because presenter is built on it; members are destroyed in reverse order, so presenter ends
// while boxes still exists.
class Refusals : public ::testing::Test {
protected:
    void SetUp() override { tandoril::testing::guiApp(); }
    // TearDown runs before the members are destroyed, so the company is let go while state is
    // still in force.
    void TearDown() override { tandoril::testing::useCompany(nullptr); }

    // The one box of a refused statement run through CSQL on `books`.
    gui::MessageRequest refusedBox(const std::shared_ptr<sql::Connection>& books, const QString& statement) {
        tandoril::testing::useCompany(books);
        // One test calls this several times, and the count of one below must be about this
        // statement alone.
        boxes.shown.clear();
        EXPECT_FALSE(data::CSQL(statement)) << qPrintable(statement);
        EXPECT_EQ(boxes.shown.size(), 1);
        // With an empty list value(0) gives a default box, so a missing box shows as failed
        // expectations and not as a read past the end.
        return boxes.shown.value(0);
    }

    tandoril::testing::AppStateScope state;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

// The advice must be the whole first line, hence the line break in the comparison. A kind without
// advice fails at once; otherwise its empty string would leave only "begins with a line break" to
// be checked.
bool startsWithAdvice(const QString& text, ErrorKind kind) {
    return !sql::advice(kind).isEmpty() && text.startsWith(sql::advice(kind) + QLatin1Char('\n'));
}

} // namespace

TEST_F(Refusals, MariaDbRefusalsBeginWithWhatHappenedAndWhatToDo) {
    QString failure;
    // The && chain stops at the first statement that fails. Both SET SESSION values belong to one
    // session, so the cases count on books being the connection that ran them. The lock timeout of
    // 1 keeps the last case from waiting for the server's usual time.
    const std::shared_ptr<sql::Connection> books = tandoril::testing::freshMariaBooks(
        kDatabase,
        [](sql::Connection& c) {
            // A MEMORY table takes its room from the session's heap limit when it is made: 16 KiB here.
            return tandoril::testing::runOnBooks(c, "CREATE TABLE r_num (d DECIMAL(4,2))") &&
                   tandoril::testing::runOnBooks(c, "SET SESSION max_heap_table_size = 16384") &&
                   tandoril::testing::runOnBooks(c, "CREATE TABLE r_full (t CHAR(250)) ENGINE=MEMORY") &&
                   tandoril::testing::runOnBooks(c, "CREATE TABLE r_lock (id INT PRIMARY KEY, v INT) "
                                                    "ENGINE=InnoDB") &&
                   tandoril::testing::runOnBooks(c, "INSERT INTO r_lock VALUES (1, 1)") &&
                   tandoril::testing::runOnBooks(c, "SET SESSION innodb_lock_wait_timeout = 1");
        },
        &failure);
    ASSERT_TRUE(books) << qPrintable(failure);

    struct Case {
        const char* statement;
        ErrorKind kind;
        const char* databaseWords;
    };
    // DECIMAL(4,2) ends at 99.99, so 12345.67 cannot fit. Rows of 250 characters fill 16384 bytes
    // after 65 at most, so a hundred thousand rows from MariaDB's sequence table must overflow
    // r_full.
    const Case cases[] = {
        {"INSERT INTO r_num (d) VALUES (12345.67)", ErrorKind::OutOfRange,
         "Out of range value for column 'd'"},
        {"INSERT INTO r_full SELECT repeat('x', 250) FROM seq_1_to_100000", ErrorKind::Full,
         "The table 'r_full' is full"},
        {"SELECT User FROM mysql.user", ErrorKind::AccessDenied, "command denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The refusal of a right comes from a user without it.
        std::shared_ptr<sql::Connection> on = books;
        if (c.kind == ErrorKind::AccessDenied) {
            // The statement names its table with the database, mysql.user, so it does not matter
            // that this user opens the fixture's own database and not kDatabase.
            on = sql::open({sql::Kind::MySql, tandoril::testing::fixtureSocket(),
                            tandoril::testing::kFixtureDatabase, tandoril::testing::kTrickyUser,
                            tandoril::testing::kTrickyPassword})
                     .connection;
            // The log-in itself must succeed: the refusal wanted here is that of the statement.
            ASSERT_TRUE(on);
        }
        const gui::MessageRequest box = refusedBox(on, QString::fromLatin1(c.statement));
        EXPECT_EQ(box.kind, gui::BoxKind::Alert);
        EXPECT_TRUE(startsWithAdvice(box.text, c.kind)) << qPrintable(box.text);
        // The database's words may stand anywhere after the advice, since the server adds its own
        // details around them.
        EXPECT_TRUE(box.text.contains(QLatin1String(c.databaseWords))) << qPrintable(box.text);
        EXPECT_TRUE(box.text.contains(QStringLiteral("Origen: MariaDB")));
    }

    // Another workstation holds the row: the wait ends after the session's second.
    const std::shared_ptr<sql::Connection> other =
        sql::open(tandoril::testing::fixtureOptions(kDatabase)).connection;
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->begin());
    // The transaction stays open, so InnoDB keeps the lock on the row with id 1 until the rollback
    // below.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE r_lock SET v = 2 WHERE id = 1")).ok);
    const gui::MessageRequest box = refusedBox(books, QStringLiteral("UPDATE r_lock SET v = 3 WHERE id = 1"));
    // The lock may go only after the box has been caught; before that, the second UPDATE would
    // succeed and raise no box.
    other->rollback();
    EXPECT_TRUE(startsWithAdvice(box.text, ErrorKind::LockWait)) << qPrintable(box.text);
    EXPECT_TRUE(box.text.contains(QStringLiteral("Lock wait timeout exceeded")));
}

// The connection's own failures: a wrong password and a server that is not there.
TEST_F(Refusals, MariaDbConnectionsRefusedOrDeniedSayWhy) {
    // The options to open with and the kind of error that opening must give; no statement is run
    // in this test.
    struct Case {
        sql::ConnectionOptions options;
        ErrorKind kind;
    };
    // The first case reaches the running server with an existing user, so it fails at the
    // password. The second names a loopback port where no server listens, so it fails before any
    // log-in.
    const Case cases[] = {
        {{sql::Kind::MySql, tandoril::testing::fixtureSocket(), tandoril::testing::kFixtureDatabase,
          tandoril::testing::kTrickyUser, QStringLiteral("no es la clave")},
         ErrorKind::AccessDenied},
        {{sql::Kind::MySql,
          QStringLiteral("127.0.0.1:1"),
          tandoril::testing::kFixtureDatabase,
          QStringLiteral("root"),
          {}},
         ErrorKind::Connection},
    };
    for (const Case& c : cases) {
        const sql::OpenResult opened = sql::open(c.options);
        ASSERT_FALSE(opened.connection);
        EXPECT_EQ(opened.error.kind(), c.kind) << qPrintable(opened.error.report());
        // There is no box here: the report of the error itself must already begin with the advice,
        // and hold the database's description after it.
        EXPECT_TRUE(startsWithAdvice(opened.error.report(), c.kind)) << qPrintable(opened.error.report());
        EXPECT_TRUE(opened.error.report().contains(opened.error.description));
        EXPECT_TRUE(opened.error.repeats());
    }
}

// The three refusals are provoked one after another on the same connection. Each step undoes its
// setting before the next begins, so that every box has one possible cause.
TEST_F(Refusals, FileCompanyRefusalsBeginWithWhatHappenedAndWhatToDo) {
    QTemporaryDir dir;
    const std::shared_ptr<sql::Connection> books =
        tandoril::testing::freshFileBooks(dir, QStringLiteral("R.mdb"), [](sql::Connection& c) {
            return tandoril::testing::runOnBooks(c, "CREATE TABLE r (t TEXT)") &&
                   tandoril::testing::runOnBooks(c, "INSERT INTO r VALUES ('uno')");
        });
    ASSERT_TRUE(books);
    // r holds one row, so the SELECT yields one new row of 9000 digits, too long for a single page
    // of SQLite's usual 4096 bytes. Each refused INSERT leaves r with its one row, which lets the
    // same statement serve all three cases.
    const QString big = QStringLiteral("INSERT INTO r SELECT printf('%.9000d', 1) FROM r");

    // No room: the file may not grow past the pages it has.
    ASSERT_TRUE(books->execute(QStringLiteral("PRAGMA max_page_count = 3")).ok);
    gui::MessageRequest box = refusedBox(books, big);
    // A full file company gives an Information box, where the MariaDB refusals above give an
    // Alert.
    EXPECT_EQ(box.kind, gui::BoxKind::Information);
    EXPECT_TRUE(startsWithAdvice(box.text, ErrorKind::Full)) << qPrintable(box.text);
    EXPECT_TRUE(box.text.contains(dir.filePath(QStringLiteral("R.mdb"))));
    EXPECT_TRUE(box.text.contains(QStringLiteral("database or disk is full")));
    // Room is given back here, or the later refusals could come from the page limit.
    ASSERT_TRUE(books->execute(QStringLiteral("PRAGMA max_page_count = 1000000")).ok);

    // Read only.
    ASSERT_TRUE(books->execute(QStringLiteral("PRAGMA query_only = 1")).ok);
    box = refusedBox(books, big);
    EXPECT_TRUE(startsWithAdvice(box.text, ErrorKind::AccessDenied)) << qPrintable(box.text);
    EXPECT_TRUE(box.text.contains(QStringLiteral("readonly")));
    ASSERT_TRUE(books->execute(QStringLiteral("PRAGMA query_only = 0")).ok);

    // Another program holds the file.
    const sql::OpenResult holder =
        sql::open({sql::Kind::File, {}, dir.filePath(QStringLiteral("R.mdb")), {}, {}});
    ASSERT_TRUE(holder.connection);
    // EXCLUSIVE takes the file's lock at once, without waiting for a first write, so the INSERT on
    // books meets it.
    ASSERT_TRUE(holder.connection->execute(QStringLiteral("BEGIN EXCLUSIVE")).ok);
    box = refusedBox(books, big);
    holder.connection->execute(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(startsWithAdvice(box.text, ErrorKind::LockWait)) << qPrintable(box.text);
    EXPECT_TRUE(box.text.contains(QStringLiteral("database is locked")));
}

// SQL Server through FreeTDS: native numbers (one or several joined by ";") and SQLSTATE.
TEST(SqlServerRefusals, AreClassifiedByTheirNativeCodes) {
    struct Case {
        const char* code;
        const char* state;
        ErrorKind kind;
    };
    // Most cases give a number and no state. An empty number with state 08S01 must be placed by
    // the state alone, and "5701;9002" must be placed although it is no single number. 208 comes
    // with a state and still stays Other, so a filled state does not by itself give a kind.
    const Case cases[] = {
        {"8115", "", ErrorKind::OutOfRange},    {"2628", "", ErrorKind::OutOfRange},
        {"1105", "", ErrorKind::Full},          {"5701;9002", "", ErrorKind::Full},
        {"1205", "", ErrorKind::LockWait},      {"1222", "", ErrorKind::LockWait},
        {"20009", "", ErrorKind::Connection},   {"", "08S01", ErrorKind::Connection},
        {"18456", "", ErrorKind::AccessDenied}, {"229", "", ErrorKind::AccessDenied},
        {"208", "42S02", ErrorKind::Other},
    };
    for (const Case& c : cases) {
        const sql::Error error{QStringLiteral("words"), QStringLiteral("SQL Server (FreeTDS)"),
                               QString::fromLatin1(c.code), QString::fromLatin1(c.state)};
        EXPECT_EQ(error.kind(), c.kind) << c.code << " " << c.state;
        // With code 1205 the text is the LockWait advice, a line break and "words"; with 208 there
        // is no advice to give and "words" stands alone.
        EXPECT_EQ(error.explained(), c.kind == ErrorKind::Other
                                         ? QStringLiteral("words")
                                         : sql::advice(c.kind) + QStringLiteral("\nwords"));
    }
}
