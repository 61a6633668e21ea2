// The collation ESWIN_CI of a file company, as SQLite applies it: the order of pairs that trip up a
// character-by-character comparison (ñ and Ñ, accents, case, trailing blanks, empty texts, characters that
// Windows-1252 lacks, malformed UTF-8), each pinned to the order the books have always been sorted in; the
// program's own comparison of the same texts agrees.

#include "platform/sql/sqlitefunctions.h"
#include "platform/text/collation.h"
#include "platform/text/cp1252.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Database {
    Database() {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) == SQLITE_OK)
            db.reset(opened);
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db{nullptr, &sqlite3_close};
};

// -1, 0 or 1 as the collation orders `a` against `b`.
int collate(sqlite3* db, const QByteArray& a, const QByteArray& b) {
    sqlite3_stmt* raw = nullptr;
    const char* sql =
        "SELECT CASE WHEN ?1 = ?2 COLLATE ESWIN_CI THEN 0 WHEN ?1 < ?2 COLLATE ESWIN_CI THEN -1 "
        "ELSE 1 END";
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return 99;
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    sqlite3_bind_text(raw, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return 98;
    return sqlite3_column_int(raw, 0);
}

} // namespace

TEST(EswinCollation, OrdersTrickyPairsAsTheBooksDo) {
    const Database database;
    ASSERT_TRUE(database.db);
    ASSERT_EQ(tandoril::sql::registerSqliteFunctions(database.db.get()), SQLITE_OK);
    const struct {
        QByteArray a, b;
        int order;
    } cases[] = {
        {"", "", 0},
        {"", "   ", 0},
        {"", "a", -1},
        {"abc", "ABC   ", 0},
        {"abc ", "abc", 0},
        {"ab", "abc", -1},
        {"abd", "ABC", 1},
        {" a", "a", -1},
        {"a b", "a\tb", 1},
        {"a1", "a9", -1},
        {"9", "a", -1},
        {"#", "0", -1},
        {"ñ", "Ñ", 0},
        {"ñ  ", "Ñ", 0},
        {"nz", "ñ", -1},
        {"ña", "Ñ", 1},
        {"ño", "oa", -1},
        {"é", "e", 1},
        {"é", "f", -1},
        {"Ésta", "esta", 1},
        {"café", "CAFÉ  ", 0},
        {"cafe", "café", -1},
        {"ß", "ss", 1},
        {"š", "Š", 0},
        {"ÿ", "Ÿ", 0},
        {"ø", "Ø", 0},
        {"×", "÷", -1},
        {"€", "a", -1},
        {"a ", "a\xC2\xA0", -1},
        {"日本", "??", 0},
        {"日本", "?", 1},
        {"😀", "?", 0},
        {"😀x", "?X", 0},
        {"\xFF", "?", 0},
        {"a\xC3", "a?", 0},
        {"a\xC3", "a", 1},
        {"\xC0\xAF", "??", 0},
        {"\xED\xA0\x80", "???", 0},
        {"\xE2\x82", "??", 0},
        {"\xEF\xBB\xBF"
         "a",
         "a", 0},
        {"b\xEF\xBB\xBF", "b?", 0},
        {"z\xFF", "Y\xFF", 1},
    };
    // The program's own comparison of the texts as a work table keeps them (Windows-1252) orders them alike.
    const auto compareKept = [](const QByteArray& a, const QByteArray& b) {
        const QByteArray x = tandoril::text::toCp1252(QString::fromUtf8(a));
        const QByteArray y = tandoril::text::toCp1252(QString::fromUtf8(b));
        const int order = tandoril::text::compareCp1252NoCase(x.constData(), x.size(), y.constData(), y.size());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " | " + c.b.toStdString());
        EXPECT_EQ(collate(database.db.get(), c.a, c.b), c.order);
        EXPECT_EQ(collate(database.db.get(), c.b, c.a), -c.order);
        EXPECT_EQ(compareKept(c.a, c.b), c.order);
    }
}
