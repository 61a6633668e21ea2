/*
 * Does the chart's arithmetic: angles and ellipse points, axis scales, pie slices and numbers as
 * text. SIN and COS share sineSize, which reduces the angle through ANGLE360 and hands back the
 * quadrant from which each caller picks its sign; CountPoint builds on both. formatPicture first
 * tries the picture as given and retries with a widened one when the digits or the sign do not
 * fit. Values that are not finite are caught early, so they do not spread into coordinates or
 * sums.
 */
#include "output/tgraph_math.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tandoril::output {
namespace {

double round6(double value) {
    return std::round(value * 1.0e6) / 1.0e6;
}

// |sin| of the angle by the chart's series: halve until tiny, sum the series, double back up with
// sin 2x = 2 sin x cos x (which gives the size of the sine whatever the quadrant).
double sineSize(double angle, bool inRadians, int& quadrant) {
    const double reduced = ANGLE360(angle, inRadians, quadrant);
    double x = std::abs(inRadians ? reduced : DEGTORAD(reduced));
    int halvings = 0;
    // Below 0.001 the series needs only a few terms. 90 degrees (1.5708) is halved 11 times, to
    // about 0.00077, and the loop after the series doubles as often.
    while (x >= 0.001) {
        x /= 2;
        ++halvings;
    }
    double term = x;
    double sum = x;
    double previous = 0;
    int n = 1;
    do {
        previous = sum;
        // Each term comes from the one before it, which avoids computing powers and factorials
        // separately.
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1));
        sum += term;
        ++n;
    } while (std::abs(sum - previous) >= 1e-10);
    double s = sum;
    for (int i = 0; i < halvings; ++i)
        s = 2 * s * std::sqrt(std::max(0.0, 1 - s * s));
    return std::abs(s);
}

} // namespace

double PI() {
    return 3.1415926536;
}
double RADTODEG(double radians) {
    return 180 * radians / PI();
}
double DEGTORAD(double degrees) {
    return degrees * PI() / 180;
}
int SIGNO(double value) {
    return value < 0 ? -1 : 1;
}

// Works in degrees and converts back at the end when given radians. The quadrant comes from the
// whole degrees: 450 gives quadrant 2 and 90, while -30 gives 5 - 1 = 4 and stays -30.
double ANGLE360(double angle, bool inRadians, int& quadrant) {
    quadrant = 1;
    if (!std::isfinite(angle))
        return 0;
    const double sign = angle < 0 ? -1 : 1;
    const double degrees = std::abs(inRadians ? RADTODEG(angle) : angle);
    const double whole = std::floor(degrees);
    const double fraction = degrees - whole;
    quadrant = static_cast<int>(std::fmod(std::floor(whole / 90), 4)) + 1;
    if (sign < 0)
        quadrant = 5 - quadrant;
    double result = std::fmod(whole, 360) + fraction;
    if (inRadians)
        result = DEGTORAD(result);
    return sign * result;
}

double SIN(double angle, bool inRadians) {
    if (!std::isfinite(angle))
        return 0;
    int quadrant = 1;
    const double size = round6(sineSize(angle, inRadians, quadrant));
    // sineSize returns only a size; the sine is negative in quadrants 3 and 4.
    return quadrant >= 3 ? -size : size;
}

double COS(double angle, bool inRadians) {
    if (!std::isfinite(angle))
        return 1;
    int quadrant = 1;
    // The cosine's size follows from the sine and its sign from quadrants 2 and 3: 120 degrees has
    // sine 0.866 in quadrant 2, which gives -0.5.
    const double sine = sineSize(angle, inRadians, quadrant);
    const double size = round6(std::sqrt(std::max(0.0, 1 - sine * sine)));
    return quadrant == 2 || quadrant == 3 ? -size : size;
}

