// The chart's drawing, recorded through the canvas: the value axis and its grid, the bar and marker
// geometry, the pie slices with their legend and labels, and charts of bad data that must still draw.
#include "output/tgraph.h"
#include "output/tgraph_colors.h"
#include "output/tgraph_math.h"
#include "platform/gui/canvas.h"
#include "support/application.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>

using namespace tandoril::output;
using tandoril::gui::CanvasOp;
using tandoril::gui::RecordingCanvas;
using tandoril::gui::TextAlign;
using Kind = CanvasOp::Kind;

namespace {

constexpr int kTeal = 8421376;
constexpr int kNavy = 8388608;
constexpr int kGrid = 197121; // RGB(1,2,3), a colour nothing else uses

QColor color(int number) {
    const Rgb rgb = rgbOf(number);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

std::vector<CanvasOp> select(const RecordingCanvas& canvas, Kind kind,
                             const std::function<bool(const CanvasOp&)>& keep = {}) {
    std::vector<CanvasOp> found;
    for (const CanvasOp& op : canvas.ops)
        if (op.kind == kind && (!keep || keep(op)))
            found.push_back(op);
    return found;
}

// What a drawing call covers: a text its box as aligned, the others their points or rectangles.
QRectF covered(const RecordingCanvas& canvas, const CanvasOp& op) {
    switch (op.kind) {
    case Kind::Line:
        return QRectF(op.from, op.to).normalized().adjusted(0, 0, 0.001, 0.001);
    case Kind::Polygon:
        return op.polygon.boundingRect();
    case Kind::Path:
        return op.path.boundingRect();
    case Kind::Text: {
        const double width = canvas.textWidth(op.text, op.font);
        const double left = op.align == TextAlign::Left    ? op.from.x()
                            : op.align == TextAlign::Right ? op.from.x() - width
                                                           : op.from.x() - width / 2;
        if (op.angle != 0) // written upwards from its point
            return QRectF(op.from.x(), op.from.y() - width / 2, RecordingCanvas::fontPixelHeight(op.font),
                          width);
        return QRectF(left, op.from.y(), width, RecordingCanvas::fontPixelHeight(op.font));
    }
    default:
        return op.rect;
    }
}

// The drawing calls that reach outside the rectangle, described one a line; empty when none does.
std::string outside(const RecordingCanvas& canvas, const QRectF& bounds) {
    QStringList found;
    const QRectF allowed = bounds.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const CanvasOp& op : canvas.ops) {
        QRectF box = covered(canvas, op).normalized();
        // A flat shape (a bar of zero, a rule) is contained by its points.
        box.setWidth(std::max(box.width(), 0.001));
        box.setHeight(std::max(box.height(), 0.001));
        if (!allowed.contains(box))
            found << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                         .arg(static_cast<int>(op.kind))
                         .arg(op.text.left(20))
                         .arg(box.x())
                         .arg(box.y())
                         .arg(box.width())
                         .arg(box.height());
    }
    return found.join(u'\n').toStdString();
}

// The texts in a plain font (labels, values, legend: not the titles and their shadows) of one alignment,
// as boxes.
std::vector<QRectF> textBoxes(const RecordingCanvas& canvas, TextAlign align) {
    std::vector<QRectF> boxes;
    for (const CanvasOp& op : canvas.ops)
        if (op.kind == Kind::Text && op.align == align && op.angle == 0 && !op.font.bold())
            boxes.push_back(covered(canvas, op));
    return boxes;
}

bool overlapping(const std::vector<QRectF>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersected(boxes[j]).width() > 0.5 &&
                boxes[i].intersected(boxes[j]).height() > 0.5) {
                std::cerr << "overlap " << boxes[i].x() << "," << boxes[i].y() << " " << boxes[i].width()
                          << "x" << boxes[i].height() << " and " << boxes[j].x() << "," << boxes[j].y() << " "
                          << boxes[j].width() << "x" << boxes[j].height() << "\n";
                return true;
            }
    return false;
}

class ChartPaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tandoril::testing::guiApp(); }

    static std::unique_ptr<TGraph> chart(int width, int height, bool threeD = false,
                                         int type = TGraph::Bars) {
        TGraphOptions options;
        options.width = width;
        options.height = height;
        options.l3D = threeD;
        options.nType = type;
        return std::make_unique<TGraph>(nullptr, options);
    }

    static RecordingCanvas paint(TGraph& graph) {
        RecordingCanvas canvas;
        graph.Paint(canvas);
        return canvas;
    }
};

} // namespace

