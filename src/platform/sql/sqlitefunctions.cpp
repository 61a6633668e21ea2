// What the books' SQL text expects of a file company that SQLite lacks: the functions left() and right()
// counted in characters, and the collation ESWIN_CI that the schema puts on every text column (the Spanish
// order, without regard to case or trailing blanks).

#include "platform/sql/sqlitefunctions.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"

#include <QByteArray>
#include <QString>
#include <QThread>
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

// A UTF-8 text without its trailing blanks (a blank is never part of a longer character).
int withoutTrailingBlanks(const unsigned char* text, int bytes) {
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    return bytes;
}

// A UTF-8 text as Windows-1252 bytes, the slow way: for texts the reader below leaves aside.
QByteArray cp1252Bytes(const unsigned char* text, int bytes) {
    return text::toCp1252(QString::fromUtf8(reinterpret_cast<const char*>(text), bytes));
}

// Reads a well-formed UTF-8 text character by character as Windows-1252 bytes, without copying it. A
// malformed sequence or a byte order mark stops it (kUnsure): the caller then converts both texts
// whole, as Qt reads such bytes.
class Cp1252Reader {
public:
    static constexpr int kEnd = -1;
    static constexpr int kUnsure = -2;

    Cp1252Reader(const unsigned char* text, int bytes) : m_at(text), m_end(text + bytes) {}

    int next() {
        if (m_at == m_end)
            return kEnd;
        const unsigned char lead = *m_at;
        if (lead < 0x80) {
            ++m_at;
            return lead;
        }
        int length = 0;
        char32_t unicode = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            unicode = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            unicode = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0; // no overlong form
            else if (lead == 0xED)
                high = 0x9F; // no surrogate
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            unicode = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else {
            return kUnsure;
        }
        if (m_end - m_at < length || m_at[1] < low || m_at[1] > high)
            return kUnsure;
        for (int i = 1; i < length; ++i) {
            if ((m_at[i] & 0xC0) != 0x80)
                return kUnsure;
            unicode = (unicode << 6) | (m_at[i] & 0x3F);
        }
        if (unicode == 0xFEFF)
            return kUnsure;
        m_at += length;
        return static_cast<unsigned char>(text::toCp1252(unicode));
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
};

// The ESWIN order on upper-cased Windows-1252 text, without regard to trailing blanks. It runs for every
// comparison of a sort, so it reads both texts in place; only malformed text is converted first.
int eswinNoCase(void*, int aBytes, const void* a, int bBytes, const void* b) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    aBytes = withoutTrailingBlanks(left, aBytes);
    bBytes = withoutTrailingBlanks(right, bBytes);
    Cp1252Reader x(left, aBytes), y(right, bBytes);
    for (;;) {
        const int cx = x.next(), cy = y.next();
        if (cx == Cp1252Reader::kUnsure || cy == Cp1252Reader::kUnsure) {
            const QByteArray l = cp1252Bytes(left, aBytes), r = cp1252Bytes(right, bBytes);
            return text::compareCp1252NoCase(l.constData(), l.size(), r.constData(), r.size());
        }
        if (cx == Cp1252Reader::kEnd || cy == Cp1252Reader::kEnd)
            return cx == cy ? 0 : (cx == Cp1252Reader::kEnd ? -1 : 1);
        if (const int order =
                text::compareUpper(static_cast<unsigned char>(cx), static_cast<unsigned char>(cy)))
            return order;
    }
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

QByteArray sortHelpersPragma() {
    return "PRAGMA threads=" + QByteArray::number(std::clamp(QThread::idealThreadCount() - 1, 0, 4));
}

} // namespace tandoril::sql
