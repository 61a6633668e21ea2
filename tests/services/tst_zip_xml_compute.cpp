// Archives from outside: every entry's file name reduced to its last component, and damaged, encrypted,
// oversized or nameless archives refused whole.

#include "services/zip_xml_compute.h"

#include "services/ziparchives.h"
#include "support/printers.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tandoril::services;
using tandoril::testing::withDeclaredSize;
using tandoril::testing::withNameChanged;
using tandoril::testing::zipArchive;

// Both slash and backslash separate folders, whatever the platform. An empty result means that no
// file name is left, as for "docs/" or "..", while "..." is an ordinary name and stays.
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
    // Three entries go in and two come out: the folder entry "docs/" is passed over, not refused
    // for its empty file name.
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_EQ(contents.entries[0].name, QStringLiteral("F001-1.xml"));
    EXPECT_EQ(contents.entries[0].data, QByteArray("<a>1</a>"));
    EXPECT_EQ(contents.entries[1].name, QStringLiteral("empresa.zep"));
}

TEST(ReadZipArchive, RefusesHostileAndDamagedArchivesWhole) {
    // The sound archive from which the truncated and wrongly sized cases are made.
    const QByteArray good = zipArchive({{"a.xml", QByteArray(100, 'x')}, {"b.xml", "<b/>"}});
    // Several cases begin with a valid a.xml and still have to yield no entries at all. The
    // declared size is tested both ways: 1 GB is refused as too much, and 10 as damage, because
    // the entry holds more. For the NUL, five bytes replace five, so the name lengths stored in
    // the archive still hold, and the explicit length 5 keeps QByteArray from stopping at the NUL.
    const struct {
        const char* name;
        QByteArray bytes;
        // A part of the Spanish message that tells this refusal from the others, so an archive
        // refused for the wrong reason fails the test.
        const char* reason;
    } cases[] = {
        {"not an archive", "this is not a zip file", "dañado"},
        {"empty", QByteArray(), "dañado"},
        {"truncated", good.left(good.size() - 30), "dañado"},
        {"cut in the middle", good.left(good.size() / 2), "dañado"},
        {"a name that is a parent folder", zipArchive({{"a.xml", "1"}, {"docs/..", "2"}}), "nombre"},
        {"a name that is the folder itself", zipArchive({{".", "1"}}), "nombre"},
        {"a name longer than any file name", zipArchive({{QByteArray(2000, 'n'), "1"}}), "nombre"},
        {"two entries landing on one file name",
         zipArchive({{"enero/F001-1.xml", "<a>1</a>"}, {"febrero/F001-1.xml", "<a>2</a>"}}),
         "dos entradas que se extraen al mismo archivo F001-1.xml: enero/F001-1.xml y febrero/F001-1.xml"},
        {"an entry twice", zipArchive({{"a.xml", "1"}, {"a.xml", "2"}}), "mismo archivo"},
        {"a NUL in a name",
         withNameChanged(zipArchive({{"a.xml", "1"}, {"nulXx.xml", "2"}}), "nulXx", QByteArray("nul\0x", 5)),
         "caracteres de control en el nombre: nul?x.xml"},
        {"a line end in a folder's name", zipArchive({{"a\nb/c.xml", "1"}}), "caracteres de control"},
        {"an encrypted entry", zipArchive({{"a.xml", "1"}, {"s.xml", "secret", "clave"}}), "cifrada"},
        {"an entry declaring 1 GB", withDeclaredSize(good, 1024u * 1024u * 1024u), "excede"},
        {"an entry longer than declared", withDeclaredSize(good, 10), "dañado"},
        {"a wrong checksum",
         [&] {
             // The ZIP format stores an entry's checksum twice, in the central directory and in
             // the local header. Both copies get the same change, so they still agree with each
             // other and only the comparison with the content can fail.
             QByteArray bytes = zipArchive({{"a.xml", QByteArray(100, 'x'), nullptr}});
             const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
             // The checksum begins 16 bytes into a central header and 14 into a local one. XOR
             // with a value other than zero is certain to change the byte.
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

// The limits are total bytes, then entries. Two files of 600 bytes make 1200, which passes at a
// bound of 1200 and fails at 1199. With room for one entry the count is what refuses it.
TEST(ReadZipArchive, BoundsTheTotalContent) {
    const QByteArray archive = zipArchive({{"a.xml", QByteArray(600, 'a')}, {"b.xml", QByteArray(600, 'b')}});
    EXPECT_TRUE(readZipArchive(archive, {1200, 10}).ok());
    EXPECT_TRUE(readZipArchive(archive, {1199, 10}).error.contains(QStringLiteral("excede")));
    EXPECT_TRUE(readZipArchive(archive, {1200, 1}).error.contains(QStringLiteral("entradas")));
}

namespace {

// A file that cannot be opened gives "(missing)", so a comparison does not mistake it for an empty
// one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(WriteZipEntries, NeverFollowsALink) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("out")));
    QFile victim(dir.filePath(QStringLiteral("victim.txt")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("kept");
    // Closed here so that "kept" is on disk before the extraction runs.
    victim.close();
    const QString folder = dir.filePath(QStringLiteral("out"));
    // Two kinds of link wait under the names to be extracted: this one leads to an existing file,
    // which writing through it would overwrite, and the next to a missing one, which writing
    // through it would create.
    ASSERT_TRUE(QFile::link(victim.fileName(), QDir(folder).filePath(QStringLiteral("F001-1.xml"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.txt")),
                            QDir(folder).filePath(QStringLiteral("F001-2.xml"))));

    EXPECT_EQ(writeZipEntries({{"F001-1.xml", "<a>1</a>"}, {"F001-2.xml", "<a>2</a>"}}, folder), QString());
    EXPECT_EQ(contentOf(victim.fileName()), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nowhere.txt"))));
    for (const auto& [name, content] : {std::pair{"F001-1.xml", "<a>1</a>"}, {"F001-2.xml", "<a>2</a>"}}) {
        const QFileInfo written(QDir(folder).filePath(QString::fromLatin1(name)));
        // The link itself has been replaced by a plain file with the new content.
        EXPECT_FALSE(written.isSymLink());
        EXPECT_EQ(contentOf(written.filePath()), QByteArray(content));
    }
    // Hidden files are counted too, so a temporary file left in the folder would make this more
    // than 2.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The folder itself a link: nothing is written through it.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("elsewhere")));
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), linked));
    EXPECT_TRUE(writeZipEntries({{"a.xml", "1"}}, linked).contains(QStringLiteral("es un enlace")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());

    // Names that are no file name of the folder: nothing is written.
    for (const QString& name : {QStringLiteral("../a.xml"), QStringLiteral(".."), QStringLiteral("a\\b.xml"),
                                QStringLiteral("nul") + QChar(0) + QStringLiteral("x.xml")}) {
        SCOPED_TRACE(name.toStdString());
        // new.xml is a valid name and comes first, yet it must not appear either: one bad name
        // refuses the whole set.
        EXPECT_TRUE(writeZipEntries({{"new.xml", "1"}, {name, "2"}}, folder)
                        .startsWith(QStringLiteral("No se extrae un archivo de nombre")));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"F001-1.xml", "F001-2.xml"}));
    }

    // A name that cannot be written (a folder is there): what was written is removed, temporaries too.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("taken.xml")));
    // The folder stands in the way of the second entry, so new.xml comes before the failure and
    // has to be gone afterwards.
    EXPECT_TRUE(writeZipEntries({{"new.xml", "1"}, {"taken.xml", "2"}}, folder)
                    .contains(QStringLiteral("No se pudo escribir")));
    // The filter leaves out folders, which is why taken.xml is not in the expected list.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"F001-1.xml", "F001-2.xml"}));
}

TEST(WriteZipEntries, ARefusedExtractionLeavesTheEarlierFilesAsTheyWere) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir folder(root.path());
    const QByteArray earlier("<factura>anterior</factura>\r\n");
    QFile old(folder.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(earlier);
    old.close();
    // A relative link inside the folder, from c.xml to a.xml. The refused extraction has to leave
    // it as a link, not as a copy of the content.
    ASSERT_TRUE(QFile::link(QStringLiteral("a.xml"), folder.filePath(QStringLiteral("c.xml"))));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("b.xml")));
    // Lists folders, hidden files and special files as well, so that any leftover shows up in the
    // comparison.
    const auto listing = [&] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = listing();

    // b.xml comes last, so the failure happens after the other three. Undoing them means a
    // different thing for each: a.xml gets its old content back, c.xml is a link again and n.xml
    // disappears.
    const ZipContents contents = readZipArchive(
        zipArchive({{"a.xml", "<a>nuevo</a>"}, {"c.xml", "<c/>"}, {"n.xml", "<n/>"}, {"b.xml", "<b/>"}}));
    ASSERT_TRUE(contents.ok()) << qPrintable(contents.error);
    EXPECT_EQ(writeZipEntries(contents.entries, folder.path()),
              QStringLiteral("No se pudo escribir el archivo %1: hay una carpeta con ese nombre.")
                  .arg(folder.filePath(QStringLiteral("b.xml"))));

    // Equal listings prove only the names, so the checks below look at the content, the link and
    // the folder one by one.
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("a.xml"))), earlier);
    // symLinkTarget gives an absolute path even though the link was made with a relative one.
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("c.xml"))).symLinkTarget(),
              folder.filePath(QStringLiteral("a.xml")));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("b.xml"))).isDir());

    // Without the folder in the way the same entries replace the earlier files, and nothing set aside stays.
    ASSERT_TRUE(folder.rmdir(QStringLiteral("b.xml")));
    EXPECT_EQ(writeZipEntries(contents.entries, folder.path()), QString());
    EXPECT_EQ(listing(), (QStringList{"a.xml", "b.xml", "c.xml", "n.xml"}));
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("a.xml"))), QByteArray("<a>nuevo</a>"));
    EXPECT_FALSE(QFileInfo(folder.filePath(QStringLiteral("c.xml"))).isSymLink());
}