// Values 120 and -30 on four ranges: a round step of 50 from -50 to 150, which holds both; grid lines at
// 0, 50 and 100 (the ends are the frame's edges); labels -50, 0, 50, 100 and 150; a red zero line.
TEST_F(ChartPaint, ValueAxisOfPositiveAndNegativeValues) {
    auto graph = chart(600, 400);
    graph->aSeries = {{QStringLiteral("S"), kTeal}};
    graph->aData = {{120, -30}};
    graph->nClrGrid = kGrid;
    const RecordingCanvas canvas = paint(*graph);

    // Plot: T 31, L 31 + the value-label width 50 = 81, B 383, R 513; flat, so d = 1.
    const double T = 31, L = 81, B = 383, R = 513, d = 1;
    const double k = (B - T - d) / 200;
    const double Z = B - 50 * k;
    const double step = 50 * k;

    const auto labels =
        select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Right; });
    QStringList texts;
    for (const CanvasOp& op : labels)
        texts << op.text;
    EXPECT_EQ(texts, QStringList({"    -50.00", "      0.00", "     50.00", "    100.00", "    150.00"}));
    EXPECT_DOUBLE_EQ(labels[1].from.y(), Z - 5);
    EXPECT_NEAR(labels.front().from.y(), B - d + d - 5, 1e-9);
    EXPECT_NEAR(labels.back().from.y(), T + d - 5, 1e-9);
    for (const CanvasOp& op : labels)
        EXPECT_DOUBLE_EQ(op.from.x(), L - d - 10);

    // Grid dashes across the back wall, by row.
    std::multiset<long> rows;
    for (const CanvasOp& op : select(canvas, Kind::Line, [&](const CanvasOp& op) {
             return op.color == color(kGrid) && op.from.y() == op.to.y() && op.from.x() >= L;
         }))
        rows.insert(std::lround(op.from.y() * 1000));
    const std::set<long> distinct(rows.begin(), rows.end());
    const std::set<long> expected = {std::lround((Z - d) * 1000), std::lround((Z - d - step) * 1000),
                                     std::lround((Z - d - 2 * step) * 1000)};
    EXPECT_EQ(distinct, expected);

    // Dotted: 2-pixel dashes every 3 pixels.
    const auto dashes = select(canvas, Kind::Line, [&](const CanvasOp& op) {
        return op.color == color(kGrid) &&
               std::lround(op.from.y() * 1000) == std::lround((Z - d - step) * 1000);
    });
    ASSERT_GT(dashes.size(), 10u);
    EXPECT_DOUBLE_EQ(dashes[0].from.x(), L);
    EXPECT_DOUBLE_EQ(dashes[0].to.x(), L + 2);
    EXPECT_DOUBLE_EQ(dashes[1].from.x(), L + 3);
    EXPECT_GE(dashes.back().from.x(), R - 3);
    EXPECT_LE(dashes.back().to.x(), R);

    // Red zero line: flat, with values on both sides.
    const auto zero = select(canvas, Kind::Line, [&](const CanvasOp& op) { return op.color == color(255); });
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].from, QPointF(L - 2, Z - 1));
    EXPECT_EQ(zero[0].to, QPointF(R, Z - 1));
}

// The value axis holds every value, negatives included, on a round step (1, 2, 2.5 or 5 times a power
// of ten): no bar runs past the axis's ends, and its lowest label is at or below the lowest value.
TEST_F(ChartPaint, ValueAxisHoldsEveryValueOnARoundStep) {
    struct Case {
        const char* name;
        QList<double> values;
        double bottom;
        double top;
    };
    const Case cases[] = {
        {"banks with a small negative petty cash", {152300, 80500, -4985, 31200}, -50000, 200000},
        {"units with a large negative", {112000, -29839, 45000}, -50000, 150000},
        {"all negative", {-29839, -1200}, -30000, 0},
        {"all positive", {98, 12}, 0, 100},
        {"fractions", {0.3, -0.05}, -0.1, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool threeD : {false, true}) {
            auto graph = chart(700, 400, threeD);
            graph->aSeries = {{QStringLiteral("Saldo"), kTeal}};
            graph->aData = {c.values};
            graph->cPicture = QStringLiteral("9,999,999.99");
            const RecordingCanvas canvas = paint(*graph);
            QList<double> amounts;
            for (const CanvasOp& op :
                 select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Right; }))
                amounts << op.text.trimmed().remove(u',').toDouble();
            ASSERT_GE(amounts.size(), 3);
            EXPECT_NEAR(amounts.front(), c.bottom, 1e-9);
            EXPECT_NEAR(amounts.back(), c.top, 1e-9);
            const double step = amounts[1] - amounts[0];
            const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            const double multiple = step / power;
            EXPECT_TRUE(std::any_of(std::begin({1.0, 2.0, 2.5, 5.0}), std::end({1.0, 2.0, 2.5, 5.0}),
                                    [&](double m) { return std::abs(m - multiple) < 1e-6; }))
                << step;
            for (qsizetype i = 1; i < amounts.size(); ++i)
                EXPECT_NEAR(amounts[i] - amounts[i - 1], step, 1e-9);
            EXPECT_LE(amounts.size(), 6);
            // The bars stay between the rows of the axis's ends.
            const auto axis =
                select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Right; });
            const double topRow = axis.back().from.y() + 5 - (threeD ? 15 : 1);
            const double bottomRow = axis.front().from.y() + 5 + (threeD ? 0 : 0);
            for (const CanvasOp& bar :
                 select(canvas, Kind::Rect, [](const CanvasOp& op) { return op.color == color(kTeal); }))
                if (bar.rect.width() > 10) { // not the legend's square
                    EXPECT_GE(bar.rect.top(), topRow - 1);
                    EXPECT_LE(bar.rect.bottom(), bottomRow + 1);
                }
        }
    }
}

