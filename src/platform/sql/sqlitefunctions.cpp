// What the books' SQL text expects of a file company that SQLite lacks: the functions left() and right()
// counted in characters, and the collation ESWIN_CI that the schema puts on every text column (the Spanish
// order, without regard to case or trailing blanks).

#include "platform/sql/sqlitefunctions.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

namespace tandoril::sql {
namespace {

// Characters of a UTF-8 text: the byte offset of character `count` (or the end).
int utf8Offset(const unsigned char* text, int bytes, long long count) {
    int i = 0;
    while (i < bytes && count > 0) {
        ++i;
        while (i < bytes && (text[i] & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

long long utf8Length(const unsigned char* text, int bytes) {
    long long length = 0;
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++length;
    }
    return length;
}

void leftOrRight(sqlite3_context* context, sqlite3_value** argv, bool left) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    const long long count = sqlite3_value_int64(argv[1]);
    if (count <= 0 || text == nullptr)
        return sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    if (left) {
        const int end = utf8Offset(text, bytes, count);
        return sqlite3_result_text(context, reinterpret_cast<const char*>(text), end, SQLITE_TRANSIENT);
    }
    const long long length = utf8Length(text, bytes);
    const int start = count >= length ? 0 : utf8Offset(text, bytes, length - count);
    sqlite3_result_text(context, reinterpret_cast<const char*>(text) + start, bytes - start,
                        SQLITE_TRANSIENT);
}

void leftFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    leftOrRight(context, argv, true);
}
void rightFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    leftOrRight(context, argv, false);
}

// A UTF-8 text as Windows-1252 bytes without its trailing blanks.
QByteArray collationKey(const void* data, int bytes) {
    const auto* text = static_cast<const unsigned char*>(data);
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = text[i] < 0x80;
    if (ascii)
        return QByteArray(static_cast<const char*>(data), bytes);
    return text::toCp1252(QString::fromUtf8(static_cast<const char*>(data), bytes));
}

// The ESWIN order on upper-cased text: equal weights are told apart by the upper-cased byte.
int eswinNoCase(void*, int aBytes, const void* a, int bBytes, const void* b) {
    const QByteArray left = collationKey(a, aBytes);
    const QByteArray right = collationKey(b, bBytes);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned char x = text::eswinUpper(static_cast<unsigned char>(left[i]));
        const unsigned char y = text::eswinUpper(static_cast<unsigned char>(right[i]));
        if (x == y)
            continue;
        const int wx = text::eswinWeight(x), wy = text::eswinWeight(y);
        if (wx != wy)
            return wx < wy ? -1 : 1;
        return x < y ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

} // namespace

int registerSqliteFunctions(sqlite3* db) {
    int rc = sqlite3_create_function_v2(db, "left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        leftFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "right", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        rightFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "ESWIN_CI", SQLITE_UTF8, nullptr, eswinNoCase, nullptr);
    return rc;
}

} // namespace tandoril::sql
