// The chart's arithmetic: colour shades, axis rounding, its own sine and cosine, pie slices and the value
// pictures. Each table pins results worked out by hand from the rules of the chart.
#include "output/tgraph_colors.h"
#include "output/tgraph_math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace tandoril::output;

namespace {
// kNaN serves here only as an input: NaN equals nothing, itself included, so EXPECT_EQ could not
// confirm it as a result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(TGraphColors, HslConversionsAndShades) {
    struct Case {
        Rgb rgb;
        Hsl hsl;
    };
    // Hue, saturation and lightness run from 0 to 239 and fractions are cut, not rounded: red's
    // lightness is 119.5 and becomes 119, navy's hue is 240 / 360 * 239 = 159.3 and becomes 159.
    const Case toHsl[] = {
        {{255, 0, 0}, {0, 239, 119}},    {{0, 0, 0}, {0, 0, 0}},        {{255, 255, 255}, {0, 0, 239}},
        {{0, 128, 128}, {119, 239, 59}}, {{0, 0, 128}, {159, 239, 59}}, {{128, 0, 0}, {0, 239, 59}},
    };
    for (const Case& c : toHsl) {
        // The trace names the row in a failure message, and EXPECT lets the remaining rows run.
        SCOPED_TRACE(testing::Message() << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue);
        EXPECT_EQ(RGB2HSL(c.rgb.red, c.rgb.green, c.rgb.blue), c.hsl);
    }
    // A negative red is a whole colour number.
    EXPECT_EQ(RGB2HSL(-8421376), (Hsl{119, 239, 59}));

    // The way back is not exact: lightness 119 of 239 gives 119 / 239 * 2 * 255 = 253.9, cut to
    // 253, so pure red does not return as 255.
    EXPECT_EQ(HSL2RGB(0, 239, 119), (Rgb{253, 0, 0}));
    EXPECT_EQ(HSL2RGB(0, 0, 239), (Rgb{255, 255, 255}));
    EXPECT_EQ(HSL2RGB(119, 239, 44), (Rgb{0, 93, 92}));

    struct Shade {
        int color;
        int n;
        int expected;
    };
    // The shade is taken off the lightness, which stops at 0. Teal has lightness 59, and 59 - 15 =
    // 44 gives the {0, 93, 92} checked above; white goes from 239 to 224, and 224 / 239 * 255 is
    // cut to 238; navy would reach 59 - 100 and ends black.
    const Shade shades[] = {
        {8421376, 15, colorNumber({0, 93, 92})},      // teal: a darker teal
        {16777215, 15, colorNumber({238, 238, 238})}, // white: a light grey
        {0, 15, 0},                                   // below black stays black
        {8388608, 100, 0},                            // navy lowered past black
    };
    for (const Shade& s : shades) {
        SCOPED_TRACE(testing::Message() << s.color << " by " << s.n);
        EXPECT_EQ(ClrShadow(s.color, s.n), s.expected);
    }

    // Lightening moves each channel towards 255 by its remaining distance: with 100, a channel at
    // 0 gains 100 but one at 128 gains only 127 * 100 / 255, about 50. So 255 turns black into
    // white and 0 changes nothing.
    EXPECT_EQ(lightenColor(0, 255), 16777215);
    EXPECT_EQ(lightenColor(8421376, 100), colorNumber({100, 178, 178}));
    EXPECT_EQ(lightenColor(8421376, 0), 8421376);
}