// A total of -123,456,789.12 under the report windows' picture: the axis labels from -25,000,000 down to
// -125,000,000 and the bar's own value show whole, and the value axis makes room for them inside the chart.
TEST_F(ChartPaint, LargeAmountsShowWholeOnTheAxis) {
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3-D" : "flat");
        auto graph = chart(600, 400, threeD);
        graph->aSeries = {{QStringLiteral("S"), kTeal}};
        graph->aData = {{-123456789.12}};
        graph->cPicture = QStringLiteral("9,999,999");
        graph->lViewVal = true;
        const RecordingCanvas canvas = paint(*graph);
        QStringList texts;
        for (const CanvasOp& op :
             select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Right; })) {
            texts << op.text.trimmed();
            EXPECT_GE(op.from.x() - canvas.textWidth(op.text, op.font), 2) << op.text.toStdString();
        }
        // The axis goes a step beyond -125,000,000: the value's label fits under its bar.
        EXPECT_EQ(texts, QStringList({"-150,000,000", "-100,000,000", "-50,000,000", "0"}));
        const auto value = select(canvas, Kind::Text, [](const CanvasOp& op) {
            return op.text.trimmed() == QStringLiteral("-123,456,789");
        });
        ASSERT_EQ(value.size(), 1u);
        EXPECT_GE(value[0].from.x() - canvas.textWidth(value[0].text, value[0].font) / 2, 1);
    }
}

// Twelve points, two flat series in a 3-D frame (the report windows' two-series look): each group is
// s - 1 wide, each bar (s - 1) / 2 - 1 wide, groups s apart.
TEST_F(ChartPaint, BarGroupsOfTwoSeries) {
    auto graph = chart(688, 473, true);
    graph->aSeries = {{QStringLiteral("A"), kTeal, std::nullopt, false},
                      {QStringLiteral("B"), kNavy, std::nullopt, false}};
    graph->aData = {QList<double>(12, 50), QList<double>(12, 100)};
    graph->aYVals = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Set", "Oct", "Nov", "Dic"};
    const RecordingCanvas canvas = paint(*graph);

    // L 81, R 601, so s = 520 / 13 = 40; T 31, B 446 (less the label row), d 15, H 400; top value 100: k 4.
    const double L = 81, R = 601, s = 40, d = 15, Z = 446;
    const double w = (s - 1) / 2 - 1;
    const auto bars = [&](int serie) {
        return select(canvas, Kind::Rect, [&](const CanvasOp& op) {
            return op.color == color(serie == 0 ? kTeal : kNavy) && op.rect.right() < R;
        });
    };
    const auto first = bars(0);
    const auto second = bars(1);
    ASSERT_EQ(first.size(), 12u);
    ASSERT_EQ(second.size(), 12u);
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        const double x = L + 1 - d + (s - 1) / 2 + 1 + j * s; // the group's first bar
        EXPECT_DOUBLE_EQ(first[j].rect.left(), x + 1);
        EXPECT_DOUBLE_EQ(first[j].rect.width(), w);
        EXPECT_DOUBLE_EQ(first[j].rect.top(), Z - 50 * 4);
        EXPECT_DOUBLE_EQ(first[j].rect.bottom(), Z);
        EXPECT_DOUBLE_EQ(second[j].rect.left(), x + 1 + w + 1);
        EXPECT_DOUBLE_EQ(second[j].rect.top(), Z - 100 * 4);
    }
    // The series' 3-D flags are off: no faces on the bars (the legend squares have theirs).
    EXPECT_TRUE(select(canvas, Kind::Polygon, [&](const CanvasOp& op) {
                    return op.polygon.boundingRect().right() < R;
                }).empty());
}

// A 3-D bar: the side face in the twice-shaded colour and the top face in the shaded colour, both d deep.
TEST_F(ChartPaint, ThreeDimensionalBarFaces) {
    auto graph = chart(688, 473, true);
    graph->aSeries = {{QStringLiteral("A"), kTeal}};
    graph->aData = {{100, 50}};
    const RecordingCanvas canvas = paint(*graph);
    const double e = 15;
    const auto fronts = select(canvas, Kind::Rect, [&](const CanvasOp& op) {
        return op.color == color(kTeal) && op.rect.right() < 601;
    });
    ASSERT_EQ(fronts.size(), 2u);
    const QRectF front = fronts[0].rect;
    const int c1 = ClrShadow(kTeal, 15);
    const int c2 = ClrShadow(c1, 15);
    const auto top = select(canvas, Kind::Polygon, [&](const CanvasOp& op) {
        return op.color == color(c1) && op.polygon.boundingRect().right() < 601;
    });
    const auto side = select(canvas, Kind::Polygon, [&](const CanvasOp& op) {
        return op.color == color(c2) && op.polygon.boundingRect().right() < 601;
    });
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(top[0].polygon, QPolygonF({front.topLeft(), front.topRight(),
                                         QPointF(front.right() + e - 1, front.top() - e + 1),
                                         QPointF(front.left() + e - 1, front.top() - e + 1)}));
    EXPECT_EQ(side[0].polygon, QPolygonF({QPointF(front.right(), front.bottom() - 1), front.topRight(),
                                          QPointF(front.right() + e - 1, front.top() - e + 1),
                                          QPointF(front.right() + e - 1, front.bottom() - e)}));
}

