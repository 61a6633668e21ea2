// The workspace: aliases and file names without case, the current work area and its restoring, when
// changes reach the file, appending from another file, copies and errors that name the file.
#include "xbasetest.h"

#include <QProcess>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

// Exercises a Workspace against real table files in a temporary folder, often with a second
// Workspace that sees only what has reached the disk. The first tests cover names, the current
// work area and its restoring; the next compare file bytes or row counts to show when changes
// leave memory. Later ones make writes fail through permissions or a file size limit, then check
// the message and what stays in the folder. Closing matters throughout: under the default policy
// the last close of a table writes its rows, and it also frees the alias for the next open.
class XbaseWorkspace : public XbaseTest {};

TEST_F(XbaseWorkspace, AliasesAndFileNamesIgnoreCase) {
    ws.createTable(path("TMPsbco"), {{QStringLiteral("cuenta"), FieldType::Character, 10, 0}});
    EXPECT_TRUE(QFile::exists(path("TMPsbco.dbf")));
    // After this rename the name on disk differs in case from the spellings asked for below, so a
    // plain exact-name lookup on a case-sensitive file system would miss it.
    ASSERT_TRUE(QFile::rename(path("TMPsbco.dbf"), path("tmpsbco.dbf")));
    EXPECT_TRUE(ws.tableExists(path("TMPSBCO")));
    WorkArea& area = ws.use(path("TMPsbco"), QStringLiteral("Sbco"));
    // The path is the name found on disk, not the one passed to use().
    EXPECT_EQ(area.path(), path("tmpsbco.dbf"));
    EXPECT_EQ(ws.find("SBCO"), &area);
    EXPECT_EQ(ws.current(), &area);
    // The alias is what clashes here: "sbco" equals "Sbco" without case. Opening the same file
    // twice under different aliases is allowed, as the next test does.
    EXPECT_THROW(ws.use(path("tmpsbco"), QStringLiteral("sbco")), Error);

    // Recreating under another case replaces the file on disk instead of adding a second one.
    ws.close("sbco");
    ws.createTable(path("TMPSBCO"), {{QStringLiteral("cuenta"), FieldType::Character, 4, 0}});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tmpsbco.dbf")});
    // Width 4 instead of 10 shows that the new layout replaced the old one; the name may also
    // carry its extension, in any case.
    EXPECT_EQ(ws.use(path("tmpSBCO.DBF"), QStringLiteral("s")).fields().front().width, 4);
}

TEST_F(XbaseWorkspace, SelectAndCloseLeaveTheCurrentAreaAsExpected) {
    createAccounts();
    WorkArea& a = ws.use(path("cuentas"), QStringLiteral("a"));
    WorkArea& b = ws.use(path("cuentas"), QStringLiteral("b"));
    EXPECT_EQ(ws.current(), &b);
    // An unknown alias gives null and leaves the selection alone, so a failed select does not lose
    // the current area.
    EXPECT_EQ(ws.select("nada"), nullptr);
    EXPECT_EQ(ws.current(), &b);
    ws.close("nada");
    EXPECT_EQ(ws.current(), &b);
    ws.close("A");
    EXPECT_EQ(ws.current(), &b);
    EXPECT_EQ(ws.find("a"), nullptr);
    // Closing the current area leaves none selected, while closing another one, as above, changes
    // nothing.
    ws.close("b");
    EXPECT_EQ(ws.current(), nullptr);
    (void)a;
}

