// Results read in chunks on both kinds: the chunks joined are exactly the record set `execute` gives (on
// both MariaDB paths, with chunk boundaries inside the result), a sink that stops leaves the connection ready
// for the next statement, and a failure in the middle of a result gives a failed result after the chunks
// already read. The file company's own reader is pinned value by value where it has paths of its own.

#include "platform/sql/connection.h"
#include "support/democompany.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tandoril;
using namespace tandoril::sql;
using tandoril::text::Decimal;
using namespace std::chrono_literals;

namespace {

// The chunks a stream handed over, joined into one record set, and their sizes.
struct Streamed {
    Result result;
    RecordSet rows;
    std::vector<qsizetype> chunkSizes;
};

// `pause` keeps the sink busy on each chunk, so that the reading thread readies the next chunk itself.
Streamed streamAll(Connection& connection, const QString& statement, const QVariantList& params,
                   qsizetype chunkRows, int stopAfter = -1, std::chrono::microseconds pause = {}) {
    Streamed out;
    std::optional<RecordSetBuilder> joined;
    out.result = connection.stream(
        statement, params,
        [&](const RecordSet& chunk) {
            if (!joined)
                joined.emplace(chunk.columnNames());
            for (qsizetype row = 0; row < chunk.rowCount(); ++row) {
                for (int column = 0; column < chunk.columnCount(); ++column)
                    joined->append(chunk.value(row, column));
                joined->endRow();
            }
            out.chunkSizes.push_back(chunk.rowCount());
            EXPECT_EQ(chunk.cursor(), 0);
            std::this_thread::sleep_for(pause);
            return static_cast<int>(out.chunkSizes.size()) != stopAfter;
        },
        chunkRows);
    if (joined)
        out.rows = joined->finish();
    return out;
}

class Streams : public ::testing::Test {
protected:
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
    void SetUp() override {
        ASSERT_TRUE(s_maria) << qPrintable(s_openError);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
    }
    static std::vector<Connection*> both() { return {s_maria.get(), s_file->connection.get()}; }

    static inline tandoril::testing::DemoFileCompany* s_file = nullptr;
    static inline std::shared_ptr<Connection> s_maria;
    static inline QString s_openError;
};

// A statement written out and one with bound values (MariaDB's two paths), over padded codes, names with
// NULLs from the outer join, amounts, rates and dates.
const struct {
    const char* text;
    QVariantList params;
} kStatements[] = {
    {"SELECT v.mtv, v.cuenta, pc0.rs, v.debe, v.haber, v.tc, v.fecha, v.glosa FROM zep_vou as v "
     "LEFT JOIN zep_pc as pc0 ON v.rut=pc0.rut ORDER BY v.mtv, v.cuenta, v.debe, v.haber",
     {}},
    {"SELECT v.mtv, v.cuenta, pc0.rs, v.debe, v.haber, v.tc, v.fecha, v.glosa FROM zep_vou as v "
     "LEFT JOIN zep_pc as pc0 ON v.rut=pc0.rut WHERE v.mesv>=? ORDER BY v.mtv, v.cuenta, v.debe, v.haber",
     {QStringLiteral("02")}},
};

} // namespace

TEST_F(Streams, ChunksJoinedAreTheRowsExecuteGivesOnBothKindsAndPaths) {
    for (Connection* connection : both()) {
        for (const auto& statement : kStatements) {
            const QString text = QString::fromUtf8(statement.text);
            const Result whole = connection->execute(text, statement.params);
            ASSERT_TRUE(whole.ok) << qPrintable(whole.error.report());
            ASSERT_GT(whole.rows.rowCount(), 100);
            // 7 rows a chunk: the last chunk is a part one, boundaries fall inside the result. A quick sink
            // and a slow one (the chunks then made ready on the reading thread) get the same rows.
            for (const std::chrono::microseconds pause : {0us, 200us}) {
                const Streamed streamed = streamAll(*connection, text, statement.params, 7, -1, pause);
                ASSERT_TRUE(streamed.result.ok) << qPrintable(streamed.result.error.report());
                EXPECT_TRUE(streamed.result.isQuery);
                EXPECT_EQ(streamed.result.rows.rowCount(), 0);
                EXPECT_EQ(streamed.rows, whole.rows) << statement.text;
                EXPECT_EQ(streamed.rows.columnNames(), whole.rows.columnNames());
                ASSERT_EQ(qsizetype(streamed.chunkSizes.size()), (whole.rows.rowCount() + 6) / 7);
                for (size_t i = 0; i + 1 < streamed.chunkSizes.size(); ++i)
                    EXPECT_EQ(streamed.chunkSizes[i], 7);
            }
        }
        // A result without rows reaches the sink not at all; a command streams as it executes.
        const Streamed none =
            streamAll(*connection, QStringLiteral("SELECT codigo FROM zep_cc WHERE 1=0"), {}, 7);
        EXPECT_TRUE(none.result.ok);
        EXPECT_TRUE(none.chunkSizes.empty());
        const Streamed command =
            streamAll(*connection, QStringLiteral("UPDATE zep_cc SET nom=nom WHERE codigo=?"),
                      {QStringLiteral("zz")}, 7);
        EXPECT_TRUE(command.result.ok) << qPrintable(command.result.error.report());
        EXPECT_FALSE(command.result.isQuery);
        EXPECT_TRUE(command.chunkSizes.empty());
    }
}

