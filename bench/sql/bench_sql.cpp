// Company database speed and memory, on a private MariaDB server of its own:
//   demo/write_1M_lines          the demo generator writes 1,000,000 voucher lines (goal: within 60 s)
//   read/recordset               1,000,000 rows of 8 columns read into a record set (goal: within 1.5 times
//                                the client below, peak memory within 3 times the raw data)
//   read/mariadb_client          the `mariadb --batch` client, same query, output to /dev/null
//   read100k/<kind>/<form>       demo books of 100,000 voucher lines on both kinds, the same query read by
//                                `execute`, by `stream` and by a plain loop over the C library's own rows
//                                (mysql_use_result and mysql_fetch_row; sqlite3_step, each column read in its
//                                storage class); goal: execute and stream within 1.1 times the plain loop
// Run: bench_sql [--benchmark_...] (--benchmark_filter=read100k for the last group alone). Not part of the
// tests. Medians of 5 runs are printed with the machine's load.

#include "demo/demobooks.h"
#include "platform/sql/sqlitefunctions.h"
#include "schema/bookschema.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <mysql.h>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace tandoril;

namespace {

// Compares the program's own ways of reading a company database with the plain clients of the same
// engines. main starts a private server, registers the benchmarks and runs them; BM_DemoWrite
// makes the million-line database that the two large reads then use, so it has to run before them.
// The small reads share books of their own, made once by smallBooks() on both kinds of company.
// Benchmarks leave their seconds in global lists, and main prints medians and ratios from these
// when all have run.
const QString kDatabase = QStringLiteral("bench");
const QString kQuery =
    QStringLiteral("SELECT mtv, cuenta, moneda, fecha, debe, haber, tc, glosa FROM zep_vou");
constexpr qint64 kLines = 1000000;

// Borrowed: the server is a local of main, which sets this before any benchmark runs.
testing::PrivateServer* g_server = nullptr;
std::vector<double> g_recordSetSeconds, g_clientSeconds;

// Takes a copy, so sorting leaves the caller's list in run order. An even count gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0, which the printing code reads
// as "did not run".
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resident and peak resident memory of this process, in bytes (the peak can be reset).
qint64 statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The name is passed with its colon. A line "VmRSS: 1234 kB" is cut to "1234" and
        // multiplied by 1024, giving 1,263,616 bytes.
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes Linux set the peak (VmHWM) back to the present resident size.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_DemoWrite(benchmark::State& state) {
    for (auto _ : state) {
        auto admin = sql::open(g_server->options()).connection;
        // Starts from an empty database even if an earlier iteration filled it; dropping and
        // creating are part of the measured time.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS bench"), {});
        admin->execute(QStringLiteral("CREATE DATABASE bench"), {});
        auto connection = sql::open(g_server->options(kDatabase)).connection;
        sql::Error error;
        demo::Options options;
        options.lines = kLines;
        options.year = 2024;
        demo::Summary summary;
        // On failure the error's report becomes the benchmark's message, and the large reads will
        // then find too few rows.
        if (!demo::createDemoBooks(*connection, options, &error, &summary)) {
            state.SkipWithError(qPrintable(error.report()));
            return;
        }
        state.counters["lines"] = double(summary.lines);
    }
}

void BM_ReadRecordSet(benchmark::State& state) {
    auto connection = sql::open(g_server->options(kDatabase)).connection;
    for (auto _ : state) {
        // The peak is reset and the present size noted just before the query, so that the
        // difference taken below is what the read itself added, whatever earlier benchmarks left
        // in the process.
        resetPeak();
        const qint64 before = statusField("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        sql::Result result = connection->execute(kQuery, {});
        // Taken before /proc is read again, so the list holds the time of the query alone. This
        // list, not the library's own figure, feeds the ratio printed by main.
        g_recordSetSeconds.push_back(timer.nsecsElapsed() / 1e9);
        const qint64 peak = statusField("VmHWM:");
        // Also catches a run in which the writing benchmark was filtered out or failed.
        if (!result.ok || result.rows.rowCount() < kLines) {
            state.SkipWithError("the bench books are missing");
            return;
        }
        state.counters["rows"] = double(result.rows.rowCount());
        state.counters["peak_MB"] = double(peak - before) / 1e6;
        state.counters["process_peak_MB"] = double(peak) / 1e6;
    }
}

// Bytes of the values as the client writes them (its output less one separator per value).
qint64 rawBytes() {
    QProcess client;
    // The session mode makes the server return CHAR values padded to their full width, so the
    // padding counts as data. The timed client sets the same mode.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + g_server->socket(),
                  QStringLiteral("-uroot"), QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                  kDatabase, QStringLiteral("-e"),
                  QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'; ") + kQuery});
    qint64 bytes = 0, separators = 0;
    // The second condition matters at the end: output can still be buffered when no more will
    // arrive, and it must be counted too.
    while (client.waitForReadyRead(60000) || client.bytesAvailable() > 0) {
        const QByteArray chunk = client.readAll();
        bytes += chunk.size();
        // Batch output puts a tab between values and a newline after a row, so a row of 8 columns
        // has 7 tabs and 1 newline, one separator per value. Tabs and newlines inside a value are
        // written escaped and do not disturb the count.
        separators += chunk.count('\t') + chunk.count('\n');
    }
    client.waitForFinished(60000);
    return bytes - separators;
}

void BM_MariadbClient(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess client;
        // Discards the output without passing it through this process, which would otherwise add
        // its own reading to the client's time.
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + g_server->socket(),
                      QStringLiteral("-uroot"), QStringLiteral("--batch"), kDatabase, QStringLiteral("-e"),
                      QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'; ") + kQuery});
        client.waitForFinished(600000);
        // Covers the whole life of the client: start, connection, query and output.
        g_clientSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (client.exitCode() != 0) {
            state.SkipWithError("mariadb client failed");
            return;
        }
    }
}

// ---- 100,000 lines on both kinds
// ----------------------------------------------------------------------------

const QString kSmallDatabase = QStringLiteral("bench100k");
constexpr qint64 kSmallLines = 100000;

// The demo books of 100,000 lines, made on first use in a database of the server and in a file company.
struct SmallBooks {
    // Held by the static object in smallBooks(), so the file company stays on disk for all
    // benchmarks that open it.
    QTemporaryDir dir;
    QString file;
    bool ready = false;
};

SmallBooks& smallBooks() {
    static SmallBooks books;
    static bool made = false;
    if (made)
        return books;
    // Set before the work starts: a failed attempt is not repeated by the next benchmark, which
    // sees ready still false and skips.
    made = true;
    demo::Options options;
    options.lines = kSmallLines;
    options.year = 2024;
    sql::Error error;
    auto admin = sql::open(g_server->options()).connection;
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + kSmallDatabase, {});
    admin->execute(QStringLiteral("CREATE DATABASE ") + kSmallDatabase, {});
    auto maria = sql::open(g_server->options(kSmallDatabase)).connection;
    books.file = books.dir.filePath(QStringLiteral("BENCH.mdb"));
    // An empty file is a valid empty SQLite database, so the open below finds an existing file to
    // fill. The temporary QFile closes at the end of the statement.
    QFile(books.file).open(QIODevice::WriteOnly);
    auto file = sql::open({sql::Kind::File, {}, books.file, {}, {}}).connection;
    // The order matters: both connections are checked before either is dereferenced.
    if (!maria || !file || !demo::createDemoBooks(*maria, options, &error) ||
        !demo::createDemoBooks(*file, options, &error)) {
        std::fprintf(stderr, "bench_sql: the 100,000-line books were not made: %s\n",
                     qPrintable(error.report()));
        return books;
    }
    books.ready = true;
    return books;
}

