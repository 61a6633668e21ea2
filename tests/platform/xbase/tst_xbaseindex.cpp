// Indexes: keys from expressions in the ESWIN order, exact, prefix and soft seeks, scopes, orders kept
// current through every handle of the table, and index files kept by path for the whole process.
#include "xbasetest.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <random>

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

// Builds indexes over a small table and compares walks and seeks with orders written out by hand,
// then does the same for some 20,000 rows against a sorted list. SetUp adds records 1 to 5 out of
// code order, so that a walk by record number cannot pass for a walk by key. Creating an index
// makes it the current order, and moves, seeks and scopes then go by its keys. The last tests
// reorder the rows themselves and check that indexes and file follow. TearDown turns soft seek off
// after each test.
class XbaseIndex : public XbaseTest {
protected:
    void SetUp() override {
        createAccounts();
        area = &ws.use(path("cuentas"), QStringLiteral("c"));
        addRows(*area, {{"104", "peña", "10"},
                        {"10", "Pena", "-5"},
                        {"1041", "Álvarez", "2.5"},
                        {"2", "alvarez", "-20"},
                        {"101", "Zapata", "0"}});
    }
    void TearDown() override { ws.setSoftSeek(false); }
    WorkArea* area = nullptr;
};

TEST_F(XbaseIndex, KeysFollowTheirExpressions) {
    // Only records 3 and 5 get a date. The other three have blank dates, which sort ahead of
    // 20231231 and 20240105 in the dtos() case.
    area->goTo(3);
    area->setDate("fecha", QDate(2024, 1, 5));
    area->goTo(5);
    area->setDate("fecha", QDate(2023, 12, 31));
    struct Case {
        const char* expression;
        const char* field;
        QStringList expected;
    };
    // In "nombre" the first letter decides, so "peña" comes before "Pena"; upper() removes that
    // difference and n then sorts before ñ. As text, str() puts 0 and 2.5 first because they have
    // the most leading blanks, then -5, 10 and -20. With ten decimals -20 takes exactly the
    // fourteen characters asked for.
    const Case cases[] = {
        {"codigo", "codigo", {"10", "101", "104", "1041", "2"}},
        {"nombre", "nombre", {"alvarez", "Álvarez", "peña", "Pena", "Zapata"}}, // lower case first
        {"upper(NOMBRE)", "nombre", {"alvarez", "Álvarez", "Pena", "peña", "Zapata"}},
        {"monto", "codigo", {"2", "10", "101", "1041", "104"}},
        {"dtos(fecha)+codigo", "codigo", {"10", "104", "2", "101", "1041"}},
        {"str(monto)+codigo", "codigo", {"101", "1041", "10", "104", "2"}},       // as text: blanks first
        {"str(monto,14,10)+codigo", "codigo", {"101", "1041", "10", "104", "2"}}, // every decimal held
        {"upper(left_part)", nullptr, {}},
        {"str(monto,17,12)", nullptr, {}}, // more decimals than a number holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        if (c.field == nullptr) {
            EXPECT_THROW(area->createIndex(path("x"), QString::fromLatin1(c.expression)), Error);
            continue;
        }
        // Each expression is built at the same path, and the order number must stay 1: the new
        // index takes the place of the previous one instead of joining it.
        area->createIndex(path("x"), QString::fromLatin1(c.expression));
        EXPECT_EQ(area->order(), 1);
        EXPECT_EQ(codes(*area, c.field), c.expected);
    }
}

TEST_F(XbaseIndex, SeekExactPrefixAndSoft) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    EXPECT_TRUE(area->seek(QStringLiteral("104   ")));
    EXPECT_EQ(area->recNo(), 1u);
    // Both "104   " and "1041  " begin with this text; the blank sorts first, so record 1 is
    // found.
    EXPECT_TRUE(area->seek(QStringLiteral("104"))); // a prefix finds the first key that begins with it
    EXPECT_EQ(area->recNo(), 1u);
    EXPECT_TRUE(area->seek(QStringLiteral("10")));
    EXPECT_EQ(area->recNo(), 2u);
    EXPECT_FALSE(area->seek(QStringLiteral("105")));
    EXPECT_TRUE(area->eof());
    EXPECT_FALSE(area->found());
    ws.setSoftSeek(true);
    // A soft seek still answers false when no key matches, but stops on the next higher key, here
    // "2", instead of at the end.
    EXPECT_FALSE(area->seek(QStringLiteral("105")));
    EXPECT_FALSE(area->eof());
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("2"));
    // No key is higher than "3", so even a soft seek ends past the last row.
    EXPECT_FALSE(area->seek(QStringLiteral("3")));
    EXPECT_TRUE(area->eof());
    // The value sought must be of the key's type; a number is not turned into text.
    EXPECT_THROW(area->seek(dec("104")), Error);
}

