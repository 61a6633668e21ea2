// Exact decimals: every rounding is half away from zero, so hand-computed totals match to the cent.
#include "platform/text/decimal.h"

#include <cstdlib>
#include <gtest/gtest.h>

using tandoril::text::Decimal;

namespace {

// Checks decimal arithmetic against literals worked out by hand: rounding, products, quotients,
// parsing, width limits and the conversions to integer and double. The helper d() builds operands
// and expected values through parse, and value() throws when parse gives nothing, so a mistyped
// literal stops the test instead of passing as zero. Tables of cases run in loops whose trace
// names the row that failed.
Decimal d(const char* text) {
    return Decimal::parse(QString::fromLatin1(text)).value();
}

} // namespace

TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Case {
        const char* value;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {"2.675", 2, "2.68"},
        {"-2.675", 2, "-2.68"},
        {"0.005", 2, "0.01"},
        {"-0.005", 2, "-0.01"},
        {"0.0049999", 2, "0.00"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"1.00000005", 7, "1.0000001"},
        {"-0.004", 2, "0.00"},
        {"123.4", 2, "123.40"},
        {"99.995", 2, "100.00"},
        // Either side of the 64-bit limit of the units (2^63 units is 922337203.6854775808).
        {"922337203.6854775807", 2, "922337203.69"},
        {"-922337203.6854775808", 2, "-922337203.69"},
        {"922337203.6854775808", 9, "922337203.685477581"},
        {"922337203.685", 2, "922337203.69"},
        {"922337203.684999", 2, "922337203.68"},
        {"123456789012345678.125", 2, "123456789012345678.13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both paths must agree: rounding first and then printing, or letting toString round by
        // itself. A value that rounds to zero loses its sign, so -0.004 at two places prints 0.00.
        EXPECT_EQ(d(c.value).rounded(c.places).toString(c.places), QString::fromLatin1(c.expected));
        EXPECT_EQ(d(c.value).toString(c.places), QString::fromLatin1(c.expected));
    }
}

TEST(Decimal, FromDoubleUsesTheShortestDecimalText) {
    // The binary double nearest 2.675 lies slightly below it, so rounding its exact value would
    // give 2.67; going through the text 2.675 gives 2.68.
    EXPECT_EQ(Decimal::fromDouble(2.675, 2), d("2.68"));
    EXPECT_EQ(Decimal::fromDouble(-2.675, 2), d("-2.68"));
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2), d("0.3"));
    // Without a number of places the result keeps seven decimals, so the eighth one, a 2, is
    // dropped here.
    EXPECT_EQ(Decimal::fromDouble(1234.56789012), d("1234.5678901"));
    EXPECT_EQ(Decimal::fromDouble(1.0 / 0.0), Decimal());
}

TEST(Decimal, ProductsAndQuotients) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;
        const char* quotient;
    };
    const Case cases[] = {
        // amount x rate, then rounded to the cent
        {"1250.55", "3.7215000", "4653.9218250", "336.0338573156"},
        {"-100.00", "3.3335", "-333.35", "-29.9985000750"},
        {"0.01", "0.5", "0.005", "0.02"},
        {"1", "3", "3", "0.3333333333"},
        {"2", "3", "6", "0.6666666667"},
        {"-2", "3", "-6", "-0.6666666667"},
        {"0.00000000005", "1", "0.0000000001", "0.0000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(d(c.a) * d(c.b), d(c.product));
        // Results carry ten decimals with the last one rounded: 2 / 3 ends in 7, and -2 / 3 has
        // the same digits because halves and more move away from zero on both sides.
        EXPECT_EQ(d(c.a) / d(c.b), d(c.quotient));
    }
    EXPECT_EQ((d("1250.55") * d("3.7215")).amount(), d("4653.92"));
    EXPECT_EQ((d("10.05") * d("0.5")).amount(), d("5.03"));
    // Dividing by zero yields zero and raises no error.
    EXPECT_EQ(d("5") / Decimal(), Decimal());
    // The exact product is 999999999999890000.000000001. Counted in units of ten decimals it is
    // far beyond 64 bits, so the multiplication needs a wider intermediate.
    EXPECT_EQ((d("999999999999.99") * d("999999.9999999")).amount(), d("999999999999890000.00"));
}

