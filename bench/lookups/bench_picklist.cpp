// One keystroke of the incremental search of a pick list over 50,000 partners: the search text grows by a
// character, the list seeks it in the upper-cased name order and shows the row found.

#include "lookups/lookupstate.h"
#include "lookups/picklist.h"
#include "lookups/virtualkey.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

using namespace tandoril;
using namespace tandoril::lookups;

namespace {

// Fills a temporary table with 50,000 generated partners and indexes it, then sends a fixed text
// to a PickList on it, one character per timed iteration. The key handler lengthens the search
// text held in appState() and seeks the whole of it. Table, indexes and dialog are made before the
// loop, so only the key and the repaint it causes are measured.
void BM_PickListKeystroke(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library may call this function several times to settle the iteration count, while a
    // process holds one QApplication at a time. It keeps references to argc and argv, so they are
    // static too.
    static int argc = 1;
    static char name[] = "bench_picklist";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    QTemporaryDir dir;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = dir.filePath("tmppc");
    workspace.createTable(path, {{"rut", xbase::FieldType::Character, 15, 0},
                                 {"codigo", xbase::FieldType::Character, 15, 0},
                                 {"rs", xbase::FieldType::Character, 60, 0}});
    xbase::WorkArea& list = workspace.use(path, "tmppc", xbase::OpenOptions(xbase::Share::Exclusive));
    static const char* words[] = {"COMERCIAL", "DISTRIBUIDORA", "INDUSTRIAS",  "IMPORTADORA",
                                  "SERVICIOS", "INVERSIONES",   "CORPORACION", "GRUPO",
                                  "ANDINA",    "PACIFICO",      "MISTI"};
    std::mt19937 random(7);
    for (int i = 0; i < 50000; ++i) {
        list.tryAppend();
        list.setText("rut", QString::number(20500000000LL + i));
        // The row number at the end makes names distinct, as in "GRUPO MISTI 17".
        list.setText("rs", QStringLiteral("%1 %2 %3").arg(words[random() % 11], words[random() % 11]).arg(i));
    }
    list.createIndex(dir.filePath("tmppc1"), "rut");
    list.createIndex(dir.filePath("tmppc2"), "upper(rs)");
    list.goTop();

    PickList dialog(list,
                    {{"Código", "rut", 100}, {"Cod.Tributario", "codigo", 100}, {"Razón Social", "rs", 300}},
                    [](PickList& self, int keyCode) {
                        appState().CADENA += searchCharacter(keyCode, 32, 122);
                        self.seek(appState().CADENA);
                    },
                    {});
    dialog.show();
    QApplication::processEvents();

    // Upper case, as in the index on upper(rs).
    const QByteArray typed = "CORPORACION MISTI 4";
    qsizetype next = 0;
    for (auto _ : state) {
        // After 19 keys the text is used up; it restarts empty, with the clock stopped.
        if (next == typed.size()) {
            state.PauseTiming();
            appState().CADENA.clear();
            next = 0;
            state.ResumeTiming();
        }
        dialog.keyDown(typed.at(next++));
        QApplication::processEvents(); // the list repaints from its new position
    }
    state.counters["rows"] = dialog.model().rowCount();
    dialog.close();
    workspace.close("tmppc");
}
BENCHMARK(BM_PickListKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
