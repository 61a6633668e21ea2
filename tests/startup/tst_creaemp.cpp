// The company list at start: created with its default row when missing, older layouts rebuilt through
// "empresa2.zep" without losing a row or a password, the current layout left alone, damaged files refused
// and left untouched.
#include "startup/creaemp.h"

#include "platform/xbase/workspace.h"
#include "startup/protection.h"
#include "startup/u_ruta22.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace tandoril;
using xbase::FieldSpec;
using xbase::FieldType;
using xbase::Workspace;

// Runs prepareCompanyList on lists built in a temporary folder and checks both the rows it opens
// and the bytes it leaves on disk. writeList makes a list through the table engine, the start-up
// step leaves it open under the alias "emp", and readEmp collects its rows from there. All of them
// share the one Workspace instance, so tests close its tables before they compare or replace
// files. A Row's `deleted` flag is only an input for writeList; readEmp leaves it false.
struct Row {
    QString primera, des, servidor, datos, usuario, clave, rutap2;
    bool deleted = false;
};

// A file that can't be opened gives the same empty result as an empty one, so a test that needs
// the content has to check for that.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE returns from this helper only: the test is marked as failed, but its caller
// carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A list in the given layout, written through the engine.
void writeList(const QString& path, bool withRutap2, int claveWidth, const std::vector<Row>& rows) {
    // The layout with `rutap2` and a `clave` of kProtectedWidth is the current one. Leaving out
    // the field or narrowing `clave` to 20 gives the older layouts that start-up rebuilds.
    std::vector<FieldSpec> fields = {
        {"primera", FieldType::Character, 1, 0},   {"des", FieldType::Character, 30, 0},
        {"servidor", FieldType::Character, 50, 0}, {"datos", FieldType::Character, 20, 0},
        {"usuario", FieldType::Character, 30, 0},  {"clave", FieldType::Character, claveWidth, 0}};
    if (withRutap2)
        fields.push_back({"rutap2", FieldType::Character, 50, 0});
    Workspace& ws = Workspace::instance();
    ws.createTable(path, fields);
    xbase::WorkArea& a = ws.use(path, "fixture", xbase::OpenOptions(xbase::Share::Exclusive));
    for (const Row& r : rows) {
        a.tryAppend();
        a.setText("primera", r.primera);
        a.setText("des", r.des);
        a.setText("servidor", r.servidor);
        a.setText("datos", r.datos);
        a.setText("usuario", r.usuario);
        a.setText("clave", r.clave);
        // The field exists only in layouts that were created with it.
        if (withRutap2)
            a.setText("rutap2", r.rutap2);
        // The row is marked as deleted, yet its bytes stay in the file; the tests rely on this to
        // see whether a rebuild drops it and whether a plain start keeps it.
        if (r.deleted)
            a.deleteRow();
    }
    // Closed here so that callers can read the finished file and start-up can open it, since this
    // area held it exclusively.
    ws.close("fixture");
}

// Needs the "emp" area that a successful prepareCompanyList leaves open. Without it the result is
// empty, so the callers' check on the row count fails before any row is indexed.
std::vector<Row> readEmp() {
    std::vector<Row> rows;
    xbase::WorkArea* a = Workspace::instance().select("emp");
    if (a == nullptr)
        return rows;
    // Fields have a fixed width and come back padded, hence the trimming. The values must follow
    // the order of Row's members, because the aggregate is filled by position.
    for (a->goTop(); !a->eof(); a->skip())
        rows.push_back({a->text("primera").trimmed(), a->text("des").trimmed(), a->text("servidor").trimmed(),
                        a->text("datos").trimmed(), a->text("usuario").trimmed(), a->text("clave").trimmed(),
                        a->text("rutap2").trimmed()});
    return rows;
}

class CompanyList : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.path();
        settings.baseFolder = QStringLiteral("veramix");
        list = QDir(folder).filePath("empresa.zep");
        oldCopy = QDir(folder).filePath("empresa2.zep");
    }
    // The Workspace outlives each test, so a table left open would still hold the "emp" alias in
    // the next one. Closing here also comes before `dir` deletes the folder.
    void TearDown() override { Workspace::instance().closeAll(); }

    // The protector depends on the base folder, so it is built from the same settings as the
    // start-up step. The result is dereferenced unchecked: pass only a value that this protector
    // can read back.
    QString clavePlain(const QString& stored) const {
        return *ClaveProtector::forBaseFolder(settings.baseFolderPath(folder)).unprotect(stored);
    }

    QTemporaryDir dir;
    QString folder, list, oldCopy;
    InstallSettings settings;
};

TEST_F(CompanyList, MissingListGetsTheDefaultRow) {
    const CompanyListResult result = prepareCompanyList(folder, settings);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const std::vector<Row> rows = readEmp();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].primera, "*");
    EXPECT_EQ(rows[0].des, "DEMO1");
    EXPECT_EQ(rows[0].servidor, "veramix"); // the base folder, relative to the installation folder
    EXPECT_EQ(rows[0].datos, "ZEREZODU.mdb");
    EXPECT_EQ(rows[0].usuario, "");
    EXPECT_EQ(rows[0].clave, "");
    // Nothing was rebuilt, so no copy of an older list may appear.
    EXPECT_FALSE(QFile::exists(oldCopy));
}

