// The archives of a folder extracted each into its own folder under the work folder, never over the
// program's or the base folder's files; XML files read into the local table `xml`, twice in a row, a bad
// file leaving the table as it was; the size test of the first file of a mask.

#include "services/espita_compute.h"
#include "services/u_leexml.h"
#include "services/zip_xml.h"

#include "appstate/appstate.h"
#include "platform/xbase/workspace.h"
#include "services/ziparchives.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using tandoril::testing::withNameChanged;
using tandoril::testing::zipArchive;

namespace {

// ASSERT leaves only this helper, not the test that called it. The file is flushed and closed when
// `file` goes out of scope, so the services read it complete.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
}

// The "(missing)" text keeps a file that is gone or unreadable apart from one that is empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Files below a folder, relative to it, in name order.
QStringList filesUnder(const QString& folder) {
    // Recursion puts the folder's name before each inner path, as in zip/a/F1.xml. A folder
    // without files adds nothing, so an empty folder left behind does not show in the result.
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir())
            for (const QString& inner : filesUnder(info.filePath()))
                files << info.fileName() + QLatin1Char('/') + inner;
        else
            files << info.fileName();
    }
    return files;
}

// Three folders under one temporary root: `install` as the current folder, `base/TANDO` as the
// work folder and `in` for the input. Whatever a service writes in the wrong place still falls
// where a test can look for it.
class ServiceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QDir(root.path()).mkpath(QStringLiteral("install"));
        QDir(root.path()).mkpath(QStringLiteral("base/TANDO"));
        QDir(root.path()).mkpath(QStringLiteral("in"));
        // Remembered before the change, since the current folder belongs to the whole process and
        // later tests would inherit it.
        previous = QDir::currentPath();
        QDir::setCurrent(path("install"));
        appState().TMPRUTA = path("base/TANDO");
    }
    void TearDown() override {
        // The table `xml` lies in `install`, so it is closed first; then the process leaves that
        // folder, and only afterwards does `root` remove the tree.
        xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previous);
    }
    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }

    tandoril::testing::AppStateScope scope;
    QTemporaryDir root;
    QString previous;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

// Each row as dato1|dato2|dato3 without padding. "(closed)" differs from an empty list, which
// means an open table with no rows. Reading moves the table's position to its end.
QStringList xmlRows() {
    QStringList rows;
    xbase::WorkArea* table = xbase::Workspace::instance().find(u"xml");
    if (table == nullptr)
        return {"(closed)"};
    for (table->goTop(); !table->eof(); table->skip())
        rows << table->text("dato1").trimmed() + QLatin1Char('|') + table->text("dato2").trimmed() +
                    QLatin1Char('|') + table->text("dato3").trimmed();
    return rows;
}

} // namespace

TEST_F(ServiceFiles, ArchivesExtractIntoTheirOwnFolders) {
    // These two files have the names that entries of a.zip point at; their contents are compared
    // again after the extraction.
    writeFile(path("install/empresa.zep"), "the company list");
    writeFile(path("base/F20241231.msg"), "12345\r\n");
    writeFile(path("in/a.zip"), zipArchive({{"docs/F1.xml", "<a>1</a>"},
                                            {"../../install/empresa.zep", "overwritten"},
                                            {"..\\..\\F20241231.msg", "overwritten"},
                                            {"/tmp/abs.xml", "<abs/>"}}));
    // The upper-case extension has to be found too.
    writeFile(path("in/b.ZIP"), zipArchive({{"F2.xml", "<b>2</b>"}}));
    // The third value is the entry's password. An encrypted entry gets the archive refused with a
    // message that says "cifrada".
    writeFile(path("in/c.zip"), zipArchive({{"c.xml", "secret", "clave"}}));
    writeFile(path("in/d.zip"), "not an archive");
    writeFile(path("in/notes.txt"), "not an archive either");

    const QStringList written = services::ZIP_XML(path("in"));
    // Only archives that were extracted give a folder, in name order. c.zip and d.zip fail with
    // one message each and do not stop the others; notes.txt is passed over without one.
    EXPECT_EQ(written, (QStringList{path("base/TANDO/zip/a"), path("base/TANDO/zip/b")}));
    EXPECT_EQ(filesUnder(path("base/TANDO")),
              (QStringList{"zip/a/F1.xml", "zip/a/F20241231.msg", "zip/a/abs.xml", "zip/a/empresa.zep",
                           "zip/b/F2.xml"}));
    EXPECT_EQ(contentOf(path("base/TANDO/zip/a/F1.xml")), QByteArray("<a>1</a>"));
    EXPECT_EQ(contentOf(path("install/empresa.zep")), QByteArray("the company list"));
    EXPECT_EQ(contentOf(path("base/F20241231.msg")), QByteArray("12345\r\n"));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("c.zip")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("cifrada")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("d.zip")));
}