TEST(TGraphMath, AxisTopRoundsToQuartersOfTheLeadingPower) {
    struct Case {
        double value;
        double top;
    };
    // The top is the next quarter of the value's power of ten, sign ignored: 520 is 5.2 hundreds
    // and goes up to 5.25, 99 is 9.9 tens and goes up to 10. Values already on a quarter stay, and
    // NaN or infinity gives 0.
    const Case cases[] = {
        {500, 500}, {520, 525}, {560, 575},  {590, 600},     {0.3, 0.3}, {-520, 525},
        {120, 125}, {30, 30},   {7.1, 7.25}, {99, 100},      {1, 1},     {1e15, 1e15},
        {0, 0},     {kNaN, 0},  {kInf, 0},   {1e-40, 1e-40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(DETMAXVAL(c.value), c.top, 1e-9 * std::max(1.0, c.top));
    }
}

// The value axis: a round step and ends that hold every value, in at most five steps of four ranges.
TEST(TGraphMath, ValueAxisOnARoundStep) {
    struct Case {
        double highest, lowest, smallest;
        double step, top, bottom;
    };
    // The step is the smallest round one that needs at most five steps, counted separately above
    // and below zero. For 152300 and -4985, 25000 would take seven up and one down, so 50000 is
    // used with four and one. Even a tiny negative costs a whole step, as in the last row.
    const Case cases[] = {
        {120, -30, 0, 50, 150, -50},
        {152300, -4985, 1, 50000, 200000, -50000},
        {112000, -29839, 1, 50000, 150000, -50000},
        {0, -29839, 1, 10000, 0, -30000},
        {98, 0, 0.01, 20, 100, 0},
        {2, 0, 1, 1, 2, 0}, // the labels show whole units: no step of 0.5
        {0.3, -0.05, 0.01, 0.1, 0.3, -0.1},
        {0, 0, 1, 0, 0, 0},
        {1e308, -1e300, 0, 2.5e307, 1e308, -2.5e307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highest << " " << c.lowest);
        const ValueAxis axis = valueAxis(c.highest, c.lowest, 4, c.smallest);
        EXPECT_DOUBLE_EQ(axis.step, c.step);
        EXPECT_DOUBLE_EQ(axis.top, c.top);
        EXPECT_DOUBLE_EQ(axis.bottom, c.bottom);
    }
}

TEST(TGraphMath, SineAndCosineOfTheChart) {
    struct Case {
        double angle;
        double sine;
        double cosine;
    };
    // The tight tolerance pins the chart's six-decimal 0.866025, not the exact root of 3 over 2.
    const Case cases[] = {
        {30, 0.5, 0.866025}, {210, -0.5, -0.866025}, {120, 0.866025, -0.5}, {-60, -0.866025, 0.5},
        {90, 1, 0},          {180, 0, -1},           {390, 0.5, 0.866025},  {-30, -0.5, 0.866025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(SIN(c.angle), c.sine, 1e-12);
        EXPECT_NEAR(COS(c.angle), c.cosine, 1e-12);
    }
    // With true as second argument the angle is in radians; PI() / 6 is 30 degrees.
    EXPECT_NEAR(SIN(PI() / 6, true), 0.5, 1e-12);
    // The sweep covers just over two turns each way. Its tolerance is wider because 0.866025 alone
    // is already 4e-7 away from the library's value.
    for (double a = -725; a <= 725; a += 7.3) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(SIN(a), std::sin(a * std::numbers::pi / 180), 2e-6);
        EXPECT_NEAR(COS(a), std::cos(a * std::numbers::pi / 180), 2e-6);
    }
    EXPECT_EQ(SIN(kNaN), 0);

    // Quadrants count from 1, so starting at 0 shows that the call writes its result. A negative
    // angle within one turn is returned as it is, but its quadrant is that of the equivalent
    // positive angle: -100 is 260, in the third.
    int quadrant = 0;
    EXPECT_DOUBLE_EQ(ANGLE360(370, false, quadrant), 10);
    EXPECT_EQ(quadrant, 1);
    EXPECT_DOUBLE_EQ(ANGLE360(-100, false, quadrant), -100);
    EXPECT_EQ(quadrant, 3);
    EXPECT_DOUBLE_EQ(ANGLE360(725.5, false, quadrant), 5.5);
    EXPECT_EQ(quadrant, 1);
}

TEST(TGraphMath, CountPointGoesClockwiseFromTheTop) {
    // The unequal sides tell the two radii apart: 90 degrees must move 100 across from the centre
    // (100, 50), and 180 degrees 50 down, as y grows downwards.
    const QRectF box(0, 0, 200, 100);
    const struct {
        double angle;
        QPointF point;
    } cases[] = {{0, {100, 0}},  {90, {200, 50}}, {180, {100, 100}},
                 {270, {0, 50}}, {-90, {0, 50}},  {450, {200, 50}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const QPointF p = CountPoint(box, c.angle);
        EXPECT_NEAR(p.x(), c.point.x(), 1e-3);
        EXPECT_NEAR(p.y(), c.point.y(), 1e-3);
    }
}

TEST(TGraphMath, PieSlicesKeepTheirPositionAndSkipZeros) {
    const std::vector<PieSlice> halves = pieSlices({50, 0, 50}, 0);
    // ASSERT stops the test here if the count is wrong, before the slices are indexed.
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].position, 1);
    EXPECT_DOUBLE_EQ(halves[0].start, 0);
    EXPECT_DOUBLE_EQ(halves[0].size, 180);
    EXPECT_EQ(halves[1].position, 3);
    EXPECT_DOUBLE_EQ(halves[1].start, 180);
    EXPECT_DOUBLE_EQ(halves[1].size, 180);

    // A negative value takes the size of its amount and keeps its sign.
    const std::vector<PieSlice> mixed = pieSlices({-30, 10}, 0);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_DOUBLE_EQ(mixed[0].size, 270);
    EXPECT_DOUBLE_EQ(mixed[0].value, -30);
    EXPECT_DOUBLE_EQ(mixed[1].start, 270);

    EXPECT_TRUE(pieSlices({0, 0}, 0).empty());
    EXPECT_TRUE(pieSlices({}, 0).empty());
    // The two finite values add up to more than a double can hold, yet each must still get half
    // the circle. NaN and infinity are left out like zeros, without shifting the positions of the
    // others.
    const std::vector<PieSlice> odd = pieSlices({kNaN, 1e308, kInf, 1e308}, 0);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].position, 2);
    EXPECT_DOUBLE_EQ(odd[0].size, 180);
    EXPECT_EQ(odd[1].position, 4);
}

TEST(TGraphMath, ValuePictures) {
    struct Case {
        double value;
        const char* picture;
        const char* text;
    };
    // Results are padded on the left to the picture's length. Ties round away from zero, so 0.125,
    // which a double holds exactly, gives 0.13; a negative that rounds to zero loses its sign; NaN
    // fills the picture with stars.
    const Case cases[] = {
        {31.25, "999,999.99", "     31.25"},
        {1234, "9,999,999", "    1,234"},
        {-1234, "9,999,999", "   -1,234"},
        {0, "9,999,999", "        0"},
        {-0.001, "999,999.99", "      0.00"},
        {68.75, "9,999,999", "       69"},
        {0.125, "999.99", "  0.13"},
        {33.333, "999", " 33"},
        {1e12, "9,999,999", "1,000,000,000,000"}, // too wide: shown whole, grouped alike
        {-999, "999", "-999"},
        {-12345678, "9,999,999", "-12,345,678"},
        {-123456789.12, "999,999.99", "-123,456,789.12"},
        {kNaN, "999", "***"},
        {1234567, "9,999,999", "1,234,567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.picture);
        EXPECT_EQ(formatPicture(c.value, QString::fromLatin1(c.picture)), QString::fromLatin1(c.text));
    }
}
