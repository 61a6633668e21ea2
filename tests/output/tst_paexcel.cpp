// The "Excel" export of a grid: the workbook read back from its ZIP and opened by the desktop, and when it
// cannot be written the "reporte.csv" fallback, compared byte for byte and opened; on a full disk neither
// is left half-written and the user learns which file and why.
#include "output/exporttest.h"
#include "output/paexcel.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/sheet/xlsxread.h"
#include "platform/text/picturecases.h"
#include "support/smalldisk.h"

using namespace tandoril;
using tandoril::gui::GridColumn;

class Excel : public tandoril::testing::ExportTest {
protected:
    Excel() {
        addRows(
            {{"1041", "Banco Uno", "2250", "0"}, {"1042", "   ", "-5.5", "600"}, {"=1+2", "Caja", "0", "0"}});
        table().skip(1);
        grid =
            std::make_unique<gui::GridView>(ws, QStringLiteral("tmpsbco"),
                                            std::vector<GridColumn>{{"cuenta", "Cuenta"},
                                                                    {"nombre", "Nombre"},
                                                                    {"montos", "Total", {}, "@Z 999,999,999"},
                                                                    {"fecha", "Fecha"}},
                                            gui::GridStyle{}, 1);
        grid->setWindowTitle(QStringLiteral("SALDO DE BANCOS: JUNIO/2024"));
    }
    std::unique_ptr<gui::GridView> grid;
};

TEST_F(Excel, WorkbookReadBackAndOpened) {
    output::PAEXCEL(*grid);
    const QString book = work + QStringLiteral("/reporte.xlsx");
    ASSERT_EQ(opener.requests.size(), 1);
    EXPECT_EQ(opener.requests[0].target, book);
    EXPECT_TRUE(presenter.shown.isEmpty());
    const auto cells = tandoril::testing::sheetCells(book);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Cuenta"));
    EXPECT_EQ(cells.value("C1").value, QStringLiteral("Total"));
    EXPECT_EQ(cells.value("A2").value, QStringLiteral("1041"));
    EXPECT_EQ(cells.value("C2").value, QStringLiteral("2250"));
    // The amounts as the table holds them, shown as the grid's picture shows them: whole, a zero blank
    // under "@Z" (the cell still holds it, so that sums take it).
    EXPECT_EQ(cells.value("C2").format, QStringLiteral("#,##0;-#,##0;"));
    EXPECT_EQ(cells.value("C3").value, QStringLiteral("-5.5"));
    EXPECT_EQ(cells.value("C3").format, QStringLiteral("#,##0;-#,##0;"));
    EXPECT_EQ(cells.value("C4").type, QStringLiteral("n"));
    EXPECT_EQ(cells.value("C4").value, QStringLiteral("0"));
    EXPECT_EQ(cells.value("C4").format, QStringLiteral("#,##0;-#,##0;"));
    EXPECT_EQ(cells.value("D2").format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(cells.value("A4").value, QStringLiteral("=1+2"));
    EXPECT_FALSE(cells.value("A4").formula);
    EXPECT_EQ(table().recNo(), 1u); // the grid's table is on its first row
    EXPECT_EQ(ws.current(), &table());
    // The sheet is named after the window.
    EXPECT_TRUE(QString::fromUtf8(tandoril::testing::zipEntry(book, "xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"SALDO DE BANCOS  JUNIO 2024\"")));

    // No program for the file: the user is told which file was written.
    QFile::remove(book);
    opener.succeeds = false;
    output::PAEXCEL(*grid);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].text.contains(book));
    EXPECT_EQ(tandoril::testing::sheetCells(book).value("A2").value, QStringLiteral("1041"));
}