// Seconds per benchmark, keyed by its full name such as "read100k/file/stream"; printSmallReads
// builds the same names to find them.
std::map<std::string, std::vector<double>> g_smallSeconds;

// Counts from the start of the process, so a caller needs the difference of two readings.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Seconds of one run of `read`, which answers the rows it read, recorded under `name`. The page faults
// counted beside say how much fresh memory the run touched: a result held whole pays for its memory's first
// touch, which on a virtual machine can cost more than reading the rows.
void timeRead(benchmark::State& state, const std::string& name, const std::function<qint64()>& read) {
    // The first call makes the books, here or in the caller, and in both cases before the timer
    // starts.
    if (!smallBooks().ready) {
        state.SkipWithError("the bench books are missing");
        return;
    }
    for (auto _ : state) {
        const long faults = minorFaults();
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = read();
        g_smallSeconds[name].push_back(timer.nsecsElapsed() / 1e9);
        state.counters["rows"] = double(rows);
        state.counters["page_faults"] = double(minorFaults() - faults);
        // The readers answer 0 rows when their query fails, so this one check covers both failure
        // and a result below 50,000 rows.
        if (rows < kSmallLines / 2)
            state.SkipWithError("the query gave too few rows");
    }
}

// Empty when the books could not be made; callers must test it before use. The connection is
// opened outside the timed part.
std::shared_ptr<sql::Connection> smallConnection(sql::Kind kind) {
    if (!smallBooks().ready)
        return {};
    return kind == sql::Kind::File ? sql::open({sql::Kind::File, {}, smallBooks().file, {}, {}}).connection
                                   : sql::open(g_server->options(kSmallDatabase)).connection;
}