TEST_F(XbaseWorkspace, SavedAreaRestoresTableOrderAndRow) {
    createAccounts();
    WorkArea& a = ws.use(path("cuentas"), QStringLiteral("a"));
    // Records 1, 2 and 3 hold codes 30, 10 and 20, so index order is 2, 3, 1 and differs from
    // record order.
    addRows(a, {{"30", "", "0"}, {"10", "", "0"}, {"20", "", "0"}});
    a.createIndex(path("porcodigo"), QStringLiteral("codigo"));
    ASSERT_TRUE(a.seek(QStringLiteral("20")));
    {
        // Takes note of the current area, its order and its row, and puts them back when the block
        // ends. The block disturbs all three: it opens another table, drops the index order and
        // moves to the top.
        SavedArea saved(ws);
        createAccounts(QStringLiteral("otra"));
        WorkArea& other = ws.use(path("otra"), QStringLiteral("otra"));
        EXPECT_EQ(ws.current(), &other);
        a.setOrder(0);
        a.goTop();
    }
    EXPECT_EQ(ws.current(), &a);
    EXPECT_EQ(a.order(), 1);
    EXPECT_EQ(a.recNo(), 3u);
    // This tells the restored order apart from the restored row: by index, code 20 in record 3 is
    // followed by 30 in record 1, while by record number the skip would reach the end.
    a.skip();
    EXPECT_EQ(a.text("codigo").trimmed(), QStringLiteral("30"));

    ws.selectNone();
    {
        // Having no current area is a state to restore too, so the select inside the block must
        // not outlive it.
        SavedArea saved(ws);
        ws.select("a");
    }
    EXPECT_EQ(ws.current(), nullptr);
}

TEST_F(XbaseWorkspace, WriteOnCloseReachesTheFileWhenTheLastHandleCloses) {
    createAccounts();
    const QByteArray empty = readFile(path("cuentas.dbf"));
    WorkArea& a = ws.use(path("cuentas"), QStringLiteral("a"));
    ws.use(path("cuentas"), QStringLiteral("b"));
    addRows(a, {{"1", "uno", "1"}});
    ws.close("a");
    // Alias b still holds the table open, so the new row stays in memory and the file keeps its
    // old bytes.
    EXPECT_EQ(readFile(path("cuentas.dbf")), empty);
    ws.close("b");
    EXPECT_NE(readFile(path("cuentas.dbf")), empty);
    EXPECT_EQ(ws.use(path("cuentas"), QStringLiteral("c")).recCount(), 1u);

    addRows(*ws.current(), {{"2", "dos", "2"}});
    // Writes the pending rows while the table stays open; the separate workspace then finds both
    // rows on disk.
    ws.flushAll();
    Workspace reader;
    EXPECT_EQ(reader.use(path("cuentas"), QStringLiteral("r")).recCount(), 2u);
    // The reader must let go of the table here, so that the later open reads the file again and
    // the alias r is free.
    reader.closeAll();

    addRows(*ws.current(), {{"3", "tres", "3"}});
    ws.closeAll();
    EXPECT_EQ(reader.use(path("cuentas"), QStringLiteral("r")).recCount(), 3u);
}

TEST_F(XbaseWorkspace, WriteOnChangeReachesTheFileAtOnce) {
    createAccounts();
    WorkArea& a = ws.use(path("cuentas"), QStringLiteral("a"), {Share::Shared, WritePolicy::OnChange});
    addRows(a, {{"1", "uno", "1"}, {"2", "dos", "2"}});
    a.goTop();
    a.setText("nombre", QStringLiteral("primero"));
    a.skip();
    a.deleteRow();

    // Area a is still open and was not flushed, so what this reader sees is what each change wrote
    // by itself.
    Workspace reader;
    WorkArea& r = reader.use(path("cuentas"), QStringLiteral("r"));
    EXPECT_EQ(r.recCount(), 2u);
    EXPECT_EQ(codes(r), QStringList{QStringLiteral("1")});
    r.goTop();
    EXPECT_EQ(r.text("nombre").trimmed(), QStringLiteral("primero"));
    const QByteArray bytes = readFile(path("cuentas.dbf"));
    EXPECT_EQ(bytes.back(), '\x1A');
    // A 32-byte header, 5 field descriptors of 32, a terminator, 2 rows of 46 and the end mark
    // make 286. A row is the deletion flag plus the widths: 1 + 6 + 20 + 10 + 8 + 1 = 46. The
    // deleted row still takes its place.
    EXPECT_EQ(bytes.size(), 32 + 5 * 32 + 1 + 2 * 46 + 1);
}

