// Bank balances on demo books of 1,000,000 voucher lines, on a private MariaDB server of its own:
//   r_sbco/compute         the window's computation: its query through CSQL and the work table filled
//   r_sbco/mariadb_client  the same query alone through the `mariadb --batch` client, output to /dev/null
// Goal: the computation within 1.5 times the client. Run: bench_r_sbco [--benchmark_...]. Not a test.

#include "analysis/r_sbco_compute.h"
#include "data/worktables.h"
#include "demo/demobooks.h"
#include "fixtures/privateserver.h"
#include "platform/xbase/workspace.h"
#include "startup/appstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tandoril;

namespace {

const QString kDatabase = QStringLiteral("bench");
constexpr qint64 kLines = 1000000;

testing::PrivateServer* g_server = nullptr;
QTemporaryDir* g_work = nullptr;
std::vector<double> g_computeSeconds, g_clientSeconds;

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Compute(benchmark::State& state) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const QString path = g_work->filePath(QStringLiteral("tmpsbco"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        xbase::WorkArea& table =
            ws.use(path, QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
        const analysis::BankBalances balances =
            analysis::computeBankBalances({text::Decimal::fromString("3.75")});
        analysis::writeBankBalances(table, balances);
        ws.close(u"TMPsbco");
        g_computeSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (balances.rows.empty()) {
            state.SkipWithError("the bench books have no bank rows");
            return;
        }
        state.counters["rows"] = double(balances.rows.size());
    }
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
                      QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH'; ") +
                          analysis::bankBalanceQuery()});
        client.waitForFinished(600000);
        g_clientSeconds.push_back(timer.nsecsElapsed() / 1e9);
        if (client.exitCode() != 0) {
            state.SkipWithError("mariadb client failed");
            return;
        }
    }
}

bool makeBooks() {
    auto admin = sql::open(g_server->options()).connection;
    if (!admin)
        return false;
    admin->execute(QStringLiteral("CREATE DATABASE bench"), {});
    auto connection = sql::open(g_server->options(kDatabase)).connection;
    demo::Options options;
    options.lines = kLines;
    options.year = 2024;
    sql::Error error;
    if (!connection || !demo::createDemoBooks(*connection, options, &error)) {
        std::fprintf(stderr, "bench_r_sbco: %s\n", qPrintable(error.report()));
        return false;
    }
    AppState& app = appState();
    app.OCONEXION = connection;
    app.W_MYSQL = true;
    app.W_ACCESS2 = false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // CSQL reports a failure in a message box
    benchmark::Initialize(&argc, argv);
    testing::PrivateServer server(
        {QStringLiteral("--innodb-buffer-pool-size=1G"), QStringLiteral("--innodb-log-file-size=512M")});
    if (!server.start()) {
        std::fprintf(stderr, "bench_r_sbco: the private MariaDB server did not start\n");
        return 1;
    }
    g_server = &server;
    QTemporaryDir work;
    g_work = &work;
    xbase::Workspace::instance().createTable(work.filePath(QStringLiteral("tmpsbco")),
                                             data::localTable(u"tmpsbco")->fields);
    if (!makeBooks())
        return 1;
    benchmark::RegisterBenchmark("r_sbco/compute", BM_Compute)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("r_sbco/mariadb_client", BM_MariadbClient)
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    const double compute = median(g_computeSeconds), client = median(g_clientSeconds);
    if (client > 0)
        std::printf("median times: computation %.1f ms, client %.1f ms, ratio %.2f (goal <= 1.5)\n",
                    compute * 1e3, client * 1e3, compute / client);
    appState().OCONEXION.reset();
    benchmark::Shutdown();
    return 0;
}