// Point charts draw a cross with a filled 5-pixel square at each point (style 2), joined by a thin line.
TEST_F(ChartPaint, PointMarkers) {
    auto graph = chart(600, 400, true, TGraph::Points);
    graph->aSeries = {{QStringLiteral("A"), kTeal}};
    graph->aData = {{10, 20, 40}};
    graph->nPoint = 2;
    const RecordingCanvas canvas = paint(*graph);

    // Point charts are flat: d 1. L 81, R 513, s 108; B 383, H 351, top 40: k 351/40; Z = B.
    const double L = 81, s = 108, Z = 383, k = 351.0 / 40;
    const double values[] = {10, 20, 40};
    const auto squares = select(canvas, Kind::Rect, [&](const CanvasOp& op) {
        return op.color == color(kTeal) && op.rect.width() == 5;
    });
    ASSERT_EQ(squares.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const double x = L + (j + 1) * s;
        const double r = Z - (values[j] * k + 1);
        EXPECT_EQ(squares[j].rect, QRectF(QPointF(x - 2, r - 2), QPointF(x + 3, r + 3)));
        const auto crossed = [&](QPointF from, QPointF to) {
            return !select(canvas, Kind::Line, [&](const CanvasOp& op) {
                        return op.color == color(kTeal) && op.from == from && op.to == to;
                    }).empty();
        };
        EXPECT_TRUE(crossed({x - 5, r}, {x + 6, r}));
        EXPECT_TRUE(crossed({x, r - 5}, {x, r + 6}));
        if (j < 2) {
            EXPECT_TRUE(crossed({x, r}, {L + (j + 2) * s, Z - (values[j + 1] * k + 1)}));
        }
    }
}

// In a 3-D line chart a series left to the chart's 3-D flag is a ribbon without symbols; a flat series is
// a line with a ring at each labelled point, drawn in the pen of the last line.
TEST_F(ChartPaint, LineRibbonsAndRings) {
    auto graph = chart(600, 400, true, TGraph::Lines);
    graph->aSeries = {{QStringLiteral("A"), kTeal}, {QStringLiteral("B"), kNavy, std::nullopt, false}};
    graph->aData = {{10, 30, 20, 40}, {5, 15, 25, 35}};
    graph->aYVals = {"a", "b", "c", "d"};
    const RecordingCanvas canvas = paint(*graph);

    const auto ribbons =
        select(canvas, Kind::Polygon, [](const CanvasOp& op) { return op.color == color(kTeal); });
    EXPECT_EQ(ribbons.size(), 3u);
    const auto rings = select(canvas, Kind::Ellipse);
    ASSERT_EQ(rings.size(), 4u);
    const auto segments =
        select(canvas, Kind::Line, [](const CanvasOp& op) { return op.color == color(kNavy); });
    for (std::size_t j = 0; j < rings.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(rings[j].rect.size(), QSizeF(6, 6));
        EXPECT_EQ(rings[j].color, color(kNavy));
        // Each ring's corner is 2 pixels up and left of a point of the navy line.
        const QPointF centre = rings[j].rect.topLeft() + QPointF(2, 2);
        EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                                [&](const CanvasOp& op) { return op.from == centre || op.to == centre; }));
    }
}

// Values 50, 0 and 50 in value mode 1: two half slices from points 1 and 3 in palette colours 1 and 3;
// the legend lists all three points.
TEST_F(ChartPaint, PieSlicesLegendAndLabels) {
    auto graph = chart(500, 400, false, TGraph::Pie);
    graph->aSeries = {{QStringLiteral("S"), kTeal}};
    graph->aData = {{50, 0, 50}};
    graph->aYVals = {"uno", "dos", "tres"};
    graph->lViewVal = true;
    const RecordingCanvas canvas = paint(*graph);

    const auto slices = select(canvas, Kind::Pie);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_DOUBLE_EQ(slices[0].start, 0);
    EXPECT_DOUBLE_EQ(slices[0].span, 180);
    EXPECT_EQ(slices[0].color, color(kPiePalette[0]));
    EXPECT_DOUBLE_EQ(slices[1].start, 180);
    EXPECT_DOUBLE_EQ(slices[1].span, 180);
    EXPECT_EQ(slices[1].color, color(kPiePalette[2]));
    // A flat pie is a circle.
    EXPECT_DOUBLE_EQ(slices[0].rect.width(), slices[0].rect.height());

    QStringList legend;
    for (const CanvasOp& op :
         select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Left; })) {
        if (op.font.pixelSize() == 10 && !op.font.bold() && op.color == color(0))
            legend << op.text;
    }
    for (const char* label : {"uno", "dos", "tres"})
        EXPECT_TRUE(legend.contains(QString::fromLatin1(label))) << label;
    for (const int c : {kPiePalette[0], kPiePalette[1], kPiePalette[2]})
        EXPECT_FALSE(
            select(canvas, Kind::Rect, [&](const CanvasOp& op) { return op.color == color(c); }).empty());

    const auto percents = select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "50%"; });
    EXPECT_EQ(percents.size(), 2u);
    EXPECT_EQ(select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "50.00"; }).size(), 2u);
}