TEST_F(XbaseWorkspace, AppendFromSkipsDeletedRowsAndMatchesFieldsByName) {
    // The old layout: no "activo", "nombre" wider, an extra field, and the amount with more decimals.
    ws.createTable(path("viejo.zep"), {{QStringLiteral("NOMBRE"), FieldType::Character, 30, 0},
                                       {QStringLiteral("CODIGO"), FieldType::Character, 6, 0},
                                       {QStringLiteral("extra"), FieldType::Character, 5, 0},
                                       {QStringLiteral("monto"), FieldType::Numeric, 12, 4},
                                       {QStringLiteral("fecha"), FieldType::Character, 8, 0}});
    {
        WorkArea& old = ws.use(path("viejo.zep"), QStringLiteral("old"));
        for (const char* code : {"A", "B", "C"}) {
            ASSERT_TRUE(old.tryAppend());
            old.setText("codigo", QString::fromLatin1(code));
            old.setText("nombre", QStringLiteral("Nombre bastante largo de ") + QString::fromLatin1(code));
            old.setNumber("monto", dec("1.2345"));
            old.setText("fecha", QStringLiteral("20240101"));
        }
        old.goTo(2);
        old.deleteRow();
        // The rows reach the file at this close, so it has to come before the copy below.
        ws.close("old");
    }
    ws.copyFile(path("viejo.zep"), path("viejo2.zep"));
    EXPECT_EQ(readFile(path("viejo2.zep")), readFile(path("viejo.zep")));

    createAccounts();
    WorkArea& t = ws.use(path("cuentas"), QStringLiteral("t"), Share::Exclusive);
    t.appendFrom(path("VIEJO2.ZEP"));
    // Row B is deleted in the source and is not copied, and the area ends on the last row added.
    EXPECT_EQ(t.recCount(), 2u);
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(codes(t), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    t.goTop();
    // The text is cut to the 20 characters of the target field, and below it 1.2345 is brought to
    // the two decimals of the target's amount.
    EXPECT_EQ(t.text("nombre"), QStringLiteral("Nombre bastante larg"));
    EXPECT_EQ(t.number("monto"), dec("1.23"));
    EXPECT_EQ(t.date("fecha"), QDate()); // a field of another type stays blank
    EXPECT_FALSE(t.logical("activo"));
}

TEST_F(XbaseWorkspace, ZapNeedsAnExclusiveOpen) {
    createAccounts();
    WorkArea& shared = ws.use(path("cuentas"), QStringLiteral("s"));
    addRows(shared, {{"1", "", "0"}});
    // Other areas may hold a shared table, so emptying it is refused and the row must still be
    // there afterwards.
    EXPECT_THROW(shared.zap(), Error);
    EXPECT_EQ(shared.recCount(), 1u);
    ws.close("s");
    WorkArea& own = ws.use(path("cuentas"), QStringLiteral("x"), Share::Exclusive);
    own.zap();
    EXPECT_EQ(own.recCount(), 0u);
    ws.close("x");
    EXPECT_EQ(ws.use(path("cuentas"), QStringLiteral("y")).recCount(), 0u);
}

TEST_F(XbaseWorkspace, ErrorsNameTheFile) {
    createAccounts();
    // Gives an empty string when the action does not throw; that contains no path, so a missing
    // error fails the check too.
    auto messageOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_TRUE(messageOf([&] { ws.use(path("falta"), QStringLiteral("f")); }).contains(path("falta.dbf")));
    EXPECT_TRUE(messageOf([&] {
                    ws.createTable(path("nada/t"), {{QStringLiteral("a"), FieldType::Character, 1, 0}});
                }).contains(path("nada/t.dbf")));

    ws.use(path("cuentas"), QStringLiteral("c"));
    // The table is open under alias c, so creating it again must be refused instead of replacing
    // the file beneath that area.
    EXPECT_TRUE(messageOf([&] { createAccounts(); }).contains(path("cuentas.dbf")));
    ws.closeAll();
}

TEST_F(XbaseWorkspace, ReadOnlyFilesAndFoldersAreClearErrors) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";
    createAccounts();
    auto messageOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& error) {
            return error.message();
        }
        return QString();
    };
    const QByteArray file = QFile::encodeName(path("cuentas.dbf"));
    // A read-only file opens for reading; changes and exclusive opens are refused.
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    WorkArea& r = ws.use(path("cuentas"), QStringLiteral("r"));
    EXPECT_TRUE(messageOf([&] { r.tryAppend(); }).contains(path("cuentas.dbf")));
    ws.closeAll();
    // Exclusive use is refused already at the open, whereas the shared open above fails only at
    // the first change.
    EXPECT_THROW(ws.use(path("cuentas"), QStringLiteral("x"), Share::Exclusive), Error);
    EXPECT_THROW(createAccounts(), Error);

    // A folder that cannot be written: the write on close fails naming the file, and nothing is half-written.
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    const QByteArray before = readFile(path("cuentas.dbf"));
    WorkArea& w = ws.use(path("cuentas"), QStringLiteral("w"));
    addRows(w, {{"1", "", "0"}});
    // The file itself is writable again; only the folder is locked, so no temporary file can be
    // created beside the table.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_TRUE(messageOf([&] { ws.close("w"); }).contains(path("cuentas.dbf")));
    // Access returns before the checks, and the temporary folder could not be emptied at the end
    // without it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_EQ(readFile(path("cuentas.dbf")), before);
    // Hidden files are counted because temporaries begin with a dot; the one entry left is the
    // table.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

