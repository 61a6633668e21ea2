// Company opening on the local side: creating every table of the work folder and loading the log-in's five
// mirrors, for a company of 5,000 accounts, 1,000 business units, 300 concepts and 200 statement lines on a
// private MariaDB server. The goal is the time beyond the loaders' queries alone (the same statements run
// through CSQL, rows read into ODBF): within 0.3 s, in one run.
//   opening/creatmp_and_mirrors   CREATMP and LLENAXCC, LLENAXPLAN, LLENAXICG, LLENAXEPG, LLENAXTD
//   opening/queries_alone         the five queries
// Run: bench_worktables [--benchmark_...]. Not part of the tests.

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/llenax.h"
#include "data/worktables.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tandoril;

namespace {

// Units must stay fewer than accounts: unit i names accounts 100000+i and 100001+i, and the
// accounts made here end at 104999.
constexpr int kAccounts = 5000, kUnits = 1000, kConcepts = 300, kLines = 200, kDocumentTypes = 40;

// Messages would stop a benchmark: count them instead.
class CountingPresenter final : public gui::MessagePresenter {
public:
    // Becomes the exit status in main: a single message while the benchmarks run makes it 1.
    int shown = 0;
    int present(const gui::MessageRequest& request) override {
        ++shown;
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return 1;
    }
};

// Seconds per iteration, kept outside the benchmark functions because main needs both series once
// the runs are over.
std::vector<double> g_full, g_queries;

// Fourteen column names, 00 to 13: months("debe") gives "debe00,debe01,...,debe13". The same text
// serves as a column list in the INSERT, so its order fixes the order of the values.
QString months(const QString& stem) {
    QStringList names;
    for (int month = 0; month <= 13; ++month)
        names << stem + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    return names.join(u',');
}

// Inserts `rows` rows made by `row` in statements of 500 rows each.
bool insertRows(sql::Connection& books, const QString& head, int rows,
                const std::function<QString(int)>& row) {
    // The last batch is cut short by std::min: 5000 rows take ten statements, 200 rows a single
    // one. With zero rows nothing is sent and the result is true.
    for (int first = 0; first < rows; first += 500) {
        QStringList values;
        for (int i = first; i < std::min(rows, first + 500); ++i)
            values << row(i);
        // The texts are joined as they come, so `head` has to end with VALUES and `row` has to
        // return a whole tuple, with its parentheses and quotes.
        const sql::Result result = books.execute(head + values.join(u','));
        if (!result.ok) {
            std::fprintf(stderr, "bench_worktables: %s\n", qPrintable(result.error.report()));
            return false;
        }
    }
    return true;
}

// The tables must exist before any insert. The inserts are chained with &&, so the first one that
// fails ends the filling and main gives up.
bool fillBooks(sql::Connection& books) {
    if (!schema::createBooks(books, true))
        return false;
    const QString monthColumns = months(QStringLiteral("debe")) + u',' + months(QStringLiteral("haber")) +
                                 u',' + months(QStringLiteral("debed")) + u',' +
                                 months(QStringLiteral("haberd"));
    const auto account = [](int i) {
        QStringList amounts;
        // 56 is four stems of fourteen months and must follow monthColumns: 0-13 debe, 14-27
        // haber, 28-41 debed, 42-55 haberd. Amounts are computed, not random, so each run loads
        // the same books: account 2, column 3 gives (74 + 33) % 90000 and cents 03, that is
        // 107.03.
        for (int column = 0; column < 56; ++column)
            amounts << QStringLiteral("%1.%2")
                           .arg((i * 37 + column * 11) % 90000)
                           .arg(column % 100, 2, 10, QChar(u'0'));
        // Account 7 becomes '100007', 'Cuenta numero 7', '3', 'A', '7007' and its amounts. One
        // arg() call with all six strings replaces the markers in a single pass, so inserted text
        // is not searched for markers again.
        return QStringLiteral("('%1','Cuenta numero %2','%3','%4','%5',%6)")
            .arg(QStringLiteral("%1").arg(100000 + i), QString::number(i),
                 i % 5 == 0 ? QStringLiteral("1") : QStringLiteral("3"),
                 i % 2 ? QStringLiteral("A") : QStringLiteral("P"),
                 QStringLiteral("%1").arg(7000 + i % kConcepts), amounts.join(u','));
    };
    return insertRows(books,
                      QStringLiteral("INSERT INTO zep_plan (cuenta,nombre,bd,rnf,icg,") + monthColumns +
                          u')' + QStringLiteral(" VALUES "),
                      kAccounts, account) &&
           insertRows(books, QStringLiteral("INSERT INTO zep_cc (codigo,nom,tdebe,thaber) VALUES "), kUnits,
                      [](int i) {
                          return QStringLiteral("('%1','Unidad %2','%3','%4')")
                              .arg(QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QString::number(i),
                                   QStringLiteral("%1").arg(100000 + i),
                                   QStringLiteral("%1").arg(100001 + i));
                      }) &&
           insertRows(
               books, QStringLiteral("INSERT INTO zep_icg (icg,nombre) VALUES "), kConcepts,
               [](int i) { return QStringLiteral("('%1','Concepto %2')").arg(1000 + i * 29).arg(i); }) &&
           insertRows(
               books, QStringLiteral("INSERT INTO zep_epg (cuenta,nombre,cta3) VALUES "), kLines,
               [](int i) {
                   return QStringLiteral("('%1','Linea del estado %2','%3')").arg(1000 + i).arg(i).arg(i * 7);
               }) &&
           insertRows(books, QStringLiteral("INSERT INTO zep_td (td,doc) VALUES "), kDocumentTypes,
                      [](int i) {
                          // Codes are padded to two digits, '00' to '39', which holds while there
                          // are at most 100 types.
                          return QStringLiteral("('%1','Documento %2')").arg(i, 2, 10, QChar(u'0')).arg(i);
                      });
}

// The statements of the five loaders, as they send them.
QStringList loaderQueries() {
    // Months 01 to 12 of both stems, 24 columns added up by the server as wtotal. Columns 00 and
    // 13 exist in the table but stay out of the sum.
    QStringList movement;
    for (const char* stem : {"debe", "haber"})
        for (int month = 1; month <= 12; ++month)
            movement << QString::fromLatin1(stem) + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0'));
    // Keep these texts in step with the loaders: the result is a difference between the two
    // timings, so a query that differs here would be counted as local work, or hide some.
    return {QStringLiteral("SELECT codigo ,nom,tdebe,thaber FROM  zep_cc order by codigo "),
            QStringLiteral("SELECT  ") + movement.join(u'+') +
                QStringLiteral(
                    " as wtotal,  cuenta,cuenta2,nombre,bd,rnf,cta,tdebe,thaber,sd,bbanco,bmoneda,bctacte,"
                    "cru,bancoef,bancomo,icg,epg FROM  zep_plan  order by cuenta "),
            QStringLiteral("SELECT icg,nombre FROM  zep_icg "),
            QStringLiteral("SELECT cuenta ,nombre,cta3 FROM  zep_epg "),
            QStringLiteral("SELECT td,doc FROM  zep_td ")};
}

// Relies on main having put the open connection in the application state. The temporary folder is
// made before the loop, outside the measured time, and lasts until the function returns.
void BM_Opening(benchmark::State& state) {
    QTemporaryDir base;
    const QString folder = data::workFolder(base.path());
    // The loaders take no arguments, so the folder has to be in the application state before they
    // are called.
    appState().RUTA = appState().TMPRUTA = folder;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool ok = data::CREATMP(folder);
        // Read without restarting the timer: creatmp_ms is a part of the opening's total, not an
        // addition to it.
        const qint64 created = timer.nsecsElapsed();
        // loader() stands before `&& ok` so that it is called even after an earlier failure; the
        // other way round, one failure would skip the remaining loaders.
        for (bool (*loader)() :
             {data::LLENAXCC, data::LLENAXPLAN, data::LLENAXICG, data::LLENAXEPG, data::LLENAXTD})
            ok = loader() && ok;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!ok)
            state.SkipWithError("the opening failed");
        g_full.push_back(seconds);
        state.counters["creatmp_ms"] = double(created) / 1e6;
    }
}