TEST_F(XbaseIndex, NumericKeysSortByValue) {
    area->createIndex(path("AA"), QStringLiteral("monto"));
    area->goTop();
    EXPECT_EQ(area->number("monto"), dec("-20"));
    EXPECT_TRUE(area->seek(dec("2.5")));
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("1041"));
    // Numbers match by value only: 2.5 is the nearest key, and there is no prefix match as there
    // is for text.
    EXPECT_FALSE(area->seek(dec("3")));
    EXPECT_THROW(area->seek(QStringLiteral("3")), Error);
}

TEST_F(XbaseIndex, SeekSkipsHiddenRows) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    ASSERT_TRUE(area->seek(QStringLiteral("104 ")));
    area->deleteRow();
    // The deleted row is passed over and the prefix goes on to the next key that begins with it.
    EXPECT_TRUE(area->seek(QStringLiteral("104")));
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("1041"));
    // The trailing blank counts. It fits only the deleted key, since "1041" has a digit in fourth
    // place.
    EXPECT_FALSE(area->seek(QStringLiteral("104 ")));
    // The filter leaves only negative amounts: "1041" with 2.5 is hidden, "2" with -20 is still
    // found.
    area->setFilter([](const WorkArea& a) { return a.number("monto") < text::Decimal(0); });
    EXPECT_FALSE(area->seek(QStringLiteral("1041")));
    EXPECT_TRUE(area->seek(QStringLiteral("2")));
}

TEST_F(XbaseIndex, ScopeLimitsMovesAndSeeks) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    // Both bounds are inclusive and work as prefixes, so "1041" belongs to the scope because it
    // begins with the bottom bound "104".
    area->setScope(QStringLiteral("101"), QStringLiteral("104"));
    EXPECT_EQ(codes(*area), (QStringList{"101", "104", "1041"}));
    area->goBottom();
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("1041"));
    // The key is in the index but outside the scope, so it is not found.
    EXPECT_FALSE(area->seek(QStringLiteral("2")));
    area->clearScope();
    area->setScopeTop(QStringLiteral("104"));
    EXPECT_EQ(codes(*area), (QStringList{"104", "1041", "2"}));
    area->clearScope();
    EXPECT_EQ(codes(*area).size(), 5);
    // Order 0 walks by record number and has no key that a scope could be compared with.
    area->setOrder(0);
    EXPECT_THROW(area->setScope(QStringLiteral("1"), QStringLiteral("2")), Error);
}

TEST_F(XbaseIndex, ChangesThroughAnotherAliasKeepTheOrderCurrent) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    // The other case and the added extension must still lead to the same table and index, or the
    // two areas would not see each other's changes.
    WorkArea& other =
        ws.use(path("CUENTAS.DBF"), QStringLiteral("otra"), OpenOptions::withIndexes({path("PORCODIGO")}));
    EXPECT_EQ(other.order(), 1);
    ASSERT_TRUE(other.seek(QStringLiteral("2")));
    other.setText("codigo", QStringLiteral("0"));
    ASSERT_TRUE(other.tryAppend());
    other.setText("codigo", QStringLiteral("1040"));
    other.setText("nombre", QStringLiteral("Nueva"));
    EXPECT_EQ(codes(*area), (QStringList{"0", "10", "101", "104", "1040", "1041"}));
    ASSERT_TRUE(area->seek(QStringLiteral("1040")));
    EXPECT_EQ(area->text("nombre").trimmed(), QStringLiteral("Nueva"));
    other.deleteRow();
    EXPECT_FALSE(area->seek(QStringLiteral("1040")));
    // A handle keeps its place when another one changes the key order under it.
    ASSERT_TRUE(area->seek(QStringLiteral("101")));
    // The first key "0" becomes "9" and goes to the end, so the entries between move up one place.
    // An area that remembered only that it stood in third place would step to the fourth and miss
    // "104".
    other.goTop();
    other.setText("codigo", QStringLiteral("9"));
    area->skip();
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("104"));
}

