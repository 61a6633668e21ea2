// The .xlsx writer read back from its ZIP: headings, amounts as numbers with two places, dates as dates,
// text that looks like a formula kept as text, and a file that cannot be written reported without a
// half-written file left behind.
#include "platform/sheet/xlsxread.h"
#include "platform/sheet/xlsxsheet.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/statvfs.h>

using namespace tandoril;
using tandoril::text::Decimal;

namespace {

// The descriptors of this process open on files of `folder`, whether their names are still there or not.
int descriptorsInto(const QString& folder) {
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    int count = 0;
    QDirIterator entries(QStringLiteral("/proc/self/fd"), QDir::AllEntries | QDir::System);
    while (entries.hasNext())
        count += QFile::symLinkTarget(entries.next()).startsWith(prefix) ? 1 : 0;
    return count;
}

// The room left on the disk that holds `folder`, in bytes.
qint64 roomLeft(const QString& folder) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}

} // namespace

TEST(XlsxSheet, CellsReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.xlsx"));
    sheet::XlsxSheet book(path, {{QStringLiteral("Cuenta"), 0, 12},
                                 {QStringLiteral("Monto"), 2, 14},
                                 {QStringLiteral("Fecha"), 0, 11},
                                 {QStringLiteral("Tasa"), 7, 0}});
    book.addRow({QStringLiteral("=SUM(A1:A9)  "), Decimal::fromString("-1234.5"), QDate(2024, 6, 30),
                 Decimal::fromString("3.7510000")});
    book.addRow({QStringLiteral("Ñandú & <co>"), Decimal(0), QDate(), std::monostate{}});
    ASSERT_EQ(book.finish(), std::nullopt);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    const auto cells = tandoril::testing::sheetCells(path);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Cuenta"));
    EXPECT_EQ(cells.value("D1").value, QStringLiteral("Tasa"));

    const tandoril::testing::SheetCell formulaText = cells.value("A2");
    EXPECT_NE(formulaText.type, QStringLiteral("n"));
    EXPECT_FALSE(formulaText.formula);
    EXPECT_EQ(formulaText.value, QStringLiteral("=SUM(A1:A9)"));

    EXPECT_EQ(cells.value("B2").type, QStringLiteral("n"));
    EXPECT_EQ(cells.value("B2").value, QStringLiteral("-1234.5"));
    EXPECT_EQ(cells.value("B2").format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(cells.value("C2").value.toInt(), QDate(1899, 12, 30).daysTo(QDate(2024, 6, 30)));
    EXPECT_EQ(cells.value("C2").format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(cells.value("D2").format, QStringLiteral("#,##0.0000000"));

    EXPECT_EQ(cells.value("A3").value, QStringLiteral("Ñandú & <co>"));
    EXPECT_EQ(cells.value("B3").value, QStringLiteral("0"));
    EXPECT_FALSE(cells.contains("C3")); // the empty date
}

// Amounts are written as they are given, whatever places their column shows (a sum over the sheet gives
// the books' cents), without the binary noise of a double written to 16 digits (674097.31 is not
// "674097.3100000001"), many rows through; headings lose their surrounding blanks.
TEST(XlsxSheet, AmountsHeldAsGivenAndHeadingsTrimmed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("montos.xlsx"));
    sheet::XlsxSheet book(path, {{QStringLiteral("Monto S/   "), 2, 0},
                                 {QStringLiteral("  Saldo "), 0, 0},
                                 {QStringLiteral("TC   "), 3, 0}});
    const char* const rows[][3] = {
        {"674097.31", "674097.31", "3.7125"},
        {"-0.005", "-0.56", "0.0001"},
        {"123456789.12", "-221.32", "1"},
        {"0.1", "375.5", "3.801"},
    };
    constexpr int kRepeats = 3000; // past the archive's read buffer
    for (int n = 0; n < kRepeats; ++n)
        for (const auto& r : rows)
            book.addRow({Decimal::fromString(r[0]), Decimal::fromString(r[1]), Decimal::fromString(r[2])});
    ASSERT_EQ(book.finish(), std::nullopt);

    const auto cells = tandoril::testing::sheetCells(path);
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("Monto S/"));
    EXPECT_EQ(cells.value("B1").value, QStringLiteral("Saldo"));
    EXPECT_EQ(cells.value("C1").value, QStringLiteral("TC"));
    const char* const columns[] = {"A", "B", "C"};
    for (int n : {0, kRepeats / 2, kRepeats - 1})
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) {
                const QString cell = QStringLiteral("%1%2").arg(QLatin1String(columns[c])).arg(2 + n * 4 + i);
                SCOPED_TRACE(cell.toStdString());
                EXPECT_EQ(cells.value(cell).value, QString::fromLatin1(rows[i][c]));
                EXPECT_EQ(cells.value(cell).format, QStringList({"#,##0.00", "#,##0", "#,##0.000"})[c]);
            }
    EXPECT_EQ(cells.size(), 3 + 3 * 4 * kRepeats);
}