// Archives that would lose a file, write through a link or leave a half-named file: two months' entries of
// one file name, a link already where an entry lands, a NUL in a name after a good entry.
TEST_F(ServiceFiles, ArchivesThatWouldLoseOrMisplaceAFile) {
    writeFile(path("outside.xml"), "kept");
    QDir(path("base/TANDO")).mkpath(QStringLiteral("zip/b"));
    // The link stands exactly where the entry of b.zip will be written. Opening that path for
    // writing would change outside.xml, so the link itself has to be replaced by a plain file.
    ASSERT_TRUE(QFile::link(path("outside.xml"), path("base/TANDO/zip/b/F001-1.xml")));
    // Without their folders both entries are F001-1.xml, and the second would replace the first.
    // The archive is refused before either is written, and the message names both.
    writeFile(path("in/a.zip"),
              zipArchive({{"enero/F001-1.xml", "<a>enero</a>"}, {"febrero/F001-1.xml", "<a>febrero</a>"}}));
    writeFile(path("in/b.zip"), zipArchive({{"F001-1.xml", "<b>1</b>"}}));
    // nulX and its replacement are both 4 bytes, so the lengths recorded in the archive still
    // hold. The explicit 4 is needed because a plain C string would end before the NUL.
    writeFile(path("in/c.zip"),
              withNameChanged(zipArchive({{"F001-1.xml", "<c>1</c>"}, {"nulXF.xml", "<c/>"}}), "nulX",
                              QByteArray("nul\0", 4)));

    EXPECT_EQ(services::ZIP_XML(path("in")), QStringList{path("base/TANDO/zip/b")});
    // Neither a.zip nor c.zip leaves a file, not even the good first entry of c.zip: the names are
    // checked before the first write.
    EXPECT_EQ(filesUnder(path("base/TANDO")), QStringList{"zip/b/F001-1.xml"});
    EXPECT_FALSE(QFileInfo(path("base/TANDO/zip/b/F001-1.xml")).isSymLink());
    EXPECT_EQ(contentOf(path("base/TANDO/zip/b/F001-1.xml")), QByteArray("<b>1</b>"));
    EXPECT_EQ(contentOf(path("outside.xml")), QByteArray("kept"));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("a.zip")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("enero/F001-1.xml y febrero/F001-1.xml")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("c.zip")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("caracteres de control")));
}

// No archive is an ordinary outcome: an empty list, no file written and no message.
TEST_F(ServiceFiles, AFolderWithoutArchivesDoesNothing) {
    writeFile(path("in/notes.txt"), "text");
    EXPECT_TRUE(services::ZIP_XML(path("in")).isEmpty());
    EXPECT_TRUE(filesUnder(path("base/TANDO")).isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ServiceFiles, XmlFilesFillTheTableAnewEachTime) {
    writeFile(path("in/f1.xml"), "<root><a>1</a><b>PEÑA</b></root>");
    writeFile(path("in/f2.xml"), "<?xml version=\"1.0\"?><doc><id>F001-2</id></doc>");
    writeFile(path("in/bad.xml"), "<root><a>1</a>");

    EXPECT_TRUE(services::U_LEEXML({"f1.xml", "f2.xml"}, path("in")));
    // dato2 holds the element's name and dato3 its text with that of its descendants, so root
    // reads 1PEÑA. The rows follow the order of the files given, then of the elements in each.
    EXPECT_EQ(xmlRows(), (QStringList{"|root|1PEÑA", "|a|1", "|b|PEÑA", "|doc|F001-2", "|id|F001-2"}));
    EXPECT_TRUE(xbase::Workspace::instance().find(u"xml")->isExclusive());
    // The table is made in the current folder, which is `install` here, and not in the work
    // folder.
    EXPECT_TRUE(QFileInfo::exists(path("install/xml.dbf")));

    // A second call while the table is open makes it anew.
    EXPECT_TRUE(services::U_LEEXML({"f2.xml"}, path("in")));
    EXPECT_EQ(xmlRows(), (QStringList{"|doc|F001-2", "|id|F001-2"}));

    // A bad or missing file among them: its message, and the table as it was.
    for (const QString& bad : {QStringLiteral("bad.xml"), QStringLiteral("missing.xml")}) {
        SCOPED_TRACE(bad.toStdString());
        boxes.shown.clear();
        // f1.xml is good and comes first, yet none of its rows may appear: every file is read
        // before the table is replaced.
        EXPECT_FALSE(services::U_LEEXML({"f1.xml", bad}, path("in")));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.contains(bad));
        EXPECT_EQ(xmlRows(), (QStringList{"|doc|F001-2", "|id|F001-2"}));
    }
}

