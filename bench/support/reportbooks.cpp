/*
 * Measures the same work on two copies of the demo books, one on a private MariaDB server and one
 * in a SQLite file, next to a streaming peer and a command-line client reading the same
 * statements. Control starts in main: open prepares books, connections and application state,
 * registration adds one figure and one benchmark per kind, and the runs fill the figures that the
 * summary prints. AppState is shared by all of it, and use must switch it to a kind before
 * anything reads the books. A failed run marks its figure, which decides the exit code.
 */
#include "support/reportbooks.h"

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "data/windowtable.h"
#include "data/worktables.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/typededit.h"
#include "platform/sql/connection.h"
#include "platform/text/date.h"
#include "platform/xbase/workspace.h"
#include "startup/seleemp.h"
#include "support/books.h"
#include "support/privateserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstring>

#ifndef SQLITE_EXTENSION
#error "SQLITE_EXTENSION names the program's collation as a loadable SQLite extension"
#endif

namespace tandoril::bench {

namespace {

const QString kDatabase = QStringLiteral("bench");

const char* kindName(Kind kind) {
    return kind == Kind::MariaDb ? "MariaDB" : "file";
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Message boxes said on stderr and answered at once with their first button: a box on screen would wait for
// a user the bench does not have.
class BoxPresenter final : public gui::MessagePresenter {
public:
    int present(const gui::MessageRequest& request) override {
        // Only the first message is kept, to serve as the failure reason in runWatched; later ones
        // are counted and printed.
        if (m_first.isEmpty())
            m_first = QStringLiteral("\"%1\": %2").arg(request.title, request.text);
        ++m_shown;
        std::fprintf(stderr, "message box \"%s\": %s\n", qPrintable(request.title), qPrintable(request.text));
        return 1;
    }
    int shown() const { return m_shown; }
    const QString& first() const { return m_first; }

private:
    int m_shown = 0;
    QString m_first;
};

// The console's lines, and each run's error given to its figure ("<name>/<kind>").
class FailureReporter final : public benchmark::ConsoleReporter {
public:
    explicit FailureReporter(std::deque<Figure>& figures) : m_figures(figures) {}
    // The comparison uses function_name because the full benchmark name also carries suffixes for
    // iterations, repetitions and manual time. It must match the name built in registerFigure. The
    // base class is still called, as it prints the console lines.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred)
                for (Figure& figure : m_figures)
                    if (figure.name + "/" + figure.kind == run.run_name.function_name)
                        figure.fail(run.error_message);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::deque<Figure>& m_figures;
};

} // namespace

// Members are destroyed in reverse order: the peers and connections go before the server they talk
// to, and the scoped presenter before the boxes it refers to. Keep that order when adding one.
struct ReportBench::Private {
    BoxPresenter boxes;
    gui::ScopedPresenter presenting{boxes};
    std::unique_ptr<testing::PrivateServer> server;
    QTemporaryDir work;
    QString file; // the file company: a copy of the cached books
    std::shared_ptr<sql::Connection> maria, fileBooks;
    std::unique_ptr<MariaPeer> mariaPeer;
    std::unique_ptr<SqlitePeer> filePeer;
};

ReportBench::ReportBench(const char* program) : m_program(program), d(std::make_unique<Private>()) {}

ReportBench::~ReportBench() {
    // Switching to MariaDB clears OCON and OCOMANDO, and the reset then clears OCONEXION, so
    // AppState keeps none of the bench's connections alive.
    use(Kind::MariaDb);
    appState().OCONEXION.reset();
}

bool ReportBench::fail(const QString& what) const {
    std::fprintf(stderr, "%s: %s\n", m_program, qPrintable(what));
    return false;
}

bool ReportBench::open() {
    // The same options build both sets of books, which is what makes the two kinds comparable.
    demo::Options options;
    options.lines = kBookLines;
    options.year = kBookYear;
    QString error;
    const QString cached = cachedFileBooks(options, &error);
    if (cached.isEmpty())
        return fail(error);
    d->file = d->work.filePath(QStringLiteral("ZEREZODU.mdb"));
    // Working on a copy keeps the cached books as they are for later runs, whatever a run writes.
    if (!QFile::copy(cached, d->file))
        return fail(QStringLiteral("the file company could not be copied to ") + d->file);
    // The server's temporary tables (a sort's) in a folder of the run's own: files left in /tmp itself may
    // be removed under it by whatever cleans that folder on a shared machine.
    const QString serverTemp = d->work.filePath(QStringLiteral("mariadb-tmp"));
    if (!QDir().mkpath(serverTemp))
        return fail(QStringLiteral("the folder %1 could not be made").arg(serverTemp));
    d->server = startPrivateServer({QStringLiteral("--innodb-buffer-pool-size=1G"),
                                    QStringLiteral("--innodb-log-file-size=512M"),
                                    QStringLiteral("--tmpdir=") + serverTemp});
    if (!d->server)
        return fail(QStringLiteral("the private MariaDB server did not start"));
    if (!makeMariaBooks(*d->server, kDatabase, options, &error))
        return fail(error);
    d->maria = sql::open(d->server->options(kDatabase)).connection;
    sql::OpenResult file = sql::open({sql::Kind::File, {}, d->file, {}, {}});
    d->fileBooks = file.connection;
    if (!d->maria || !d->fileBooks)
        return fail(QStringLiteral("a company did not open: ") + file.error.report());
    d->mariaPeer = std::make_unique<MariaPeer>(d->server->socket(), kDatabase);
    d->filePeer = std::make_unique<SqlitePeer>(d->file);
    if (!d->mariaPeer->ok() || !d->filePeer->ok())
        return fail(QStringLiteral("a streaming peer did not connect"));
    const QString work = data::workFolder(d->work.filePath(QStringLiteral("empresa")));
    if (!data::CREATMP(work))
        return fail(QStringLiteral("the work folder could not be made"));
    // These values must be in place before loadCompany, which reads W_MMES, and before a run calls
    // fillWorkTable, which puts its tables under TMPRUTA.
    AppState& app = appState();
    app.RUTA = app.TMPRUTA = work;
    app.NOMCIA4 = QString::number(kBookYear);
    app.WX_TC = text::Decimal::fromString("3.75");
    app.W_MMES = QStringLiteral("12");
    if (!loadCompany())
        return false;
    std::printf("%s: demo books of %lld voucher lines on both kinds, %d cores\n", m_program,
                static_cast<long long>(kBookLines), QThread::idealThreadCount());
    return true;
}

bool ReportBench::loadCompany() {
    // The company as the log-in leaves it: its parameter row applied and the work folder's mirrors
    // loaded. Both kinds hold the same books, so those of MariaDB serve for both.
    use(Kind::MariaDb);
    const sql::RecordSet parameters = query(companyParametersQuery());
    if (parameters.Eof())
        return fail(QStringLiteral("the books have no parameter row"));
    applyCompanyParameters(companyParametersFrom(parameters, appState().W_MMES));
    // The loaders run in the order listed, and the first to fail ends the loading and with it
    // open.
    for (bool (*load)() :
         {data::LLENAXCC, data::LLENAXPLAN, data::LLENAXICG, data::LLENAXEPG, data::LLENAXTD, data::LLENAXTC})
        if (!load())
            return fail(QStringLiteral("a mirror of the work folder could not be loaded"));
    return true;
}

void ReportBench::use(Kind kind) const {
    AppState& state = appState();
    // Everything is cleared first, so that code under test cannot reach the other kind's
    // connection or go on with a record set from it. Afterwards exactly one of W_MYSQL and
    // W_ACCESS2 is true; MariaDB fills OCONEXION alone, while the file company puts one connection
    // in both OCON and OCOMANDO.
    state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
    state.ODBF = state.ODBF3 = sql::RecordSet();
    state.W_MYSQL = kind == Kind::MariaDb;
    state.W_ACCESS2 = !state.W_MYSQL;
    if (state.W_MYSQL)
        state.OCONEXION = d->maria;
    else
        state.OCON = state.OCOMANDO = d->fileBooks;
}

sql::RecordSet ReportBench::query(const QString& statement, const QVariantList& values) const {
    const AppState& state = appState();
    const auto& books = state.W_MYSQL ? state.OCONEXION : state.OCON;
    if (!books)
        return {};
    sql::Result result = books->execute(statement, values);
    // A failed statement gives an empty record set, the same as when no connection is set, so
    // callers learn of no error from here.
    return result.ok ? result.rows : sql::RecordSet();
}

void ReportBench::compare(const std::string& name, std::function<bool(benchmark::State&)> compute,
                          std::function<Statements()> statements, double ratioGoal) {
    // Each kind gets its own figure and its own copy of the callbacks. The whole of compute is
    // timed here, whereas a run given to time() adds its own measurement to the series.
    for (const Kind kind : {Kind::MariaDb, Kind::File})
        registerFigure(name, kind, ratioGoal, std::nullopt, statements,
                       [compute](benchmark::State& state, Figure& figure) {
                           QElapsedTimer timer;
                           timer.start();
                           const bool ok = compute(state);
                           figure.time.add(elapsedMs(timer));
                           return ok;
                       });
}

void ReportBench::time(const std::string& name, std::function<bool(benchmark::State&, Series&)> run,
                       std::function<Statements()> statements, std::optional<double> goalMs) {
    for (const Kind kind : {Kind::MariaDb, Kind::File})
        registerFigure(name, kind, std::nullopt, goalMs, statements,
                       [run](benchmark::State& state, Figure& figure) { return run(state, figure.time); });
}

void ReportBench::registerFigure(const std::string& name, Kind kind, std::optional<double> ratioGoal,
                                 std::optional<double> goalMs, std::function<Statements()> statements,
                                 std::function<bool(benchmark::State&, Figure&)> run) {
    // The benchmark body keeps a reference to this figure while more are being added. A deque
    // leaves references to its elements valid when it grows at the end; a vector would not.
    Figure& figure = m_figures.emplace_back();
    figure.name = name;
    figure.kind = kindName(kind);
    figure.ratioGoal = ratioGoal;
    figure.msGoal = goalMs;
    // Held through a shared pointer so that the copies of the body made on registration use one
    // list. It is filled on the first run and not here, because building the statements may query
    // the books, which needs use(kind) first.
    auto cached = std::make_shared<std::optional<Statements>>();
    const auto body = [this, kind, &figure, cached, statements = std::move(statements),
                       run = std::move(run)](benchmark::State& state) {
        use(kind);
        if (statements && !cached->has_value())
            *cached = statements();
        if (statements) {
            // The peer and the client read just before the run of the same repetition, so all
            // three meet a similar load on the machine. Their time is kept in their own series and
            // is not part of the figure's.
            QElapsedTimer timer;
            timer.start();
            const bool peerRead =
                kind == Kind::MariaDb ? d->mariaPeer->read(**cached) : d->filePeer->read(**cached);
            figure.peer.add(elapsedMs(timer));
            if (!peerRead) {
                state.SkipWithError("the streaming peer failed");
                return false;
            }
            timer.start();
            const bool clientRead = kind == Kind::MariaDb
                                        ? runMariaClient(d->server->socket(), kDatabase, **cached)
                                        : runSqliteShell(QStringLiteral(SQLITE_EXTENSION), d->file, **cached);
            if (!clientRead) {
                state.SkipWithError("the command-line client failed");
                return false;
            }
            figure.client.add(elapsedMs(timer));
            state.counters["client_ms"] = figure.client.last();
            state.counters["peer_ms"] = figure.peer.last();
        }
        figure.load.add(loadAverage());
        // The order matters: the resident size is noted and the peak reset after the peer's reads,
        // so that what those used is not charged to the run. With 300 MB held before and a peak of
        // 420 MB, the run's rise is 120 MB.
        const double before = residentMemoryMb();
        resetPeakMemory();
        // Remembered to tell whether the run adds exactly one time, say from 3 to 4. Otherwise the
        // last time would not belong to this repetition, and addRatio would pair it with the wrong
        // peer read.
        const std::size_t timed = figure.time.size();
        const bool ok = runWatched(figure, [&] { return run(state, figure); });
        // An error the run has already set is kept. Otherwise the reason comes from the figure,
        // where runWatched puts the text of a message box.
        if (!ok && !state.error_occurred())
            state.SkipWithError(figure.failed() ? figure.failure.c_str() : "the run failed");
        figure.addMemory(before, peakMemoryMb());
        // The series holds milliseconds and the library expects seconds: 1500 ms is passed as 1.5.
        // UseManualTime below makes this the reported time.
        state.SetIterationTime(figure.time.last() / 1e3);
        if (ok && statements && figure.time.size() == timed + 1) {
            figure.addRatio();
            state.counters["ratio"] = figure.ratio.last();
        }
        state.counters["peak_mb"] = figure.peakMb;
        state.counters["load"] = figure.load.last();
        return ok;
    };
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark((name + "/" + figure.kind).c_str(), [body](benchmark::State& state) {
            for (auto _ : state)
                if (!body(state))
                    return;
        });
    // One iteration per repetition makes each timed run a repetition with its own peer read.
    // m_runs is read at registration, so main sets it before calling registerAll.
    b->Iterations(1)->Repetitions(m_runs)->UseManualTime()->Unit(benchmark::kMillisecond);
}

bool ReportBench::ran(const Note& note) const {
    for (const Figure& figure : m_figures) {
        // A benchmark filter can leave figures without a run; those have neither a time nor a
        // failure and bring up no note.
        if (figure.time.empty() && !figure.failed())
            continue;
        // A name stands for itself and for what lies below it: "a" matches "a" and "a/b", but not
        // "ab".
        for (const std::string& name : note.about)
            if (figure.name == name || figure.name.rfind(name + "/", 0) == 0)
                return true;
    }
    return false;
}

int ReportBench::main(int argc, char** argv, const char* program,
                      const std::function<void(ReportBench&)>& registerAll) {
    // Has to be set before the QApplication is made, which reads it to choose its platform. A
    // value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    int kept = 1;
    // Takes --runs= out of the arguments and closes the gaps, so the libraries below do not see
    // it. Five runs is the minimum: --runs=12 gives 12, while --runs=3 or text that is no number
    // gives 5.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(5, std::atoi(argv[i] + 7));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv); // CSQL reports a failure in a message box
    benchmark::Initialize(&argc, argv);
    bool failed = false;
    {
        // The inner block ends the bench, with its server and connections, while the QApplication
        // still exists and before the benchmark library shuts down.
        ReportBench bench(program);
        bench.m_runs = runs;
        if (!bench.open())
            return 1;
        registerAll(bench);
        FailureReporter reporter(bench.m_figures);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("\n");
        for (const Note& note : bench.m_notes)
            if (bench.ran(note))
                std::printf("%s\n", qPrintable(note.line()));
        printSummary(stdout, bench.m_figures);
        // Flushed so that the table appears ahead of the failures, which go to stderr.
        std::fflush(stdout);
        failed = reportFailures(stderr, program, bench.m_figures);
        // The work areas are closed while the bench's temporary folder, which holds their tables,
        // still exists.
        xbase::Workspace::instance().closeAll();
    }
    benchmark::Shutdown();
    return failed ? 1 : 0;
}

bool fillWorkTable(const QString& layout, const QString& alias,
                   const std::function<void(xbase::WorkArea&)>& write, const QString& orderKey,
                   bool inPlace) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const data::WindowTable table = data::freeWindowTable(layout, alias, appState().TMPRUTA);
    // Either fill function returns null on failure. The table is closed in both cases, so its
    // alias does not stay open for the next run.
    const bool filled = (inPlace ? data::fillWindowTableInPlace(ws, table, write, orderKey)
                                 : data::fillWindowTable(ws, table, write, orderKey)) != nullptr;
    ws.close(table.alias);
    return filled;
}

bool runWatched(Figure& figure, const std::function<bool()>& run) {
    // A presenter of its own counts just this run's boxes, apart from the bench-wide one in
    // Private. A run that reports success but showed a message still counts as failed, since its
    // time includes an interrupted path.
    BoxPresenter boxes;
    bool ok = false;
    {
        const gui::ScopedPresenter watching(boxes);
        ok = run();
    }
    if (boxes.shown() > 0)
        figure.fail(QStringLiteral("its window showed a message: %1").arg(boxes.first()).toStdString());
    return ok && boxes.shown() == 0;
}

namespace {

// The date typed as the user types it: the field selected whole, "dd/mm/yyyy", then left. True when the
// field then holds that date.
bool typeDate(gui::DateEdit& field, const QDate& date) {
    if (!date.isValid())
        return false;
    field.setFocus(Qt::OtherFocusReason);
    // Selecting everything first makes the typed text replace the old date instead of adding to
    // it. Comparing the date after leaving the field catches input that was refused or altered.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, text::dateToText(date));
    return field.leave() && field.date() == date;
}

} // namespace

bool setFilter(gui::ReportWindow& window, const QString& id, const QVariant& value) {
    QWidget* control = window.filterControl(id);
    // The date field is asked for first, because it is typed key by key and then checked, while
    // the other controls are set directly. A null control matches none of the casts and gives
    // false.
    if (auto* date = qobject_cast<gui::DateEdit*>(control))
        return typeDate(*date, value.toDate());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value.toString());
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setChecked(value.toBool());
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(value.toInt() - 1);
    else if (qobject_cast<QGroupBox*>(control) != nullptr) {
        // Positions count from 1, as for the combo box above: 2 checks the button at index 1, in
        // the order findChildren returns them.
        const QList<QRadioButton*> buttons = control->findChildren<QRadioButton*>();
        const int position = value.toInt();
        if (position < 1 || position > buttons.size())
            return false;
        buttons.at(position - 1)->setChecked(true);
    } else
        return false;
    return true;
}