TEST_F(CompanyList, OlderLayoutsAreRebuiltKeepingRowsAndTheOldFile) {
    struct Case {
        const char* name;
        bool withRutap2;
        int claveWidth;
    };
    // Each case is out of date in one respect only: the first lacks `rutap2`, the second has it
    // but keeps `clave` at 20 characters.
    for (const Case c : {Case{"sin rutap2", false, 20}, Case{"clave angosta", true, 20}}) {
        SCOPED_TRACE(c.name);
        writeList(list, c.withRutap2, c.claveWidth,
                  {{"*", "EMPRESA A", "srv1", "BDA", "sa", "p;w}=1", "BDA2021"},
                   {" ", "BORRADA", "srv2", "BDB", "u", "x", "", true},
                   {" ", "MYSQL EMPRESA C", "srv3", "BDC", "root", "", ""}});
        // Taken before start-up, to prove that the old list survives byte for byte under the
        // copy's name.
        const QByteArray before = readFile(list);

        const CompanyListResult result = prepareCompanyList(folder, settings);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(readFile(oldCopy), before);
        const std::vector<Row> rows = readEmp();
        // Three rows went in, one of them marked as deleted, and the rebuild carries over just the
        // two live ones in their order.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].des, "EMPRESA A");
        // A layout without the field has nothing to carry over, so the new column is empty.
        EXPECT_EQ(rows[0].rutap2, c.withRutap2 ? "BDA2021" : "");
        EXPECT_EQ(rows[0].clave, "p;w}=1"); // as stored, until the row is saved
        EXPECT_EQ(rows[1].des, "MYSQL EMPRESA C");
        EXPECT_EQ(rows[1].clave, "");
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath("empresa.tmp")));
        Workspace::instance().closeAll();

        // The rebuilt list is current: the next start leaves it as it is.
        const QByteArray rebuilt = readFile(list);
        ASSERT_TRUE(prepareCompanyList(folder, settings).ok);
        Workspace::instance().closeAll();
        EXPECT_EQ(readFile(list), rebuilt);
        // Both files go, so that the second case starts from a folder without a list or an old
        // copy.
        QFile::remove(list);
        QFile::remove(oldCopy);
    }
}

// A list holding passwords in clear (written by hand, by an older program or by another installation) is
// read as it is: start-up writes nothing, whatever its layout, and each row keeps its password as stored
// until that row is saved, which writes it protected.
TEST_F(CompanyList, ClearPasswordsAreKeptUntilTheirRowIsSaved) {
    // The width is the current one, so the clear passwords are the only thing that could tempt
    // start-up to write.
    writeList(list, true, ClaveProtector::kProtectedWidth,
              {{"*", "EMPRESA A", "srv1", "BDA", "sa", "claro;1", ""},
               {" ", "BORRADA", "srv2", "BDB", "u", "borrada9", "", true},
               {" ", "EMPRESA C", "srv3", "BDC", "root", "otra2", ""}});
    const QByteArray before = readFile(list);
    // The second round shows that the first left nothing behind that would make a later start
    // rewrite the list.
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(prepareCompanyList(folder, settings).ok);
        Workspace::instance().closeAll();
        EXPECT_EQ(readFile(list), before);
    }
    EXPECT_FALSE(QFile::exists(oldCopy));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("empresa.tmp")));

    ASSERT_TRUE(prepareCompanyList(folder, settings).ok);
    xbase::WorkArea* emp = Workspace::instance().select("emp");
    ASSERT_NE(emp, nullptr);
    const ClaveProtector protector = ClaveProtector::forBaseFolder(settings.baseFolderPath(folder));
    emp->goTop();
    const companylist::CompanyEntry first = companylist::entryOf(*emp, protector);
    EXPECT_EQ(first.clave, "claro;1");
    // An empty string means that the row was saved; the entry goes back unchanged, so the
    // password's stored form is what should differ.
    EXPECT_EQ(companylist::saveEntry(*emp, first, false, protector), QString());
    Workspace::instance().closeAll();
    const QByteArray saved = readFile(list);
    EXPECT_FALSE(saved.contains("claro;1"));
    // Saving one row must not touch the others: the deleted row and the third one still hold their
    // passwords as written.
    EXPECT_TRUE(saved.contains("borrada9"));
    EXPECT_TRUE(saved.contains("otra2"));

    ASSERT_TRUE(prepareCompanyList(folder, settings).ok);
    const std::vector<Row> rows = readEmp();
    ASSERT_EQ(rows.size(), 2u);
    // The marker shows that the value is stored protected, and reading it back gives the original
    // text.
    EXPECT_TRUE(rows[0].clave.startsWith(ClaveProtector::kMarker));
    EXPECT_EQ(clavePlain(rows[0].clave), "claro;1");
    EXPECT_EQ(rows[1].clave, "otra2");
}

