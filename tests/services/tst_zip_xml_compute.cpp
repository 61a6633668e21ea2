// Archives from outside: every entry's file name reduced to its last component, and damaged, encrypted,
// oversized or nameless archives refused whole.

#include "services/zip_xml_compute.h"

#include "services/ziparchives.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril::services;
using tandoril::testing::withDeclaredSize;
using tandoril::testing::zipArchive;

TEST(ZipEntryFileName, KeepsOnlyTheLastComponent) {
    const struct {
        const char* entry;
        const char* file;
    } cases[] = {
        {"factura.xml", "factura.xml"},
        {"docs/2024/factura.xml", "factura.xml"},
        {"/etc/passwd", "passwd"},
        {"../../empresa.zep", "empresa.zep"},
        {"..\\..\\empresa.zep", "empresa.zep"},
        {"c:\\veramix\\TANDO\\x.dbf", "x.dbf"},
        {"a\\b/c.xml", "c.xml"},
        {"..", ""},
        {"docs/..", ""},
        {".", ""},
        {"docs\\.", ""},
        {"docs/", ""},
        {"", ""},
        {"...", "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(zipEntryFileName(QString::fromLatin1(c.entry)), QString::fromLatin1(c.file));
    }
}

TEST(ReadZipArchive, ReadsTheFilesWithTheirFolderNamesDropped) {
    const ZipContents contents = readZipArchive(zipArchive({
        {"docs/", ""},
        {"docs/F001-1.xml", "<a>1</a>"},
        {"..\\..\\empresa.zep", "not a table"},
    }));
    ASSERT_TRUE(contents.ok()) << qPrintable(contents.error);
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_EQ(contents.entries[0].name, QStringLiteral("F001-1.xml"));
    EXPECT_EQ(contents.entries[0].data, QByteArray("<a>1</a>"));
    EXPECT_EQ(contents.entries[1].name, QStringLiteral("empresa.zep"));
}

TEST(ReadZipArchive, RefusesHostileAndDamagedArchivesWhole) {
    const QByteArray good = zipArchive({{"a.xml", QByteArray(100, 'x')}, {"b.xml", "<b/>"}});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"not an archive", "this is not a zip file", "dañado"},
        {"empty", QByteArray(), "dañado"},
        {"truncated", good.left(good.size() - 30), "dañado"},
        {"cut in the middle", good.left(good.size() / 2), "dañado"},
        {"a name that is a parent folder", zipArchive({{"a.xml", "1"}, {"docs/..", "2"}}), "nombre"},
        {"a name that is the folder itself", zipArchive({{".", "1"}}), "nombre"},
        {"a name longer than any file name", zipArchive({{QByteArray(2000, 'n'), "1"}}), "nombre"},
        {"an encrypted entry", zipArchive({{"a.xml", "1"}, {"s.xml", "secret", "clave"}}), "cifrada"},
        {"an entry declaring 1 GB", withDeclaredSize(good, 1024u * 1024u * 1024u), "excede"},
        {"an entry longer than declared", withDeclaredSize(good, 10), "dañado"},
        {"a wrong checksum",
         [&] {
             QByteArray bytes = zipArchive({{"a.xml", QByteArray(100, 'x'), nullptr}});
             const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
             bytes[central + 16] = static_cast<char>(bytes[central + 16] ^ 0x55);
             const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
             bytes[local + 14] = static_cast<char>(bytes[local + 14] ^ 0x55);
             return bytes;
         }(),
         "dañado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZipContents contents = readZipArchive(c.bytes);
        EXPECT_FALSE(contents.ok());
        EXPECT_TRUE(contents.entries.empty());
        EXPECT_TRUE(contents.error.contains(QString::fromUtf8(c.reason))) << qPrintable(contents.error);
    }
}

TEST(ReadZipArchive, BoundsTheTotalContent) {
    const QByteArray archive = zipArchive({{"a.xml", QByteArray(600, 'a')}, {"b.xml", QByteArray(600, 'b')}});
    EXPECT_TRUE(readZipArchive(archive, {1200, 10}).ok());
    EXPECT_TRUE(readZipArchive(archive, {1199, 10}).error.contains(QStringLiteral("excede")));
    EXPECT_TRUE(readZipArchive(archive, {1200, 1}).error.contains(QStringLiteral("entradas")));
}
