#pragma once

// What the report benchmarks share: a private MariaDB server holding demo books of 1,000,000 voucher lines,
// made once and open as the company of the application state, with a work folder of every local table; the
// same statements timed alone through the `mariadb --batch` client (output to /dev/null); and the medians
// of every figure printed after the run. A window's file registers its measurements on a ReportBench; the
// program runs them all.

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "demo/demobooks.h"
#include "platform/sql/connection.h"
#include "platform/sql/recordset.h"
#include "platform/xbase/workspace.h"
#include "support/privateserver.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tandoril::bench {

inline constexpr qint64 kBookLines = 1000000;
inline constexpr int kBookYear = 2024;

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The statement with each "?" outside quotes replaced by its value as an SQL literal, for the client, which
// takes no bound values.
inline QString withValues(const QString& statement, const QVariantList& values) {
    QString text;
    qsizetype next = 0;
    bool quoted = false;
    for (const QChar c : statement) {
        if (c == u'\'')
            quoted = !quoted;
        if (c != u'?' || quoted || next >= values.size()) {
            text += c;
            continue;
        }
        const QVariant& value = values.at(next++);
        if (value.isNull())
            text += QStringLiteral("NULL");
        else if (value.typeId() == QMetaType::QDate)
            text += value.toDate().toString(QStringLiteral("''yyyy-MM-dd''"));
        else if (value.typeId() == QMetaType::QString)
            text += u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        else
            text += value.toString();
    }
    return text;
}

// A series of timed runs of one thing.
struct Timing {
    std::vector<double> seconds;

    void add(const QElapsedTimer& timer) { seconds.push_back(double(timer.nsecsElapsed()) / 1e9); }
    double medianMs() const { return median(seconds) * 1e3; }
};

// The server with the books, the work folder and the figures of the run.
class ReportBench {
public:
    explicit ReportBench(const char* program)
        : m_program(program), m_server({QStringLiteral("--innodb-buffer-pool-size=1G"),
                                        QStringLiteral("--innodb-log-file-size=512M")}) {}
    ~ReportBench() { appState().OCONEXION.reset(); }
    ReportBench(const ReportBench&) = delete;
    ReportBench& operator=(const ReportBench&) = delete;

    // Starts the server, writes the books and makes them the open company; false (said on stderr) when
    // anything fails.
    bool open() {
        if (!m_server.start())
            return fail("the private MariaDB server did not start");
        auto admin = sql::open(m_server.options()).connection;
        if (!admin || !admin->execute(QStringLiteral("CREATE DATABASE ") + kDatabase, {}).ok)
            return fail("the bench database could not be made");
        auto connection = sql::open(m_server.options(kDatabase)).connection;
        demo::Options options;
        options.lines = kBookLines;
        options.year = kBookYear;
        sql::Error error;
        QElapsedTimer timer;
        timer.start();
        if (!connection || !demo::createDemoBooks(*connection, options, &error))
            return fail(qPrintable(error.report()));
        std::printf("%s: demo books of %lld voucher lines made in %.1f s on %d cores\n", m_program,
                    static_cast<long long>(kBookLines), double(timer.elapsed()) / 1e3,
                    QThread::idealThreadCount());
        const QString work = data::workFolder(m_work.filePath(QStringLiteral("empresa")));
        if (!data::CREATMP(work))
            return fail("the work folder could not be made");
        AppState& app = appState();
        app.OCONEXION = connection;
        app.W_MYSQL = true;
        app.W_ACCESS2 = false;
        app.RUTA = app.TMPRUTA = work;
        app.NOMCIA4 = QString::number(kBookYear);
        app.WX_TC = text::Decimal::fromString("3.75");
        return true;
    }

    // A query on the company connection, for choosing what to measure (an empty set when it fails).
    sql::RecordSet query(const QString& statement, const QVariantList& values = {}) const {
        sql::Result result = appState().OCONEXION->execute(statement, values);
        return result.ok ? result.rows : sql::RecordSet();
    }

    // One run of the statements, in one client session with the company connection's text modes; false
    // when the client fails.
    bool runClient(const QStringList& statements, Timing& timing) const {
        QElapsedTimer timer;
        timer.start();
        QProcess client;
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(
            QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_server.socket(),
             QStringLiteral("-uroot"), QStringLiteral("--batch"), kDatabase, QStringLiteral("-e"),
             QStringLiteral("SET SESSION sql_mode='PAD_CHAR_TO_FULL_LENGTH,NO_BACKSLASH_ESCAPES'; ") +
                 statements.join(QStringLiteral("; "))});
        client.waitForFinished(600000);
        timing.add(timer);
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

