// Shared and exclusive opens, row and table locks, and the append lock: between handles of this process and
// against a second process. An attempt never waits, and says who holds the lock.
#include "xbasetest.h"

#include <QProcess>

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

namespace {

// The lock probe: a second process with a table of its own open.
class Probe {
public:
    Probe() {
        m_process.start(QStringLiteral(XBASE_LOCKPROBE), {});
        m_process.waitForStarted();
    }
    ~Probe() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    QString ask(const QString& command) {
        m_process.write((command + u'\n').toUtf8());
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("no answer");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

class XbaseLocks : public XbaseTest {
protected:
    void SetUp() override {
        createAccounts();
        WorkArea& area = ws.use(path("cuentas"), QStringLiteral("init"), Share::Exclusive);
        addRows(area, {{"1", "uno", "1"}, {"2", "dos", "2"}});
        ws.close("init");
    }
    QString table() const { return path("cuentas"); }
};

TEST_F(XbaseLocks, SharedAndExclusiveOpensInOneProcess) {
    ws.use(table(), QStringLiteral("a"));
    ws.use(table(), QStringLiteral("b"));
    EXPECT_THROW(ws.use(table(), QStringLiteral("x"), Share::Exclusive), Error);
    ws.closeAll();
    ws.use(table(), QStringLiteral("x"), Share::Exclusive);
    EXPECT_THROW(ws.use(table(), QStringLiteral("a")), Error);
    EXPECT_THROW(ws.use(table(), QStringLiteral("y"), Share::Exclusive), Error);
    EXPECT_EQ(ws.find("a"), nullptr);
}

TEST_F(XbaseLocks, RowAndTableLocksBetweenHandlesOfThisProcess) {
    WorkArea& a = ws.use(table(), QStringLiteral("a"));
    WorkArea& b = ws.use(table(), QStringLiteral("b"));
    a.goTo(1);
    b.goTo(1);
    ASSERT_TRUE(a.tryLockRow());
    EXPECT_TRUE(a.isRowLocked());
    EXPECT_FALSE(b.tryLockRow());
    EXPECT_EQ(b.lastLockHolder(), LockHolder::ThisProcess);
    EXPECT_FALSE(b.tryLockTable());
    EXPECT_EQ(b.lastLockHolder(), LockHolder::ThisProcess);

    // Locking another row releases the handle's first one.
    a.goTo(2);
    ASSERT_TRUE(a.tryLockRow());
    EXPECT_TRUE(b.tryLockRow());
    EXPECT_EQ(b.lastLockHolder(), LockHolder::None);
    b.unlockRow();
    a.unlockAll();

    ASSERT_TRUE(a.tryLockTable());
    EXPECT_FALSE(b.tryLockRow());
    EXPECT_EQ(b.lastLockHolder(), LockHolder::ThisProcess);
    EXPECT_FALSE(b.tryAppend());
    EXPECT_TRUE(b.netErr());
    EXPECT_TRUE(b.eof());
    a.unlockAll();
    EXPECT_TRUE(b.tryAppend());
    EXPECT_FALSE(b.netErr());
    EXPECT_TRUE(b.isRowLocked()); // an appended row is locked for its handle
}

TEST_F(XbaseLocks, WritesAfterAFailedAppendChangeNoRow) {
    WorkArea& a = ws.use(table(), QStringLiteral("a"));
    WorkArea& b = ws.use(table(), QStringLiteral("b"));
    ASSERT_TRUE(a.tryLockTable());
    ASSERT_FALSE(b.tryAppend());
    ASSERT_TRUE(a.tryAppend()); // the row that would lie where b stood past the end
    a.setText("codigo", QStringLiteral("3"));
    a.setText("nombre", QStringLiteral("tres"));
    a.unlockAll();

    EXPECT_TRUE(b.eof());
    EXPECT_EQ(b.recNo(), 4u);
    b.setText("codigo", QStringLiteral("X"));
    b.setText("nombre", QStringLiteral("pisado"));
    b.deleteRow();
    EXPECT_EQ(b.text("nombre").trimmed(), QString());
    EXPECT_EQ(codes(a), (QStringList{"1", "2", "3"}));
    a.goBottom();
    EXPECT_EQ(a.text("nombre").trimmed(), QStringLiteral("tres"));
}

TEST_F(XbaseLocks, AnotherProcessHoldingLocks) {
    Probe probe;
    ASSERT_EQ(probe.ask(QStringLiteral("open ") + table() + QStringLiteral(" shared")), QStringLiteral("ok"));
    ASSERT_EQ(probe.ask(QStringLiteral("lockrow 1")), QStringLiteral("ok"));

    EXPECT_THROW(ws.use(table(), QStringLiteral("x"), Share::Exclusive), Error);
    WorkArea& a = ws.use(table(), QStringLiteral("a"));
    a.goTo(1);
    EXPECT_FALSE(a.tryLockRow());
    EXPECT_EQ(a.lastLockHolder(), LockHolder::OtherProcess);
    a.goTo(2);
    EXPECT_TRUE(a.tryLockRow());
    EXPECT_FALSE(a.tryLockTable());
    EXPECT_EQ(a.lastLockHolder(), LockHolder::OtherProcess);
    EXPECT_EQ(probe.ask(QStringLiteral("locktable")), QStringLiteral("busy"));
    EXPECT_EQ(probe.ask(QStringLiteral("lockrow 2")), QStringLiteral("busy"));

    a.unlockAll();
    EXPECT_EQ(probe.ask(QStringLiteral("locktable")), QStringLiteral("ok"));
    EXPECT_FALSE(a.tryAppend());
    EXPECT_TRUE(a.netErr());
    EXPECT_EQ(a.lastLockHolder(), LockHolder::OtherProcess);
    EXPECT_TRUE(a.eof());

    EXPECT_EQ(probe.ask(QStringLiteral("close")), QStringLiteral("ok"));
    EXPECT_TRUE(a.tryAppend());
    ws.closeAll();
    ws.use(table(), QStringLiteral("x"), Share::Exclusive);
    EXPECT_TRUE(
        probe.ask(QStringLiteral("open ") + table() + QStringLiteral(" shared")).startsWith(u"error"));
}

TEST_F(XbaseLocks, AnExclusiveOpenInAnotherProcessAndItsDeath) {
    Probe probe;
    ASSERT_EQ(probe.ask(QStringLiteral("open ") + table() + QStringLiteral(" exclusive")),
              QStringLiteral("ok"));
    EXPECT_THROW(ws.use(table(), QStringLiteral("a")), Error);
    EXPECT_THROW(createAccounts(), Error);
    probe.kill(); // the kernel releases the locks of a process that dies
    WorkArea& a = ws.use(table(), QStringLiteral("a"), Share::Exclusive);
    EXPECT_EQ(a.recCount(), 2u);
}

namespace {

// util-linux flock(1) holding a whole-file lock on a file while its `cat` waits for input.
class WholeFileLocker {
public:
    WholeFileLocker(const QString& file, const char* mode) {
        m_process.start(QStringLiteral("flock"), {QString::fromLatin1(mode), file, QStringLiteral("-c"),
                                                  QStringLiteral("echo held; exec cat")});
        m_process.waitForStarted();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
    }
    ~WholeFileLocker() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool holds() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Whether flock(1) gets the lock at once ("-x" or "-s").
bool flockGets(const QString& file, const char* mode) {
    return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QString::fromLatin1(mode), file,
                                                       QStringLiteral("true")}) == 0;
}

} // namespace

// Programs that lock whole files with flock() instead of byte ranges: their lock stops an open that would
// conflict with it, and ours stops theirs, also after a write has put a new file in place.
TEST_F(XbaseLocks, WholeFileLocksOfOtherPrograms) {
    const QString file = path("cuentas.dbf");
    {
        const WholeFileLocker writer(file, "-x");
        ASSERT_TRUE(writer.holds());
        EXPECT_THROW(ws.use(table(), QStringLiteral("a")), Error);
        EXPECT_THROW(ws.use(table(), QStringLiteral("a"), Share::Exclusive), Error);
        EXPECT_THROW(createAccounts(), Error);
    }
    {
        const WholeFileLocker reader(file, "-s");
        ASSERT_TRUE(reader.holds());
        EXPECT_THROW(ws.use(table(), QStringLiteral("a"), Share::Exclusive), Error);
        EXPECT_EQ(ws.use(table(), QStringLiteral("a")).recCount(), 2u);
        ws.closeAll();
    }

    WorkArea& shared = ws.use(table(), QStringLiteral("a"));
    EXPECT_FALSE(flockGets(file, "-x"));
    EXPECT_TRUE(flockGets(file, "-s"));
    ASSERT_TRUE(shared.tryLockRow());
    shared.setText("nombre", QStringLiteral("cambiado"));
    ws.flushAll(); // a new file in place of the old one
    EXPECT_FALSE(flockGets(file, "-x"));
    ws.closeAll();

    ws.use(table(), QStringLiteral("x"), Share::Exclusive);
    EXPECT_FALSE(flockGets(file, "-s"));
    ws.closeAll();
    EXPECT_TRUE(flockGets(file, "-x"));
}

// An exclusive handle opened again shared without closing its file, with changes pending or none: the
// file holds the rows, other handles and processes may open it shared but not take it over, and the
// orders asked for are there.
TEST_F(XbaseLocks, AnExclusiveHandleReopenedShared) {
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "changes pending" : "no change");
        WorkArea& held = ws.use(table(), QStringLiteral("a"), Share::Exclusive);
        held.createIndex(path("porcodigo"), QStringLiteral("codigo"));
        if (pending) {
            held.zap();
            addRows(held, {{"9", "nueve", "9"}, {"3", "tres", "3"}});
        }
        Probe probe;
        EXPECT_TRUE(
            probe.ask(QStringLiteral("open ") + table() + QStringLiteral(" shared")).startsWith(u"error"));

