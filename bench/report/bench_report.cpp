// A 10,000-row work table printed through the test template (voucher lines by account, 100 accounts):
// reading the table into the data set, laying out about 200 pages, and writing the PDF, apart and as the
// whole run that a user waits for between "Reporte" and the file.
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/tabledata.h"
#include "platform/report/templateparser.h"
#include "platform/xbase/workspace.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tandoril;

namespace {

// Times the stages of a printed report one by one and then as a single run, all on the same
// Fixture. The fixture writes the work table to a temporary directory, loads the template and
// prepares a one-row data set of headings. Its read() turns the table into the data sets that
// layoutReport takes, and the resulting document goes to writePdf. Benchmarks of a later stage
// prepare the earlier ones before their loop, so that only their own stage is measured.
constexpr int kAccounts = 100;
constexpr int kLinesPerAccount = 100;

struct Fixture {
    QTemporaryDir dir;
    xbase::Workspace ws;
    // Uses dir, so it must be declared after it. Members are destroyed in reverse order, which
    // also lets the workspace go before the directory with its files is removed.
    QString table = dir.filePath(QStringLiteral("tmpccd"));
    report::ReportTemplate layout;
    report::DataSet var;

    Fixture() {
        using xbase::FieldType;
        ws.createTable(table, {{QStringLiteral("cuenta"), FieldType::Character, 10, 0},
                               {QStringLiteral("nombre"), FieldType::Character, 30, 0},
                               {QStringLiteral("fecha"), FieldType::Date, 8, 0},
                               {QStringLiteral("vou"), FieldType::Numeric, 5, 0},
                               {QStringLiteral("glosa"), FieldType::Character, 60, 0},
                               {QStringLiteral("debe"), FieldType::Numeric, 17, 2},
                               {QStringLiteral("haber"), FieldType::Numeric, 17, 2},
                               {QStringLiteral("rs"), FieldType::Character, 60, 0},
                               {QStringLiteral("serie"), FieldType::Character, 20, 0},
                               {QStringLiteral("numero"), FieldType::Character, 40, 0}});
        xbase::WorkArea& area =
            ws.use(table, QStringLiteral("tmpccd"), xbase::OpenOptions(xbase::Share::Exclusive));
        int line = 0;
        for (int a = 0; a < kAccounts; ++a) {
            for (int i = 0; i < kLinesPerAccount; ++i) {
                ++line;
                area.tryAppend();
                // Padded to four digits, so account 7 becomes "100007" and text order equals
                // number order. Rows are appended account by account, which keeps the lines of an
                // account together.
                area.setText("cuenta", QStringLiteral("10%1").arg(a, 4, 10, QLatin1Char('0')));
                area.setText("nombre", QStringLiteral("Cuenta corriente número %1").arg(a));
                area.setDate("fecha", QDate(2024, 1, 1).addDays(i % 365));
                area.setNumber("vou", line % 99999);
                area.setText(
                    "glosa",
                    QStringLiteral("Pago de la factura F001-%1 del proveedor Distribuidora del Sur S.A.C.")
                        .arg(line, 6, 10, QLatin1Char('0')));
                area.setNumber(line % 3 == 0 ? "haber" : "debe",
                               text::Decimal(line * 37 % 100000) +
                                   text::Decimal::fromString(QStringLiteral("0.25")));
                area.setText("rs", QStringLiteral("Distribuidora del Sur S.A.C."));
            }
        }
        // Ends the exclusive use of the table before read() opens the same file under another
        // alias.
        ws.close(QStringLiteral("tmpccd"));
        // The path is fixed at build time, so the program can start from any directory but needs
        // the source tree in place.
        layout =
            *report::loadTemplate(QStringLiteral(TANDORIL_SOURCE_DIR "/install/reportes/prueba.fr3")).report;
        var.name = QStringLiteral("var");
        for (const char* name :
             {"var5", "var30", "var31", "var32", "var33", "var34", "varmes", "titulo1", "titulo2", "titulo3"})
            var.fields.push_back({QString::fromLatin1(name), report::FieldKind::Text, 60, 0});
        // Values match the fields above by position, ten of each: the seventh, " AL MES DE MARZO",
        // belongs to varmes. A field added there needs a value here.
        var.rows.push_back({QStringLiteral("2024"), QStringLiteral("COMERCIAL ANDINA S.A.C."),
                            QStringLiteral("Av. Los Próceres 1450"), QStringLiteral("Lima"),
                            QStringLiteral("R.U.C.: 20512345678"), QString(),
                            QStringLiteral(" AL MES DE MARZO"), QStringLiteral("MOVIMIENTOS"), QString(),
                            QString()});
    }

    // Opens the table, reads it into the set "data" and adds a copy of the headings. The area is
    // closed before returning, so that the next call can use the alias again; opening and closing
    // therefore count in the times of the callers that read inside their loop.
    report::DataSets read() {
        xbase::WorkArea& area = ws.use(table, QStringLiteral("vou2"));
        report::DataSets sets{report::readTable(area, QStringLiteral("data")), var};
        ws.close(QStringLiteral("vou2"));
        return sets;
    }
};

Fixture& fixture() {
    // Made on the first call, which comes from a benchmark and so after main has created the
    // application.
    static Fixture f;
    return f;
}

void BM_ReadTable(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture().read());
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

void BM_Layout(benchmark::State& state) {
    const report::DataSets sets = fixture().read();
    int pages = 0;
    for (auto _ : state)
        pages = report::layoutReport(fixture().layout, sets).pageCount();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State& state) {
    const report::Document document = report::layoutReport(fixture().layout, fixture().read());
    const QString pdf = fixture().dir.filePath(QStringLiteral("reporte.pdf"));
    for (auto _ : state)
        report::writePdf(document, pdf);
    state.counters["pages"] = document.pageCount();
    // Size of the file left by the last iteration, in millions of bytes.
    state.counters["MB"] = QFileInfo(pdf).size() / 1e6;
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

// Table to PDF file, as REPORTE and the preview's export do it.
void BM_TableToPdf(benchmark::State& state) {
    const QString pdf = fixture().dir.filePath(QStringLiteral("reporte.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // Reads the table again in every iteration, unlike BM_Layout and BM_WritePdf, so the
        // figure covers all three stages.
        const report::Document document = report::layoutReport(fixture().layout, fixture().read());
        report::writePdf(document, pdf);
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_TableToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Only a default: a platform already chosen in the environment is kept. It must be set before
    // the application is constructed, because Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