namespace {

// A process id that ran and has ended.
pid_t endedProcess() {
    // The child leaves through _exit, which skips the exit handlers and buffered output it shares
    // with the test. Waiting for it reaps it, so its id does not linger as a zombie that would
    // still look alive.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void touch(const QString& file, std::time_t age) {
    // The write comes first because it sets the modification time to now; the access and
    // modification times are then moved back by age seconds.
    writeFile(file, "x");
    const std::time_t when = std::time(nullptr) - age;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

} // namespace

// A write killed before its rename leaves its temporary file; the next workspace to use the folder removes
// it unless its writer still runs, and removes those a day old whatever their process id says.
TEST_F(XbaseWorkspace, TemporariesOfKilledWritesGoAtTheNextOpening) {
    createAccounts();
    QProcess running;
    // Without arguments cat waits for its standard input, so its process id stays alive until the
    // channel is closed at the end.
    running.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(running.waitForStarted());
    const QString ended = QString::number(endedProcess());
    const QString live = QString::number(running.processId());
    const QString own = QString::number(::getpid());
    constexpr std::time_t kHour = 3600;
    struct Case {
        QString name;
        std::time_t age;
        bool kept;
    };
    // A temporary is a dot, the table's file name, a process id, a dash, a number and ".tmp".
    // Names lacking the dot or the dash and number are kept although their process has ended, as
    // they may be someone's own files. The 25-hour case goes despite its live writer, being over a
    // day old.
    const Case cases[] = {
        {".cuentas.dbf." + ended + "-0.tmp", 0, false},
        {".var.dbf." + ended + "-17.tmp", kHour, false},
        {".cuentas.dbf." + live + "-1.tmp", 0, true},
        {".cuentas.dbf." + live + "-2.tmp", 25 * kHour, false},
        {".cuentas.dbf." + own + "-3.tmp", 0, true},
        {".notas." + ended + ".tmp", 0, true},
        {"cuentas.dbf." + ended + "-4.tmp", 0, true},
        {"informe.tmp", 0, true},
    };
    for (const Case& c : cases)
        touch(path(c.name), c.age);

    // The test's own workspace used this folder before these files were made, so a new one does
    // the opening that clears them.
    Workspace next;
    next.use(path("cuentas"), QStringLiteral("c"));
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(path(c.name)), c.kept) << c.name.toStdString();
    running.closeWriteChannel();
    running.waitForFinished();
}

namespace {

// The largest file this process may write, for the life of the object: writes beyond it fail as on a full
// disk (EFBIG, the signal it would also raise ignored).
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since by default SIGXFSZ ends the process at
    // the first write beyond it.
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Only the soft limit changes; with the hard limit as it was, the destructor may raise it
        // again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the steps in reverse, so the signal stays ignored for as long as the small limit
    // holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit when it died, while the original still counted on the
    // small one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

} // namespace

