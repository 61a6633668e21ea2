/*
 * Orders, matches and upper-cases text by Windows-1252 bytes, through lookup tables built at
 * compile time. One letter sequence gives each byte its weight and a second table folds case;
 * together they yield the upper-cased weights behind the case-blind comparisons and, renumbered
 * from 1, the sort key bytes. The QString functions that need weights encode to Windows-1252 first
 * and then work on bytes, so a change to the letter sequence moves comparisons and sort keys
 * together.
 */
#include "platform/text/collation.h"

#include "platform/text/cp1252.h"

#include <array>
#include <string_view>

namespace tandoril::text {

namespace {

// Letters in collation order: each lower-case letter right before its upper case, the accented forms of a
// letter right after the plain one, Ñ after N. Bytes not listed here are symbols (they sort first, in byte
// order) or digits (after the symbols, before the letters).
constexpr std::string_view kLetterOrder = "aA\xE1\xC1\xE0\xC0\xE2\xC2\xE4\xC4\xE3\xC3\xE5\xC5\xE6\xC6"
                                          "bB"
                                          "cC\xE7\xC7"
                                          "dD\xF0\xD0"
                                          "eE\xE9\xC9\xE8\xC8\xEA\xCA\xEB\xCB"
                                          "fFgGhH"
                                          "iI\xED\xCD\xEC\xCC\xEE\xCE\xEF\xCF"
                                          "jJkKlLmM"
                                          "nN\xF1\xD1"
                                          "oO\xF3\xD3\xF2\xD2\xF4\xD4\xF6\xD6\xF5\xD5\xF8\xD8\x9C\x8C"
                                          "pPqQrR"
                                          "sS\x9A\x8A\xDF"
                                          "tT\xFE\xDE"
                                          "uU\xFA\xDA\xF9\xD9\xFB\xDB\xFC\xDC"
                                          "vVwWxX"
                                          "yY\xFD\xDD\xFF\x9F"
                                          "zZ\x9E\x8E";

// A linear search is enough, as this runs only while the weight table is built at compile time.
// The cast matters because char may be signed, and \xE1 would then never equal byte 0xE1.
constexpr bool isLetter(unsigned char byte) {
    for (char c : kLetterOrder) {
        if (static_cast<unsigned char>(c) == byte)
            return true;
    }
    return false;
}

constexpr bool isDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// The weight table is a permutation of 0..255: symbols, digits, letters.
constexpr std::array<unsigned short, 256> makeWeights() {
    std::array<unsigned short, 256> weights{};
    unsigned short next = 0;
    // The three passes share `next`, so the weights run on without a gap: 125 symbols take 0 to
    // 124, the digits 125 to 134 and the 121 letters 135 to 255. A letter listed twice would push
    // the last weight to 256, too big for the single bytes of kUpperWeights.
    for (int b = 0; b < 256; ++b) {
        if (!isLetter(static_cast<unsigned char>(b)) && !isDigit(static_cast<unsigned char>(b)))
            weights[b] = next++;
    }
    for (int b = '0'; b <= '9'; ++b)
        weights[b] = next++;
    // In this order a gets 135, A 136, á 137 and Á 138.
    for (char c : kLetterOrder)
        weights[static_cast<unsigned char>(c)] = next++;
    return weights;
}

constexpr std::array<unsigned char, 256> makeUpper() {
    std::array<unsigned char, 256> upper{};
    for (int b = 0; b < 256; ++b)
        upper[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        upper[b] = static_cast<unsigned char>(b - 0x20);
    // Accented capitals lie 0x20 below their small letters, as in ASCII: é 0xE9 becomes É 0xC9.
    // The loop starts above ß (0xDF), which stays itself, and skips 0xF7 because 0xD7 is the
    // multiplication sign.
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) // division sign
            upper[b] = static_cast<unsigned char>(b - 0x20);
    }
    // These four pairs break the 0x20 distance; for ÿ it would lead to 0xDF, which is ß.
    upper[0x9A] = 0x8A; // š
    upper[0x9C] = 0x8C; // œ
    upper[0x9E] = 0x8E; // ž
    upper[0xFF] = 0x9F; // ÿ
    return upper;
}

constexpr std::array<unsigned short, 256> kWeights = makeWeights();
constexpr std::array<unsigned char, 256> kUpper = makeUpper();

} // namespace

unsigned short eswinWeight(unsigned char byte) {
    return kWeights[byte];
}

unsigned char eswinUpper(unsigned char byte) {
    return kUpper[byte];
}

// Case and accents count here, and the first differing byte settles the order: "aZ" sorts before
// "Ab" because a weighs 135 and A 136, whatever follows.
int compareCp1252(const char* a, qsizetype aLength, const char* b, qsizetype bLength) {
    const qsizetype common = aLength < bLength ? aLength : bLength;
    int tieBreak = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca == cb)
            continue;
        if (kWeights[ca] != kWeights[cb])
            return kWeights[ca] < kWeights[cb] ? -1 : 1;
        if (tieBreak == 0)
            tieBreak = ca < cb ? -1 : 1;
    }
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    return tieBreak;
}

int compareCp1252(const QByteArray& a, const QByteArray& b) {
    return compareCp1252(a.constData(), a.size(), b.constData(), b.size());
}

