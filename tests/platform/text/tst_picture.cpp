// The pictures of the grids: numbers in their template (zero blank under "@Z", group separators only
// between digits, the sign beside the leading digit, a zero integer part left out when the template has no
// place for it, a number too wide for its template shown whole in the template widened to the left,
// templates of any length), text under "@!" and masks, dates as
// dd/mm/yyyy and logicals as S or N.
#include "platform/text/picture.h"
#include "platform/text/picturecases.h"

#include <gtest/gtest.h>

using namespace tandoril::text;

TEST(Picture, SharedCases) {
    for (const auto& c : tandoril::testing::pictureCases()) {
        SCOPED_TRACE(std::string(c.picture) + " -> " + c.shown);
        const Value held = tandoril::testing::heldValue(c);
        const FieldShape field = tandoril::testing::kCaseNumberField;
        EXPECT_EQ(formatValue(held, QString::fromLatin1(c.picture), field), QString::fromUtf8(c.shown));
        EXPECT_EQ(formatValue(held, {}, field), QString::fromUtf8(c.exported ? c.exported : c.shown));
    }
}

TEST(Picture, Numbers) {
    struct Case {
        const char* value;
        const char* picture;
        const char* expected;
    };
    const Case cases[] = {
        {"1234567.891", "@Z 999,999,999.99", "  1,234,567.89"},
        {"0", "@Z 999,999,999.99", "              "},
        {"0.004", "@Z 999,999,999.99", "              "},
        {"0", "999,999,999.99", "          0.00"},
        {"0.5", "999,999,999.99", "          0.50"},
        {"-1234.5", "@Z 999,999,999.99", "     -1,234.50"},
        {"-0.004", "999.99", "  0.00"},
        {"999.5", "@Z 999,999,999", "      1,000"},
        {"2250", "@Z 999,999,999", "      2,250"},
        {"-123", "9,999", " -123"},
        {"-1234", "9,999", "-1,234"}, // too wide: the template grows to the left, grouping kept
        {"1000000000", "@Z 999,999,999.99", "1,000,000,000.00"},
        {"-123456789.12", "@Z 99,999,999.99", "-123,456,789.12"},
        {"-99999999.99", "99,999,999.99", "-99,999,999.99"}, // only the sign lacks a place
        {"1234567", "99999", "1234567"},                     // a template without groups
        {"12345678901.25", "@Z 9999,999,999.99", "12,345,678,901.25"},
        {"1234567890.25", "@Z 9999,999,999.99", "1234,567,890.25"},
        {"3.7515", "99.999", " 3.752"},
        {"42", "99999", "   42"},
        {"1234.5", "", "      1235"},
        {"0.004", ".99", ".00"},
        {"1.5", ".99", "1.50"},
        {"0", "@Z .99", "   "},
        {"0.123456789012", ".999999999999", ".123456789000"}, // places past the number's own show zeros
        {"7", "!!!!", "         7"},                          // no digit places: the field's plain form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " | " + c.picture);
        EXPECT_EQ(
            formatNumber(Decimal::fromString(QString::fromLatin1(c.value)), QString::fromLatin1(c.picture)),
            QString::fromLatin1(c.expected));
    }
    // Without a template the field's width and decimals apply; a width of 0 takes what the number needs.
    EXPECT_EQ(formatNumber(Decimal::fromString("600"), u"", 17, 2), QStringLiteral("           600.00"));
    EXPECT_EQ(formatNumber(Decimal(0), u"@Z", 6, 2), QStringLiteral("      "));
    EXPECT_EQ(formatNumber(Decimal::fromString("123456.5"), u"", 0, 2), QStringLiteral("123456.50"));
    EXPECT_EQ(formatNumber(Decimal::fromString("-123456789.12"), u"", 10, 2),
              QStringLiteral("-123456789.12"));
    EXPECT_EQ(numberText(Decimal::fromString("-2.5"), 8, 2), QStringLiteral("   -2.50"));
    EXPECT_EQ(numberText(Decimal::fromString("123456"), 5, 0), QStringLiteral("*****"));
}

