// The shared operations on local tables: the retry rule of the row, append and table locks (counted, and
// against a lock that another program holds), the failures that cannot wait, closing by alias, the
// duplicate-key check and the mirror lookup.

#include "appstate/appstate.h"
#include "data/locks.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/otherprogram.h"
#include "support/recordingpresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::data;
using xbase::FieldType;
using xbase::Workspace;

namespace {

// The tries and waits of one retry, as "T" and "W" in the order they happened.
struct RetryCase {
    // Also becomes the suffix of the generated test name, so it has to be unique in the list and
    // hold letters, digits or underscores only.
    const char* name;
    // Empty stands for a lock call made without an argument. A negative number behaves the same,
    // and 0 means no limit.
    std::optional<double> seconds;
    RetryOrder order;
    int grantedOnTry; // 0: never
    LockTry refused;  // what a refused try answers
    const char* sequence;
    LockTry result;
};

// Runs the rule against callbacks that only record what was asked of them, so a two-second case
// finishes without waiting two seconds.
class RetryRule : public ::testing::TestWithParam<RetryCase> {};

using LockHolder = tandoril::testing::OtherProgramLock;

// One small table whose physical order differs from its key order: record 1 holds 03, record 2
// holds 01 and record 3 holds 02. Expected record numbers in the tests rest on this, so keep the
// order in which SetUp appends.
class LocalTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The workspace is a single instance shared by the whole process, so areas left open
        // elsewhere must go before the table is made.
        ws.closeAll();
        table = dir.filePath(QStringLiteral("zep_cc"));
        ws.createTable(table, {{QStringLiteral("codigo"), FieldType::Character, 10, 0},
                               {QStringLiteral("nom"), FieldType::Character, 20, 0}});
        xbase::WorkArea& area = ws.use(table, QStringLiteral("fill"), {xbase::Share::Exclusive});
        for (const char* code : {"03", "01", "02"}) {
            area.tryAppend();
            area.setText("codigo", QString::fromLatin1(code));
            area.setText("nom", QStringLiteral("UNIDAD ") + QString::fromLatin1(code));
        }
        // Closed so that each test can open the file under aliases of its own, and so that a
        // helper program can lock it.
        ws.close(u"fill");
        appState().RUTA = dir.path();
    }
    // Runs before the members are destroyed, so the files are closed by the time the temporary
    // folder is removed.
    void TearDown() override { ws.closeAll(); }

    // Every row of the table file as "codigo|nom", in physical order, from a fresh read.
    QStringList rows() {
        ws.use(table, QStringLiteral("check"));
        QStringList result;
        xbase::WorkArea& area = *ws.find(u"check");
        // Walks by record number rather than by skipping, so neither an index order nor the
        // current position can change the result.
        for (std::uint32_t recno = 1; recno <= area.recCount(); ++recno) {
            area.goTo(recno);
            result << area.text("codigo").trimmed() + u'|' + area.text("nom").trimmed();
        }
        ws.close(u"check");
        return result;
    }

    QTemporaryDir dir;
    QString table;
    Workspace& ws = Workspace::instance();
    // Declared before the presenter, which refers to it and so has to be destroyed first.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_P(RetryRule, TriesAndWaitsInOrder) {
    const RetryCase& c = GetParam();
    QString sequence;
    int tries = 0;
    const LockTry result = retryLock(
        c.seconds, c.order,
        [&] {
            sequence += u'T';
            // The count is already 1 at the first comparison, so a grantedOnTry of 0 never matches
            // and each try is refused.
            return ++tries == c.grantedOnTry ? LockTry::Granted : c.refused;
        },
        [&] { sequence += u'W'; });
    EXPECT_EQ(sequence, QString::fromLatin1(c.sequence));
    EXPECT_EQ(result, c.result);
}

