// Company database speed and memory, on a private MariaDB server of its own:
//   demo/write_1M_lines          the demo generator writes 1,000,000 voucher lines (goal: within 60 s)
//   read/recordset               1,000,000 rows of 8 columns read into a record set (goal: within 1.5 times
//                                the client below, peak memory within 3 times the raw data)
//   read/mariadb_client          the `mariadb --batch` client, same query, output to /dev/null
// Run: bench_sql [--benchmark_...]. Not part of the tests.

#include "demo/demobooks.h"
#include "schema/bookschema.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tandoril;

namespace {

const QString kDatabase = QStringLiteral("bench");
const QString kQuery =
    QStringLiteral("SELECT mtv, cuenta, moneda, fecha, debe, haber, tc, glosa FROM zep_vou");
constexpr qint64 kLines = 1000000;

testing::PrivateServer* g_server = nullptr;
std::vector<double> g_recordSetSeconds, g_clientSeconds;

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
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_DemoWrite(benchmark::State& state) {
    for (auto _ : state) {
        auto admin = sql::open(g_server->options()).connection;
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS bench"), {});
        admin->execute(QStringLiteral("CREATE DATABASE bench"), {});
        auto connection = sql::open(g_server->options(kDatabase)).connection;
        sql::Error error;
        demo::Options options;
        options.lines = kLines;
        options.year = 2024;
        demo::Summary summary;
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
        resetPeak();
        const qint64 before = statusField("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        sql::Result result = connection->execute(kQuery, {});
        g_recordSetSeconds.push_back(timer.nsecsElapsed() / 1e9);
        const qint64 peak = statusField("VmHWM:");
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
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + g_server->socket(),
                  QStringLiteral("-uroot"), QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                  kDatabase, QStringLiteral("-e"),
                  QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'; ") + kQuery});
    qint64 bytes = 0, separators = 0;
    while (client.waitForReadyRead(60000) || client.bytesAvailable() > 0) {
        const QByteArray chunk = client.readAll();
        bytes += chunk.size();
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
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + g_server->socket(),
                      QStringLiteral("-uroot"), QStringLiteral("--batch"), kDatabase, QStringLiteral("-e"),
                      QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'; ") + kQuery});
        client.waitForFinished(600000);
        g_clientSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (client.exitCode() != 0) {
            state.SkipWithError("mariadb client failed");
            return;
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
    benchmark::RunSpecifiedBenchmarks();
    const qint64 raw = rawBytes();
    std::printf("raw data of the query: %.1f MB\n", double(raw) / 1e6);
    const double recordSet = median(g_recordSetSeconds), client = median(g_clientSeconds);
    if (client > 0)
        std::printf("median times: record set %.2f s, client %.2f s, ratio %.2f (goal <= 1.5)\n", recordSet,
                    client, recordSet / client);
    benchmark::Shutdown();
    return 0;
}
