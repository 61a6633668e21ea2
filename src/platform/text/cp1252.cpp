/*
 * Converts between UTF-16 text and Windows-1252 bytes. Decoding is one lookup in a 256-entry
 * table; encoding passes ASCII and 0xA0 to 0xFF straight through and searches the 32 special
 * values that the table was also built from, so both directions agree.
 */
#include "platform/text/cp1252.h"

#include <array>

namespace tandoril::text {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 control of the same number, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> makeToUnicode() {
    std::array<char16_t, 256> table{};
    // Outside 0x80 to 0x9F a byte equals its code point; the second loop replaces the 32 entries
    // in between.
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControls[i];
    return table;
}

constexpr std::array<char16_t, 256> kToUnicode = makeToUnicode();

char encodeOne(char32_t unicode) {
    // Code points 0x80 to 0x9F must not pass through: byte 0x80 means € (U+20AC), so U+0080
    // becomes '?', while U+0081 is found in the table and keeps its number.
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF))
        return static_cast<char>(unicode);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == unicode)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

char toCp1252(char32_t unicode) {
    return encodeOne(unicode);
}

char32_t fromCp1252(unsigned char byte) {
    return kToUnicode[byte];
}

qsizetype toCp1252(QStringView text, char* out, qsizetype capacity) {
    qsizetype written = 0;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p != end && written < capacity) {
        char32_t c = *p++;
        if (c < 0x80) {
            out[written++] = static_cast<char>(c);
            continue;
        }
        // Joining a surrogate pair makes it one '?' rather than two. A lone half goes on as it is
        // and becomes '?' too.
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *p++);
        out[written++] = encodeOne(c);
    }
    return written;
}

QByteArray toCp1252(const QString& text) {
    // No UTF-16 unit needs more than one byte. A pair gives one byte for two units, so the surplus
    // is cut off afterwards.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.truncate(toCp1252(QStringView(text), bytes.data(), bytes.size()));
    return bytes;
}

QString fromCp1252(const char* bytes, qsizetype length) {
    QString text(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < length; ++i)
        out[i] = kToUnicode[static_cast<unsigned char>(bytes[i])];
    return text;
}

QString fromCp1252(const QByteArray& bytes) {
    return fromCp1252(bytes.constData(), bytes.size());
}

} // namespace tandoril::text