// A disk that fills while a table is written: the message names the table and the file keeps what it held
// before the failed write, whether the table is written whole on close or row by row as it changes.
TEST_F(XbaseWorkspace, FullDiskNamesTheTableAndLeavesTheFileWhole) {
    for (const WritePolicy policy : {WritePolicy::OnClose, WritePolicy::OnChange}) {
        SCOPED_TRACE(policy == WritePolicy::OnClose ? "on close" : "on change");
        createAccounts();
        WorkArea& area = ws.use(path("cuentas"), QStringLiteral("c"), OpenOptions(Share::Exclusive, policy));
        addRows(area, {{"1", "uno", "1"}, {"2", "dos", "2"}});
        ws.close("c");
        const QByteArray before = readFile(path("cuentas.dbf"));

        QString message;
        // Keeps the first message only, so an error from the close cannot hide the one that came
        // from adding rows.
        const auto attempt = [&message](const std::function<void()>& action) {
            try {
                action();
            } catch (const Error& error) {
                if (message.isEmpty())
                    message = error.message();
            }
        };
        {
            // Two rows make a file of 286 bytes, so the limit is 346: a third row brings it to 332
            // and fits, a fourth would need 378.
            const FileSizeLimit limit(static_cast<rlim_t>(before.size() + 60)); // room for one row more
            attempt([&] {
                WorkArea& grown =
                    ws.use(path("cuentas"), QStringLiteral("c"), OpenOptions(Share::Exclusive, policy));
                addRows(grown, {{"3", "tres", "3"}, {"4", "cuatro", "4"}, {"5", "cinco", "5"}});
            });
            // With the on-close policy this is where the failure comes, as five rows need 424
            // bytes. The next pass recreates the table and reuses alias c, so even a failed close
            // has to release both.
            attempt([&] { ws.close("c"); });
        }
        EXPECT_TRUE(message.contains(path("cuentas.dbf"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("tamaño permitido"))) << message.toStdString();
        Workspace reader;
        const WorkArea& after = reader.use(path("cuentas"), QStringLiteral("r"));
        // Writing on close replaces the table as a whole or not at all, so the bytes are
        // unchanged; writing on change has already stored the third row, which stays.
        if (policy == WritePolicy::OnClose) {
            EXPECT_EQ(readFile(path("cuentas.dbf")), before);
        } else {
            EXPECT_EQ(after.recCount(), 3u); // the rows written before the disk was full
        }
        reader.closeAll();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// Records grow from a small block into a large one (and again after a zap) without losing a byte.
TEST_F(XbaseWorkspace, RowsSurviveTheGrowthPastALargeBlock) {
    // A row takes 1 + 8 + 250 = 259 bytes, so 12000 rows come to about 3.1 million.
    ws.createTable(path("largas"), {{QStringLiteral("codigo"), FieldType::Character, 8, 0},
                                    {QStringLiteral("relleno"), FieldType::Character, 250, 0}});
    // The second pass opens the large table, empties it and grows it again from nothing.
    for (const int rows : {12000, 3}) {
        SCOPED_TRACE(rows);
        WorkArea& area = ws.use(path("largas"), QStringLiteral("l"), Share::Exclusive);
        area.zap();
        for (int row = 1; row <= rows; ++row) {
            ASSERT_TRUE(area.tryAppend());
            area.setText("codigo", QString::number(row));
        }
        ws.close("l");
        WorkArea& read = ws.use(path("largas"), QStringLiteral("l"));
        ASSERT_EQ(read.recCount(), std::uint32_t(rows));
        // Looks at the first, middle and last rows: 1, 6000 and 12000, then 1, 1 and 3.
        for (const int row : {1, rows / 2, rows}) {
            read.goTo(std::uint32_t(row));
            EXPECT_EQ(read.text("codigo").trimmed(), QString::number(row));
            // This field is never set, so each row must give back its full width of blanks; bytes
            // left over from moved or earlier rows would show here.
            EXPECT_EQ(read.text("relleno"), QString(250, u' '));
        }
        ws.close("l");
    }
}
