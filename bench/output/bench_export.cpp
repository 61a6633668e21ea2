// Exporting a 10,000-row work table to .xlsx (goal: within 1 s).
#include "output/paexcel.h"
#include "platform/gui/gridview.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tandoril;

// Builds a work table with as many rows as the benchmark's argument asks for, puts a GridView with
// six formatted columns over it, and times writing that grid to a workbook. Filling the table and
// making the grid come before the timed loop. The iterations write to the same path, so a later
// one meets the file left by the one before.
static void BM_GridToXlsx(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_export";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Local, so it is gone before the library calls the function again; argc and argv are declared
    // earlier because the application refers to them until it is destroyed.
    QApplication app(argc, argv);
    QTemporaryDir dir;
    xbase::Workspace ws;
    const QString path = dir.filePath(QStringLiteral("tmpecar"));
    ws.createTable(path, {{"cuenta", xbase::FieldType::Character, 10, 0},
                          {"fechav", xbase::FieldType::Date, 8, 0},
                          {"glosa", xbase::FieldType::Character, 60, 0},
                          {"debe", xbase::FieldType::Numeric, 17, 2},
                          {"haber", xbase::FieldType::Numeric, 17, 2},
                          {"saldo", xbase::FieldType::Numeric, 17, 2}});
    xbase::WorkArea& area =
        ws.use(path, QStringLiteral("tmpecar"), xbase::OpenOptions(xbase::Share::Exclusive));
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        area.tryAppend();
        area.setText("cuenta", QStringLiteral("104%1").arg(i % 97));
        area.setDate("fechav", QDate(2024, 1, 1).addDays(i % 365));
        area.setText("glosa", QStringLiteral("Pago de factura %1 del proveedor").arg(i));
        // Sevenths give amounts with and without a fraction: row 14 gives 2, row 15 gives
        // 2.142857...
        area.setNumber("debe", text::Decimal(i) / text::Decimal(7));
        area.setNumber("haber", text::Decimal(i % 13));
        area.setNumber("saldo", text::Decimal(i * 3));
    }
    gui::GridView grid(ws, QStringLiteral("tmpecar"),
                       {{"cuenta", "Cuenta"},
                        {"fechav", "Vencimiento"},
                        {"glosa", "Glosa"},
                        {"debe", "Débito", {}, "@Z 999,999,999"},
                        {"haber", "Crédito", {}, "@Z 999,999,999"},
                        {"saldo", "Saldo", {}, "@Z 999,999,999"}},
                       {}, 1);
    const QString book = dir.filePath(QStringLiteral("reporte.xlsx"));
    for (auto _ : state) {
        // A result that tests true is the failure case here.
        if (output::writeGridXlsx(grid, book))
            state.SkipWithError("the workbook was not written");
    }
    // Counts table rows as items, so the report shows rows per second: 3 iterations of 10,000 rows
    // are 30,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridToXlsx)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