TEST_F(XbaseIndex, SkipAfterTheKeyOfTheCurrentRowChanges) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    // A loop that rewrites the key it walks on: the row moves in the order and the walk follows it.
    ASSERT_TRUE(area->seek(QStringLiteral("101")));
    // From "101" the row moves behind "2" to the end of the order, so the next skip finds nothing
    // after it.
    area->setText("codigo", QStringLiteral("3"));
    area->skip();
    EXPECT_TRUE(area->eof());
    area->skip(-1);
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("3"));
}

TEST_F(XbaseIndex, IndexFilesAreKeptByPath) {
    EXPECT_FALSE(ws.indexExists(path("xaabb")));
    area->createIndex(path("xaabb"), QStringLiteral("codigo"));
    // Orders are numbered as they are added: the single index is 1, the two tags 2 and 3, and the
    // newest becomes current.
    area->createTag(path("cuentas"), QStringLiteral("temp1"), QStringLiteral("codigo"));
    area->createTag(path("cuentas"), QStringLiteral("TEMP2"), QStringLiteral("upper(nombre)"));
    EXPECT_EQ(area->orderCount(), 3);
    EXPECT_EQ(area->orderName(3), QStringLiteral("TEMP2"));
    EXPECT_EQ(area->order(), 3);
    // A name is found in any case, with or without its extension. Tags are kept under .cdx and
    // single indexes under .ntx, so "cuentas.ntx" does not exist.
    EXPECT_TRUE(ws.indexExists(path("XAABB")));
    EXPECT_TRUE(ws.indexExists(path("xaabb.ntx")));
    EXPECT_TRUE(ws.indexExists(path("Cuentas")));
    EXPECT_TRUE(ws.indexExists(path("cuentas.cdx")));
    EXPECT_FALSE(ws.indexExists(path("cuentas.ntx")));
    ws.closeAll();

    // Recreated and reopened with its compound file: the tags are rebuilt over the new rows.
    createAccounts();
    WorkArea& again =
        ws.use(path("cuentas"), QStringLiteral("c"), OpenOptions::withIndexes({path("cuentas")}));
    // Only the two tags of the file asked for are open, and the first of them is current.
    EXPECT_EQ(again.orderCount(), 2);
    EXPECT_EQ(again.order(), 1);
    addRows(again, {{"9", "Beta", "1"}, {"1", "alfa", "2"}});
    EXPECT_EQ(codes(again), (QStringList{"1", "9"}));
    ASSERT_TRUE(again.setOrder(QStringLiteral("temp2")));
    EXPECT_EQ(again.order(), 2);
    EXPECT_TRUE(again.seek(QStringLiteral("BE")));
    EXPECT_EQ(again.text("codigo").trimmed(), QStringLiteral("9"));
    // An unknown number or name answers false and leaves the current order as it was, which is
    // still 2 further down.
    EXPECT_FALSE(again.setOrder(3));
    EXPECT_FALSE(again.setOrder(QStringLiteral("nada")));
    // Opening an index adds it as the last order without making it current, unlike creating one.
    again.openIndex(path("xaabb"));
    EXPECT_EQ(again.orderCount(), 3);
    EXPECT_EQ(again.order(), 2);
    EXPECT_THROW(again.openIndex(path("noexiste")), Error);
    // With no order left the area falls back to record order, where a seek has no keys to search
    // and raises an error.
    again.closeIndexes();
    EXPECT_EQ(again.order(), 0);
    EXPECT_THROW(again.seek(QStringLiteral("1")), Error);
}

TEST_F(XbaseIndex, ZapEmptiesTheIndexesWithTheRows) {
    // The shared handle has to go first, because an exclusive open fails while another handle has
    // the table open.
    ws.close("c");
    WorkArea& t = ws.use(path("cuentas"), QStringLiteral("c"), Share::Exclusive);
    t.createTag(path("cuentas"), QStringLiteral("cc1"), QStringLiteral("codigo"));
    t.zap();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recCount(), 0u);
    // The new rows take record numbers 1 and 2 again, so a key left over from the old rows would
    // point at them and spoil the walk.
    addRows(t, {{"B", "", "0"}, {"A", "", "0"}});
    EXPECT_EQ(codes(t), (QStringList{"A", "B"}));
}