        WorkArea& area = ws.reopenShared(u"A", OpenOptions::withIndexes({path("porcodigo")}));
        EXPECT_FALSE(area.isExclusive());
        EXPECT_EQ(ws.current(), &area);
        EXPECT_EQ(area.order(), 1);
        EXPECT_EQ(codes(area), pending ? QStringList({"3", "9"}) : QStringList({"1", "2"}));

        Workspace other;
        EXPECT_EQ(codes(other.use(table(), QStringLiteral("b"))),
                  pending ? QStringList({"9", "3"}) : QStringList({"1", "2"}));
        other.closeAll();
        EXPECT_THROW(other.use(table(), QStringLiteral("b"), Share::Exclusive), Error);
        EXPECT_FALSE(flockGets(path("cuentas.dbf"), "-x"));
        EXPECT_TRUE(flockGets(path("cuentas.dbf"), "-s"));
        ASSERT_EQ(probe.ask(QStringLiteral("open ") + table() + QStringLiteral(" shared")),
                  QStringLiteral("ok"));
        EXPECT_EQ(probe.ask(QStringLiteral("locktable")), QStringLiteral("ok"));
        EXPECT_FALSE(area.tryLockTable());
        EXPECT_EQ(area.lastLockHolder(), LockHolder::OtherProcess);
        EXPECT_EQ(probe.ask(QStringLiteral("close")), QStringLiteral("ok"));
        ws.closeAll();
    }
    EXPECT_THROW(ws.reopenShared(u"a"), Error);
}
