// The text-file writers of the line table: lines trimmed and filled to 512 in Windows-1252, the line ends
// of each member, the copy under WNOM beside the file with its "0" mark for an empty table, and a file
// that cannot be written (a full disk too) reported with its reason, without a copy and without a trace.
#include "output/exporttest.h"
#include "output/g_txt.h"
#include "support/smalldisk.h"

using namespace tandoril;
using namespace tandoril::output;

class TextWriters : public tandoril::testing::ExportTest {};

TEST_F(TextWriters, MembersWriteTheirLines) {
    const QStringList rows{QStringLiteral("  Año;   ;12.50;  "), QStringLiteral("      "),
                           QStringLiteral("fin")};
    const QByteArray first = line("A\xF1o;   ;12.50;");
    struct Case {
        const char* name;
        std::function<bool(const QString&)> writer;
        QByteArray expected;
    };
    const Case cases[] = {
        {"G_TXT2", [this](const QString& n) { return G_TXT2(n, ws); }, first + line("fin")},
        {"G_TXT", [this](const QString& n) { return G_TXT(n, ws); }, first + line("fin")},
        {"G_TXT5", [this](const QString& n) { return G_TXT5(n, ws); }, first + line("fin")},
        {"G_TXT8", [this](const QString& n) { return G_TXT8(n, ws); }, first + line("fin").chopped(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillTxt(rows);
        appState().WNOM = QStringLiteral("copia.txt");
        ASSERT_TRUE(c.writer(QStringLiteral("salida.txt")));
        EXPECT_EQ(read(work + QStringLiteral("/salida.txt")), c.expected);
        EXPECT_EQ(read(work + QStringLiteral("/copia.txt")), c.expected); // the copy beside it
        EXPECT_EQ(ws.find(u"txt"), nullptr);
    }

    fillTxt(rows);
    ASSERT_TRUE(G_TXT3(QStringLiteral("notas.txt"), ws));
    EXPECT_EQ(read(appState().RUTATXT + QStringLiteral("/notas.txt")), first + line("fin"));
    ASSERT_EQ(opener.requests.size(), 1);
    EXPECT_EQ(opener.requests[0].target, appState().RUTATXT + QStringLiteral("/notas.txt"));

    ASSERT_TRUE(G_TXT44(QStringLiteral("  dato  ")));
    EXPECT_EQ(read(appState().RUTATXT + QStringLiteral("/datatxt.txt")), line("dato", 1024));
}

TEST_F(TextWriters, LongAndEmptyTables) {
    // A line of 600 characters is cut to the field's 510, then filled to 512.
    fillTxt({QString(600, QLatin1Char('x'))});
    appState().WNOM = QStringLiteral("reporte.csv");
    ASSERT_TRUE(G_TXT2(QStringLiteral("reporte.csv"), ws));
    EXPECT_EQ(read(work + QStringLiteral("/reporte.csv")), QByteArray(510, 'x') + "  \r\n");

    // An empty table gives an empty file, copied under WNOM with its seventh character from the end "0";
    // G_TXT5 keeps the name.
    fillTxt({});
    ASSERT_TRUE(G_TXT2(QStringLiteral("reporte.csv"), ws));
    EXPECT_EQ(appState().WNOM, QStringLiteral("repo0te.csv"));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/repo0te.csv")));
    EXPECT_TRUE(read(work + QStringLiteral("/reporte.csv")).isEmpty());
    fillTxt({});
    appState().WNOM = QStringLiteral("vacio1.txt");
    ASSERT_TRUE(G_TXT5(QStringLiteral("vacio1.txt"), ws));
    EXPECT_EQ(appState().WNOM, QStringLiteral("vacio1.txt"));
    EXPECT_EQ(emptyMarkName(QStringLiteral("corto")), QStringLiteral("corto"));
}

TEST_F(TextWriters, UnwritableFileIsReportedAndNotCopied) {
    fillTxt({QStringLiteral("linea")});
    QFile blocker(work + QStringLiteral("/sub"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    appState().WNOM = QStringLiteral("copia.txt");
    EXPECT_FALSE(G_TXT2(QStringLiteral("sub/salida.txt"), ws));
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("sub/salida.txt")));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/copia.txt")));
}

// Each writer on a full disk: false, a stop box naming the file and the reason, the earlier file of the
// name as it was and no other file left.
TEST_F(TextWriters, FullDiskKeepsTheEarlierFile) {
    struct Case {
        const char* name;
        std::function<bool()> writer;
        const char* file;
    };
    const Case cases[] = {
        {"G_TXT2", [this] { return G_TXT2(QStringLiteral("reporte.csv"), ws); }, "reporte.csv"},
        {"G_TXT3", [this] { return G_TXT3(QStringLiteral("notas.txt"), ws); }, "notas.txt"},
        {"G_TXT44", [] { return G_TXT44(QStringLiteral("dato")); }, "datatxt.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tandoril::testing::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        appState().RUTA = appState().RUTATXT = disk.path();
        appState().WNOM = QString::fromLatin1(c.file);
        const QString path = disk.filePath(QString::fromLatin1(c.file));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
        earlier.close();
        ASSERT_TRUE(disk.fill());
        fillTxt({QStringLiteral("linea")});
        presenter.shown.clear();

        EXPECT_FALSE(c.writer());
        ASSERT_EQ(presenter.shown.size(), 1);
        EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
        EXPECT_EQ(
            presenter.shown[0].text,
            QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.").arg(path));
        EXPECT_EQ(read(path), QByteArray("anterior"));
        QStringList left{QString::fromLatin1(c.file), QStringLiteral("relleno")};
        left.sort();
        EXPECT_EQ(disk.entries(), left);
        EXPECT_TRUE(opener.requests.isEmpty());
        ws.close(u"txt");
    }
}