TEST_F(XbaseIndex, LargeIndexesAnswerLikeASortedList) {
    // Large enough for the sampled search keys and the bulk merge of pending rows.
    ws.close("c");
    createAccounts(QStringLiteral("grande"));
    WorkArea& t = ws.use(path("grande"), QStringLiteral("g"), Share::Exclusive);
    t.createIndex(path("grande"), QStringLiteral("codigo"));
    // The fixed seed gives the same rows and probes on every run.
    std::mt19937 random(7);
    std::vector<std::pair<QString, std::uint32_t>> model; // (code, record) in key order
    // A value of 42 gives the code "00042" and the amount -458. The model adds one blank because
    // the field is six wide, so its texts equal the stored keys. Amounts run from -500 to 499.
    auto addRow = [&](int value) {
        const QString code = QStringLiteral("%1").arg(value, 5, 10, QLatin1Char('0'));
        ASSERT_TRUE(t.tryAppend());
        t.setText("codigo", code);
        t.setNumber("monto", text::Decimal(value % 1000 - 500));
        model.emplace_back(code + u' ', t.recNo());
    };
    for (int i = 0; i < 20000; ++i)
        addRow(static_cast<int>(random() % 100000));
    // Moving by key needs the first batch in order, so the rows added next meet an index that is
    // already sorted.
    t.goTop();
    for (int i = 0; i < 100; ++i) // merged into the 20,000 already sorted
        addRow(static_cast<int>(random() % 100000));

    auto check = [&](const char* stage) {
        SCOPED_TRACE(stage);
        // Pairs sort by code and then by record number, which is the order the index must give to
        // repeated codes. The codes hold only digits and a blank, so plain text comparison agrees
        // with the index.
        std::sort(model.begin(), model.end());
        for (int i = 0; i < 400; ++i) {
            // Probes alternate between a whole code, which may be missing, and a three-digit
            // prefix that covers a hundred possible codes.
            const int length = i % 2 == 0 ? 5 : 3;
            const QString probe = QStringLiteral("%1")
                                      .arg(static_cast<int>(random() % 100000), 5, 10, QLatin1Char('0'))
                                      .left(length);
            const auto expected =
                std::lower_bound(model.begin(), model.end(), probe, [&](const auto& entry, const QString& p) {
                    // Keys are cut to the probe's length before comparing, so "123" lands on the
                    // first code from 12300 upwards.
                    return entry.first.left(p.size()) < p;
                });
            const bool found = expected != model.end() && expected->first.startsWith(probe);
            ASSERT_EQ(t.seek(probe), found) << probe.toStdString();
            if (found) {
                // The record must match too, which pins the seek to the first of several equal
                // keys.
                ASSERT_EQ(t.recNo(), expected->second) << probe.toStdString();
            }
        }
    };
    check("appended");
    // Rewritten keys move in the order; the sampled keys follow.
    for (auto& [code, recno] : model) {
        if (recno % 7 != 0)
            continue;
        // The walk goes by record number, so moving keys in the index cannot make it skip or
        // repeat a row. The model loses its order here and is sorted again by the next check.
        t.goTo(recno);
        code = QStringLiteral("%1 ").arg(static_cast<int>(random() % 100000), 5, 10, QLatin1Char('0'));
        t.setText("codigo", code);
    }
    check("rewritten");

    t.setScope(QStringLiteral("12"), QStringLiteral("15"));
    int inScope = 0;
    for (t.goTop(); !t.eof(); t.skip())
        ++inScope;
    // As prefixes the bounds take in the codes 12000 to 15999, so the model is counted by its
    // first two digits.
    EXPECT_EQ(inScope, std::count_if(model.begin(), model.end(), [](const auto& entry) {
                  return entry.first.left(2) >= u"12" && entry.first.left(2) <= u"15";
              }));
    t.clearScope();

    t.createIndex(path("pormonto"), QStringLiteral("monto"));
    for (int value : {-500, -1, 0, 499}) {
        // Repeating the same seek must keep finding the value.
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(t.seek(text::Decimal(value)));
        EXPECT_EQ(t.number("monto"), text::Decimal(value));
        // About twenty rows share each amount. Stepping back once must reach a lower amount or the
        // beginning, which shows that the seek stopped on the first of them.
        t.skip(-1);
        EXPECT_TRUE(t.bof() || t.number("monto") < text::Decimal(value));
    }
    // One more than the highest amount in the table.
    EXPECT_FALSE(t.seek(text::Decimal(500)));
}