TEST_F(CompanyList, ChangesThroughEmpReachTheFileAtOnce) {
    ASSERT_TRUE(prepareCompanyList(folder, settings).ok);
    xbase::WorkArea* emp = Workspace::instance().select("emp");
    ASSERT_NE(emp, nullptr);
    emp->goTop();
    // The row is locked for the change and unlocked after it, with no close in between: the bytes
    // read next must already hold the new value.
    ASSERT_TRUE(emp->tryLockRow());
    emp->setText("rutap2", "BD2025");
    emp->unlockRow();
    // Another reader of the file (another program) sees the change while the list stays open.
    const QByteArray bytes = readFile(list);
    EXPECT_TRUE(bytes.contains("BD2025"));
}

TEST_F(CompanyList, DamagedListIsReportedAndLeftUntouched) {
    writeList(list, true, ClaveProtector::kProtectedWidth, {{"*", "EMPRESA A", "srv", "BD", "", "", ""}});
    const QByteArray good = readFile(list);
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
    };
    const Case cases[] = {
        {"cabecera cortada", [](QByteArray b) { return b.left(20); }},
        {"largo de registro falso",
         [](QByteArray b) {
             // Byte 10 is the low byte of the record length in a dBASE header, so the declared
             // length no longer equals the sum of the field widths.
             b[10] = char(b[10] + 7);
             return b;
         }},
        {"no es dBASE", [](QByteArray) { return QByteArray("esto no es una tabla\n").repeated(40); }},
        {"filas cortadas",
         [](QByteArray b) {
             // Bytes 4 to 7 hold the row count, low byte first. The header now claims 1 + 5 = 6
             // rows, while the file has data for one.
             b[4] = char(b[4] + 5);
             return b;
         }},
        // A field name with a zero byte inside: "CL\0AVE" is no `clave`.
        {"nombre de campo dañado",
         [](QByteArray b) {
             b[b.indexOf("CLAVE") + 2] = '\0';
             return b;
         }},
        {"campo de otro tipo",
         [](QByteArray b) {
             // A field descriptor starts with an 11-byte name, so the byte at offset 11 is its
             // type: `datos` turns from character into numeric.
             b[b.indexOf("DATOS") + 11] = 'N';
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = c.damage(good);
        writeFile(list, damaged);
        const CompanyListResult result = prepareCompanyList(folder, settings);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(list)) << result.message.toStdString();
        // How to start afresh: the list put aside, the program makes a new one.
        EXPECT_TRUE(result.message.contains("cambie el nombre del archivo o muévalo a otra carpeta"));
        EXPECT_EQ(readFile(list), damaged);
        EXPECT_FALSE(QFile::exists(oldCopy));
        // A refused list must not stay open under the alias, where later code would take it for a
        // usable one.
        EXPECT_EQ(Workspace::instance().find("emp"), nullptr);
    }
}

// The company-list fuzz target's finding: a list whose `clave` name is damaged opened, and every read of
// `clave` then failed.
TEST_F(CompanyList, ListWithADamagedFieldNameFromTheFuzzerIsRefused) {
    const QByteArray found = readFile(QStringLiteral(COMPANYLIST_CORPUS "/damaged-clave-name.zep"));
    // readFile gives an empty array for a missing sample, and an empty list could be refused for
    // another reason than the damaged name.
    ASSERT_FALSE(found.isEmpty());
    writeFile(list, found);
    const CompanyListResult result = prepareCompanyList(folder, settings);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(list)) << result.message.toStdString();
    EXPECT_EQ(readFile(list), found);
    EXPECT_EQ(Workspace::instance().find("emp"), nullptr);
}

// The old list has six fields and one row. Finding seven fields and no rows shows that the file
// was made anew, not emptied in place.
TEST_F(CompanyList, CreaempReplacesAnyListWithAnEmptyOne) {
    writeList(list, false, 20, {{"*", "VIEJA", "s", "d", "", "", ""}});
    CREAEMP(folder);
    xbase::WorkArea& a = Workspace::instance().use(list, "emp");
    EXPECT_EQ(a.recCount(), 0u);
    EXPECT_EQ(a.fieldCount(), 7);
    EXPECT_GT(a.fieldPos("rutap2"), 0);
}

TEST_F(CompanyList, UnwritableFolderIsReported) {
    QDir(folder).mkdir("solo-lectura");
    const QString readOnly = QDir(folder).filePath("solo-lectura");
    // Read and execute permission let the folder be entered and listed, but no file can be created
    // in it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A superuser ignores these permissions, so the failure under test can't be produced and the
    // test is skipped.
    if (QFileInfo(readOnly).isWritable())
        GTEST_SKIP() << "running as a user that writes anywhere";
    const CompanyListResult result = prepareCompanyList(readOnly, settings);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains("empresa.zep"));
}

} // namespace
