// A work table of 1,000,000 rows with 10 fields and 2 indexes: appending every row with its field writes
// (indexes open, merged before the first ordered move), seeking, walking the index order, writing and
// reading the .dbf. The last benchmark reports the peak memory against the size of the file.
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sys/resource.h>
#include <vector>

using namespace tandoril;
using namespace tandoril::xbase;

namespace {

// BM_SkipAllInIndexOrder checks its count against this number, and BM_Seek draws its row numbers
// below it, so each key it builds belongs to a row that was appended.
constexpr int kRows = 1'000'000;

// Members are destroyed in reverse order, so the workspace goes before the temporary folder that
// holds its table. `table` is built from `dir`, which must therefore stay declared above it.
struct Fixture {
    QTemporaryDir dir;
    Workspace ws;
    QString table = dir.filePath(QStringLiteral("tmpbench"));
    std::vector<QString> names;
    std::vector<QString> accounts;
    std::vector<QString> texts;
    QDate firstDate{2020, 1, 1};

    Fixture() {
        // The sizes 997, 5003 and 101 return as the moduli of the append loop; changing one here
        // without the other would leave entries unused or index past the end.
        for (int i = 0; i < 997; ++i)
            names.push_back(QStringLiteral("Razón social número %1 S.A.").arg(i * 7919 % 100000));
        for (int i = 0; i < 5003; ++i)
            accounts.push_back(QStringLiteral("%1").arg(100000 + i * 37 % 900000));
        for (int i = 0; i < 101; ++i)
            texts.push_back(QStringLiteral("Glosa del movimiento %1").arg(i));
    }

    // Rebuilds the key of the first index, `cuenta+dtos(fecha)`, for a row number: the account
    // padded to its field width of 10, then the date. Row 5003 takes account 0 and day 1353,
    // giving "100000", four spaces and "20230915". The moduli must stay those of the append loop.
    QString seekKey(int row) const {
        return accounts[static_cast<size_t>(row % 5003)].leftJustified(10, u' ') +
               firstDate.addDays(row % 3650).toString(QStringLiteral("yyyyMMdd"));
    }
};

// Built on the first call and shared by the benchmarks, which pass the open table on to each other
// through it.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Leaves the table open under the alias "bench", which the seek, skip and write benchmarks look
// up, so this one has to run before them.
void BM_AppendMillionRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.ws.createTable(f.table, {{QStringLiteral("codigo"), FieldType::Character, 10, 0},
                                   {QStringLiteral("nombre"), FieldType::Character, 30, 0},
                                   {QStringLiteral("cuenta"), FieldType::Character, 10, 0},
                                   {QStringLiteral("fecha"), FieldType::Date, 8, 0},
                                   {QStringLiteral("monto"), FieldType::Numeric, 17, 2},
                                   {QStringLiteral("tc"), FieldType::Numeric, 12, 7},
                                   {QStringLiteral("moneda"), FieldType::Character, 1, 0},
                                   {QStringLiteral("glosa"), FieldType::Character, 40, 0},
                                   {QStringLiteral("vou"), FieldType::Numeric, 5, 0},
                                   {QStringLiteral("activo"), FieldType::Logical, 1, 0}});
        WorkArea& t = f.ws.use(f.table, QStringLiteral("bench"), Share::Exclusive);
        // The order of creation gives the numbers that setOrder takes later: 1 for account and
        // date, 2 for the name.
        t.createIndex(f.dir.filePath(QStringLiteral("porcuenta")), QStringLiteral("cuenta+dtos(fecha)"));
        t.createIndex(f.dir.filePath(QStringLiteral("pornombre")), QStringLiteral("upper(nombre)"));
        const QString soles = QStringLiteral("S");
        const QString dollars = QStringLiteral("D");
        for (int i = 0; i < kRows; ++i) {
            t.tryAppend();
            t.setText("codigo", QString::number(i));
            t.setText("nombre", f.names[static_cast<size_t>(i % 997)]);
            t.setText("cuenta", f.accounts[static_cast<size_t>(i % 5003)]);
            t.setDate("fecha", f.firstDate.addDays(i % 3650));
            // One whole unit is 10^10 decimal units, so a cent is 10^8: row 0 gets -5000.00 and
            // row 999,999 gets 4999.99.
            t.setNumber("monto",
                        text::Decimal::fromUnits(static_cast<__int128>(i % 1000003 - 500000) * 100000000));
            t.setNumber("tc", text::Decimal::fromUnits(static_cast<__int128>(37215000 + i % 1000) * 1000));
            t.setText("moneda", i % 3 == 0 ? dollars : soles);
            t.setText("glosa", f.texts[static_cast<size_t>(i % 101)]);
            t.setNumber("vou", text::Decimal(i % 99999));
            t.setLogical("activo", i % 2 == 0);
        }
        t.goTop(); // merges the pending rows into both indexes
        benchmark::DoNotOptimize(t.recNo());
    }
    state.counters["rows"] = kRows;
}

void BM_Seek(benchmark::State& state) {
    Fixture& f = fixture();
    WorkArea& t = *f.ws.find("bench");
    t.setOrder(1);
    std::vector<QString> keys;
    // A fixed seed gives the same 4096 keys on each run, and they are built before the clock
    // starts so that only the seeks are timed.
    std::mt19937 random(42);
    for (int i = 0; i < 4096; ++i)
        keys.push_back(f.seekKey(static_cast<int>(random() % kRows)));
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found += t.seek(keys[next++ % keys.size()]) ? 1 : 0;
    }
    if (found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a key was not found");
}

void BM_SkipAllInIndexOrder(benchmark::State& state) {
    WorkArea& t = *fixture().ws.find("bench");
    t.setOrder(2);
    for (auto _ : state) {
        int rows = 0;
        for (t.goTop(); !t.eof(); t.skip())
            ++rows;
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
}

void BM_WriteDbf(benchmark::State& state) {
    WorkArea& t = *fixture().ws.find("bench");
    for (auto _ : state)
        t.flush();
}

void BM_ReadDbf(benchmark::State& state) {
    Fixture& f = fixture();
    // This also closes "bench", so the benchmarks that look up that alias cannot follow this one.
    f.ws.closeAll(); // nothing pending: frees the rows without writing
    for (auto _ : state) {
        WorkArea& t = f.ws.use(f.table, QStringLiteral("again"));
        benchmark::DoNotOptimize(t.recCount());
        state.PauseTiming();
        f.ws.closeAll();
        state.ResumeTiming();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process so far, so the memory used
    // by the append counts as well as that of the reading.
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    const double file = static_cast<double>(QFileInfo(f.table + QStringLiteral(".dbf")).size());
    state.counters["dbf_MB"] = file / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["peak_over_dbf"] = peak / file;
}

} // namespace

// Benchmarks run in the order of registration, which this sequence relies on: append opens the
// table, the next three use it, and the read closes it first.
BENCHMARK(BM_AppendMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipAllInIndexOrder)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDbf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDbf)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