// A date the window computes from its row (as the operating results' details show "Fecha D") is a date in
// the workbook, not a text; amounts are the table's values; headings lose their blanks.
TEST_F(Excel, ComputedDatesAreDatesAndAmountsTheirPicturesValue) {
    table().goTop();
    table().setNumber("montod", text::Decimal::fromString(QStringLiteral("674097.31")));
    table().setDate("fecha", QDate(2026, 1, 11));
    table().skip(1);
    table().setDate("fecha", QDate());
    gui::GridView detail(ws, QStringLiteral("tmpsbco"),
                         {{"montod", "Monto S/   ", {}, "@Z 999,999,999.99"},
                          GridColumn(QString(), "Fecha D").computed([](const xbase::WorkArea& row) {
                              const QDate date = row.date("fecha");
                              return date.isValid() ? xbase::FieldValue(date) : xbase::FieldValue(QString());
                          })},
                         gui::GridStyle{}, 1);
    detail.setWindowTitle(QStringLiteral("RESULTADO OPERACIONAL"));
    const QString book = work + QStringLiteral("/detalle.xlsx");
    ASSERT_EQ(output::writeGridXlsx(detail, book), std::nullopt);
    const auto cells = tandoril::testing::sheetCells(book);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Monto S/"));
    EXPECT_EQ(cells.value("A2").value, QStringLiteral("674097.31"));
    EXPECT_EQ(cells.value("A2").format, QStringLiteral("#,##0.00;-#,##0.00;"));
    EXPECT_EQ(cells.value("B2").type, QStringLiteral("n"));
    EXPECT_EQ(cells.value("B2").value.toInt(), QDate(1899, 12, 30).daysTo(QDate(2026, 1, 11)));
    EXPECT_EQ(cells.value("B2").format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(cells.contains("B3")); // the empty date stays empty
    // The grid shows the date as the window always has.
    EXPECT_EQ(detail.model().formatCell(detail.model().cellValue(0, 1), 1), QStringLiteral("11/01/2026"));
}

TEST_F(Excel, CsvWhenTheWorkbookCannotBeWritten) {
    QDir(work).mkpath(QStringLiteral("reporte.xlsx/ocupado")); // the workbook's file cannot be made
    output::PAEXCEL(*grid);
    ASSERT_GE(presenter.shown.size(), 1);
    EXPECT_EQ(
        presenter.shown[0].text,
        QStringLiteral("No se pudo escribir el archivo %1/reporte.xlsx: hay una carpeta con ese nombre.\n"
                       "El Archivo Excel se generará con extención CSV")
            .arg(work));

    const QByteArray expected =
        line("Cuenta;Nombre;Total;Fecha;") +
        line("1041      ;Banco Uno                     ;          2250.00;30/06/2024;") +
        line("1042      ;                              ;            -5.50;30/06/2024;") +
        line("\"'=1+2      \";Caja                          ;             0.00;30/06/2024;");
    const QByteArray written = read(work + QStringLiteral("/reporte.csv"));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.size(), 4 * 514);
    EXPECT_TRUE(QDir::current().isEmpty()); // nothing lands in the installation folder
    EXPECT_EQ(appState().WNOM, QStringLiteral("reporte.csv"));
    ASSERT_EQ(opener.requests.size(), 1);
    EXPECT_EQ(opener.requests[0].target, work + QStringLiteral("/reporte.csv"));
    EXPECT_EQ(table().recNo(), 1u);
    EXPECT_EQ(ws.current(), &table());
}

TEST_F(Excel, NothingOpenedWhenTheCsvCannotBeWrittenEither) {
    QDir(work).mkpath(QStringLiteral("reporte.xlsx/ocupado"));
    QDir(work).mkpath(QStringLiteral("reporte.csv")); // a folder where the file should go
    output::PAEXCEL(*grid);
    ASSERT_EQ(presenter.shown.size(), 2);
    EXPECT_EQ(presenter.shown[1].kind, gui::BoxKind::Stop);
    EXPECT_TRUE(presenter.shown[1].text.contains(QStringLiteral("reporte.csv")));
    EXPECT_TRUE(opener.requests.isEmpty());
}

