// The ESWIN collation: the order of every byte is pinned here, as index order and comparisons depend on it.
#include "platform/text/collation.h"

#include "platform/text/cp1252.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace tandoril::text;

namespace {

QByteArray cp(const char* latin1) {
    return QByteArray(latin1);
}

} // namespace

TEST(Collation, WeightsArePermutationSoOnlyIdenticalTextsAreEqual) {
    std::set<unsigned short> weights;
    for (int b = 0; b < 256; ++b)
        weights.insert(eswinWeight(static_cast<unsigned char>(b)));
    EXPECT_EQ(weights.size(), 256u);
}

TEST(Collation, LetterOrder) {
    // Symbols, then digits, then letters; lower case right before its upper case; accented vowels after
    // the plain vowel; Ü with U; Ñ after N and before O.
    const QByteArray expected = cp(" -/09"
                                   "aA\xE1\xC1\xE0\xC0\xE2\xC2\xE4\xC4"
                                   "bBcC\xE7\xC7"
                                   "eE\xE9\xC9"
                                   "iI\xED\xCD"
                                   "nN\xF1\xD1"
                                   "oO\xF3\xD3"
                                   "uU\xFA\xDA\xFC\xDC"
                                   "zZ");
    QByteArray shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), [](char a, char b) {
        return eswinWeight(static_cast<unsigned char>(a)) < eswinWeight(static_cast<unsigned char>(b));
    });
    EXPECT_EQ(shuffled, expected);
}

TEST(Collation, UpperCaseKeepsTheAccent) {
    EXPECT_EQ(upperCp1252(cp("a\xE1\xF1\xFC\xFF\x9A z9")), cp("A\xC1\xD1\xDC\x9F\x8A Z9"));
    EXPECT_EQ(upper(QStringLiteral("ñandú \u0142")), QStringLiteral("ÑANDÚ \u0142"));
}

TEST(Collation, CompareTexts) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"10", "101", -1},    // a prefix sorts first
        {"10  ", "101 ", -1}, // the blank sorts before digits
        {"9", "A", -1},       // digits before letters
        {"NU\xD1"
         "EZ",
         "NUNEZ", 1}, // Ñ after N
        {"NU\xD1"
         "EZ",
         "NUOEZ", -1}, // and before O
        {"\xC1LVAREZ", "ALVAREZ", 1},
        {"\xC1LVAREZ", "BLANCO", -1},
        {"abc", "abc", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(compareCp1252(cp(c.a), cp(c.b)), c.expected);
        EXPECT_EQ(compareCp1252(cp(c.b), cp(c.a)), -c.expected);
    }
    EXPECT_EQ(compare(QStringLiteral("Peña"), QStringLiteral("Pena")), 1);
    EXPECT_NE(compare(QStringLiteral("\u0141"), QStringLiteral("\u0142")), 0);
}

TEST(Collation, TextEquality) {
    struct Case {
        const char* value;
        const char* test;
        bool exact;
        bool expected;
    };
    const Case cases[] = {
        {"Banco     ", "Banco", false, true},     {"Banco     ", "Banco     ", false, true},
        {"Banco", "Banco     ", false, false},    {"Bancos    ", "Banco     ", false, false},
        {"Banco     ", "", false, true},          {"Banco     ", "Banco", true, false},
        {"Banco     ", "Banco     ", true, true}, {"banco", "Banco", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.test);
        EXPECT_EQ(textEquals(QString::fromLatin1(c.value), QString::fromLatin1(c.test), c.exact), c.expected);
    }
}

// Codes compared as the books compare them: case and trailing blanks left out, accents kept.
TEST(Collation, CodesComparedAsTheBooksCompareThem) {
    EXPECT_TRUE(sameText(QStringLiteral("ab01"), QStringLiteral("AB01      ")));
    EXPECT_TRUE(sameText(QStringLiteral("ñandú "), QStringLiteral("ÑANDÚ")));
    EXPECT_FALSE(sameText(QStringLiteral("AB01"), QStringLiteral("AB02")));
    EXPECT_FALSE(sameText(QStringLiteral(" AB01"), QStringLiteral("AB01")));
    EXPECT_FALSE(sameText(QStringLiteral("NANDU"), QStringLiteral("ÑANDÚ")));
    EXPECT_TRUE(beginsWithText(QStringLiteral("AB01      "), QStringLiteral("ab")));
    EXPECT_TRUE(beginsWithText(QStringLiteral("AB01"), QString()));
    EXPECT_FALSE(beginsWithText(QStringLiteral("AB"), QStringLiteral("ab0")));
    EXPECT_FALSE(beginsWithText(QStringLiteral("AC01"), QStringLiteral("ab")));
}