int compare(const QString& a, const QString& b) {
    const int byBytes = compareCp1252(toCp1252(a), toCp1252(b));
    if (byBytes != 0)
        return byBytes;
    // Characters outside Windows-1252 all became '?': tell such texts apart by their code units.
    const int byUnits = a.compare(b);
    // Only the sign of QString's result has a meaning, so it is reduced to the -1, 0 and 1 that
    // compareCp1252 gives.
    return byUnits < 0 ? -1 : (byUnits > 0 ? 1 : 0);
}

namespace {

// The weights are a permutation of the bytes, so equal weights mean equal upper-cased bytes.
constexpr std::array<unsigned char, 256> kUpperWeights = [] {
    // Small and capital letters meet in one number: á upper-cases to Á, so both hold 138. No
    // weight exceeds 255, so the cast loses nothing.
    std::array<unsigned char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = static_cast<unsigned char>(kWeights[kUpper[byte]]);
    return table;
}();

// Each byte's place among the upper-cased weights, from 1: upper-casing leaves fewer than 256 weights, so a
// character fits one byte of a sort key and 0 stays below every character.
struct SortKeyBytes {
    std::array<unsigned char, 256> bytes{};
    unsigned places = 0;
};
constexpr SortKeyBytes kSortKeyBytes = [] {
    // Marks the weights still in use after upper-casing. 60 small letters give theirs up for their
    // capitals', which leaves 196 of 256.
    std::array<bool, 256> used{};
    for (std::size_t byte = 0; byte < used.size(); ++byte)
        used[kUpperWeights[byte]] = true;
    // Numbering the marked weights upwards closes the gaps and keeps the order of compareUpper:
    // with a (135) unused, A (136) gets place 136, and with á (137) unused, Á (138) gets 137.
    std::array<unsigned, 256> place{};
    unsigned next = 0;
    for (std::size_t weight = 0; weight < used.size(); ++weight)
        if (used[weight])
            place[weight] = ++next;
    SortKeyBytes key;
    key.places = next;
    for (std::size_t byte = 0; byte < key.bytes.size(); ++byte)
        key.bytes[byte] = static_cast<unsigned char>(place[kUpperWeights[byte]]);
    return key;
}();
static_assert(kSortKeyBytes.places < 256, "a sort key's byte holds every upper-cased weight above 0");

} // namespace

unsigned char sortKeyByte(unsigned char byte) {
    return kSortKeyBytes.bytes[byte];
}

int compareUpper(unsigned char a, unsigned char b) {
    const int x = kUpperWeights[a], y = kUpperWeights[b];
    return x == y ? 0 : (x < y ? -1 : 1);
}

// Only the blank 0x20 is trimmed, and only at the end; a tab or a leading blank still counts.
int compareCp1252NoCase(const char* a, qsizetype aLength, const char* b, qsizetype bLength) {
    while (aLength > 0 && a[aLength - 1] == ' ')
        --aLength;
    while (bLength > 0 && b[bLength - 1] == ' ')
        --bLength;
    const qsizetype common = aLength < bLength ? aLength : bLength;
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order =
                compareUpper(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])))
            return order;
    }
    // All common characters were equal, so the shorter text is a prefix of the longer and sorts
    // first, just as a sort key padded with 0 would.
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool sameText(const QString& a, const QString& b) {
    const QByteArray x = toCp1252(a), y = toCp1252(b);
    return compareCp1252NoCase(x.constData(), x.size(), y.constData(), y.size()) == 0;
}

bool beginsWithText(const QString& value, const QString& prefix) {
    if (value.size() < prefix.size())
        return false;
    // Nothing past the prefix's length can matter, so only the head of `value` is encoded. With an
    // empty prefix the loop has nothing to refuse and the answer is true.
    const QByteArray x = toCp1252(value.left(prefix.size())), y = toCp1252(prefix);
    for (qsizetype i = 0; i < y.size(); ++i)
        if (compareUpper(static_cast<unsigned char>(x[i]), static_cast<unsigned char>(y[i])) != 0)
            return false;
    return true;
}

QByteArray upperCp1252(const QByteArray& bytes) {
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        result[i] = static_cast<char>(kUpper[static_cast<unsigned char>(bytes[i])]);
    return result;
}

QString upper(const QString& text) {
    QString result = text;
    for (QChar& ch : result) {
        const char16_t unit = ch.unicode();
        if (QChar::isSurrogate(unit))
            continue;
        const auto byte = static_cast<unsigned char>(toCp1252(static_cast<char32_t>(unit)));
        // A character outside Windows-1252 encodes as '?', which decodes to U+003F and not to
        // `unit`; the round trip tells it from a real question mark.
        if (fromCp1252(byte) != unit)
            continue; // not a Windows-1252 character: left as it is
        // Going through the byte finds capitals that lie far off in Unicode: ÿ U+00FF becomes byte
        // 0xFF, then 0x9F, then U+0178. One character replaces one, so the length stays the same.
        ch = QChar(static_cast<char16_t>(fromCp1252(kUpper[byte])));
    }
    return result;
}

// Case counts, and the arguments cannot be swapped: without `exact`, value "AB01" equals test
// "AB", but value "AB" does not equal test "AB01".
bool textEquals(const QString& value, const QString& test, bool exact) {
    if (exact)
        return value == test;
    return value.startsWith(test);
}

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    // A text of blanks only shrinks to the empty text; blanks inside the text stay.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace tandoril::text