void BM_SmallExecute(benchmark::State& state, sql::Kind kind, std::string name) {
    auto connection = smallConnection(kind);
    if (!connection)
        return state.SkipWithError("the bench books are missing");
    timeRead(state, name, [&] {
        // The record set lives only inside the lambda, so freeing it falls within the measured
        // time, as does its allocation.
        const sql::Result result = connection->execute(kQuery, {});
        return result.ok ? result.rows.rowCount() : 0;
    });
}

void BM_SmallStream(benchmark::State& state, sql::Kind kind, std::string name) {
    auto connection = smallConnection(kind);
    if (!connection)
        return state.SkipWithError("the bench books are missing");
    timeRead(state, name, [&] {
        qint64 rows = 0;
        // Chunks are only counted and not kept, so this form is measured without the cost of
        // holding the whole result.
        const sql::Result result = connection->stream(kQuery, {}, [&](const sql::RecordSet& chunk) {
            rows += chunk.rowCount();
            return true;
        });
        return result.ok ? rows : 0;
    });
}

// The client library's own read: every row fetched and every value's length touched.
void BM_SmallMariadbClient(benchmark::State& state, std::string name) {
    if (!smallBooks().ready)
        return state.SkipWithError("the bench books are missing");
    MYSQL* mysql = mysql_init(nullptr);
    const QByteArray socket = g_server->socket().toUtf8(), database = kSmallDatabase.toUtf8();
    // With no host given, the library connects through the socket path. The padding mode is set on
    // this session so that it transfers the same values as the batch client.
    if (!mysql_real_connect(mysql, nullptr, "root", nullptr, database.constData(), 0, socket.constData(),
                            0) ||
        mysql_query(mysql, "SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'") != 0) {
        state.SkipWithError("no client connection");
        mysql_close(mysql);
        return;
    }
    const QByteArray query = kQuery.toUtf8();
    timeRead(state, name, [&] {
        // Written as qint64(0) because all returns of a lambda without a declared type must have
        // the same type.
        if (mysql_real_query(mysql, query.constData(), static_cast<unsigned long>(query.size())) != 0)
            return qint64(0);
        // Rows come from the server as they are fetched instead of being stored first. They must
        // be read to the end before the connection can take another query, which the loop below
        // does.
        MYSQL_RES* result = mysql_use_result(mysql);
        const unsigned int fields = mysql_num_fields(result);
        qint64 rows = 0, bytes = 0;
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            // Adds the length and the first byte, so the value's memory is really touched: a
            // 10-byte value starting with "S" (83) adds 93. A NULL arrives as a null pointer and
            // adds nothing.
            for (unsigned int i = 0; i < fields; ++i)
                bytes += row[i] ? qint64(lengths[i]) + row[i][0] : 0;
            ++rows;
        }
        mysql_free_result(result);
        // Keeps the compiler from dropping the loop's work as unused.
        benchmark::DoNotOptimize(bytes);
        return rows;
    });
    mysql_close(mysql);
}