namespace {

// A file marked immutable while this lives: it can be neither renamed nor removed, not even by root.
// `marked` is false where the system does not allow it.
class Immutable {
public:
    // A read-only descriptor is enough for the flag calls, and it stays open because the
    // destructor needs it to take the flag off again.
    explicit Immutable(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        // Stays false when the file does not open or the flag is refused, and the destructor then
        // leaves the flags alone.
        marked = m_fd >= 0 && setFlag(true);
    }
    ~Immutable() {
        // The flag has to come off before the descriptor is closed. If it stayed, the temporary
        // folder could not be deleted.
        if (marked)
            setFlag(false);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would share the descriptor, and the second destructor would use it after it was
    // closed.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    bool marked = false;

private:
    // Reads the current flags first and changes one bit, so the file's other attributes survive.
    // Returns false where the file system has no such flags or the process lacks the privilege.
    bool setFlag(bool on) {
        int flags = 0;
        if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int m_fd;
};

} // namespace

// A refused extraction names the file and says why, as the exports do: no room left on the disk, an earlier
// file of the name that cannot be replaced. The folder stays as it was.
TEST(WriteZipEntries, ARefusedExtractionSaysWhy) {
    const std::vector<ZipEntry> entries = {{"a.xml", QByteArray(16 * 1024, 'a')}, {"b.xml", "<b/>"}};
    {
        tandoril::testing::SmallDisk disk;
        // The skip leaves the whole test, so the block below does not run either when the small
        // disk cannot be mounted.
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        ASSERT_TRUE(disk.fill());
        EXPECT_EQ(writeZipEntries(entries, disk.path()),
                  QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.")
                      .arg(disk.filePath(QStringLiteral("a.xml"))));
        // Only the filler file remains, so no partly written a.xml is left on the full disk.
        EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("relleno")});
    }
    {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString earlier = root.filePath(QStringLiteral("a.xml"));
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<a>anterior</a>");
        file.close();
        // Declared after root, so it is destroyed first and the file can be deleted again when
        // root cleans up. The file was closed before, so its content is already written.
        const Immutable locked(earlier);
        if (!locked.marked)
            GTEST_SKIP() << "no se puede marcar un archivo como inmutable (hace falta ser root)";
        EXPECT_EQ(writeZipEntries(entries, root.path()),
                  QStringLiteral("No se pudo escribir el archivo %1: permiso denegado.").arg(earlier));
        // b.xml could have been written by itself, but it must be absent because a.xml was
        // refused.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("a.xml")});
        EXPECT_EQ(contentOf(earlier), QByteArray("<a>anterior</a>"));
    }
}
