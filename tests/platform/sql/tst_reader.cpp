// The readers' quick conversion of floating values gives exactly the decimal of the shortest text of the
// double rounded to 7 places, the rule every floating value of a file company follows: on halves, on values
// a hair off a half, on amounts, on large and tiny magnitudes and on a sweep of random values.

#include "platform/sql/reader_p.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using tandoril::sql::detail::numberFromDouble;
using tandoril::text::Decimal;

namespace {

void expectSameAsText(double value) {
    EXPECT_EQ(numberFromDouble(value), Decimal::fromDouble(value))
        << std::hexfloat << value << " " << qPrintable(Decimal::fromDouble(value).toString(7));
}

} // namespace

TEST(NumberFromDouble, EqualsTheRoundedShortestText) {
    const double cases[] = {0.0,
                            -0.0,
                            0.1 + 0.2,
                            2.675,
                            1.23456785,
                            -1.23456785,
                            0.00000005,
                            -0.00000005,
                            0.00000015,
                            1.00000005,
                            123456.78,
                            -98765.43,
                            3.14159265358,
                            1e-300,
                            -1e-12,
                            4.5e8,
                            9.007e8,
                            1e15,
                            -1e17,
                            12.499999995,
                            0.000000049999,
                            0.1234567499999,
                            7.0,
                            std::nextafter(0.00000005, 1.0),
                            std::nextafter(0.00000005, 0.0)};
    for (const double value : cases)
        expectSameAsText(value);
    EXPECT_EQ(numberFromDouble(1.23456789), Decimal::fromString(QStringLiteral("1.2345679")));
    EXPECT_EQ(numberFromDouble(0.1 + 0.2), Decimal::fromString(QStringLiteral("0.3")));

    std::mt19937_64 random(15);
    std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::uniform_int_distribution<int> exponent(-12, 18);
    for (int i = 0; i < 20000; ++i) {
        expectSameAsText(double(cents(random)) / 100);
        expectSameAsText(real(random));
        expectSameAsText(real(random) * std::pow(10.0, exponent(random)));
        // Exactly on or next to a half at the eighth decimal.
        const double half = (double(cents(random) / 100) * 10 + 5) / 1e8;
        expectSameAsText(half);
        expectSameAsText(std::nextafter(half, 1e300));
        if (::testing::Test::HasFailure())
            break;
    }
}