// The rows of every file of one import add up to one bound: set low, then the default one, each time with
// files that stay within the bound one by one. A document expanding past its bound is named.
TEST_F(ServiceFiles, XmlImportBoundsTheRowsOfAllItsFiles) {
    // count includes the root, so elements(3) is a root with two children and gives three rows.
    const auto elements = [](qint64 count) {
        return "<r>" + QByteArray("<a/>").repeated(count - 1) + "</r>";
    };
    writeFile(path("in/small.xml"), elements(3));
    EXPECT_TRUE(services::U_LEEXML({"small.xml"}, path("in")));
    const QStringList before = xmlRows();
    // Each file fits alone and the pair does not: 3 + 3 = 6 against 5. With the default bound N,
    // twice N / 2 + 1 is at least N + 1, whether N is even or odd.
    const struct {
        const char* name;
        qint64 rows;  // in each of the two files
        qint64 bound; // of the import
    } cases[] = {
        {"bound set low", 3, 5},
        {"the default bound", services::kXmlImportRows / 2 + 1, services::kXmlImportRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("in/f1.xml"), elements(c.rows));
        writeFile(path("in/f2.xml"), elements(c.rows));
        boxes.shown.clear();
        EXPECT_FALSE(services::U_LEEXML({"f1.xml", "f2.xml"}, path("in"), {}, c.bound));
        ASSERT_EQ(boxes.shown.size(), 1);
        // The message names f2.xml, the file at which the running sum passes the bound, and gives
        // the bound of the whole import.
        EXPECT_EQ(boxes.shown[0].text,
                  path("in/f2.xml") + QStringLiteral(": ") + services::xmlImportTooLarge(c.bound));
        EXPECT_EQ(xmlRows(), before);
    }
    writeFile(path("in/f1.xml"), elements(5));
    // Five rows against a bound of 5 pass, so the bound is the largest number allowed.
    EXPECT_TRUE(services::U_LEEXML({"f1.xml"}, path("in"), {}, 5)); // exactly the bound

    // 4,000 characters referenced 250,000 times.
    writeFile(path("in/laughs.xml"), "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r>" +
                                         QByteArray("&e;").repeated(250'000) + "</r>");
    boxes.shown.clear();
    EXPECT_FALSE(services::U_LEEXML({"laughs.xml"}, path("in")));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(path("in/laughs.xml") + QStringLiteral(": El documento XML se "
                                                                                      "expande")))
        << qPrintable(boxes.shown[0].text);
}

// Only the first match in name order is measured: a*.dat means a1.dat with 1024 bytes, never
// a2.dat. Backslashes, other letter case and ? work in the mask. Without a match the answer is
// false even for size 0, so a missing file does not pass for an empty one.
TEST_F(ServiceFiles, SizeOfTheFirstFileOfAMask) {
    writeFile(path("in/a1.dat"), QByteArray(1024, 'x'));
    writeFile(path("in/a2.dat"), QByteArray(10, 'x'));
    const struct {
        QString mask;
        qint64 size;
        bool same;
    } cases[] = {
        {path("in/a*.dat"), 1024, true},
        {path("in/a*.dat"), 1023, false},
        {path("in/a2.dat"), 10, true},
        {path("in").replace(u'/', u'\\') + QStringLiteral("\\A?.DAT"), 1024, true},
        {path("in/z*.dat"), 0, false},
        {path("nowhere/*.dat"), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.toStdString());
        EXPECT_EQ(services::ESPITA(c.mask, c.size), c.same);
    }
}