TEST_F(XbaseIndex, SortRowsByTextsWithoutCaseAndDatesKeepingTiesInOrder) {
    area->createIndex(path("porcodigo"), QStringLiteral("codigo"));
    addRows(*area, {{"7", "PENA", "1"}, {"8", "pena  ", "2"}});
    area->setOrder(0);
    area->goTo(6);
    area->setDate("fecha", QDate(2024, 1, 1));
    // Shared and unlocked, another handle could stand on any row.
    EXPECT_THROW(area->sortRows(1, {"nombre", "fecha"}), Error);
    ASSERT_TRUE(area->tryLockTable());
    EXPECT_THROW(area->sortRows(1, {"monto"}), Error);
    // Rows 2 to 7 are to be sorted, six in all, and only one key is given.
    EXPECT_THROW(area->sortRows(1, {"nombre"}, {"a"}, 3), Error); // a key beside the table for every row

    // The first row stays; "Pena" and "pena" tie (no date either), so they keep their order.
    const std::vector<std::uint32_t> before = area->sortRows(1, {"nombre", "fecha"});
    // Each entry is the old record number of the row now in that place. "PENA" from record 6 comes
    // after the two undated ones because a blank date sorts before a real one, and the trailing
    // blanks of "pena  " do not count.
    EXPECT_EQ(before, (std::vector<std::uint32_t>{1, 4, 3, 2, 7, 6, 5}));
    EXPECT_EQ(area->recNo(), 1u);
    EXPECT_EQ(codes(*area), (QStringList{"104", "2", "1041", "10", "8", "7", "101"}));
    // The whole row moves, so the date and amount of "PENA" must still be together.
    area->goTo(6);
    EXPECT_EQ(area->date("fecha"), QDate(2024, 1, 1));
    EXPECT_EQ(area->number("monto"), dec("1"));

    // The index follows the rows to their new places.
    ASSERT_TRUE(area->setOrder(1));
    EXPECT_EQ(codes(*area), (QStringList{"10", "101", "104", "1041", "2", "7", "8"}));
    EXPECT_TRUE(area->seek(QStringLiteral("1041")));
    EXPECT_EQ(area->recNo(), 3u);

    // And the file holds them in their new order.
    area->unlockAll();
    ws.close("c");
    // Opened without an index, the walk shows the order of the records in the file.
    WorkArea& again = ws.use(path("cuentas"), QStringLiteral("c"));
    EXPECT_EQ(codes(again), (QStringList{"104", "2", "1041", "10", "8", "7", "101"}));
}

// Every character of Windows-1252, alone and before or after another, comes out of a sort in the order the
// books' comparison gives, texts that compare equal in the order they had; the same when the texts are a
// key kept beside the table rather than a field.
TEST_F(XbaseIndex, SortRowsOrdersEveryCharacterAsTheBooksCompareIt) {
    std::vector<QByteArray> texts;
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray one(1, static_cast<char>(byte));
        // Each byte stands alone, before a letter, after a letter and before a blank. Texts such
        // as "aa" and "Aa" come out equal without case, so ties do occur.
        texts.insert(texts.end(), {one, one + "a", "A" + one, one + " x"});
    }
    std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "a key beside the table" : "a field");
        ASSERT_TRUE(area->tryLockTable());
        // Clears away the rows of the previous round, so that both rounds sort the same texts.
        area->dropRowsAfter(0);
        std::vector<std::string> tail;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(area->tryAppend());
            const QString text = text::fromCp1252(texts[i]);
            // With the key beside the table the field is left blank for every row, so the order
            // can come only from the separate keys.
            area->setText("nombre", beside ? QString() : text);
            // The amount records the text's place in the shuffled list, which identifies the row
            // again after the sort and tells which of two equal texts came first.
            area->setNumber("monto", text::Decimal(static_cast<int>(i)));
            tail.push_back(text.toStdString());
        }
        const std::uint32_t kept = area->recCount() - static_cast<std::uint32_t>(texts.size());
        if (beside)
            area->sortRows(kept, {"nombre"}, tail, 20);
        else
            area->sortRows(kept, {"nombre"});
        QByteArray before;
        int beforeIndex = -1;
        for (std::uint32_t recno = kept + 1; recno <= area->recCount(); ++recno) {
            area->goTo(recno);
            const int index = static_cast<int>(area->number("monto").toLongLong());
            const QByteArray text = texts[static_cast<std::size_t>(index)];
            if (beforeIndex >= 0) {
                // Compares each row with the one before it, using the original bytes rather than
                // the text read back from the field.
                const int order = text::compareCp1252NoCase(before.constData(), before.size(),
                                                            text.constData(), text.size());
                // Equal neighbours must have rising list numbers; a sort that swapped ties would
                // fail here.
                ASSERT_TRUE(order < 0 || (order == 0 && beforeIndex < index))
                    << before.toHex().toStdString() << " before " << text.toHex().toStdString();
            }
            before = text;
            beforeIndex = index;
        }
        area->unlockAll();
    }
}