// A limit gives one first try plus one retry per half second: 2.0 allows 1 + 4 = 5 tries and 4
// waits. TryThenWait retries at once and waits after each refused retry, giving T, then TW four
// times; WaitThenTry gives T, then WT four times. A Hopeless answer ends only the unlimited case
// early, since a limited one comes to an end by itself.
INSTANTIATE_TEST_SUITE_P(
    Locks, RetryRule,
    ::testing::Values(
        RetryCase{"NoArgumentTriesOnce", std::nullopt, RetryOrder::TryThenWait, 0, LockTry::Busy, "T",
                  LockTry::Busy},
        RetryCase{"NegativeTriesOnce", -1.0, RetryOrder::TryThenWait, 0, LockTry::Busy, "T", LockTry::Busy},
        RetryCase{"HalfSecond", 0.5, RetryOrder::TryThenWait, 0, LockTry::Busy, "TTW", LockTry::Busy},
        RetryCase{"TwoSecondsFiveTriesEachRetryWaitedAfter", 2.0, RetryOrder::TryThenWait, 0, LockTry::Busy,
                  "TTWTWTWTW", LockTry::Busy},
        RetryCase{"TableLockWaitsBeforeEachRetry", 2.0, RetryOrder::WaitThenTry, 0, LockTry::Busy,
                  "TWTWTWTWT", LockTry::Busy},
        RetryCase{"GrantedOnThirdTry", 2.0, RetryOrder::TryThenWait, 3, LockTry::Busy, "TTWT",
                  LockTry::Granted},
        RetryCase{"UnlimitedUntilGranted", 0.0, RetryOrder::TryThenWait, 6, LockTry::Busy, "TTWTWTWTWT",
                  LockTry::Granted},
        RetryCase{"UnlimitedGivesUpAtOnceOnOwnLock", 0.0, RetryOrder::TryThenWait, 0, LockTry::Hopeless, "T",
                  LockTry::Hopeless},
        RetryCase{"LimitedKeepsItsCountOnOwnLock", 1.0, RetryOrder::TryThenWait, 0, LockTry::Hopeless,
                  "TTWTW", LockTry::Hopeless}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// While the program waits for a lock, the window is held: the wait cursor shows from the first retry until
// the answer, and not for a lock had at the first try.
TEST(LockWait, TheWaitCursorShowsFromTheFirstRetryUntilTheAnswer) {
    tandoril::testing::guiApp();
    // Upper case in the record means that the wait cursor was showing at that moment, lower case
    // that it was not.
    const auto waiting = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    };
    QString seen;
    int tries = 0;
    const LockTry result = retryLock(
        2.0, RetryOrder::TryThenWait,
        [&] {
            seen += waiting() ? u'T' : u't';
            return ++tries == 3 ? LockTry::Granted : LockTry::Busy;
        },
        [&] { seen += waiting() ? u'W' : u'w'; });
    EXPECT_EQ(result, LockTry::Granted);
    // The first try runs without the cursor; the retry, the wait after it and the granting third
    // try all run with it.
    EXPECT_EQ(seen, QStringLiteral("tTWT"));
    // The cursor has to be taken off again on return, otherwise the program would go on looking
    // busy.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    seen.clear();
    retryLock(
        0.0, RetryOrder::TryThenWait,
        [&] {
            seen += waiting() ? u'T' : u't';
            return LockTry::Granted;
        },
        [] {});
    EXPECT_EQ(seen, QStringLiteral("t"));
}

TEST_F(LocalTables, RowHeldByAnotherProgramIsTriedForTwoSeconds) {
    LockHolder holder(table, {QStringLiteral("row"), QStringLiteral("1"), QStringLiteral("20000")});
    // Until the helper answers, row 1 may still be free, and the refusal expected below would
    // prove nothing.
    ASSERT_EQ(holder.answer(), QStringLiteral("ok"));
    xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
    area.goTo(1);
    QElapsedTimer timer;
    timer.start();
    // REC_LOCK takes no area: it works on the current one, which is cc because it was opened last.
    EXPECT_FALSE(REC_LOCK(2));
    // Four waits of half a second make about 2000 ms. The lower bound leaves a little room for
    // timer error, the upper one for a slow machine.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_LT(timer.elapsed(), 4000);
    // A lock that is merely busy is refused without a message; the caller learns of it from the
    // return value.
    EXPECT_TRUE(boxes.shown.isEmpty());
    area.goTo(2);
    EXPECT_TRUE(REC_LOCK()); // another row is free
}

TEST_F(LocalTables, UnlimitedRowLockWaitsUntilTheOtherProgramReleases) {
    LockHolder holder(table, {QStringLiteral("row"), QStringLiteral("2"), QStringLiteral("700")});
    ASSERT_EQ(holder.answer(), QStringLiteral("ok"));
    xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
    area.goTo(2);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(REC_LOCK(0));
    // The second try follows the first at once, so a lock had without any wait would come back in
    // almost no time. Reaching 400 ms shows that at least one half-second wait took place.
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_TRUE(area.isRowLocked());
}

// Two areas of one program on the same file compete for locks like two programs. While this call
// waits, the other window could not run to release its lock, so an unlimited wait would never end.
TEST_F(LocalTables, UnlimitedWaitOnThisProgramsOwnLockEndsAtOnceWithAMessage) {
    xbase::WorkArea& window = ws.use(table, QStringLiteral("window"));
    window.goTo(1);
    ASSERT_TRUE(window.tryLockRow());
    xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
    area.goTo(1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(REC_LOCK(0));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("otra ventana")));

    // The row lock is still held by the same area here and does not stop it from taking the table
    // lock.
    ASSERT_TRUE(window.tryLockTable());
    EXPECT_FALSE(F_LFOCK(0));
    EXPECT_EQ(boxes.shown.size(), 2);
    // Covers both refusals together and stays below one half-second wait, so neither call waited
    // at all.
    EXPECT_LT(timer.elapsed(), 400);
}

