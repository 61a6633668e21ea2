// Windows-1252 conversion: every byte survives a round trip, and what the code page lacks becomes '?'.
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

using namespace tandoril::text;

// Converts bytes to text and back and compares both directions with fixed pairs: the 256 byte
// values as one array, then single characters, then a mixed string in which each character outside
// the code page costs exactly one '?', even an emoji that QString stores as two units.
TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Cp1252, MapsTheWindowsRangeAndRefusesTheRest) {
    struct Case {
        char32_t unicode;
        unsigned char byte;
    };
    const Case cases[] = {
        {U'A', 'A'},       {U'\u00F1', 0xF1}, {U'\u00D1', 0xD1}, {U'\u20AC', 0x80},
        {U'\u201C', 0x93}, {U'\u0178', 0x9F}, {U'\u0160', 0x8A}, {U'\u0081', 0x81},
        {U'\u009D', 0x9D}, {U'\u0080', '?'},  {U'\u0141', '?'},  {U'\U0001F600', '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.unicode));
        EXPECT_EQ(static_cast<unsigned char>(toCp1252(c.unicode)), c.byte);
        // A refused character has no way back: the byte '?' stands for the question mark itself,
        // so only mapped pairs are read in reverse.
        if (c.byte != '?') {
            EXPECT_EQ(fromCp1252(c.byte), c.unicode);
        }
    }
}

TEST(Cp1252, TextWithCharactersOutsideTheCodePage) {
    const QString text = QStringLiteral("Año \u20AC \u0141\U0001F600");
    EXPECT_EQ(toCp1252(text), QByteArray("A\xF1o \x80 ??"));
    EXPECT_EQ(fromCp1252(QByteArray("A\xF1o \x80")), QStringLiteral("Año \u20AC"));
}