// A negative slice takes its amount's size and maroon labels; slices of 3 degrees or less get no labels,
// of 1 degree or less are not drawn; all zero draws a white ellipse.
TEST_F(ChartPaint, PieOfNegativeTinyAndZeroValues) {
    auto graph = chart(500, 400, false, TGraph::Pie);
    graph->aSeries = {{QStringLiteral("S"), kTeal}};
    graph->aYVals = {"a", "b", "c", "d"};
    graph->lViewVal = true;
    graph->nClrX = kNavy;

    graph->aData = {{-300, 100, 1, 3}};
    RecordingCanvas canvas = paint(*graph);
    const auto slices = select(canvas, Kind::Pie);
    ASSERT_EQ(slices.size(), 3u); // 1 of 404 is 0.9 degrees
    EXPECT_NEAR(slices[0].span, 300.0 * 360 / 404, 1e-9);
    EXPECT_EQ(select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text.endsWith('%'); }).size(),
              2u);
    const auto negative = select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "-300.00"; });
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(negative[0].color, color(128));
    const auto positive = select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "100.00"; });
    ASSERT_EQ(positive.size(), 1u);
    EXPECT_EQ(positive[0].color, color(kNavy));

    graph->aData = {{0, 0, 0, 0}};
    canvas = paint(*graph);
    EXPECT_TRUE(select(canvas, Kind::Pie).empty());
    const auto blank = select(canvas, Kind::Ellipse);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].color2, color(16777215));
}

// A 3-D pie: the front sides of the slices that reach the front are filled paths in their shade, over a
// base in the shaded olive.
TEST_F(ChartPaint, ThreeDimensionalPieSides) {
    auto graph = chart(500, 400, true, TGraph::Pie);
    graph->aSeries = {{QStringLiteral("S"), kTeal}};
    graph->aYVals = {"a", "b", "c", "d"};
    graph->aData = {{25, 25, 25, 25}};
    const RecordingCanvas canvas = paint(*graph);

    EXPECT_EQ(select(canvas, Kind::Pie).size(), 4u);
    const auto sides = select(canvas, Kind::Path);
    ASSERT_EQ(sides.size(), 2u); // 0-90 ends before 100 degrees, 270-360 starts after 260
    EXPECT_EQ(sides[0].color, color(ClrShadow(kPiePalette[1], 48)));
    EXPECT_EQ(sides[1].color, color(ClrShadow(kPiePalette[2], 48)));
    const auto base = select(canvas, Kind::Ellipse);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].color2, color(ClrShadow(32896, 3)));
    // The side of the slice 90-180 hangs 20 rows below the pie's rim, on the right half.
    const QRectF pie = select(canvas, Kind::Pie)[0].rect;
    const QRectF side = sides[0].path.boundingRect();
    EXPECT_NEAR(side.left(), pie.center().x(), 1);
    EXPECT_NEAR(side.right(), pie.right(), 1);
    EXPECT_NEAR(side.bottom(), pie.bottom() + 20, 1);
}

// Bad data never hangs or crashes, and every drawn coordinate is a number.
TEST_F(ChartPaint, BadDataStillDraws) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(TGraph&)> set;
    };
    const Case cases[] = {
        {"no series", [](TGraph& g) { g.aSeries.clear(), g.aData.clear(); }},
        {"series without data", [](TGraph& g) { g.aData.clear(); }},
        {"fewer data than series",
         [](TGraph& g) {
             g.aData = {{1, 2}};
         }},
        {"all zero",
         [](TGraph& g) {
             g.aData = {{0, 0, 0}, {0, 0, 0}};
         }},
        {"NaN and infinities",
         [=](TGraph& g) {
             g.aData = {{nan, inf, -inf}, {nan, 1, 2}};
         }},
        {"huge values",
         [](TGraph& g) {
             g.aData = {{1e300, -1e300, 5}, {1e308, 0, 1}};
         }},
        {"one point",
         [](TGraph& g) {
             g.aData = {{7}, {-3}};
         }},
        {"long labels",
         [](TGraph& g) {
             g.aYVals = {QString(5000, 'L'), QString(5000, 'M')};
             g.aSeries[0].name = QString(5000, 'N');
             g.cTitle = QString(5000, 'T');
         }},
        {"no ranges", [](TGraph& g) { g.nXRanges = 0; }},
        {"no depth", [](TGraph& g) { g.nBarD = 0; }},
        {"tiny control", [](TGraph& g) { g.resize(1, 1); }},
        {"pie of a missing point", [](TGraph& g) { g.nPieX = 9; }},
        {"unknown point style", [](TGraph& g) { g.nPoint = 7; }},
        {"everything on",
         [](TGraph& g) {
             g.lDegrade = true, g.lBorders = true, g.lLine = true, g.lViewVal = true;
             g.cSubTit = "sub", g.cTitX = "x", g.cTitY = "y";
         }},
    };
    for (const int type : {1, 2, 3, 4, 9}) {
        for (const bool threeD : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", type " << type << ", 3-D " << threeD);
                auto graph = chart(400, 300, threeD, type);
                graph->aSeries = {{QStringLiteral("A"), kTeal},
                                  {QStringLiteral("B"), kNavy, std::nullopt, false}};
                graph->aData = {{10, -20, 30}, {5, 15, 25}};
                graph->aYVals = {"a", "b", "c"};
                c.set(*graph);
                const RecordingCanvas canvas = paint(*graph);
                // Nothing drawn outside the chart (a 1-pixel chart has no room for anything).
                if (std::string(c.name) != "tiny control") {
                    EXPECT_EQ(outside(canvas, QRectF(0, 0, 400, 300)), "");
                }
                for (const CanvasOp& op : canvas.ops) {
                    ASSERT_TRUE(std::isfinite(op.from.x()) && std::isfinite(op.from.y()) &&
                                std::isfinite(op.to.x()) && std::isfinite(op.to.y()));
                    ASSERT_TRUE(std::isfinite(op.rect.x()) && std::isfinite(op.rect.width()) &&
                                std::isfinite(op.rect.height()));
                    for (const QPointF& p : op.polygon)
                        ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
                }
                // And on a real device.
                QImage image(400, 300, QImage::Format_RGB32);
                QPainter painter(&image);
                tandoril::gui::PainterCanvas device(painter);
                graph->Paint(device);
            }
        }
    }
}