TEST_F(LocalTables, FailedAppendLeavesEveryRowAsItWas) {
    const QStringList before = rows();
    {
        // Another program holds the table: a single try fails, silently.
        LockHolder holder(table, {QStringLiteral("table"), QStringLiteral("20000")});
        ASSERT_EQ(holder.answer(), QStringLiteral("ok"));
        xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
        // Starts on a real row on purpose: if the failed append left the area there, the writes
        // below would overwrite record 2.
        area.goTo(2);
        EXPECT_FALSE(ADD_REC());
        // A failed append moves to the end of the file, where there is no row to write to. Callers
        // that ignore the result and go on setting fields therefore change nothing.
        EXPECT_TRUE(area.eof());
        area.setText("codigo", QStringLiteral("99"));
        area.setText("nom", QStringLiteral("PISADO"));
        EXPECT_TRUE(boxes.shown.isEmpty());
        ws.close(u"cc");
    }
    EXPECT_EQ(rows(), before);

    // Another window of this program holds it: even an unlimited append fails at once, with a message.
    xbase::WorkArea& window = ws.use(table, QStringLiteral("window"));
    // Succeeds only once the other program has let go of the table, which is why the holder lives
    // in the inner block.
    ASSERT_TRUE(window.tryLockTable());
    xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
    area.goTo(3);
    EXPECT_FALSE(ADD_REC(0));
    EXPECT_TRUE(area.eof());
    area.setText("codigo", QStringLiteral("99"));
    // Unlike the silent refusal above, a lock held by this program is reported, once for the
    // failed append and not again for the write after it.
    EXPECT_EQ(boxes.shown.size(), 1);
    ws.closeAll();
    EXPECT_EQ(rows(), before);
}

TEST_F(LocalTables, AppendedRowIsCurrent) {
    xbase::WorkArea& area = ws.use(table, QStringLiteral("cc"));
    ASSERT_TRUE(ADD_REC(0));
    area.setText("codigo", QStringLiteral("04"));
    ws.close(u"cc");
    // The new row lies last in physical order, and the field that was not set stays blank, hence
    // nothing after the bar.
    EXPECT_EQ(rows().last(), QStringLiteral("04|"));
}

TEST_F(LocalTables, CloseByAlias) {
    ws.use(table, QStringLiteral("cc"));
    ws.use(table, QStringLiteral("other"));
    // An alias that is not open is ignored, and the current area stays as it was.
    CERRAR(QStringLiteral("nunca"));
    ASSERT_NE(ws.current(), nullptr);
    EXPECT_EQ(ws.current()->alias(), QStringLiteral("other"));
    // Aliases are matched without regard to case. Closing an area that is not current leaves the
    // selection alone, whereas closing the current one, as below, leaves none selected.
    CERRAR(QStringLiteral("CC"));
    EXPECT_EQ(ws.find(u"cc"), nullptr);
    EXPECT_EQ(ws.current()->alias(), QStringLiteral("other"));
    CERRAR(QStringLiteral("other"));
    EXPECT_EQ(ws.current(), nullptr);
}

