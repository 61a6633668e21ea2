// The work folder and its local tables: the folders made on a first start, the layouts as the .dbf files
// hold them (read here byte by byte, not through the table engine), the tables emptied at each company
// opening except the cash flow and the log of refused lines, and the folder problems that stop an opening.

#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tandoril;
using namespace tandoril::data;

namespace {

// One column as the table file itself describes it. The defaulted equality compares all four
// members, so comparing two vectors of these also checks the order of the columns and their
// number.
struct Field {
    QString name;
    char type;
    int width;
    int decimals;
    friend bool operator==(const Field&, const Field&) = default;
};

// googletest finds this function by its name and argument type, so a failed layout comparison
// prints "MONTO N17.2" instead of raw bytes.
void PrintTo(const Field& f, std::ostream* out) {
    *out << f.name.toStdString() << ' ' << f.type << f.width << '.' << f.decimals;
}

// The field descriptors of a dBASE III file: 32 bytes of header, then 32 bytes per field up to 0x0D.
std::vector<Field> dbfFields(const QString& path, quint32* rows = nullptr) {
    QFile file(path);
    // A file that cannot be opened, or is shorter than its fixed header, gives an empty list and
    // leaves *rows untouched, so callers set their own starting value.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 32)
        return {};
    // The row count is a little-endian 32-bit number at offset 4 of the header. It is read before
    // the fields, so it is delivered even when the descriptors after it are cut.
    if (rows != nullptr)
        *rows = qFromLittleEndian<quint32>(bytes.constData() + 4);
    std::vector<Field> fields;
    // Stops at the terminator or where a whole descriptor no longer fits. A file cut to 40 bytes
    // yields no fields, since 32 + 32 is already past its end.
    for (qsizetype at = 32; at + 32 <= bytes.size() && bytes.at(at) != 0x0D; at += 32) {
        const QByteArray d = bytes.mid(at, 32);
        const char type = d.at(11);
        // Plain char may be signed, so a width of 250 would come out as -6 without the cast.
        const int low = static_cast<unsigned char>(d.at(16));
        const int high = static_cast<unsigned char>(d.at(17));
        // The name is padded with zero bytes up to 11, so it is cut at the first one. For
        // character fields byte 17 is the high half of the width, not a count of decimals: LTXT
        // holds 254 and 1, which gives 254 + 256 * 1 = 510.
        fields.push_back({QString::fromLatin1(d.left(11)).section(QChar(0), 0, 0), type,
                          type == 'C' ? low + 256 * high : low, type == 'C' ? 0 : high});
    }
    return fields;
}

// Layouts written out field by field; a run "stem, first, last" stands for stem01..stemNN.
struct Layout {
    std::vector<Field> fields;
    // Names are raised to upper case to match what the descriptors hold, so "debeA" is expected as
    // DEBEA. The default width of 8 is the one a date column takes, and returning the object lets
    // the calls be chained in file order.
    Layout& f(const char* name, char type, int width = 8, int decimals = 0) {
        fields.push_back({QString::fromLatin1(name).toUpper(), type, width, decimals});
        return *this;
    }
    // Adds one column for each number from first to last, both included, padded with zeros to the
    // given digits: "dato", 1, 19, 2 gives DATO01 to DATO19, while "p", 1, 6, 1 gives P1 to P6.
    // The temporary text behind qPrintable lives until f() returns, and f() makes its own string
    // from it.
    Layout& run(const char* stem, int first, int last, int digits, char type, int width, int decimals = 0) {
        for (int n = first; n <= last; ++n)
            f(qPrintable(QString::fromLatin1(stem) +
                         QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'))),
              type, width, decimals);
        return *this;
    }
};

// A sample of the local tables, keyed by file name without extension and spelled as on disk. The
// layout test checks them all; the damage test looks up tmpfc and NoPaso here, so those two
// entries must stay.
std::vector<std::pair<QString, Layout>> expectedLayouts() {
    std::vector<std::pair<QString, Layout>> layouts;
    layouts.emplace_back("tmpsbco", Layout()
                                        .f("empresa", 'C', 20)
                                        .f("montos", 'N', 17, 2)
                                        .f("monto", 'N', 17, 2)
                                        .f("montod", 'N', 17, 2)
                                        .f("cuenta", 'C', 10)
                                        .f("nombre", 'C', 30)
                                        .f("origen", 'C', 2)
                                        .f("moneda", 'C', 1)
                                        .f("bctacte", 'C', 20)
                                        .f("bancoef", 'C', 2)
                                        .f("bancomo", 'C', 1)
                                        .f("numero", 'C', 20)
                                        .f("sd", 'C', 1)
                                        .run("dato", 1, 19, 2, 'N', 6, 1));
    // The order matters beyond this list: MONTO is the sixth column, and the damage test patches
    // the file at that position.
    layouts.emplace_back("tmpfc", Layout()
                                      .f("cuenta", 'C', 10)
                                      .f("nombre", 'C', 30)
                                      .f("icg", 'C', 10)
                                      .f("icgnom", 'C', 30)
                                      .f("fecha", 'D')
                                      .f("MONTO", 'N', 17, 2)
                                      .run("p", 1, 6, 1, 'N', 17, 2));
    // Wider than one byte can tell, so this entry checks that the width is written and read in two
    // halves.
    layouts.emplace_back("tmptxt", Layout().f("ltxt", 'C', 510));
    layouts.emplace_back("var", Layout()
                                    .f("var5", 'C', 4)
                                    .f("var30", 'C', 60)
                                    .run("var", 31, 34, 2, 'C', 30)
                                    .f("varmes", 'C', 32)
                                    .run("titulo", 1, 3, 1, 'C', 65));
    layouts.emplace_back("NoPaso", Layout().f("tabla", 'C', 30).f("dato", 'C', 250));
    layouts.emplace_back("tmpsunat01", Layout()
                                           .f("vou", 'N', 4)
                                           .f("t", 'C', 2)
                                           .f("serie", 'C', 10)
                                           .f("numero", 'C', 20)
                                           .f("doc", 'C', 2)
                                           .f("rdoc", 'C', 2)
                                           .f("rfecha", 'D')
                                           .f("rtdoc", 'C', 2)
                                           .f("rnumero", 'C', 20)
                                           .f("rserie", 'C', 20)
                                           .f("fechad", 'D')
                                           .f("rut", 'C', 15)
                                           .f("tc", 'N', 10, 3)
                                           .f("moneda", 'C', 1)
                                           .f("rs", 'C', 40)
                                           .f("rmonto", 'N', 17, 2)
                                           .f("monto", 'N', 17, 2)
                                           .f("nombre", 'C', 20)
                                           .f("ape1", 'C', 20)
                                           .f("ape2", 'C', 20));
    // The four runs start at 00, so each has 14 columns; with the 25 columns before them the table
    // has 81.
    layouts.emplace_back("zep_plan", Layout()
                                         .f("cuenta", 'C', 10)
                                         .f("cuenta2", 'C', 10)
                                         .f("nombre", 'C', 30)
                                         .f("rnf", 'C', 1)
                                         .f("bd", 'C', 1)
                                         .f("cta", 'C', 1)
                                         .f("cru", 'C', 1)
                                         .f("rei", 'C', 10)
                                         .f("bg", 'C', 4)
                                         .f("bg2", 'C', 4)
                                         .f("pre", 'C', 4)
                                         .f("numero", 'C', 40)
                                         .f("origen", 'C', 2)
                                         .f("tdebe", 'C', 10)
                                         .f("thaber", 'C', 10)
                                         .f("bctacte", 'C', 20)
                                         .f("bancoef", 'C', 2)
                                         .f("bancomo", 'C', 1)
                                         .f("bbanco", 'C', 1)
                                         .f("bmoneda", 'C', 2)
                                         .f("ccdp", 'C', 1)
                                         .f("icg", 'C', 4)
                                         .f("epg", 'C', 4)
                                         .f("sd", 'C', 1)
                                         .f("total", 'N', 17, 2)
                                         .run("debe", 0, 13, 2, 'N', 17, 2)
                                         .run("debed", 0, 13, 2, 'N', 17, 2)
                                         .run("haber", 0, 13, 2, 'N', 17, 2)
                                         .run("haberd", 0, 13, 2, 'N', 17, 2));
    layouts.emplace_back("zep_icg", Layout().f("ticg", 'C', 8).f("icg", 'C', 4).f("nombre", 'C', 30));
    layouts.emplace_back("zep_plan3", Layout()
                                          .f("cuenta", 'C', 10)
                                          .f("nombre", 'C', 30)
                                          .f("rnf", 'C', 1)
                                          .f("bd", 'C', 1)
                                          .f("icg", 'C', 4)
                                          .f("epg", 'C', 4)
                                          .f("debe00", 'N', 17, 2)
                                          .f("haber00", 'N', 17, 2)
                                          .f("debe", 'N', 17, 2)
                                          .f("haber", 'N', 17, 2)
                                          .f("debeA", 'N', 17, 2)
                                          .f("haberA", 'N', 17, 2));
    layouts.emplace_back("zep_pre", Layout()
                                        .f("ccosto", 'C', 2)
                                        .f("codigo", 'C', 6)
                                        .f("nombre", 'C', 20)
                                        .run("pre", 1, 12, 2, 'N', 17, 0));
    layouts.emplace_back("zep_tc", Layout().f("fecha", 'D').f("tc", 'N', 12, 7).f("tv", 'N', 12, 7));
    return layouts;
}

// The tests share the one workspace returned by instance(), so the fixture closes its tables on
// both sides of each test; a table left open by one test could otherwise upset the next.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override { xbase::Workspace::instance().closeAll(); }
    // TearDown runs before the members are destroyed, so the tables are closed before the
    // temporary folder holding them is deleted.
    void TearDown() override { xbase::Workspace::instance().closeAll(); }