bool timeWindowOpening(benchmark::State& state, Series& series,
                       const std::function<gui::ReportWindow*()>& open, Figures figures, int* rows,
                       const std::function<bool(gui::ReportWindow&)>& fill) {
    std::string why;
    const bool ok = timeWindowOpening(series, open, figures, rows, fill, why);
    // With the reason set here, registerFigure finds an error on the state and leaves it alone.
    if (!ok)
        state.SkipWithError(why.c_str());
    return ok;
}

// A time is added to the series only on full success, which the count check in registerFigure
// relies on. The early exits after opening close the window, so it does not stay behind for the
// next run.
bool timeWindowOpening(Series& series, const std::function<gui::ReportWindow*()>& open, Figures figures,
                       int* rows, const std::function<bool(gui::ReportWindow&)>& fill, std::string& why) {
    QElapsedTimer timer;
    timer.start();
    gui::ReportWindow* window = open();
    if (window == nullptr) {
        why = "no window opened";
        return false;
    }
    // A window that has been shown is not yet visible; events are handled until the window system
    // exposes it, so the measured time includes its appearance.
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(); // the first display's own work
    double ms = 0;
    if (figures == Figures::AfterProcesar) {
        if (window->procesar() == nullptr) {
            why = "the window has no PROCESAR";
            window->salir();
            return false;
        }
        // The user's typing in the filter panel is not the program's time.
        ms = elapsedMs(timer);
        if (fill && !fill(*window)) {
            why = "the filter panel refused what was typed";
            window->salir();
            return false;
        }
        timer.start();
        const bool computed = window->compute();
        QCoreApplication::processEvents();
        if (!computed) {
            why = "the window refused its filter panel's values";
            window->salir();
            return false;
        }
    }
    // Grabbing the viewport paints the grid at once into a pixmap, so the drawing of the visible
    // rows falls within the measured time instead of waiting for a later paint event.
    benchmark::DoNotOptimize(window->grid().table().viewport()->grab());
    const double shownMs = ms + elapsedMs(timer);
    // Read before salir, after which the window may no longer exist.
    const int shownRows = window->grid().model().rowCount();
    if (rows != nullptr)
        *rows = shownRows;
    window->salir();
    // Plain processEvents does not carry out deferred deletions requested at this level, so they
    // are sent explicitly. A window awaiting deletion would otherwise add to the memory measured
    // for the next run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // An empty grid is no opening: the window has not shown the figures that are measured.
    if (shownRows == 0) {
        why = "its window's grid holds no rows";
        return false;
    }
    series.add(shownMs);
    return true;
}

} // namespace tandoril::bench
