/*
 * Computes and compares index keys directly from record bytes. Text and date keys pass through
 * their segments, each byte replaced by its collation weight; a numeric key is decoded from its
 * single segment. A seek value is first turned into a Probe, which then meets records through
 * compare(), or stored keys through comparable() and compareComparable(). These routes and
 * sortPrefix() must agree on one order, so a change to how one of them weighs bytes has to be made
 * in the others too.
 */
#include "platform/xbase/keyexpression.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"
#include "platform/text/date.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fieldcodec.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>

namespace tandoril::xbase::detail {

namespace {

// Collation weights for all 256 byte values, so that comparing needs only a lookup. The upper
// table folds case before weighing, which gives a small letter the weight of its capital.
struct Weights {
    std::array<unsigned char, 256> raw{};
    std::array<unsigned char, 256> upper{};
    Weights() {
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            raw[b] = static_cast<unsigned char>(text::eswinWeight(byte));
            upper[b] = static_cast<unsigned char>(text::eswinWeight(text::eswinUpper(byte)));
        }
    }
};

// Built on the first call and shared from then on; C++ makes the initialization of a local static
// thread-safe.
const Weights& weights() {
    static const Weights table;
    return table;
}

// memcmp promises only the sign of its result; this reduces it to -1, 0 or 1.
int compareBytes(const unsigned char* a, const unsigned char* b, int count) {
    const int c = std::memcmp(a, b, static_cast<size_t>(count));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first `n` collated bytes of one segment of a record's key.
void collateSegment(const KeyExpression::Segment& segment, const char* record, unsigned char* out, int n) {
    using Transform = KeyExpression::Segment::Transform;
    const Weights& w = weights();
    const auto* bytes = reinterpret_cast<const unsigned char*>(record + segment.offset);
    switch (segment.transform) {
    case Transform::Raw:
        for (int i = 0; i < n; ++i)
            out[i] = w.raw[bytes[i]];
        break;
    case Transform::Upper:
        for (int i = 0; i < n; ++i)
            out[i] = w.upper[bytes[i]];
        break;
    // The number is formatted whole even when n is smaller, because it is right-aligned and its
    // first bytes depend on its total length. The parser limits str() lengths to 255, which the
    // buffer holds.
    case Transform::Number: {
        // str(field, length, decimals): overflow shows as asterisks.
        char formatted[256];
        if (!encodeNumber(decodeNumber(record + segment.offset, segment.fieldWidth), segment.length,
                          segment.decimals, formatted))
            std::memset(formatted, '*', static_cast<size_t>(segment.length));
        for (int i = 0; i < n; ++i)
            out[i] = w.raw[static_cast<unsigned char>(formatted[i])];
        break;
    }
    }
}

} // namespace

bool KeyExpression::dependsOn(int fieldIndex) const {
    return std::find(m_fields.begin(), m_fields.end(), fieldIndex) != m_fields.end();
}

// Segments follow the order of the expression, not of the record, so the smallest offset can be in
// any of them. Relies on there being at least one segment, which parse() provides.
int KeyExpression::firstByteOffset() const {
    int first = m_segments.front().offset;
    for (const Segment& segment : m_segments)
        first = std::min(first, segment.offset);
    return first;
}

// The offset is inclusive. A Number segment may read more bytes than it adds to the key: str()
// with length 4 over a 10-wide field at offset 20 reads up to byte 29. Other segments have
// fieldWidth 0, so their length counts.
int KeyExpression::lastByteOffset() const {
    int last = 0;
    for (const Segment& segment : m_segments)
        last = std::max(last, segment.offset + std::max(segment.length, segment.fieldWidth) - 1);
    return last;
}

// Only for numeric keys, whose one segment is a bare field, so its length is the field's width.
__int128 KeyExpression::numericValue(const char* record) const {
    const Segment& segment = m_segments.front();
    return decodeNumber(record + segment.offset, segment.length).units();
}

// Here from counts bytes of the whole key. With segments of 10 and 8 bytes, from 12 and count 4
// skip the first and take bytes 2 to 5 of the second. If the key ends before count is reached, the
// rest of out stays as it was.
void KeyExpression::collate(const char* record, unsigned char* out, int from, int count) const {
    for (const Segment& segment : m_segments) {
        if (count <= 0)
            return;
        if (from >= segment.length) {
            from -= segment.length;
            continue;
        }
        unsigned char bytes[256];
        const int n = std::min(count, segment.length - from);
        if (from == 0) {
            // A formatted number cannot be started in the middle, so it is produced from its
            // beginning and the wanted part copied.
            collateSegment(segment, record, out, n);
        } else if (segment.transform == Segment::Transform::Number) {
            collateSegment(segment, record, bytes, from + n);
            std::memcpy(out, bytes + from, static_cast<size_t>(n));
        } else {
            // Raw and Upper map byte for byte, so moving the segment's start gives the same result
            // as skipping output.
            Segment rest = segment;
            rest.offset += from;
            rest.length -= from;
            collateSegment(rest, record, out, n);
        }
        // Only the first segment reached can start part way in; later ones start at their first
        // byte.
        from = 0;
        out += n;
        count -= n;
    }
}

// Stops at the first segment that differs. Number segments compare as formatted text, so str()
// keys follow the collation and not the numeric value.
int KeyExpression::compare(const char* a, const char* b) const {
    if (m_kind == Kind::Numeric) {
        const __int128 x = numericValue(a);
        const __int128 y = numericValue(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const Weights& w = weights();
    for (const Segment& segment : m_segments) {
        const auto* pa = reinterpret_cast<const unsigned char*>(a + segment.offset);
        const auto* pb = reinterpret_cast<const unsigned char*>(b + segment.offset);
        switch (segment.transform) {
        case Segment::Transform::Raw: {
            // The weights are a permutation of the bytes: the first differing byte decides.
            const auto [ia, ib] = std::mismatch(pa, pa + segment.length, pb);
            if (ia != pa + segment.length)
                return w.raw[*ia] < w.raw[*ib] ? -1 : 1;
            break;
        }
        case Segment::Transform::Upper:
            // Different bytes such as 'a' and 'A' share a weight here, so weights must be
            // compared, not bytes as in the Raw case.
            for (int i = 0; i < segment.length; ++i) {
                if (w.upper[pa[i]] != w.upper[pb[i]])
                    return w.upper[pa[i]] < w.upper[pb[i]] ? -1 : 1;
            }
            break;
        case Segment::Transform::Number: {
            unsigned char ka[256];
            unsigned char kb[256];
            collateSegment(segment, a, ka, segment.length);
            collateSegment(segment, b, kb, segment.length);
            if (const int c = compareBytes(ka, kb, segment.length))
                return c;
            break;
        }
        }
    }
    return 0;
}

// Against a 10-byte key, a 3-byte probe compares 3 bytes and can return 0. A 12-byte probe whose
// first 10 bytes match returns -1, since the key is then a mere beginning of it. An empty text
// probe matches every record.
int KeyExpression::compare(const char* record, const Probe& probe) const {
    if (m_kind == Kind::Numeric) {
        const __int128 x = numericValue(record);
        return x < probe.value ? -1 : (x > probe.value ? 1 : 0);
    }
    const int probeLength = static_cast<int>(probe.collated.size());
    const int n = std::min(probeLength, m_length);
    QVarLengthArray<unsigned char, 256> key(n);
    collate(record, key.data(), 0, n);
    if (const int c =
            compareBytes(key.data(), reinterpret_cast<const unsigned char*>(probe.collated.constData()), n))
        return c;
    return probeLength > m_length ? -1 : 0;
}

// A numeric key accepts only a number; the other kinds accept text, a date or a logical and refuse
// numbers. Text is weighed as given, without folding case, even when the key uses upper().
std::optional<Probe> KeyExpression::probe(const FieldValue& value) const {
    Probe probe;
    if (m_kind == Kind::Numeric) {
        if (!std::holds_alternative<text::Decimal>(value))
            return std::nullopt;
        probe.value = std::get<text::Decimal>(value).units();
        return probe;
    }
    QByteArray bytes;
    if (const auto* s = std::get_if<QString>(&value))
        bytes = text::toCp1252(*s);
    else if (const auto* d = std::get_if<QDate>(&value))
        bytes = text::dateToKey(*d).toLatin1();
    else if (const auto* b = std::get_if<bool>(&value))
        bytes = QByteArray(1, encodeLogical(*b));
    else
        return std::nullopt;
    const Weights& w = weights();
    for (char& c : bytes)
        c = static_cast<char>(w.raw[static_cast<unsigned char>(c)]);
    probe.collated = bytes;
    return probe;
}

namespace {

// Flipping the sign bit puts negative values below positive ones in unsigned order, and writing
// the highest byte first lets memcmp see that order. -1 becomes 7F FF ... FF, 0 becomes 80 00 ...
// 00 and 1 becomes 80 00 ... 01.
void putBiased(__int128 value, unsigned char* out) {
    auto biased = static_cast<unsigned __int128>(value) ^ (static_cast<unsigned __int128>(1) << 127);
    for (int i = 15; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(biased & 0xFF);
        biased >>= 8;
    }
}

} // namespace

// The caller provides comparableLength() bytes in out.
void KeyExpression::comparable(const char* record, unsigned char* out) const {
    if (m_kind == Kind::Numeric)
        putBiased(numericValue(record), out);
    else
        collate(record, out, 0, m_length);
}

QByteArray KeyExpression::comparable(const Probe& probe) const {
    if (m_kind != Kind::Numeric)
        return probe.collated;
    QByteArray bytes(16, Qt::Uninitialized);
    putBiased(probe.value, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

// Gives the same answer as compare() with the record the key was made from. For numeric keys both
// sides have 16 bytes, so no prefix rule comes into play.
int KeyExpression::compareComparable(const unsigned char* key, const QByteArray& probe) const {
    const int keyLength = comparableLength();
    const int probeLength = static_cast<int>(probe.size());
    const int n = std::min(keyLength, probeLength);
    if (const int c = compareBytes(key, reinterpret_cast<const unsigned char*>(probe.constData()), n))
        return c;
    return probeLength > keyLength ? -1 : 0;
}

// A numeric key fits whole in the two numbers, so offset is ignored for it.
void KeyExpression::sortPrefix(const char* record, int offset, std::uint64_t& high,
                               std::uint64_t& low) const {
    if (m_kind == Kind::Numeric) {
        const auto biased =
            static_cast<unsigned __int128>(numericValue(record)) ^ (static_cast<unsigned __int128>(1) << 127);
        high = static_cast<std::uint64_t>(biased >> 64);
        low = static_cast<std::uint64_t>(biased);
        return;
    }
    // The zeros stand in for bytes past the key's end: a 20-byte key at offset 16 gives 4 weights
    // and 12 zeros. All keys of one expression have the same length, so the filling is equal on
    // both sides and does not affect the order.
    unsigned char bytes[16] = {};
    collate(record, bytes, offset, std::min(16, m_length - offset));
    high = 0;
    low = 0;
    // The first 8 bytes go to high and the next 8 to low, earliest byte in the top bits, so
    // comparing high and then low equals comparing the bytes.
    for (int i = 0; i < 8; ++i) {
        high = high << 8 | bytes[i];
        low = low << 8 | bytes[8 + i];
    }
}

} // namespace tandoril::xbase::detail