    // The fixture does not create this folder; that is left to CREATMP, so each test begins as a
    // first start.
    QString base() const { return dir.filePath(QStringLiteral("veramix")); }
    QString folder() const { return workFolder(base()); }
    QString file(const QString& table) const {
        return QDir(folder()).filePath(table + QStringLiteral(".dbf"));
    }

    // Appends one row to a table of the work folder.
    void addRow(const QString& table) {
        xbase::Workspace& ws = xbase::Workspace::instance();
        // The table is closed again at once because a table still open can make the next CREATMP
        // refuse, as a later test shows.
        ws.use(QDir(folder()).filePath(table), QStringLiteral("t")).tryAppend();
        ws.close(u"t");
    }
    quint32 rowCount(const QString& table) const {
        // Starts at 0 because dbfFields leaves it alone when the file cannot be read.
        quint32 rows = 0;
        dbfFields(file(table), &rows);
        return rows;
    }

    QTemporaryDir dir;
    // Must be declared before the presenter, which is built on it and, members being destroyed in
    // reverse order, goes away first.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(WorkFolder, FirstStartMakesTheFoldersPrivateAndEveryTable) {
    ASSERT_EQ(folder(), base() + QStringLiteral("/TANDO"));
    ASSERT_TRUE(CREATMP(folder()));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The base folder, its tmp and the work folder are all checked, since none of them existed
    // before the call.
    for (const QString& path : {base(), base() + QStringLiteral("/tmp"), folder()}) {
        SCOPED_TRACE(path.toStdString());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file-type bits and keeps the permissions: 0700 lets the owner read,
        // write and enter, and gives group and others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    const QStringList files = QDir(folder()).entryList({QStringLiteral("*.dbf")}, QDir::Files);
    // The same number is checked against localTables() below, so a table added to that list needs
    // both figures changed.
    EXPECT_EQ(files.size(), 79);
    for (const char* name :
         {"tmpfc.dbf", "tmpbcC.dbf", "NoPaso.dbf", "var.dbf", "zep_aaf.dbf", "zep_plan5.dbf"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(localTables().size(), 79u);
}

TEST_F(WorkFolder, LayoutsAreWhatTheFilesHold) {
    ASSERT_TRUE(CREATMP(folder()));
    for (const auto& [table, layout] : expectedLayouts()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(dbfFields(file(table)), layout.fields);
    }
    // The runs of the longest layouts.
    const std::vector<Field> assets = dbfFields(file(QStringLiteral("zep_af")));
    // 50 single columns and 11 runs of 12 monthly-style columns make 182. The positions checked
    // next count from 0, so at(29) is the thirtieth column.
    ASSERT_EQ(assets.size(), 50u + 11u * 12u);
    EXPECT_EQ(assets.at(29), (Field{QStringLiteral("AFCON"), 'D', 8, 0}));
    EXPECT_EQ(assets.back(), (Field{QStringLiteral("AREVO12"), 'N', 12, 2}));
    const std::vector<Field> taxes = dbfFields(file(QStringLiteral("tmpigv")));
    ASSERT_EQ(taxes.size(), 55u);
    EXPECT_EQ(taxes.at(12), (Field{QStringLiteral("NETOC2"), 'N', 17, 2}));
    EXPECT_EQ(taxes.at(2), (Field{QStringLiteral("FACTOR"), 'N', 7, 4}));
}

TEST_F(WorkFolder, NextOpeningEmptiesEveryTableButTheCashFlowAndTheLog) {
    ASSERT_TRUE(CREATMP(folder()));
    // Two tables that must keep their row and two that must lose it; the second CREATMP plays the
    // next company opening.
    for (const char* table : {"tmpfc", "NoPaso", "tmpsbco", "zep_cc"})
        addRow(QString::fromLatin1(table));
    ASSERT_TRUE(CREATMP(folder()));
    EXPECT_EQ(rowCount(QStringLiteral("tmpfc")), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("NoPaso")), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("tmpsbco")), 0u);
    EXPECT_EQ(rowCount(QStringLiteral("zep_cc")), 0u);

    // A cash-flow table left open by the dashboard does not stop the next opening.
    xbase::Workspace::instance().use(QDir(folder()).filePath(QStringLiteral("TMPFC")),
                                     QStringLiteral("TMPFC"));
    EXPECT_TRUE(CREATMP(folder()));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(WorkFolder, FolderThatCannotBeMadeOrWrittenIsNamed) {
    // Each folder is prepared inside the loop, not when the list is built, so a case touches the
    // disk just before it is tried.
    struct Case {
        const char* name;
        std::function<QString()> prepare; // gives the work folder
        const char* named;                // the folder the message names
    };
    const std::vector<Case> cases = {
        {"BaseUnderAFile",
         [&] {
             // Opening for writing creates an empty file, and the temporary QFile closes it at the
             // end of the statement. With a plain file as parent, the base folder is the first
             // that cannot be made, so the message must name "plano/veramix" and not the work
             // folder below it.
             QFile(dir.filePath(QStringLiteral("plano"))).open(QIODevice::WriteOnly);
             return dir.filePath(QStringLiteral("plano/veramix/TANDO"));
         },
         "plano/veramix"},
        {"WorkFolderIsAFile",
         [&] {
             QDir().mkpath(dir.filePath(QStringLiteral("b2")));
             QFile(dir.filePath(QStringLiteral("b2/TANDO"))).open(QIODevice::WriteOnly);
             return dir.filePath(QStringLiteral("b2/TANDO"));
         },
         "b2/TANDO"},
        {"ReadOnlyWorkFolder",
         [&] {
             const QString path = dir.filePath(QStringLiteral("b3/TANDO"));
             QDir().mkpath(path);
             // Read and enter without write: the folder exists and can be listed, but no table can
             // be created in it.
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
             return path;
         },
         "b3/TANDO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recorder, so it is emptied for the count of one message to hold for
        // each.
        boxes.shown.clear();
        const QString work = c.prepare();
        if (QString::fromLatin1(c.name) == QLatin1String("ReadOnlyWorkFolder") &&
            ::access(QFile::encodeName(work).constData(), W_OK) == 0)
            continue; // the administrator writes anywhere
        EXPECT_FALSE(CREATMP(work));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().text.contains(QString::fromLatin1(c.named)))
            << qPrintable(boxes.shown.first().text);
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.dbf")}).isEmpty());
    }
}

TEST_F(WorkFolder, TableStillOpenStopsTheOpeningWithItsName) {
    ASSERT_TRUE(CREATMP(folder()));
    // The alias differs from the file name on purpose of the check: finding "tmpecar" in the
    // message shows that the table is named, not the alias "car".
    xbase::Workspace::instance().use(QDir(folder()).filePath(QStringLiteral("tmpecar")),
                                     QStringLiteral("car"));
    EXPECT_FALSE(CREATMP(folder()));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("tmpecar")))
        << qPrintable(boxes.shown.first().text);
}

// A cash flow or log of refused lines that cannot be read would end every later company opening. The cash
// flow is made again; the log is put aside under a name that says it is damaged, with a message naming
// both files, and a new one is started. Each case is a file found in the work folder.
TEST_F(WorkFolder, DamagedCashFlowIsRebuiltAndDamagedLogPutAside) {
    ASSERT_TRUE(CREATMP(folder()));
    // Rewrites a table with its bytes changed and returns them, to be compared later with the file
    // put aside. The seek is needed because readAll leaves the position at the end, and writing
    // there after the resize would leave a gap of zeros. EXPECT is used since ASSERT cannot return
    // from a lambda that gives a value.
    const auto patched = [this](const QString& table, const std::function<void(QByteArray&)>& damage) {
        QFile f(file(table));
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        damage(bytes);
        f.resize(0);
        f.seek(0);
        f.write(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        QString table;
        std::function<QByteArray()> damage; // gives the damaged file's bytes
        QString aside;                      // the name the log is kept under; empty for the cash flow
    };
    // The cases run in this order in one folder, each starting from the tables the previous one
    // repaired. The second log gets "-2" because the first damaged log already holds the plain
    // name. The patched byte is 32 + 5 * 32 + 17 = 209, the decimals of MONTO; a cut at 40 falls
    // inside the first descriptor.
    const std::vector<Case> cases = {
        {"cash flow whose MONTO has 12 decimals",
         QStringLiteral("tmpfc"),
         [&] { return patched(QStringLiteral("tmpfc"), [](QByteArray& b) { b[32 + 5 * 32 + 17] = 12; }); },
         {}},
        {"cash flow cut inside its header",
         QStringLiteral("tmpfc"),
         [&] { return patched(QStringLiteral("tmpfc"), [](QByteArray& b) { b.truncate(40); }); },
         {}},
        {"log cut inside its header", QStringLiteral("NoPaso"),
         [&] { return patched(QStringLiteral("NoPaso"), [](QByteArray& b) { b.truncate(40); }); },
         QStringLiteral("NoPaso-dañado.dbf")},
        {"log with fields of another program", QStringLiteral("NoPaso"),
         [&] {
             xbase::Workspace& ws = xbase::Workspace::instance();
             // This log is a well-formed table with a row in it, so what is wrong is its layout
             // and not its bytes.
             ws.createTable(file(QStringLiteral("NoPaso")),
                            {{QStringLiteral("linea"), xbase::FieldType::Character, 80, 0}});
             addRow(QStringLiteral("NoPaso"));
             QFile f(file(QStringLiteral("NoPaso")));
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         },
         QStringLiteral("NoPaso-dañado-2.dbf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const QByteArray damaged = c.damage();
        ASSERT_TRUE(CREATMP(folder()));
        for (const auto& [table, layout] : expectedLayouts()) {
            if (table == c.table) {
                EXPECT_EQ(dbfFields(file(table)), layout.fields);
            }
        }
        // Opening through the engine shows that the new table is usable as well as rightly laid
        // out, and that it starts empty.
        xbase::Workspace& ws = xbase::Workspace::instance();
        EXPECT_EQ(
            ws.use(QDir(folder()).filePath(c.table), QStringLiteral("t"), xbase::Share::Exclusive).recCount(),
            0u);
        // Frees the alias "t", which addRow and the next case use again.
        ws.close(u"t");
        // The cash flow is rebuilt without a word, so any message here is a failure; the checks
        // below are for the log.
        if (c.aside.isEmpty()) {
            EXPECT_TRUE(boxes.shown.isEmpty());
            continue;
        }
        const QString aside = QDir(folder()).filePath(c.aside);
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << aside.toStdString();
        // Byte for byte what was damaged: the log must be kept as found, with nothing repaired or
        // lost on the way.
        EXPECT_EQ(kept.readAll(), damaged);
        ASSERT_EQ(boxes.shown.size(), 1);
        const QString text = boxes.shown.first().text;
        EXPECT_TRUE(text.contains(file(QStringLiteral("NoPaso"))) && text.contains(aside))
            << qPrintable(text);
    }
}
