#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <vector>

namespace tandoril::output {

// The chart's own arithmetic: angles in degrees clockwise from the top unless a function says radians.
double PI();
double RADTODEG(double radians);
double DEGTORAD(double degrees);
int SIGNO(double value);

// The angle reduced to one turn with its sign kept, and its quadrant (1 to 4; a negative angle counts its
// quadrants the other way round).
double ANGLE360(double angle, bool inRadians, int& quadrant);
double SIN(double angle, bool inRadians = false); // rounded to 6 decimals
double COS(double angle, bool inRadians = false); // rounded to 6 decimals

// The top of the value axis for a value: its size rounded up to the next quarter of its leading power of
// ten (520 gives 525, 590 gives 600). Zero, NaN and infinities give 0.
double DETMAXVAL(double value);

// The value axis of a chart whose values run from `lowest` (0 or below) to `highest` (0 or above): a round
// step (1, 2, 2.5 or 5 times a power of ten) and the multiples of it at the ends that hold every value, in
// at most ranges + 1 steps, the step no finer than `smallest` (what the labels' picture can show). All
// zero gives a step of 0 and both ends at 0.
struct ValueAxis {
    double step = 0;
    double top = 0;    // highest or above
    double bottom = 0; // lowest or below
};
ValueAxis valueAxis(double highest, double lowest, int ranges, double smallest = 0);

// The point (x = column, y = row) at that angle on the ellipse inscribed in the rectangle.
QPointF CountPoint(const QRectF& rect, double angle);

// One slice of a pie: where its value comes from (point or series number, from 1), the value, and its
// start and size in degrees. Values of 0 (and values that are not numbers) give no slice.
struct PieSlice {
    int position = 0;
    double value = 0;
    double start = 0;
    double size = 0;
};
std::vector<PieSlice> pieSlices(const QList<double>& values, double startAngle);

// How far the texts of a slice move from the ellipse point at its middle angle.
struct PieLabelOffsets {
    double dxP = 0; // percentage, added
    double dxV = 0; // value and point label, subtracted
    double dyP = 0;
    double dyV = 0;
};
PieLabelOffsets pieLabelOffsets(double middleAngle, bool threeD);

// The pie colours when the slices are the points of one series, repeating after the twelfth.
inline constexpr std::array<int, 12> kPiePalette = {10181188, 3948672, 4948018, 8532660, 1881562, 10644258,
                                                    3298472,  5260966, 3309578, 1973958, 6574180, 2005880};

// A number in a numeric picture such as "9,999,999" or "999,999.99": right-aligned in the picture's width,
// rounded half away from zero, group commas only between digits, the sign before the first digit. An amount
// too wide for the picture is shown whole, the picture widened to the left with its grouping (-123456789 in
// "9,999,999" is "-123,456,789"); only a value that is not a number (or past 10^18) fills the width with
// "*".
QString formatPicture(double value, const QString& picture);

} // namespace tandoril::output
