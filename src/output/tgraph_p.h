#pragma once

// Shared by the files of the chart control only.
#include "output/tgraph.h"
#include "output/tgraph_colors.h"

#include <QColor>
#include <QRectF>
#include <optional>
#include <utility>
#include <vector>

namespace tandoril::output {

// The nine fonts by their use (index into aFont).
enum FontRole {
    TitleFont = 0,
    ValueAxisFont = 1,
    PointLabelFont = 2,
    LegendFont = 3,
    SubtitleFont = 4,
    ValueTitleFont = 5,
    PointTitleFont = 6,
    ValueLabelFont = 7,
    SpareFont = 8,
};

// The value-axis title is written upwards, turned 89.8 degrees.
inline constexpr double kValueTitleAngle = 89.8;

inline constexpr int kBlack = 0;
inline constexpr int kDarkGrey = 8421504;   // RGB(128,128,128)
inline constexpr int kSilver = 12632256;    // RGB(192,192,192)
inline constexpr int kLightGrey = 14803425; // RGB(225,225,225)
inline constexpr int kWhite = 16777215;
inline constexpr int kRed = 255;
inline constexpr int kMaroon = 128;
inline constexpr int kYellow = 65535;

// Black or white, whichever shows on a fill of that colour.
inline int contrastColor(int fill) {
    const Rgb rgb = rgbOf(fill);
    return 0.299 * rgb.red + 0.587 * rgb.green + 0.114 * rgb.blue < 140 ? kWhite : kBlack;
}

inline QColor toQColor(int color) {
    const Rgb rgb = rgbOf(color);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// The rectangle from its edges as the drawing steps name them.
inline QRectF edges(double top, double left, double bottom, double right) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

struct TGraph::PaintContext {
    // On a printer the scale is its resolution over 88 across and over 90 down.
    explicit PaintContext(gui::Canvas& device, bool onPrinter = false, double resolutionX = 96,
                          double resolutionY = 96)
        : canvas(device), printing(onPrinter), dpiX(resolutionX), dpiY(resolutionY),
          sx(onPrinter ? resolutionX / 88.0 : 1), sy(onPrinter ? resolutionY / 90.0 : 1) {}

    gui::Canvas& canvas;
    bool printing;
    double dpiX;
    double dpiY;
    double sx;
    double sy;
    std::optional<int> pen; // colour of the pen in use
    QRectF bounds;          // the rectangle the chart is given: no text is written outside it
    // The bars drawn so far with their colours, and the value labels written, so that a label is never
    // written over another and takes a colour that shows on a bar it sits on.
    std::vector<std::pair<QRectF, int>> bars;
    std::vector<QRectF> labels;
};

// Where the parts of a bar, line or point chart go, and the value scale.
struct TGraph::Layout {
    QRectF area; // the control, or the printer rectangle
    bool pie = false;
    bool threeD = false; // effective: never for point charts
    bool xVal = false;   // effective: never for pies
    bool yVal = false;
    bool hasLabels = false;
    double W = 80; // legend width
    double V = 30; // value-label width
    double hT = 0, hS = 0, hX = 0, hY = 0, hL = 0;
    double T = 0, L = 0, B = 0, R = 0;
    double d = 1;    // 3-D depth
    double H = 0;    // plot height
    double s = 0;    // step between points
    double step = 0; // the step as the series drawing doubles it for a single point
    double sx = 1, sy = 1;
    int points = 0; // of the first series
    bool onePoint = false;
    double maxValue = 0, minValue = 0;
    double P = 0, N = 0;           // positive and negative extent of the value axis
    double u = 0;                  // the value axis's step
    double k = 1;                  // pixels per value unit
    double Z = 0;                  // row of zero at the front
    std::vector<int> legendSeries; // the series the legend lists: those with a name
    double labelWidth = 0;         // the widest point label, as far as it is written
    int labelStride = 1;           // every n-th point is labelled, so that the labels do not overlap
    int valueStride = 1;           // every n-th point shows its values, so that they do not overlap
    int gridStride = 1;            // every n-th point has its grid line, so that they do not fill the plot
};

} // namespace tandoril::output
