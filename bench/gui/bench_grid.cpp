// A report window over a 100,000-row table: opening it, then scrolling from the first row to the last
// a page at a time, each step painted at once (grabbed) (goal: no step over 16 ms). Reports the slowest step.
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tandoril;

namespace {

// The folder is declared before the workspace, so it is destroyed after it: the workspace goes
// first and the files are removed last.
struct Fixture {
    QTemporaryDir dir;
    xbase::Workspace ws;
    explicit Fixture(int rows) {
        const QString path = dir.filePath(QStringLiteral("tmpsbco"));
        ws.createTable(path, {{"cuenta", xbase::FieldType::Character, 10, 0},
                              {"nombre", xbase::FieldType::Character, 30, 0},
                              {"montos", xbase::FieldType::Numeric, 17, 2},
                              {"montod", xbase::FieldType::Numeric, 17, 2},
                              {"monto", xbase::FieldType::Numeric, 17, 2}});
        xbase::WorkArea& area =
            ws.use(path, QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
        // Row 42 gets cuenta "10000042", montos 14 and monto 42. montod repeats every 1000 rows
        // and is zero at 0, 1000, 2000, where the @Z picture leaves the cell blank.
        for (int i = 0; i < rows; ++i) {
            area.tryAppend();
            area.setText("cuenta", QStringLiteral("10%1").arg(i, 6, 10, QLatin1Char('0')));
            area.setText("nombre", QStringLiteral("Cuenta de bancos %1").arg(i));
            area.setNumber("montos", text::Decimal(i) / text::Decimal(3));
            area.setNumber("montod", text::Decimal(i % 1000));
            area.setNumber("monto", text::Decimal(i));
        }
        // Appending leaves the table on its last record; the window should start from the first.
        area.goTop();
    }
};

// The window finds its table through the alias, which must match the one opened in Fixture, as the
// column names must match its fields.
gui::ReportWindowDefinition definition() {
    gui::ReportWindowDefinition def;
    def.title = QStringLiteral("SALDO  DE  BANCOS");
    def.alias = QStringLiteral("TMPsbco");
    def.frozenColumns = 2;
    def.columns = {{"cuenta", "Cuenta"},
                   {"nombre", "Nombre"},
                   {"montos", "Monto", "S/", "@Z 999,999,999"},
                   {"montod", "Monto US$", {}, "@Z 999,999,999"},
                   {"monto", "Total", {}, "@Z 999,999,999"}};
    return def;
}

// Call before creating any widget. QApplication keeps references to argc and argv, hence the
// statics, and reads the platform variable while it is constructed, so that is set first. Later
// calls return the same object.
QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_grid";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace

static void BM_OpenWindow(benchmark::State& state) {
    application();
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built and destroyed in each iteration, so both count in the time; filling the table does
        // not.
        gui::ReportWindow window(definition(), fixture.ws);
        window.show();
        // show() alone may leave painting to the event loop, which is not run here; grab() paints
        // at once.
        benchmark::DoNotOptimize(window.grid().table().viewport()->grab());
    }
}
BENCHMARK(BM_OpenWindow)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ScrollEndToEnd(benchmark::State& state) {
    application();
    Fixture fixture(static_cast<int>(state.range(0)));
    gui::ReportWindow window(definition(), fixture.ws);
    window.show();
    QScrollBar* bar = window.grid().table().verticalScrollBar();
    double slowest = 0;
    long steps = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QElapsedTimer timer;
        // setValue stops at the maximum, so a short last page still ends the loop: with a maximum
        // of 95 and pages of 30 the bar goes 30, 60, 90, 95, four steps.
        while (bar->value() < bar->maximum()) {
            timer.start();
            bar->setValue(bar->value() + bar->pageStep());
            // grab() paints the rows now, offscreen or not.
            benchmark::DoNotOptimize(window.grid().table().viewport()->grab());
            // The two frozen columns are painted by a view of their own, so a step is complete
            // when both are grabbed.
            benchmark::DoNotOptimize(window.grid().table().frozenView()->viewport()->grab());
            slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
            ++steps;
        }
    }
    state.counters["slowest_step_ms"] = slowest;
    state.counters["steps"] = static_cast<double>(steps);
}
// One pass covers the whole table, and the figure to watch is slowest_step_ms, not the time of the
// pass.
BENCHMARK(BM_ScrollEndToEnd)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