TEST_F(Streams, ASinkThatStopsEndsTheReadingAndTheConnectionTakesTheNextStatement) {
    for (Connection* connection : both()) {
        // Stopped at the first chunk and at a later one, while the next chunk is being read ahead.
        for (const auto& [statement, stopAfter] :
             {std::pair{kStatements[0], 1}, std::pair{kStatements[1], 3}}) {
            const Streamed stopped =
                streamAll(*connection, QString::fromUtf8(statement.text), statement.params, 5, stopAfter);
            EXPECT_TRUE(stopped.result.ok) << qPrintable(stopped.result.error.report());
            EXPECT_EQ(stopped.chunkSizes, std::vector<qsizetype>(std::size_t(stopAfter), 5));
            // Both paths again: the unread rows are gone, the answers are this statement's own.
            const Result count = connection->execute(QStringLiteral("SELECT count(*) as n FROM zep_cc"), {});
            ASSERT_TRUE(count.ok) << qPrintable(count.error.report());
            EXPECT_GT(count.rows.Fields(u"n").toLongLong(), 0);
            const Result bound = connection->execute(
                QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo=?"), {QStringLiteral("01")});
            ASSERT_TRUE(bound.ok) << qPrintable(bound.error.report());
            EXPECT_EQ(bound.rows.rowCount(), 1);
        }
    }
}

// A whole result of several thousand rows is read ahead chunk after chunk too: every row arrives once, in
// order, with its values, on both kinds and both MariaDB paths.
TEST_F(Streams, AWholeResultLongerThanAReadingChunkKeepsEveryRowInOrder) {
    QString digits = QStringLiteral("(SELECT 0 as d");
    for (int d = 1; d < 10; ++d)
        digits += QStringLiteral(" UNION ALL SELECT %1").arg(d);
    digits += QLatin1Char(')');
    const QString numbers =
        QStringLiteral("SELECT i, CAST(i AS CHAR) as t, NULL as z FROM (SELECT a.d*1000+b.d*100+c.d*10+e.d+1 "
                       "as i FROM %1 a, %1 b, %1 c, %1 e) n WHERE i<=? ORDER BY i")
            .arg(digits);
    for (Connection* connection : both()) {
        for (const QString& statement :
             {QString(numbers).replace(QLatin1Char('?'), QStringLiteral("9999")), numbers}) {
            const QVariantList params =
                statement.contains(QLatin1Char('?')) ? QVariantList{9999} : QVariantList{};
            const Result whole = connection->execute(statement, params);
            ASSERT_TRUE(whole.ok) << qPrintable(whole.error.report());
            ASSERT_EQ(whole.rows.rowCount(), 9999);
            for (qsizetype row = 0; row < whole.rows.rowCount(); ++row) {
                ASSERT_EQ(whole.rows.value(row, 0).toLongLong(), row + 1);
                ASSERT_EQ(whole.rows.value(row, 1).toString(), QString::number(row + 1));
                ASSERT_TRUE(whole.rows.value(row, 2).isNull());
            }
            EXPECT_EQ(streamAll(*connection, statement, params, 1000).rows, whole.rows);
        }
    }
}

// While a result is read (the next chunk may be read ahead meanwhile), the connection refuses any other
// statement with a message instead of mixing it into the reading; the reading goes on and the connection
// takes statements again once it is over.
TEST_F(Streams, AStatementAskedForWhileAResultIsReadIsRefused) {
    for (Connection* connection : both()) {
        for (const auto& statement : kStatements) {
            int chunks = 0, refused = 0;
            qsizetype rows = 0;
            const Result streamed = connection->stream(
                QString::fromUtf8(statement.text), statement.params,
                [&](const RecordSet& chunk) {
                    ++chunks;
                    rows += chunk.rowCount();
                    const Result inner =
                        connection->execute(QStringLiteral("SELECT count(*) FROM zep_cc"), {});
                    if (!inner.ok && inner.error.description.contains(QStringLiteral("otra consulta")))
                        ++refused;
                    return true;
                },
                7);
            ASSERT_TRUE(streamed.ok) << qPrintable(streamed.error.report());
            EXPECT_GT(chunks, 2);
            EXPECT_EQ(refused, chunks);
            const Result whole = connection->execute(QString::fromUtf8(statement.text), statement.params);
            ASSERT_TRUE(whole.ok) << qPrintable(whole.error.report());
            EXPECT_EQ(rows, whole.rows.rowCount());
        }
    }
}

// The file company reads its values through the engine's own interface: every storage class and declared
// type gives the value the other kinds give, by execute and by stream alike.
TEST(FileCompanyReader, EveryKindOfValueReadsAsTheOtherKindsGiveIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    OpenResult opened = open({Kind::File, {}, path, {}, {}});
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    Connection& file = *opened.connection;
    ASSERT_TRUE(file.execute(QStringLiteral("CREATE TABLE t (id INTEGER, c CHAR(6) COLLATE ESWIN_CI, "
                                            "v VARCHAR(6), n NUMERIC(17,2), r NUMERIC(12,7), d DATE, x)"),
                             {})
                    .ok);
    ASSERT_TRUE(
        file.execute(QStringLiteral("INSERT INTO t VALUES (1, 'ñu', 'ñu', 12.5, 1.23456789, "
                                    "'2024-03-05', 0.1), (2, NULL, NULL, NULL, NULL, NULL, NULL), "
                                    "(3, '', '', 100, 2.00000005, ?, 'texto'), "
                                    "(4, 'abcdef', 'a', -0.005, 3, '2024-03-05 10:00', '2024-03-05')"),
                     {QDate()})
            .ok);
    const auto text = [](const char* t) { return Value::text(QString::fromUtf8(t)); };
    const auto number = [](const char* n) {
        return Value::number(Decimal::fromString(QString::fromLatin1(n)));
    };
    const auto date = Value::date(QDate(2024, 3, 5));
    const struct {
        const char* expression;
        Value expected[4];
    } cases[] = {
        // Fixed-width text padded by characters; NULL stays NULL; other text as stored.
        {"c", {text("ñu    "), Value(), text("      "), text("abcdef")}},
        {"c as alias", {text("ñu    "), Value(), text("      "), text("abcdef")}},
        {"v", {text("ñu"), Value(), text(""), text("a")}},
        // Expressions have no declared type: no padding.
        {"c || ''", {text("ñu"), Value(), text(""), text("abcdef")}},
        // Amounts: integers and floats, floats rounded to 7 decimals.
        {"n", {number("12.5"), Value(), number("100"), number("-0.005")}},
        {"r", {number("1.2345679"), Value(), number("2.0000001"), number("3")}},
        {"n * 3", {number("37.5"), Value(), number("300"), number("-0.015")}},
        {"id", {number("1"), number("2"), number("3"), number("4")}},
        // Dates kept as text: a date in the declared column and in an undeclared one; the empty date bound is
        // 1 January 1970; a text that only begins with a date is a text.
        {"d", {date, Value(), Value::date(QDate(1970, 1, 1)), text("2024-03-05 10:00")}},
        {"max(d, '')", {date, Value(), Value::date(QDate(1970, 1, 1)), text("2024-03-05 10:00")}},
        // An undeclared column holds any kind: each value as its own.
        {"x", {number("0.1"), Value(), text("texto"), date}},
    };
    // Columns are named as the other kinds name them: no table part, no quotes of the rewritten functions.
    const Result named = file.execute(QStringLiteral("SELECT t.v, max(right(c, 2)), id as \"n\" FROM t"), {});
    ASSERT_TRUE(named.ok) << qPrintable(named.error.report());
    EXPECT_EQ(named.rows.columnNames(),
              QStringList({QStringLiteral("v"), QStringLiteral("max(right(c, 2))"), QStringLiteral("n")}));
    for (const auto& c : cases) {
        const QString statement =
            QStringLiteral("SELECT %1 FROM t ORDER BY id").arg(QString::fromUtf8(c.expression));
        const Result executed = file.execute(statement, {});
        ASSERT_TRUE(executed.ok) << c.expression << qPrintable(executed.error.report());
        const Streamed streamed = streamAll(file, statement, {}, 3);
        ASSERT_TRUE(streamed.result.ok) << c.expression;
        ASSERT_EQ(executed.rows.rowCount(), 4) << c.expression;
        EXPECT_EQ(streamed.rows, executed.rows) << c.expression;
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(executed.rows.value(row, 0), c.expected[row])
                << c.expression << " row " << row << ": "
                << qPrintable(describe(executed.rows.value(row, 0)));
    }
}

// A statement that fails in the middle of its result (here an overflow at row 5000) gives a failed result
// with the engine's words after the chunks read before it, and the connection goes on.
TEST(FileCompanyReader, AFailureDuringReadingFailsTheResultAfterTheChunksRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    OpenResult opened = open({Kind::File, {}, path, {}, {}});
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    Connection& file = *opened.connection;
    const QString failing =
        QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 10000) "
                       "SELECT n, abs(CASE WHEN n = ? THEN -9223372036854775807 - 1 ELSE n END) as a FROM r");
    const Streamed streamed = streamAll(file, failing, {5000}, 1000);
    EXPECT_FALSE(streamed.result.ok);
    EXPECT_TRUE(streamed.result.error.description.contains(QStringLiteral("overflow")))
        << qPrintable(streamed.result.error.report());
    EXPECT_EQ(streamed.result.error.source, QStringLiteral("SQLite"));
    EXPECT_EQ(streamed.chunkSizes, std::vector<qsizetype>(4, 1000));

    const Result executed = file.execute(failing, {5000});
    EXPECT_FALSE(executed.ok);
    EXPECT_EQ(executed.rows.rowCount(), 0);
    const Result after = file.execute(failing, {0});
    ASSERT_TRUE(after.ok) << qPrintable(after.error.report());
    EXPECT_EQ(after.rows.rowCount(), 10000);
}