// A workbook that does not fit the disk, from the first byte or halfway, is refused with its reason; the
// earlier workbook of the name stays and nothing else is left. The library loses the rows its scratch file
// had no room for without a word: a workbook short of its last rows is refused too.
TEST(XlsxSheet, FullDiskKeepsTheEarlierWorkbook) {
    const struct {
        int diskKilobytes;
        int leftKilobytes;
        int rows;
        const char* reason;
    } cases[] = {
        {128, 0, 4000, "no queda espacio en el disco"},
        {128, 12, 4000, "no queda espacio en el disco"},
        {4096, 3008, 20000, "no se pudieron escribir todas sus filas: falta espacio en el disco"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftKilobytes);
        tandoril::testing::SmallDisk disk(c.diskKilobytes);
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        const QString path = disk.filePath(QStringLiteral("libro.xlsx"));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("exportación anterior");
        earlier.close();
        ASSERT_TRUE(disk.fill(c.leftKilobytes));
        {
            sheet::XlsxSheet book(path, {{QStringLiteral("Glosa")}, {QStringLiteral("Monto"), 2, 0}});
            for (int n = 0; n < c.rows; ++n)
                book.addRow({QStringLiteral("LINEA %1 DEL LIBRO").arg(n), Decimal(n)});
            EXPECT_EQ(book.finish(), QStringLiteral("No se pudo escribir el archivo %1: %2.")
                                         .arg(path, QString::fromUtf8(c.reason)));
        }
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("exportación anterior"));
        earlier.close();
        EXPECT_EQ(disk.entries(), (QStringList{"libro.xlsx", "relleno"}));
    }
}

// A workbook refused for want of room gives back all it took, the library's scratch files too: the room
// and the descriptors are the disk's again after each refusal, so that the retry the message suggests
// succeeds once room is made. Another workbook being written in the same folder keeps its own.
TEST(XlsxSheet, RefusedWorkbookGivesBackItsRoom) {
    const struct {
        int diskKilobytes;
        int leftKilobytes;
        int rows;
    } cases[] = {
        {128, 0, 40},      // the archive's first members find no room
        {1024, 160, 2000}, // a larger archive finds none part-way
        {1024, 400, 2000}, // the archive is closed, short of rows the scratch file had no room for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftKilobytes);
        tandoril::testing::SmallDisk disk(c.diskKilobytes);
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        const QString path = disk.filePath(QStringLiteral("libro.xlsx"));
        const auto write = [&] {
            sheet::XlsxSheet book(path, {{QStringLiteral("Glosa")}, {QStringLiteral("Monto"), 2, 0}});
            for (int n = 0; n < c.rows; ++n)
                book.addRow({QStringLiteral("LINEA %1 DEL LIBRO").arg(n), Decimal::fromString("674097.31")});
            return book.finish();
        };
        std::optional<sheet::XlsxSheet> other;
        other.emplace(disk.filePath(QStringLiteral("otro.xlsx")),
                      std::vector<sheet::SheetColumn>{{QStringLiteral("Cuenta")}});
        const int held = descriptorsInto(disk.path()); // the other workbook's
        ASSERT_TRUE(disk.fill(c.leftKilobytes));
        const qint64 room = roomLeft(disk.path());
        const QStringList entries = disk.entries();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            const std::optional<QString> refused = write();
            ASSERT_TRUE(refused.has_value());
            EXPECT_TRUE(refused->startsWith(QStringLiteral("No se pudo escribir el archivo %1: ").arg(path)));
            EXPECT_EQ(disk.entries(), entries);
            EXPECT_EQ(descriptorsInto(disk.path()), held);
            EXPECT_EQ(roomLeft(disk.path()), room);
        }
        ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("relleno"))));
        ASSERT_EQ(write(), std::nullopt);
        const auto cells = tandoril::testing::sheetCells(path);
        EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(c.rows + 1)).value,
                  QStringLiteral("LINEA %1 DEL LIBRO").arg(c.rows - 1));
        EXPECT_EQ(other->finish(), std::nullopt);
        other.reset();
        EXPECT_EQ(tandoril::testing::sheetCells(disk.filePath(QStringLiteral("otro.xlsx"))).value("A1").value,
                  QStringLiteral("Cuenta"));
        EXPECT_EQ(descriptorsInto(disk.path()), 0);
    }
}