// A chart of more points than pixel columns (a register's running total) keeps its grid lines at least
// 30 pixels apart, the first on the first point: the plot is not filled with them.
TEST_F(ChartPaint, DensePointsKeepTheirGridLinesApart) {
    auto graph = chart(600, 400, false, TGraph::Points);
    graph->aSeries = {{QStringLiteral("A"), kTeal}};
    QList<double> values;
    for (int j = 0; j < 20000; ++j)
        values << j % 97;
    graph->aData = {values};
    graph->lyGrid = true;
    graph->nClrGrid = kGrid;
    const RecordingCanvas canvas = paint(*graph);

    std::map<std::pair<long, long>, int> dashes; // (column, first row) of each vertical grid dash
    for (const CanvasOp& op : select(canvas, Kind::Line, [](const CanvasOp& op) {
             return op.color == color(kGrid) && op.from.x() == op.to.x() && op.from.y() != op.to.y();
         }))
        ++dashes[{std::lround(op.from.x()), std::lround(op.from.y())}];
    std::set<long> columns;
    int drawnAgain = 0;
    for (const auto& [dash, count] : dashes) {
        drawnAgain += count - 1;
        columns.insert(dash.first);
    }
    EXPECT_EQ(drawnAgain, 0);
    ASSERT_GT(columns.size(), 5u);
    EXPECT_LT(columns.size(), 20u);
    for (auto it = std::next(columns.begin()); it != columns.end(); ++it)
        EXPECT_GE(*it - *std::prev(it), 29);
    // Plot: L 81 (value labels 50 wide), R 513: the first point one step in.
    EXPECT_EQ(*columns.begin(), std::lround(81 + 432.0 / 20001));
}

// The current accounts of 627 partners: every n-th partner is labelled, no label runs into another, the
// value labels never overlap, the grid lines stand apart and nothing is drawn outside the chart, on the
// screen and inside a printer's rectangle.
TEST_F(ChartPaint, ManyCategoriesLabelEveryNthAndStayInside) {
    for (const int type : {TGraph::Bars, TGraph::Lines}) {
        SCOPED_TRACE(type);
        auto graph = chart(1100, 330, true, type);
        graph->aSeries = {{QStringLiteral("Saldo"), kTeal}};
        QList<double> values;
        QStringList names;
        for (int j = 0; j < 627; ++j) {
            values << (j % 7 == 3 ? -1500.0 * (j % 5) : 200.0 * j);
            names << QStringLiteral("CLIENTE NUMERO %1 S.A.C.").arg(j + 1);
        }
        graph->aData = {values};
        graph->aYVals = names;
        graph->lViewVal = true;
        graph->nClrGrid = kGrid;
        graph->cTitle = QStringLiteral("CUENTAS CORRIENTES PROVEEDORES CLIENTES");
        const RecordingCanvas canvas = paint(*graph);
        EXPECT_EQ(outside(canvas, QRectF(0, 0, 1100, 330)), "");
        std::vector<QRectF> labels;
        for (const CanvasOp& op : canvas.ops)
            if (op.kind == Kind::Text && op.text.startsWith(QStringLiteral("CLIENTE")))
                labels.push_back(covered(canvas, op));
        EXPECT_GT(labels.size(), 3u);
        EXPECT_LT(labels.size(), 60u);
        EXPECT_FALSE(overlapping(labels));
        EXPECT_FALSE(overlapping(textBoxes(canvas, TextAlign::Center)));
        // Values on the named points only, none inside a bar too narrow for it.
        const auto amounts = select(canvas, Kind::Text, [](const CanvasOp& op) {
            return op.align == TextAlign::Center && !op.text.startsWith(QStringLiteral("CLIENTE")) &&
                   op.from.y() > 40;
        });
        EXPECT_GT(amounts.size(), 3u);
        EXPECT_LE(amounts.size(), labels.size());
        for (const CanvasOp& op : amounts)
            EXPECT_EQ(op.color, color(graph->nClrV)) << op.text.toStdString();
        std::set<long> columns;
        for (const CanvasOp& op : select(canvas, Kind::Line, [](const CanvasOp& op) {
                 return op.color == color(kGrid) && op.from.x() == op.to.x();
             }))
            columns.insert(std::lround(op.from.x()));
        for (auto it = std::next(columns.begin()); it != columns.end(); ++it)
            EXPECT_GE(*it - *std::prev(it), 29);

        RecordingCanvas printer;
        graph->Print(printer, 1200, 1200, 3000, 1000, 12000, 3000);
        EXPECT_EQ(outside(printer, QRectF(1000, 3000, 12000, 3000)), "");
    }
}