    // Registers "<name>": each repetition times `statements` (asked for before the clock starts) through the
    // client, then one run of `compute` (false: it has skipped with an error), so that both meet the same
    // state of the machine. The benchmark's time is the computation's, the client's is a counter; their
    // medians and ratio are printed after the run against `ratioGoal`.
    void compare(const std::string& name, std::function<bool(benchmark::State&)> compute,
                 std::function<QStringList()> statements, double ratioGoal = 1.5) {
        Comparison& comparison = m_comparisons.emplace_back(Comparison{name, ratioGoal, {}, {}});
        measure(
            name,
            [this, &comparison, compute = std::move(compute),
             statements = std::move(statements)](benchmark::State& state) {
                if (!runClient(statements(), comparison.client)) {
                    state.SkipWithError("the mariadb client failed");
                    return false;
                }
                QElapsedTimer timer;
                timer.start();
                const bool ok = compute(state);
                comparison.compute.add(timer);
                const double computeSeconds = comparison.compute.seconds.back();
                const double clientSeconds = comparison.client.seconds.back();
                state.SetIterationTime(computeSeconds);
                state.counters["client_ms"] = clientSeconds * 1e3;
                state.counters["ratio"] = computeSeconds / clientSeconds;
                return ok;
            },
            true);
    }

    // Registers "<name>", one run of `run` per repetition, which adds to the timing what it measures (false:
    // it has skipped with an error); printed after the run as "<name>: <what> <median> ms (goal <= <goalMs>
    // ms)", `what` asked for then.
    void time(const std::string& name, std::function<bool(benchmark::State&, Timing&)> run,
              std::function<QString()> what, double goalMs) {
        Figure& figure = m_figures.emplace_back(Figure{name, std::move(what), goalMs, {}});
        measure(
            name,
            [&figure, run = std::move(run)](benchmark::State& state) { return run(state, figure.timing); },
            false);
    }

    void printFigures() const {
        for (const Comparison& c : m_comparisons) {
            const double compute = c.compute.medianMs(), client = c.client.medianMs();
            if (client > 0)
                std::printf("%s: computation %.1f ms, client %.1f ms, ratio %.2f (goal <= %.1f)\n",
                            c.name.c_str(), compute, client, compute / client, c.goal);
        }
        for (const Figure& f : m_figures)
            if (!f.timing.seconds.empty())
                std::printf("%s: %s %.1f ms (goal <= %.0f ms)\n", f.name.c_str(), qPrintable(f.what()),
                            f.timing.medianMs(), f.goalMs);
    }

    // Starts the server and the books, runs the benchmarks that `registerAll` registers and prints the
    // figures: the program's main.
    static int main(int argc, char** argv, const char* program,
                    const std::function<void(ReportBench&)>& registerAll) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv); // CSQL reports a failure in a message box
        benchmark::Initialize(&argc, argv);
        ReportBench bench(program);
        if (!bench.open())
            return 1;
        registerAll(bench);
        benchmark::RunSpecifiedBenchmarks();
        bench.printFigures();
        xbase::Workspace::instance().closeAll();
        benchmark::Shutdown();
        return 0;
    }

private:
    struct Comparison {
        std::string name;
        double goal;
        Timing compute, client;
    };
    struct Figure {
        std::string name;
        std::function<QString()> what;
        double goalMs;
        Timing timing;
    };

    inline static const QString kDatabase = QStringLiteral("bench");

    bool fail(const char* what) const {
        std::fprintf(stderr, "%s: %s\n", m_program, what);
        return false;
    }

    // One benchmark of five repetitions of one run each, timed by the run itself (`manualTime`) or by the
    // clock.
    static void measure(const std::string& name, std::function<bool(benchmark::State&)> run,
                        bool manualTime) {
        benchmark::internal::Benchmark* b =
            benchmark::RegisterBenchmark(name.c_str(), [run = std::move(run)](benchmark::State& state) {
                for (auto _ : state)
                    if (!run(state))
                        return;
            });
        b->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
        if (manualTime)
            b->UseManualTime();
        else
            b->UseRealTime();
    }

    const char* m_program;
    testing::PrivateServer m_server;
    QTemporaryDir m_work;
    std::deque<Comparison> m_comparisons; // a deque: the benchmarks hold references to its elements
    std::deque<Figure> m_figures;
};

} // namespace tandoril::bench