// The engine's own read: every row stepped and every value read in its storage class.
void BM_SmallSqliteLibrary(benchmark::State& state, std::string name) {
    if (!smallBooks().ready)
        return state.SkipWithError("the bench books are missing");
    sqlite3* db = nullptr;
    // The program's own functions are registered on this connection as well, since it does not
    // come from sql::open.
    if (sqlite3_open_v2(QFile::encodeName(smallBooks().file).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK ||
        sql::registerSqliteFunctions(db) != SQLITE_OK) {
        state.SkipWithError("the file company did not open");
        // SQLite can hand back a handle even when opening fails, so it is closed on this path too;
        // closing a null handle does nothing.
        sqlite3_close_v2(db);
        return;
    }
    const QByteArray query = kQuery.toUtf8();
    timeRead(state, name, [&] {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query.constData(), static_cast<int>(query.size()), &statement, nullptr) !=
            SQLITE_OK)
            return qint64(0);
        const int columns = sqlite3_column_count(statement);
        qint64 rows = 0;
        double sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                // SQLite types each value, not the column, so the class is asked for per value.
                // Reading it in that class avoids a conversion that would add to the plain loop's
                // time.
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    sum += double(sqlite3_column_int64(statement, i));
                    break;
                case SQLITE_FLOAT:
                    sum += sqlite3_column_double(statement, i);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sum += sqlite3_column_text(statement, i)[0] + sqlite3_column_bytes(statement, i);
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
        return rows;
    });
    sqlite3_close_v2(db);
}

double loadAverage() {
    QFile load(QStringLiteral("/proc/loadavg"));
    // The first field is the one-minute average: "0.52 0.48 0.40 ..." gives 0.52. An unreadable
    // file gives 0.
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').first().toDouble() : 0;
}

void registerSmallReads() {
    const auto add = [](const std::string& name, auto function, auto... arguments) {
        // The name is passed twice, to the library and as the function's last argument, so that
        // the seconds are stored under the registered name. Five repetitions of one iteration give
        // five samples. Real time is used because much of the MariaDB work happens in the server
        // process.
        benchmark::RegisterBenchmark(name.c_str(), function, arguments..., name)
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    for (const auto& [kind, label] : {std::pair{sql::Kind::MySql, std::string("mariadb")},
                                      std::pair{sql::Kind::File, std::string("file")}}) {
        add("read100k/" + label + "/execute", BM_SmallExecute, kind);
        add("read100k/" + label + "/stream", BM_SmallStream, kind);
        if (kind == sql::Kind::MySql)
            add("read100k/" + label + "/c_library", BM_SmallMariadbClient);
        else
            add("read100k/" + label + "/c_library", BM_SmallSqliteLibrary);
    }
}

void printSmallReads() {
    for (const std::string label : {"mariadb", "file"}) {
        const double peer = median(g_smallSeconds["read100k/" + label + "/c_library"]);
        // A group whose plain loop was filtered out has a median of 0 and is skipped, which also
        // avoids dividing by zero.
        if (peer <= 0)
            continue;
        for (const std::string form : {"execute", "stream"}) {
            const double seconds = median(g_smallSeconds["read100k/" + label + "/" + form]);
            if (seconds > 0)
                std::printf(
                    "read100k %-7s %-7s median %.1f ms, C library %.1f ms, ratio %.2f (goal <= 1.1)\n",
                    label.c_str(), form.c_str(), seconds * 1e3, peer * 1e3, seconds / peer);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A buffer pool that holds the bench books, as a server for a million lines would have.
    testing::PrivateServer server(
        {QStringLiteral("--innodb-buffer-pool-size=1G"), QStringLiteral("--innodb-log-file-size=512M")});
    if (!server.start()) {
        std::fprintf(stderr, "bench_sql: the private MariaDB server did not start\n");
        return 1;
    }
    g_server = &server;
    // Registered first because benchmarks run in this order by default and the two large reads
    // need its database. One iteration keeps the library from repeating the long write.
    benchmark::RegisterBenchmark("demo/write_1M_lines", BM_DemoWrite)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("read/recordset_1M_rows_8_columns", BM_ReadRecordSet)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("read/mariadb_client_batch", BM_MariadbClient)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // These make their own books, so they also work when a filter leaves out everything above.
    registerSmallReads();
    std::printf("load average before: %.2f\n", loadAverage());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load average after: %.2f\n", loadAverage());
    const double recordSet = median(g_recordSetSeconds), client = median(g_clientSeconds);
    // Without a client time there is no ratio to print, and the extra query in rawBytes() is
    // spared. That query runs after the benchmarks, so it disturbs none of their times.
    if (client > 0) {
        const qint64 raw = rawBytes();
        std::printf("raw data of the query: %.1f MB\n", double(raw) / 1e6);
        std::printf("median times: record set %.2f s, client %.2f s, ratio %.2f (goal <= 1.5)\n", recordSet,
                    client, recordSet / client);
    }
    printSmallReads();
    benchmark::Shutdown();
    return 0;
}