// The current accounts of a large company: thousands of partners with long names on a 3-D bar chart. The
// bars, far narrower than the 3-D depth, are drawn flat (their side and top faces would make a dark band
// of the plot) and a pixel wide; the first label, moved in at the chart's left edge, does not run into
// the next one.
TEST_F(ChartPaint, ThousandsOfBarsDrawFlatAndTheirLabelsKeepApart) {
    auto graph = chart(1130, 300, true);
    graph->aSeries = {{QStringLiteral("Totales Soles"), kTeal}};
    QList<double> values;
    QStringList names;
    for (int j = 0; j < 8000; ++j) {
        values << 1000.0 + 37.0 * (j % 101);
        names << QStringLiteral("IMPORTADORA SAN MARTIN %1 S.A.C.").arg(j + 1);
    }
    graph->aData = {values};
    graph->aYVals = names;
    graph->lViewVal = true;
    const RecordingCanvas canvas = paint(*graph);
    EXPECT_EQ(outside(canvas, QRectF(0, 0, 1130, 300)), "");
    const int side = ClrShadow(ClrShadow(kTeal, 15), 15);
    const auto faces = select(canvas, Kind::Polygon, [&](const CanvasOp& op) {
        return op.color == color(side) && op.polygon.boundingRect().top() > 40;
    });
    EXPECT_LE(faces.size(), 1u); // the legend's square only
    const auto bars = select(canvas, Kind::Rect, [](const CanvasOp& op) { return op.color == color(kTeal); });
    ASSERT_GE(bars.size(), 8000u);
    for (const CanvasOp& op : bars)
        EXPECT_GE(op.rect.width(), 1.0 - 1e-6);
    std::vector<QRectF> labels;
    for (const CanvasOp& op : canvas.ops)
        if (op.kind == Kind::Text && op.text.startsWith(QStringLiteral("IMPORTADORA")))
            labels.push_back(covered(canvas, op));
    EXPECT_GE(labels.size(), 3u);
    std::sort(labels.begin(), labels.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_GE(labels[i].left(), labels[i - 1].right() + 3) << i;
}

// Value labels stand above their bars (below a negative one) in the label colour, the axis leaving the
// highest room; in a chart too low for that, the tallest bar's goes inside the bar in a colour that shows
// on it. A line chart's labels stay inside the plot's frame.
TEST_F(ChartPaint, ValueLabelsShowOnWhatTheySitOn) {
    const auto balances = [this](int height) {
        auto graph = chart(600, height, true);
        graph->aSeries = {{QStringLiteral("Saldo"), kTeal}};
        graph->aData = {{15000, 9100, -3200}};
        graph->cPicture = QStringLiteral("9,999,999");
        graph->lViewVal = true;
        graph->nClrV = 4473924; // RGB(68,68,68)
        return graph;
    };
    RecordingCanvas canvas;
    const auto label = [&](const char* text) {
        const auto found = select(canvas, Kind::Text, [&](const CanvasOp& op) { return op.text == text; });
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? CanvasOp{} : found[0];
    };
    const auto tealBars = [&] {
        return select(canvas, Kind::Rect,
                      [](const CanvasOp& op) { return op.color == color(kTeal) && op.rect.width() > 10; });
    };
    // A chart too low for room above its highest bar: the label goes inside, white on teal.
    canvas = paint(*balances(120));
    std::vector<CanvasOp> bars = tealBars();
    ASSERT_EQ(bars.size(), 3u);
    const CanvasOp inside = label("15,000");
    EXPECT_EQ(inside.color, color(16777215));
    EXPECT_TRUE(bars[0].rect.contains(covered(canvas, inside)));

    // Room enough: the axis leaves the highest label room above its bar.
    auto graph = balances(400);
    graph->nClrBack = 16775923; // RGB(243,250,255), the windows' plot background
    canvas = paint(*graph);
    bars = tealBars();
    ASSERT_EQ(bars.size(), 3u);
    const CanvasOp top = label("15,000");
    EXPECT_EQ(top.color, color(4473924));
    EXPECT_LE(covered(canvas, top).bottom(), bars[0].rect.top() - 15);
    const CanvasOp middle = label("9,100");
    EXPECT_EQ(middle.color, color(4473924));
    EXPECT_LE(covered(canvas, middle).bottom(), bars[1].rect.top() - 15); // above the 3-D top face
    const CanvasOp negative = label("-3,200");
    EXPECT_EQ(negative.color, color(4473924));
    EXPECT_GE(covered(canvas, negative).top(), bars[2].rect.bottom());
    // Off the bars a label stands on the plot's background, drawn over the grid lines that would cross it.
    for (const char* text : {"15,000", "9,100", "-3,200"}) {
        const auto at = std::find_if(canvas.ops.begin(), canvas.ops.end(), [&](const CanvasOp& op) {
            return op.kind == Kind::Text && op.text == text;
        });
        ASSERT_NE(at, canvas.ops.end()) << text;
        const QRectF box = covered(canvas, *at).adjusted(0.01, 0.01, -0.01, -0.01);
        const auto plate =
            std::find_if(std::make_reverse_iterator(at), canvas.ops.rend(), [&](const CanvasOp& op) {
                return op.kind == Kind::Rect && op.color == color(graph->nClrBack) && op.rect.contains(box);
            });
        EXPECT_NE(plate, canvas.ops.rend()) << text;
    }
    RecordingCanvas printed;
    graph->Print(printed, 1200, 1200, 3000, 1000, 12000, 3000);
    EXPECT_TRUE(select(printed, Kind::Rect, [&](const CanvasOp& op) {
                    return op.color == color(graph->nClrBack);
                }).empty()); // the page stays white

    graph->nType = TGraph::Lines;
    graph->l3D = false;
    graph->aData = {{15000, 14900, 200, 15000}};
    canvas = paint(*graph);
    // The plot's frame: its top edge is the grey line at the top of the back wall.
    double frameTop = 1e9;
    for (const CanvasOp& op : select(canvas, Kind::Line, [](const CanvasOp& op) {
             return op.color == color(8421504) && op.from.y() == op.to.y();
         }))
        frameTop = std::min(frameTop, op.from.y());
    const auto values =
        select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Center; });
    EXPECT_EQ(values.size(), 4u);
    for (const CanvasOp& op : values)
        EXPECT_GT(covered(canvas, op).top(), frameTop) << op.text.toStdString();
    EXPECT_FALSE(overlapping(textBoxes(canvas, TextAlign::Center)));

    // A 3-D ribbon climbing to the top of the axis (the weekly cash flow's balances): no label on it.
    graph->l3D = true;
    graph->aData = {{595948, 607853, 665958, 645910, 761040, 787396}};
    canvas = paint(*graph);
    const auto ribbon =
        select(canvas, Kind::Polygon, [](const CanvasOp& op) { return op.color == color(kTeal); });
    ASSERT_EQ(ribbon.size(), 5u);
    for (const CanvasOp& op :
         select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Center; })) {
        const QRectF box = covered(canvas, op).adjusted(1, 1, -1, -1);
        for (const CanvasOp& piece : ribbon)
            EXPECT_FALSE(piece.polygon.intersects(QPolygonF(box))) << op.text.toStdString();
    }
}