// On a full work folder neither the workbook nor its CSV is written: each failure names its file and the
// reason, the earlier exports stay as they were, nothing is opened and no other file is left anywhere.
TEST_F(Excel, FullDiskKeepsTheEarlierExports) {
    tandoril::testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    appState().RUTA = appState().TMPRUTA = disk.path();
    ws.createTable(disk.filePath(QStringLiteral("tmptxt")),
                   {{QStringLiteral("ltxt"), xbase::FieldType::Character, 510, 0}});
    for (const char* name : {"reporte.xlsx", "reporte.csv"}) {
        QFile earlier(disk.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(name);
    }
    ASSERT_TRUE(disk.fill());
    output::PAEXCEL(*grid);

    ASSERT_EQ(presenter.shown.size(), 2);
    EXPECT_EQ(presenter.shown[0].text,
              QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.\n"
                             "El Archivo Excel se generará con extención CSV")
                  .arg(disk.filePath(QStringLiteral("reporte.xlsx"))));
    EXPECT_EQ(presenter.shown[1].kind, gui::BoxKind::Stop);
    EXPECT_EQ(presenter.shown[1].text,
              QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.")
                  .arg(disk.filePath(QStringLiteral("reporte.csv"))));
    EXPECT_TRUE(opener.requests.isEmpty());
    EXPECT_EQ(read(disk.filePath(QStringLiteral("reporte.xlsx"))), QByteArray("reporte.xlsx"));
    EXPECT_EQ(read(disk.filePath(QStringLiteral("reporte.csv"))), QByteArray("reporte.csv"));
    EXPECT_EQ(disk.entries(), (QStringList{"relleno", "reporte.csv", "reporte.xlsx", "tmptxt.dbf"}));
    EXPECT_TRUE(QDir::current().isEmpty());
    EXPECT_EQ(table().recNo(), 1u);
}

// A row of the text export holds each value as the grid's formatter writes it with the picture left aside:
// dates and logicals as the grid shows them, numbers in their field's width, text as stored.
TEST_F(Excel, CsvCellsFollowThePictureCases) {
    for (const auto& c : tandoril::testing::pictureCases()) {
        SCOPED_TRACE(std::string(c.picture) + " -> " + c.shown);
        const QString field = holdInKinds(c.value);
        const gui::GridView kinds(ws, QStringLiteral("kinds"),
                                  {{field, "Valor", {}, QString::fromLatin1(c.picture)}}, gui::GridStyle{});
        EXPECT_EQ(output::csvRow(kinds), QString::fromUtf8(c.exported ? c.exported : c.shown) + u';');
    }
}

// A text cell of the CSV export never makes a spreadsheet add a column, split a row or run a formula;
// numbers, negative ones too, and dates are written as they are.
TEST_F(Excel, CsvTextsAreQuotedAndNeverFormulas) {
    struct Case {
        tandoril::xbase::FieldValue value;
        const char* written;
    };
    const Case cases[] = {
        {QStringLiteral("Banco; Caja"), "\"Banco; Caja         \";"},
        {QStringLiteral("dice \"hola\""), "\"dice \"\"hola\"\"         \";"},
        {QStringLiteral("uno\ndos"), "\"uno\ndos             \";"},
        {QStringLiteral("uno\r\ndos"), "\"uno\r\ndos            \";"},
        {QStringLiteral("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")     \";"},
        {QStringLiteral("+51 1 4444"), "\"'+51 1 4444          \";"},
        {QStringLiteral("-2+3"), "\"'-2+3                \";"},
        {QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)            \";"},
        {QStringLiteral("Caja = 3"), "Caja = 3            ;"},
        {tandoril::text::Decimal::fromString(QStringLiteral("-5.5")), "            -5.50;"},
        {QDate(2024, 6, 30), "30/06/2024;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const QString field = holdInKinds(c.value);
        const gui::GridView kinds(ws, QStringLiteral("kinds"), {{field, "Valor"}}, gui::GridStyle{});
        EXPECT_EQ(output::csvRow(kinds), QString::fromUtf8(c.written));
    }
    const gui::GridView headed(ws, QStringLiteral("kinds"), {{"t", "Debe; Haber", "=US$"}}, gui::GridStyle{});
    EXPECT_EQ(output::csvHeading(headed), QStringLiteral("\"Debe; Haber =US$\";"));
}