TEST(Picture, TextAndDates) {
    EXPECT_EQ(formatText(QStringLiteral("caña Ñandú"), u"@!"), QStringLiteral("CAÑA ÑANDÚ"));
    EXPECT_EQ(formatText(QStringLiteral("abcdef"), u"!!!!"), QStringLiteral("ABCD"));
    EXPECT_EQ(formatText(QStringLiteral("5"), u"99"), QStringLiteral("5 "));
    EXPECT_EQ(formatText(QStringLiteral("0712"), u"99/99"), QStringLiteral("07/12"));
    EXPECT_EQ(formatText(QStringLiteral("Caja  "), u""), QStringLiteral("Caja  "));
    EXPECT_EQ(formatValue(QDate(2024, 6, 30), u"99/99/99"), QStringLiteral("30/06/2024"));
    EXPECT_EQ(formatDate(QDate()), QStringLiteral("  /  /    "));
    EXPECT_EQ(formatLogical(true), QStringLiteral("S"));
}

// An amount typed into a numeric field: the sign taken, the point leading to the decimals, rounded half
// away from zero to the picture's decimals; digits never joined: a comma as the decimal mark, commas out of
// their groups of three, a second point are refused, and so is a number wider than the picture, typed so
// or once rounded.
TEST(Picture, ReadingTypedAmounts) {
    using S = TypedAmount::Status;
    struct Case {
        const char* typed;
        const char* picture;
        S status;
        const char* value;
    };
    const Case cases[] = {
        {"-500.75", "999,999,999", S::Ok, "-501"},
        {"500.5", "999,999,999", S::Ok, "501"},
        {"-0.5", "999,999,999", S::Ok, "-1"},
        {"2.49", "999,999,999", S::Ok, "2"},
        {"1,234,567", "999,999,999", S::Ok, "1234567"},
        {"1234567", "999,999,999", S::Ok, "1234567"},
        {"999,999,999", "999,999,999", S::Ok, "999999999"},
        {"+12", "999,999,999", S::Ok, "12"},
        {"  ", "999,999,999", S::Ok, "0"},
        {".5", "@Z 999,999,999.99", S::Ok, "0.5"},
        {"5.", "@Z 999,999,999.99", S::Ok, "5"},
        {"-500.75", "@Z 999,999,999.99", S::Ok, "-500.75"},
        {"1,234.565", "@Z 999,999,999.99", S::Ok, "1234.57"},
        {"-0.005", "@Z 999,999,999.99", S::Ok, "-0.01"},
        {"000001", "999", S::Ok, "1"},
        {"1.234,5", "999,999,999", S::Malformed, "0"},
        {"1.234,5", "@Z 999,999,999.99", S::Malformed, "0"},
        {"12,34", "999,999,999", S::Malformed, "0"},
        {"1,2345", "999,999,999", S::Malformed, "0"},
        {",123", "999,999,999", S::Malformed, "0"},
        {"1.2.3", "@Z 999,999,999.99", S::Malformed, "0"},
        {"5-", "999,999,999", S::Malformed, "0"},
        {"-", "999,999,999", S::Malformed, "0"},
        {"1 000", "999,999,999", S::Malformed, "0"},
        {"1234567890", "999,999,999", S::TooWide, "0"},
        {"-1,000,000,000", "999,999,999", S::TooWide, "0"},
        {"999999999.49", "999,999,999", S::Ok, "999999999"},
        {"999999999.5", "999,999,999", S::RoundsPast, "0"},
        {"-999,999,999.5", "999,999,999", S::RoundsPast, "0"},
        {"999,999,999.995", "@Z 999,999,999.99", S::RoundsPast, "0"},
        {"99.9995", "99.999", S::RoundsPast, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " | " + c.picture);
        const QString typed = QString::fromLatin1(c.typed), picture = QString::fromLatin1(c.picture);
        const TypedAmount read = readTypedAmount(typed, picture);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.value, Decimal::fromString(QString::fromLatin1(c.value)));
        EXPECT_EQ(typedAmountRefusal(read, typed, picture).isEmpty(), c.status == S::Ok);
    }
    EXPECT_EQ(amountFieldText(Decimal(-501), u"999,999,999"), QStringLiteral("-501"));
    EXPECT_EQ(amountFieldText(Decimal(0), u"@Z 999,999,999.99"), QStringLiteral("0.00"));
    EXPECT_EQ(amountFieldText(Decimal::fromString("1234567.5"), u"@Z 999,999,999.99"),
              QStringLiteral("1,234,567.50"));
}