// Rows that found no room in the library's scratch file while the sheet was being filled make the workbook
// refused, even when the room is back by its end and the last row got written.
TEST(XlsxSheet, RowsThatFoundNoRoomRefuseTheWorkbook) {
    tandoril::testing::SmallDisk disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    const QString path = disk.filePath(QStringLiteral("libro.xlsx"));
    std::optional<QString> refused;
    {
        sheet::XlsxSheet book(path, {{QStringLiteral("Glosa")}, {QStringLiteral("Monto"), 2, 0}});
        ASSERT_TRUE(disk.fill(0));
        for (int n = 0; n < 2000; ++n)
            book.addRow({QStringLiteral("LINEA %1 DEL LIBRO").arg(n), Decimal::fromString("674097.31")});
        ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("relleno"))));
        book.addRow({QStringLiteral("ULTIMA LINEA"), Decimal::fromString("1.00")});
        refused = book.finish();
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(
        *refused,
        QStringLiteral("No se pudo escribir el archivo %1: no se pudieron escribir todas sus filas: falta "
                       "espacio en el disco.")
            .arg(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(descriptorsInto(disk.path()), 0);
}

TEST(XlsxSheet, UnwritableFolderIsReported) {
    QTemporaryDir dir;
    // A "folder" that is a plain file cannot take a file, whoever runs the test.
    const QString folder = dir.filePath(QStringLiteral("no-es-carpeta"));
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = folder + QStringLiteral("/libro.xlsx");
    sheet::XlsxSheet book(path, {{QStringLiteral("Cuenta")}});
    book.addRow({QStringLiteral("1041")});
    const auto error = book.finish();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("no-es-carpeta")});
}

// The numbers are cleaned in a copy of the finished workbook. Whatever room the disk has left, the file is
// the earlier export, untouched, or a whole workbook: where the library's workbook fits but its cleaned
// copy does not, the library's takes the file's place (its numbers with their last digit's noise), and
// nothing else stays.
TEST(XlsxSheet, WholeWorkbookOrTheEarlierOneWhateverTheRoom) {
    bool uncleanedPlaced = false;
    bool refused = false;
    for (int left = 0; left <= 64; left += 4) {
        SCOPED_TRACE(left);
        tandoril::testing::SmallDisk disk(128);
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        const QString path = disk.filePath(QStringLiteral("libro.xlsx"));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("exportación anterior");
        earlier.close();
        ASSERT_TRUE(disk.fill(left));
        std::optional<QString> failed;
        {
            sheet::XlsxSheet book(path, {{QStringLiteral("Cuenta"), 0, 0}, {QStringLiteral("Monto"), 2, 0}});
            for (int n = 0; n < 40; ++n)
                book.addRow({QStringLiteral("1041"), Decimal::fromString("674097.31")});
            failed = book.finish();
        }
        EXPECT_EQ(disk.entries(), (QStringList{"libro.xlsx", "relleno"}));
        if (failed) {
            refused = true;
            EXPECT_TRUE(failed->startsWith(QStringLiteral("No se pudo escribir el archivo %1: ").arg(path)));
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), QByteArray("exportación anterior"));
            continue;
        }
        const auto cells = tandoril::testing::sheetCells(path);
        EXPECT_EQ(cells.value("A41").value, QStringLiteral("1041"));
        EXPECT_DOUBLE_EQ(cells.value("B41").value.toDouble(), 674097.31);
        uncleanedPlaced = uncleanedPlaced || cells.value("B41").value != QStringLiteral("674097.31");
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(uncleanedPlaced);
}

// A workbook that cannot take the file's place (a folder of that name is in the way) is reported, and
// neither its parts nor its cleaned copy stay behind.
TEST(XlsxSheet, WorkbookThatCannotTakeItsPlaceIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("libro.xlsx/ocupado")));
    sheet::XlsxSheet book(path, {{QStringLiteral("Cuenta")}});
    book.addRow({QStringLiteral("1041")});
    const auto error = book.finish();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(path));
    EXPECT_TRUE(QDir(path).exists(QStringLiteral("ocupado")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The sheet takes the window's title, made into a name the spreadsheet accepts: 31 characters at most,
// none of []:*?/\, no blank or apostrophe at either end.
TEST(XlsxSheet, SheetNamedAfterTheTitle) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"SALDO  DE  BANCOS", "SALDO  DE  BANCOS"},
        {"ESTADO: CLIENTES [S/] * ? \\ x", "ESTADO  CLIENTES  S         x"},
        {"CUENTAS CORRIENTES PROVEEDORES CLIENTES", "CUENTAS CORRIENTES PROVEEDORES"},
        {"RESULTADO OPERACIONAL MENSUAL ÑANDÚ", "RESULTADO OPERACIONAL MENSUAL Ñ"},
        {" 'Año 2024' ", "Año 2024"},
        {"[*]", "Hoja1"},
        {"", "Hoja1"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libro.xlsx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString expected = QString::fromUtf8(c.name);
        EXPECT_EQ(sheet::sheetName(QString::fromUtf8(c.title)), expected);
        sheet::XlsxSheet book(path, {{QStringLiteral("Cuenta")}}, QString::fromUtf8(c.title));
        book.addRow({QStringLiteral("1041")});
        ASSERT_EQ(book.finish(), std::nullopt);
        const QString workbook = QString::fromUtf8(tandoril::testing::zipEntry(path, "xl/workbook.xml"));
        EXPECT_TRUE(workbook.contains(QStringLiteral("<sheet name=\"%1\"").arg(expected)))
            << workbook.toStdString();
        EXPECT_EQ(tandoril::testing::sheetCells(path).value("A2").value, QStringLiteral("1041"));
    }
}