void BM_Queries(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qsizetype rows = 0;
        for (const QString& query : loaderQueries()) {
            if (!data::CSQL(query))
                state.SkipWithError("a query failed");
            // Added up right after each query, because the next CSQL reads its own rows into the
            // same ODBF.
            rows += appState().ODBF.rowCount();
        }
        g_queries.push_back(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rows"] = double(rows);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    testing::PrivateServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_worktables: the private MariaDB server did not start\n");
        return 1;
    }
    auto admin = sql::open(server.options()).connection;
    // The second connection names this database, so it has to be created first through a
    // connection that names none.
    admin->execute(QStringLiteral("CREATE DATABASE bench"), {});
    auto books = sql::open(server.options(QStringLiteral("bench"))).connection;
    if (!books || !fillBooks(*books))
        return 1;
    // CSQL and the loaders are given no connection, so the state must hold it before a benchmark
    // runs.
    AppState& state = appState();
    state.W_MYSQL = true;
    state.OCONEXION = books;
    // Declared before the presenter that refers to it: locals are destroyed in reverse order, so
    // the reference never outlives the counter.
    CountingPresenter messages;
    gui::ScopedPresenter presenter(messages);

    // The queries first and last, so that both measured runs find the server warm.
    benchmark::RegisterBenchmark("opening/queries_alone", BM_Queries)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // One iteration, since a second would create the tables in a folder already filled. Real time
    // is used because the server works in another process, whose time this process's CPU clock
    // would miss.
    benchmark::RegisterBenchmark("opening/creatmp_and_mirrors", BM_Opening)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("opening/queries_alone", BM_Queries)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    // A --benchmark_filter can leave either series empty, and then min_element and back() would
    // have nothing to read.
    if (!g_full.empty() && !g_queries.empty()) {
        // Subtracting the faster query run gives the larger remainder, the stricter figure against
        // the goal: queries of 0.42 and 0.40 s with an opening of 0.65 s leave 0.25 s.
        const double queries = *std::min_element(g_queries.begin(), g_queries.end());
        std::printf("opening %.3f s, queries alone %.3f s, beyond the queries %.3f s (goal <= 0.300)\n",
                    g_full.back(), queries, g_full.back() - queries);
    }
    // Connection and tables are let go here, while the server and the application object still
    // exist; both are destroyed when main returns.
    state.OCONEXION.reset();
    xbase::Workspace::instance().closeAll();
    benchmark::Shutdown();
    // Missing the 0.300 s goal shows in the printed line but does not change the exit status.
    return messages.shown == 0 ? 0 : 1;
}