// A legend lists the series that exist: the dashboard's third series without a name, and a pie's slices
// without a label, are no entries; a legend of long names stays inside the chart.
TEST_F(ChartPaint, LegendListsOnlyRealSeriesAndFits) {
    auto graph = chart(688, 400, true);
    graph->aSeries = {{QStringLiteral("Año anterior"), kTeal},
                      {QStringLiteral("Año actual"), kNavy},
                      {QStringLiteral(" "), 15921906}};
    graph->aData = {{1, 2}, {3, 4}, {0, 0}};
    RecordingCanvas canvas = paint(*graph);
    QStringList legend;
    for (const CanvasOp& op :
         select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Left; }))
        legend << op.text;
    EXPECT_EQ(legend, QStringList({"Año anterior", "Año actual"}));

    graph->aSeries[0].name = QString(300, u'N');
    canvas = paint(*graph);
    EXPECT_EQ(outside(canvas, QRectF(0, 0, 688, 400)), "");

    auto pie = chart(450, 340, true, TGraph::Pie);
    pie->aSeries = {{QStringLiteral("GASTOS"), kTeal}};
    pie->aYVals = {"PLANILLAS", "ALQUILER", " ", " ", " ", " "};
    pie->aData = {{3000, 1000, 0, 0, 0, 0}};
    pie->lViewVal = true;
    canvas = paint(*pie);
    legend.clear();
    for (const CanvasOp& op : canvas.ops)
        if (op.kind == Kind::Text && op.text.trimmed().isEmpty())
            legend << op.text;
    EXPECT_TRUE(legend.isEmpty());
    EXPECT_EQ(select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "PLANILLAS"; }).size(),
              2u); // the legend's entry and the slice's label
    EXPECT_EQ(outside(canvas, QRectF(0, 0, 450, 340)), "");
    // The share, the label and the value of a slice stand one under the other, apart.
    std::vector<QRectF> texts;
    for (const CanvasOp& op : canvas.ops)
        if (op.kind == Kind::Text && (op.text.endsWith(u'%') || op.text == "ALQUILER" || op.text == "1,000"))
            texts.push_back(covered(canvas, op));
    EXPECT_FALSE(overlapping(texts));
}