double DETMAXVAL(double value) {
    const double size = std::abs(value);
    if (!(size > 0) || !std::isfinite(size))
        return 0;
    // A small allowance keeps binary fractions (0.3 / 0.1 = 2.9999...) on their decimal side.
    constexpr double allowance = 1e-9;
    double power = 1e9;
    // Looks for the leading power of ten from 10^9 downwards. Larger values stay at 10^9 with a
    // whole part of several digits, and sizes still below one after 40 steps are returned
    // unrounded.
    for (int i = 0; i < 40 && std::floor(size / power + allowance) < 1; ++i)
        power /= 10;
    const double ratio = size / power;
    const double whole = std::floor(ratio + allowance);
    if (whole < 1)
        return size;
    double fraction = ratio - whole;
    if (fraction < allowance)
        fraction = 0;
    // A fraction above three quarters keeps this 1 and so moves to the next whole step: 480 is 4.8
    // hundreds and becomes 500.
    double quarter = 1;
    if (fraction == 0)
        quarter = 0;
    else if (fraction <= 0.25 + allowance)
        quarter = 0.25;
    else if (fraction <= 0.5 + allowance)
        quarter = 0.5;
    else if (fraction <= 0.75 + allowance)
        quarter = 0.75;
    return (whole + quarter) * power;
}

QPointF CountPoint(const QRectF& rect, double angle) {
    if (!std::isfinite(angle))
        angle = 0;
    angle = std::fmod(angle, 360);
    if (angle < 0)
        angle += 360;
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    // Adding the sine to the column and subtracting the cosine from the row puts 0 at the top and
    // turns clockwise: 90 degrees on a 100 by 60 rectangle at the origin gives column 100, row 30.
    return {rect.left() + rx + rx * SIN(angle), rect.top() + ry - ry * COS(angle)};
}

std::vector<PieSlice> pieSlices(const QList<double>& values, double startAngle) {
    // Sizes are shares of the largest value first, so that huge amounts do not overflow the total.
    double largest = 0;
    for (const double value : values)
        if (std::isfinite(value))
            largest = std::max(largest, std::abs(value));
    std::vector<PieSlice> slices;
    if (largest == 0)
        return slices;
    double total = 0;
    for (const double value : values)
        if (std::isfinite(value))
            total += std::abs(value) / largest;
    double angle = std::isfinite(startAngle) ? startAngle : 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double value = values[i];
        // Skipped values still use up their position: 5, 0, 5 yields slices 1 and 3.
        if (!std::isfinite(value) || value == 0)
            continue;
        // The size ignores the sign, which the slice's value keeps: 1 and -3 give shares of 1/3
        // and 1 in a total of 4/3, hence 90 and 270 degrees.
        const double size = std::abs(value) / largest * 360 / total;
        slices.push_back({static_cast<int>(i) + 1, value, angle, size});
        // Starts are not wrapped and may pass 360; CountPoint and pieLabelOffsets reduce their
        // angles themselves.
        angle += size;
    }
    return slices;
}

PieLabelOffsets pieLabelOffsets(double middleAngle, bool threeD) {
    // The angle is wrapped into 0 to 360 first, because the bands below test only their upper
    // limits, in rising order.
    double m = std::isfinite(middleAngle) ? std::fmod(middleAngle, 360) : 0;
    if (m < 0)
        m += 360;
    const double lower = threeD ? 25 : 5;
    if (m < 20)
        return {5, 20, -8, 0};
    if (m < 45)
        return {25, 20, -5, 0};
    if (m < 90)
        return {25, 40, -5, -5};
    if (m < 135)
        return {15, 25, lower, -20};
    if (m < 180)
        return {25, 20, lower, -20};
    if (m < 225)
        return {-15, 10, lower, -20};
    if (m < 270)
        return {-15, -20, lower, -20};
    if (m < 315)
        return {-20, 0, -5, 0};
    return {-20, 0, -8, 0};
}

namespace {

// The digits placed in the whole part of a picture from the right, its other characters kept between
// digits, the sign just before the first digit; nothing when they do not fit.
std::optional<QString> placeWhole(const QString& wholeDigits, bool negative, const QString& wholePicture) {
    QString whole(wholePicture.size(), QLatin1Char(' '));
    qsizetype next = wholeDigits.size() - 1;
    bool signPending = negative;
    // Once the digits run out, the sign takes the next place, even a comma's: -12 in "9,999"
    // becomes "  -12", and -123 becomes " -123".
    for (qsizetype i = wholePicture.size() - 1; i >= 0; --i) {
        if (next >= 0) {
            if (wholePicture[i] == QLatin1Char('9'))
                whole[i] = wholeDigits[next--];
            else
                whole[i] = wholePicture[i];
        } else if (signPending) {
            whole[i] = QLatin1Char('-');
            signPending = false;
        }
    }
    // Leftover digits or an unplaced sign mean the picture is too narrow, which formatPicture
    // answers by widening it.
    if (next >= 0 || signPending)
        return std::nullopt;
    return whole;
}

// The whole part of a picture widened to the left for `digits` digits and a sign, grouped as the picture
// groups its last digits: "9,999,999" for eight digits and a sign is "999,999,999".
QString widenedWhole(const QString& wholePicture, qsizetype digits, bool negative) {
    const qsizetype comma = wholePicture.lastIndexOf(QLatin1Char(','));
    const qsizetype group = comma < 0 ? 0 : wholePicture.mid(comma + 1).count(QLatin1Char('9'));
    QString places;
    for (qsizetype i = 0; i < digits; ++i) {
        if (i > 0 && group > 0 && i % group == 0)
            places.prepend(QLatin1Char(','));
        places.prepend(QLatin1Char('9'));
    }
    // The extra place holds the sign. Six digits grouped by three give "9999,999", which
    // placeWhole fills as "-123,456".
    return negative ? QLatin1Char('9') + places : places;
}

} // namespace