TEST(Decimal, ParseAndFormat) {
    EXPECT_EQ(Decimal::parse(QStringLiteral(" 12 ")), Decimal(12));
    EXPECT_EQ(Decimal::parse(QStringLiteral("-0.5")), d("-0.50"));
    EXPECT_EQ(Decimal::parse(QStringLiteral("+.5")), d("0.5"));
    // Blanks are accepted around a number but not between its sign and its digits; group commas
    // and exponents are refused too.
    for (const char* bad : {"", " ", "-", ".", "1,234.50", "1e5", "12a", "1.2.3", "- 5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad)).has_value());
    }
    EXPECT_EQ(Decimal::fromString(QStringLiteral("x")), Decimal());
    EXPECT_EQ(d("12.50").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(d("-12").toString(), QStringLiteral("-12"));
    EXPECT_EQ(d("-0.001").toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(d("1234567.891").toString(2), QStringLiteral("1234567.89"));
    // The fraction is cut off, not rounded: -7.9 gives -7, where rounding would give -8.
    EXPECT_EQ(d("-7.9").toLongLong(), -7);
    EXPECT_DOUBLE_EQ(d("2.675").toDouble(), 2.675);
}

TEST(Decimal, FitsWidth) {
    EXPECT_TRUE(d("99.99").fitsWidth(5, 2));
    EXPECT_FALSE(d("99.995").fitsWidth(5, 2)); // rounds to 100.00
    // The sign and the point take places as well: -99.99 needs six characters, while 99.99 fills
    // the five exactly.
    EXPECT_FALSE(d("-99.99").fitsWidth(5, 2));
    EXPECT_TRUE(d("-9.99").fitsWidth(5, 2));
    EXPECT_TRUE(d("99999").fitsWidth(5, 0));
    EXPECT_FALSE(d("100000").fitsWidth(5, 0));
    EXPECT_TRUE(d("-0.001").fitsWidth(4, 2)); // rounds to 0.00
}

// A book column N17.2 holds 15 whole digits and 2 decimals, nothing rounded away; N12.7 holds 5 and 7.
TEST(Decimal, FitsColumn) {
    const struct {
        const char* value;
        int digits, decimals;
        bool fits;
    } cases[] = {
        {"999999999999999.99", 17, 2, true},
        {"-999999999999999.99", 17, 2, true},
        {"1000000000000000", 17, 2, false},
        {"-1000000000000000.00", 17, 2, false},
        {"10000000000000000000", 17, 2, false},
        {"123456789012345678.25", 17, 2, false},
        {"100.005", 17, 2, false},
        {"100.0050", 17, 2, false},
        {"100.10", 17, 2, true},
        {"0", 17, 2, true},
        {"99999.9999999", 12, 7, true},
        {"100000", 12, 7, false},
        {"3.75123456", 12, 7, false},
        {"12", 2, 0, true},
        {"100", 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Unlike fitsWidth, neither sign nor point uses up a digit here, so both ends of the N17.2
        // range fit. Excess decimals are not rounded away: 100.005 is refused, though 100.10 fits.
        EXPECT_EQ(d(c.value).fitsColumn(c.digits, c.decimals), c.fits);
    }
}

// Beyond the range of a 64-bit integer the whole part is the nearest end of it, never a wrapped value.
TEST(Decimal, ToLongLongDoesNotWrap) {
    EXPECT_EQ(d("9223372036854775807.9").toLongLong(), INT64_MAX);
    EXPECT_EQ(d("10000000000000000000").toLongLong(), INT64_MAX);
    EXPECT_EQ(d("-10000000000000000000").toLongLong(), INT64_MIN);
    EXPECT_EQ(d("-9223372036854775808").toLongLong(), INT64_MIN);
}

// toDouble is the double nearest the decimal, the one its text reads as, on both sides of the limits where
// it divides instead of reading the text (2^53 cents, 2^53 units) and for fractions of a cent.
TEST(Decimal, ToDoubleIsTheNearestDoubleOfItsText) {
    for (const char* text :
         {"0", "0.01", "-0.01", "2.675", "-1234567.89", "0.1234567", "-3.7120000", "90071992547409.91",
          "90071992547409.92", "-90071992547409.93", "900719.9254740991", "900719.9254740993",
          "123456789012345678.5", "0.0000000001", "99999999999999999.99"}) {
        const Decimal value = Decimal::fromString(QString::fromLatin1(text));
        const QByteArray written = value.toString(Decimal::kScale).toLatin1();
        // EXPECT_EQ asks for the identical double, without the tolerance of EXPECT_DOUBLE_EQ, so
        // an error in the last bit fails.
        EXPECT_EQ(value.toDouble(), std::strtod(written.constData(), nullptr)) << text;
    }
}