TEST_F(LocalTables, RepeatedKeyIsRefusedAndTheCallersTableComesBack) {
    xbase::WorkArea& mirror = ws.use(table, QStringLiteral("cc"));
    mirror.createTag(table, QStringLiteral("cc1"), QStringLiteral("codigo"));
    xbase::WorkArea& caller = ws.use(table, QStringLiteral("caller"));
    caller.goTo(3);
    // True means that the key is free to use; a key already present gives false and the message.
    EXPECT_TRUE(F_BUSCACTA(QStringLiteral("cc"), 1, QStringLiteral("05")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(F_BUSCACTA(QStringLiteral("cc"), 1, QStringLiteral("01")));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("Cuenta Repetida"));
    EXPECT_EQ(boxes.shown.first().title, QStringLiteral("Atencion"));
    // The search selects the mirror to look there, so the caller's area, row and order all have to
    // be back afterwards.
    EXPECT_EQ(ws.current(), &caller);
    EXPECT_EQ(caller.recNo(), 3u);
    EXPECT_EQ(caller.order(), 0);
    EXPECT_EQ(mirror.recNo(), 2u); // the mirror stays on the found row

    // With the mirror itself as the caller's table, its own row is restored instead: 02 is found
    // on record 3, yet the area ends on record 1 again.
    ws.select(u"cc");
    mirror.goTo(1);
    EXPECT_FALSE(F_BUSCACTA(QStringLiteral("cc"), 1, QStringLiteral("02")));
    EXPECT_EQ(mirror.recNo(), 1u);
    EXPECT_EQ(mirror.order(), 1);
}

TEST_F(LocalTables, MirrorLookupByItsFirstTag) {
    {
        xbase::WorkArea& mirror = ws.use(table, QStringLiteral("cc"));
        mirror.createTag(table, QStringLiteral("cc1"), QStringLiteral("codigo"));
        // Closed so that the lookup has to open the table by itself; the tag stays on disk.
        ws.close(u"cc");
    }
    // The value comes back at full field width: the 9 characters of UNIDAD 02 are padded to 20.
    EXPECT_EQ(F_BUSCAD(QStringLiteral("zep_cc"), {}, QStringLiteral("02"), QStringLiteral("nom")),
              xbase::FieldValue(QStringLiteral("UNIDAD 02").leftJustified(20)));
    // A key that is not found gives a single blank, which callers can tell from the false of a
    // table that could not be searched.
    EXPECT_EQ(F_BUSCAD(QStringLiteral("zep_cc"), {}, QStringLiteral("77"), QStringLiteral("nom")),
              xbase::FieldValue(QStringLiteral(" ")));
    // No zep_td table exists in the folder. That gives false without a message, while a table
    // lacking its index, further down, gives false with one.
    EXPECT_EQ(F_BUSCAD(QStringLiteral("zep_td"), {}, QStringLiteral("01"), QStringLiteral("doc")),
              xbase::FieldValue(false));
    EXPECT_EQ(ws.find(u"tmpd"), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A mirror without its index file cannot be searched.
    ws.createTable(dir.filePath(QStringLiteral("zep_to")),
                   {{QStringLiteral("tov"), FieldType::Character, 2, 0}});
    EXPECT_EQ(F_BUSCAD(QStringLiteral("zep_to"), {}, QStringLiteral("01"), QStringLiteral("tov")),
              xbase::FieldValue(false));
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(ws.find(u"tmpd"), nullptr);
}

TEST_F(LocalTables, NoFilterOnTheVoucherTable) {
    xbase::WorkArea& vou = ws.use(table, QStringLiteral("vou"));
    vou.createIndex(dir.filePath(QStringLiteral("vou1")), QStringLiteral("codigo"));
    vou.setOrder(0);
    vou.setFilter([](const xbase::WorkArea& row) { return row.text("codigo").startsWith(u"03"); });
    ws.use(table, QStringLiteral("other"));
    NOFILTRO();
    // NOFILTRO selects the voucher table and leaves it current; it does not go back to the area
    // that was selected before.
    EXPECT_EQ(ws.current(), &vou);
    EXPECT_EQ(vou.order(), 1);
    vou.goTop();
    // Proves both changes at once: with the filter still on, or in physical order, the first row
    // would be 03.
    EXPECT_EQ(vou.text("codigo").trimmed(), QStringLiteral("01"));
}