ValueAxis valueAxis(double highest, double lowest, int ranges, double smallest) {
    // Zero is forced into the range, so the steps can be counted separately above and below it.
    highest = std::isfinite(highest) ? std::max(highest, 0.0) : 0;
    lowest = std::isfinite(lowest) ? std::min(lowest, 0.0) : 0;
    const double span = highest - lowest;
    if (!(span > 0) || !std::isfinite(span))
        return {};
    const int most = std::max(1, ranges) + 1;
    // No step finer than this can cover the span within the allowed count, so the search starts at
    // its power of ten.
    const double wanted = std::max(span / most, smallest > 0 && std::isfinite(smallest) ? smallest : 0.0);
    double power = std::pow(10.0, std::floor(std::log10(wanted)));
    // Counts of steps, kept clear of binary fractions (0.3 / 0.1 is 2.9999999999999996).
    const auto steps = [](double extent, double step) { return std::ceil(extent / step - 1e-9); };
    for (int tries = 0; tries < 4; ++tries, power *= 10) {
        for (const double multiple : {1.0, 2.0, 2.5, 5.0}) {
            const double step = multiple * power;
            if (step < wanted * (1 - 1e-12))
                continue;
            // Each side is rounded up on its own, which can cost an extra step. For 95 and -5 with
            // 4 ranges, step 20 needs 5 + 1, over the limit of 5, so step 25 is taken with ends
            // 100 and -25.
            const double up = steps(highest, step);
            const double down = steps(-lowest, step);
            if (up + down > most)
                continue;
            const double top = up * step;
            const double bottom = -down * step;
            if (!std::isfinite(top) || !std::isfinite(bottom))
                return {span / most, highest, lowest};
            return {step, top, bottom};
        }
    }
    // With no round step found, the axis keeps the exact ends and an even division.
    return {span / most, highest, lowest};
}

QString formatPicture(double value, const QString& picture) {
    const qsizetype dot = picture.indexOf(QLatin1Char('.'));
    const QString wholePicture = dot < 0 ? picture : picture.left(dot);
    const int decimals = dot < 0 ? 0 : static_cast<int>(picture.mid(dot + 1).count(QLatin1Char('9')));
    const QString stars(picture.size(), QLatin1Char('*'));
    if (!std::isfinite(value))
        return stars;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::abs(value) * scale) / scale;
    if (!std::isfinite(rounded) || rounded >= 1e18)
        return stars;
    // The sign is decided after rounding, so -0.004 in "9.99" shows as 0.00 without a minus.
    const bool negative = value < 0 && rounded != 0;
    const QString digits = QString::number(rounded, 'f', decimals);
    const qsizetype digitsDot = digits.indexOf(QLatin1Char('.'));
    const QString wholeDigits = digitsDot < 0 ? digits : digits.left(digitsDot);

    // An amount too wide for the picture widens it to the left rather than hide.
    std::optional<QString> whole = placeWhole(wholeDigits, negative, wholePicture);
    // The retry also makes room for a sign alone: -0.5 in "9.99" has no place for the minus, so
    // the whole part widens to two places and the text is "-0.50".
    if (!whole)
        whole = placeWhole(wholeDigits, negative, widenedWhole(wholePicture, wholeDigits.size(), negative));
    if (!whole)
        return stars;
    if (decimals == 0)
        return *whole;
    return *whole + QLatin1Char('.') + digits.mid(digitsDot + 1);
}

} // namespace tandoril::output
