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

// Values 120 and -30 on four ranges: top 125, bottom 30, step 31.25; grid at 0 (twice), 31.25, 62.5 and
// 93.75; labels 0 (twice), 31.25, 62.5, 93.75 and 125, none below zero; a red zero line.
TEST_F(ChartPaint, ValueAxisOfPositiveAndNegativeValues) {
    auto graph = chart(600, 400);
    graph->aSeries = {{QStringLiteral("S"), kTeal}};
    graph->aData = {{120, -30}};
    graph->nClrGrid = kGrid;
    const RecordingCanvas canvas = paint(*graph);

    // Plot: T 31, L 31 + the value-label width 50 = 81, B 383, R 513; flat, so d = 1.
    const double T = 31, L = 81, B = 383, R = 513, d = 1;
    const double k = (B - T - d) / 155;
    const double Z = B - 30 * k;
    const double step = 31.25 * k;

    const auto labels =
        select(canvas, Kind::Text, [](const CanvasOp& op) { return op.align == TextAlign::Right; });
    QStringList texts;
    for (const CanvasOp& op : labels)
        texts << op.text;
    EXPECT_EQ(texts, QStringList({"      0.00", "      0.00", "     31.25", "     62.50", "     93.75",
                                  "    125.00"}));
    EXPECT_DOUBLE_EQ(labels.front().from.y(), Z - 5);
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
                                     std::lround((Z - d - 2 * step) * 1000),
                                     std::lround((Z - d - 3 * step) * 1000)};
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(rows.count(std::lround((Z - d) * 1000)), 2 * rows.count(std::lround((Z - d - step) * 1000)));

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

// A total of -123,456,789.12 under the report windows' picture: the axis labels from -31,250,000 down to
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
        EXPECT_EQ(texts, QStringList({"0", "0", "-31,250,000", "-62,500,000", "-93,750,000", "-125,000,000",
                                      "-123,456,789"}));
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

    const auto percents = select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == " 50%"; });
    EXPECT_EQ(percents.size(), 2u);
    EXPECT_EQ(select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "     50.00"; }).size(),
              2u);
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
    const auto negative =
        select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "   -300.00"; });
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(negative[0].color, color(128));
    const auto positive =
        select(canvas, Kind::Text, [](const CanvasOp& op) { return op.text == "    100.00"; });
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

// A chart of more points than pixel columns (a register's running total) draws the grid line of each pixel
// column once, and every column a point falls on has its line.
TEST_F(ChartPaint, DensePointsDrawEachGridColumnOnce) {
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
    // The plot's point columns, from the first point's to the last's: one line in each.
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(static_cast<long>(columns.size()), *columns.rbegin() - *columns.begin() + 1);
    EXPECT_GT(columns.size(), 300u);
}
