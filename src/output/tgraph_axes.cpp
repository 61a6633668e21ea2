// Painting of the chart: layout, frame, titles, legend, value axis and grids, bars, lines and points.
// Pies are drawn by tgraph_pie.cpp, the primitives by tgraph_draw.cpp.
#include "output/tgraph.h"

#include "output/tgraph_colors.h"
#include "output/tgraph_math.h"
#include "output/tgraph_p.h"

#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace tandoril::output {
namespace {

using gui::TextAlign;

bool present(const QString& text) {
    return !text.trimmed().isEmpty();
}

// Comparisons of axis steps with the extents, kept clear of binary fractions (4 * 0.075 against 0.3).
bool atMost(double a, double b) {
    return a <= b + 1e-9 * std::max(1.0, std::abs(b));
}
bool below(double a, double b) {
    return a < b - 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

std::vector<double> TGraph::valueAxisAmounts(const Layout& g) const {
    std::vector<double> amounts;
    const int ranges = std::max(1, nXRanges);
    const double extent = std::max(g.P, g.N);
    const double unit = extent / ranges;
    // All values zero: only the zero row.
    const int steps = extent > 0 ? ranges : 0;
    for (int i = 0; i <= steps; ++i) {
        const double amount = unit * i;
        if (atMost(amount, g.P))
            amounts.push_back(amount);
        if (atMost(amount, g.N))
            amounts.push_back(-amount);
    }
    return amounts;
}

TGraph::Layout TGraph::layout(const QRectF& area) const {
    Layout g;
    g.area = area;
    g.pie = nType == Pie;
    g.sx = m_paint->sx;
    g.sy = m_paint->sy;

    g.W = 80;
    for (const TGraphSeries& serie : aSeries)
        g.W = std::max(g.W, 5 + screenTextWidth(serie.name.trimmed()));
    g.threeD = nType == Points ? false : l3D;
    g.xVal = !g.pie && lxVal;
    g.yVal = !g.pie && lyVal;
    g.hasLabels = !aYVals.isEmpty();

    // Value scale: the extents round the largest and smallest values up to a quarter of their leading power
    // of ten; a fixed top or bottom other than 0 takes part.
    g.maxValue = nMaxVal != 0 && std::isfinite(nMaxVal) ? nMaxVal : 0;
    g.minValue = nMinVal != 0 && std::isfinite(nMinVal) ? nMinVal : 0;
    for (const QList<double>& values : aData)
        for (const double v : values)
            if (std::isfinite(v)) {
                g.maxValue = std::max(g.maxValue, v);
                g.minValue = std::min(g.minValue, v);
            }
    g.P = g.maxValue > 0 ? DETMAXVAL(g.maxValue) : 0;
    g.N = g.minValue < 0 ? DETMAXVAL(g.minValue) : 0;
    g.V = std::max(30.0, GetTextWidth(ValueAxisFont, cPicture));
    // An axis label wider than the picture (a large amount shown whole) gets its room too.
    if (g.xVal)
        for (const double amount : valueAxisAmounts(g))
            if (const QString label = formatPicture(amount, cPicture); label.size() > cPicture.size())
                g.V = std::max(g.V, GetTextWidth(ValueAxisFont, label));

    g.hT = present(cTitle) ? fontHeight(TitleFont) : 0;
    g.hS = present(cSubTit) ? fontHeight(SubtitleFont) : 0;
    g.hX = present(cTitX) ? fontHeight(ValueTitleFont) : 0;
    g.hY = present(cTitY) ? fontHeight(PointTitleFont) : 0;
    g.hL = g.hasLabels ? fontHeight(LegendFont) : 0;

    // The margins are those of the screen, also inside a printer rectangle.
    const double sT = present(cTitle) ? screenFontHeight(TitleFont) : 0;
    const double sS = present(cSubTit) ? screenFontHeight(SubtitleFont) : 0;
    const double sX = present(cTitX) ? screenFontHeight(ValueTitleFont) : 0;
    const double sY = present(cTitY) ? screenFontHeight(PointTitleFont) : 0;
    const double topMargin = lTitle ? sS + sT + 30 : 15;
    const double leftMargin = (lTitle ? sX + 15 : 15) + nBarD;
    const double bottomMargin = lTitle ? sY + 15 : 15;
    const double rightMargin = lLegends ? g.W + 5 : 15;
    if (lFull) {
        g.T = area.top() + 5;
        g.L = area.left() + 2;
        g.B = area.bottom() - 5;
        g.R = area.right() - 2;
    } else {
        g.T = area.top() + 1 + topMargin;
        g.L = area.left() + 1 + leftMargin;
        g.B = area.bottom() - 2 - bottomMargin;
        g.R = area.right() - 2 - rightMargin;
    }
    if (lxVal)
        g.L += g.V;
    if (lyVal)
        g.B -= g.hL;

    g.d = g.threeD ? nBarD * g.sy : 1;
    g.H = g.B - g.T - g.d;
    g.s = (g.R - g.L) / (nMax() + 1);
    g.step = g.s;
    g.points = static_cast<int>(aData.value(0).size());
    g.onePoint = nMax() == 1;

    g.k = g.P + g.N > 0 ? g.H / (g.P + g.N) : 1;
    g.Z = std::max(g.B - g.N * g.k, g.T + g.P * g.k + g.d);
    return g;
}

void TGraph::paintChart(const QRectF& area) {
    Layout g = layout(area);
    const int keptPenWidth = nPenWidth;
    nPenWidth = 1;
    const auto finish = [this, keptPenWidth] {
        nPenWidth = keptPenWidth;
        DeletePen();
    };

    drawBackground(g);
    if (g.pie) {
        drawTitles(g);
        const double left = g.L - 15 - (lxVal ? g.V : 0);
        const double right = lLegends ? g.R + g.W - 15 : g.R;
        DrawPie(g.T + 15, left, g.B, right, g.sx, g.sy);
        finish();
        return;
    }
    // No room left for a plot (a tiny control, or a legend wider than the chart): the background only.
    if (g.R - g.L < 1 || g.H < 1 || !std::isfinite(g.s)) {
        finish();
        return;
    }
    drawFrame(g);
    drawTitles(g);
    if (lLegends)
        drawLegend(g);
    drawValueAxis(g);
    drawPointAxis(g);
    drawSeries(g);
    drawValueLabels(g);
    drawZeroLine(g);
    finish();
}

void TGraph::drawBackground(const Layout& g) {
    gui::Canvas& canvas = m_paint->canvas;
    const QRectF& a = g.area;
    if (!m_paint->printing) {
        // Erase, a sunken frame and the pane.
        canvas.fillRect(a, toQColor(nClrPane));
        const double w = a.width();
        const double h = a.height();
        canvas.line({1, 1}, {w - 1, 1}, toQColor(kDarkGrey));
        canvas.line({1, 1}, {1, h - 1}, toQColor(kDarkGrey));
        canvas.line({1, h - 2}, {w - 1, h - 2}, toQColor(kWhite));
        canvas.line({w - 2, 1}, {w - 2, h - 1}, toQColor(kWhite));
        canvas.fillRect(edges(2, 2, h - 2, w - 2), toQColor(nClrPane));
    }
    if (!cBitmap.isEmpty() && QFileInfo::exists(cBitmap)) {
        const QImage image(cBitmap);
        canvas.image(a, image);
    } else if (!m_paint->printing && !g.pie && g.R > g.L && g.B - g.d > g.T) {
        canvas.fillRect(edges(g.T, g.L, g.B - g.d, g.R), toQColor(nClrBack));
    }
}

void TGraph::drawFrame(const Layout& g) {
    const double T = g.T, L = g.L, B = g.B, R = g.R, d = g.d;
    if (!g.threeD) {
        DrawLine(B - d, L, B - d, R, kLightGrey);
        DrawLine(T, R, B - d, R, kLightGrey);
        DrawLine(T, L, T, R, kDarkGrey);
        DrawLine(T, L, B - d, L, kDarkGrey);
        return;
    }
    // The left wall, line by line.
    const int depth = static_cast<int>(std::lround(d));
    for (int i = 1; i <= depth; ++i)
        DrawLine(T + i + 1, L - i, B - d + i, L - i, kSilver);
    // Back wall's left and bottom edges and the floor's left diagonal.
    DrawLine(T, L, B - d, L, kDarkGrey);
    DrawLine(B - d, L, B - d, R, kDarkGrey);
    DrawLine(B - d, L, B, L - d, kDarkGrey);
    // The outline of the box.
    DrawLine(T, L, T, R, kBlack);
    DrawLine(T, R, B - d, R, kBlack);
    DrawLine(T + d, L - d, B, L - d, kBlack);
    DrawLine(B, L - d, B, R - d, kBlack);
    DrawLine(B - d, R, B, R - d, kBlack);
    DrawLine(T, L, T + d, L - d, kBlack);
    // A second outline 2 pixels outside.
    DrawLine(T - 2, L, T - 2, R + 2, kBlack);
    DrawLine(T - 2, R + 2, B - d + 2, R + 2, kBlack);
    DrawLine(B + 2, L - d - 2, B + 2, R - d + 2, kBlack);
    DrawLine(T + d, L - d - 2, B + 2, L - d - 2, kBlack);
}

void TGraph::drawTitles(const Layout& g) {
    if (!lTitle)
        return;
    const double T = g.T, L = g.L, B = g.B, R = g.R, d = g.d, sy = g.sy;
    const double titleRow = T - (15 * sy + g.hS + g.hT);
    const double subtitleRow = T - (8 * sy + g.hS);
    if (g.pie) {
        const double column = L - 15 - (lxVal ? g.V : 0);
        if (present(cTitle)) {
            double left = column;
            if (lcTitle) {
                // Centred in what the pie and its legend take.
                const double right = lLegends ? R + g.W - 15 : R;
                left += (right - column - GetTextWidth(TitleFont, cTitle)) / 2;
            }
            Say(titleRow, left, cTitle, TitleFont, nClrT, TextAlign::Left, aSTitle[0]);
        }
        if (present(cSubTit))
            Say(subtitleRow, column, cSubTit, SubtitleFont, nClrST, TextAlign::Left, aSTitle[1]);
        return;
    }
    if (present(cTitle)) {
        if (lcTitle)
            Say(titleRow, L + (R - L) / 2, cTitle, TitleFont, nClrT, TextAlign::Center, aSTitle[0]);
        else
            Say(titleRow, L, cTitle, TitleFont, nClrT, TextAlign::Left, aSTitle[0]);
    }
    if (present(cSubTit))
        Say(subtitleRow, L, cSubTit, SubtitleFont, nClrST, TextAlign::Left, aSTitle[1]);
    if (present(cTitX))
        Say(B - (B - T) / 2, L - (10 + (g.xVal ? g.V : 0) + g.hX + d), cTitX, ValueTitleFont, nClrXT,
            TextAlign::Center, aSTitle[2]);
    if (present(cTitY))
        Say(B + (g.yVal ? g.hL : 0) + g.hY - 2, L + (R - L) / 2 - d, cTitY, PointTitleFont, nClrYT,
            TextAlign::Center, aSTitle[3]);
}

void TGraph::drawLegend(const Layout& g) {
    const double sx = g.sx, sy = g.sy, T = g.T, R = g.R;
    const auto count = static_cast<double>(aSeries.size());
    if (lBordLeg) {
        const double top = T - 1;
        const double left = R + 8 * sx;
        const double bottom = T - 1 + count * 15 * sy + 1;
        const double right = R + g.W * sx;
        m_paint->canvas.fillRect(edges(top, left, bottom, right), toQColor(nClrBLeg));
        DrawLine(top - 1, left - 1, top - 1, right, kDarkGrey);
        DrawLine(top - 1, left - 1, bottom, left - 1, kDarkGrey);
        DrawLine(bottom, left - 1, bottom, right + 1, kSilver);
        DrawLine(top - 1, right, bottom, right, kSilver);
    }
    for (qsizetype i = 0; i < aSeries.size(); ++i) {
        const double row = T + 2 + static_cast<double>(i) * 15 * sy;
        DrawBar(R + 10 * sx, row + 9 * sy, 8 * sx, 7 * sy, 1, aSeries[i].color, l3D);
        Say(row, R + 20 * sx, aSeries[i].name, LegendFont, nClrL, TextAlign::Left);
    }
}

void TGraph::drawValueAxis(const Layout& g) {
    const double L = g.L, R = g.R, Z = g.Z, d = g.d;
    if (g.threeD) {
        // The zero plane.
        const int depth = static_cast<int>(std::lround(d));
        for (int i = 1; i <= depth + 1; ++i)
            DrawLine(Z - i + 1, L - d + i, Z - i + 1, R - d + i, kSilver);
    }
    const int ranges = std::max(1, nXRanges);
    const double extent = std::max(g.P, g.N);
    const double unit = extent / ranges;
    const double pixels = extent * g.k / ranges;
    // All values zero: only the zero row.
    const int steps = extent > 0 ? ranges : 0;
    for (int i = 0; i <= steps; ++i) {
        const double up = Z - d - i * pixels;
        const double down = Z - d + i * pixels;
        const double amount = unit * i;
        if (g.xVal) {
            if (atMost(amount, g.P))
                Say(up + d - 5, L - d - 10, formatPicture(amount, cPicture), ValueAxisFont, nClrX,
                    TextAlign::Right);
            if (atMost(amount, g.N))
                Say(down + d - 5, L - d - 10, formatPicture(-amount, cPicture), ValueAxisFont, nClrX,
                    TextAlign::Right);
        }
        if (lxGrid) {
            if (below(amount, g.P)) {
                DrawLine(up + d, L - d, up, L, nClrGrid, lDotted);
                DrawLine(up, L, up, R, nClrGrid, lDotted);
            }
            if (below(amount, g.N)) {
                DrawLine(down + d, L - d, down, L, nClrGrid, lDotted);
                DrawLine(down, L, down, R, nClrGrid, lDotted);
            }
        }
    }
    if (!g.xVal)
        Say(Z - 5, L - d - 3, QStringLiteral("0"), ValueLabelFont, nClrV, TextAlign::Right);
}

void TGraph::drawPointAxis(const Layout& g) {
    const int count = nMax();
    if (lyGrid) {
        // With more points than pixel columns, lines that fall on the columns just drawn would draw the same
        // pixels again: a chart of a register's 200,000 rows would draw millions of dashes.
        long lastColumn = 0, lastDepthColumn = 0;
        for (int j = 1; j <= count; ++j) {
            const double c = g.L + j * g.s;
            const long column = std::lround(c), depthColumn = std::lround(c - g.d);
            if (j > 1 && column == lastColumn && depthColumn == lastDepthColumn)
                continue;
            lastColumn = column;
            lastDepthColumn = depthColumn;
            DrawLine(g.B - g.d, c, g.T, c, nClrGrid, lDotted);
            DrawLine(g.B, c - g.d, g.B - g.d, c, nClrGrid, lDotted);
        }
    }
    if (g.yVal && g.hasLabels)
        for (int j = 1; j <= count; ++j)
            Say(g.B + 5, g.L + j * g.s - g.d, aYVals.value(j - 1), PointLabelFont, nClrY, TextAlign::Center);
}

void TGraph::drawSeries(Layout& g) {
    const int series = static_cast<int>(aSeries.size());
    if (series == 0)
        return;
    const double L = g.L, Z = g.Z, d = g.d, k = g.k, sep = nBarSep;

    // Bars. A single point takes twice the step, its series side by side.
    if (g.onePoint)
        g.step *= 2;
    const double s = g.step;
    const double groupWidth = s - sep;
    const double barWidth = g.onePoint ? s / (series + 1) - sep : groupWidth / series - 1;
    const auto barColumn = [&](int point, int serie) {
        if (g.onePoint)
            return L + sep - d + barWidth / 2 + serie * (barWidth + sep);
        return L + sep - d + groupWidth / 2 + 1 + (point - 1) * s + serie * (barWidth + 1);
    };
    for (int i = 0; i < series; ++i) {
        if (serieType(i) != Bars)
            continue;
        for (int j = 1; j <= g.points; ++j)
            DrawBar(barColumn(j, i), Z, value(i, j) * k + d, barWidth, d, aSeries[i].color, serie3D(i));
    }

    // Lines, on the back plane.
    const auto pointAt = [&](int serie, int point) {
        return QPointF(L + point * g.step, Z - (value(serie, point) * k + d));
    };
    for (int i = 0; i < series; ++i) {
        if (serieType(i) != Lines)
            continue;
        const int color = aSeries[i].color;
        for (int j = 1; j < g.points; ++j) {
            const QPointF a = pointAt(i, j);
            const QPointF b = pointAt(i, j + 1);
            if (lDegrade) {
                DrawLine(a.y() - 1, a.x(), b.y() - 1, b.x(), color);
                DrawLine(a.y(), a.x(), b.y(), b.x(), lightenColor(color, 100));
                DrawLine(a.y() + 1, a.x(), b.y() + 1, b.x(), color);
            } else if (serie3D(i)) {
                const QPointF shift(-d, d);
                DrawPoly({a, b, b + shift, a + shift}, color);
                if (lBorders) {
                    DrawLine(a.y(), a.x(), a.y() + d, a.x() - d, g.hasLabels ? kBlack : color);
                    DrawLine(a.y(), a.x(), b.y(), b.x(), kBlack);
                    DrawLine(a.y() + d, a.x() - d, b.y() + d, b.x() - d, kBlack);
                    DrawLine(b.y(), b.x(), b.y() + d, b.x() - d, kBlack);
                }
            } else {
                DrawLine(a.y(), a.x(), b.y(), b.x(), color);
            }
        }
    }
    // Symbols on the lines that are not ribbons.
    for (int j = 1; j <= g.points; ++j)
        for (int i = 0; i < series; ++i)
            if (serieType(i) == Lines && (lDegrade || !serie3D(i)))
                DrawPoint(L + j * g.step, Z, value(i, j) * k + d, aSeries[i].color, g.sy, g.sx, i);

    // Point series: a thin line through the points, then the symbols.
    bool stepDoubled = false;
    for (int i = 0; i < series; ++i) {
        if (serieType(i) != Points)
            continue;
        const int color = aSeries[i].color;
        for (int j = 1; j < g.points; ++j) {
            const QPointF a = pointAt(i, j);
            const QPointF b = pointAt(i, j + 1);
            DrawLine(a.y(), a.x(), b.y(), b.x(), color);
        }
        if (g.onePoint && !stepDoubled) {
            g.step *= 2;
            stepDoubled = true;
        }
        for (int j = 1; j <= g.points; ++j) {
            double column = L + j * g.step;
            if (g.onePoint) {
                const double width = g.step / (series + 1) - sep;
                column = L + sep - d + width / 2 + i * (width + sep);
            }
            DrawPoint(column, Z, value(i, j) * k + d, color, g.sy, g.sx, i);
        }
    }

    // A yellow line through the tops of the bars.
    if (lLine)
        for (int i = 0; i < series; ++i) {
            if (serieType(i) != Bars)
                continue;
            for (int j = 1; j <= g.points; ++j) {
                const double top = Z - value(i, j) * k;
                const double column = L + j * s - d;
                Circle(top - 2, column - 1, 6);
                if (j < g.points)
                    DrawLine(top, column + 1, Z - value(i, j + 1) * k, L + (j + 1) * s - d + 1, kYellow);
            }
        }
}

void TGraph::drawValueLabels(const Layout& g) {
    if (!lViewVal)
        return;
    const int series = static_cast<int>(aSeries.size());
    if (series == 0)
        return;
    const double L = g.L, Z = g.Z, d = g.d, k = g.k, sep = nBarSep;
    if (g.onePoint) {
        const double width = g.step / (series + 1) - sep;
        for (int i = 0; i < series; ++i) {
            const double v = value(i, 1);
            Say(Z - v * k - 12, L + sep - d + 1.5 * width + 2 + i * (width + sep), formatPicture(v, cPicture),
                ValueLabelFont, nClrV, TextAlign::Right);
        }
        return;
    }
    const double groupWidth = g.step - sep;
    const double barWidth = groupWidth / series - 1;
    for (int i = 0; i < series; ++i)
        for (int j = 1; j <= g.points; ++j) {
            const double v = value(i, j);
            if (serieType(i) == Bars) {
                const double barLeft =
                    L + sep - d + groupWidth / 2 + 1 + (j - 1) * g.step + i * (barWidth + 1);
                Say(Z - v * k - 12, barLeft + barWidth + 1, formatPicture(v, cPicture), ValueLabelFont, nClrV,
                    TextAlign::Right);
            } else {
                Say(Z - (v * k + d) - 12, L + j * g.step - 5, formatPicture(v, cPicture), ValueLabelFont,
                    nClrV, TextAlign::Right);
            }
        }
}

void TGraph::drawZeroLine(const Layout& g) {
    const double L = g.L, R = g.R, Z = g.Z, d = g.d;
    if (g.threeD) {
        const int color = g.N > 0 ? kDarkGrey : kBlack;
        DrawLine(Z - d, R - 1, Z, R - d - 1, color);
        DrawLine(Z, L - d, Z, R - d, color);
    } else {
        DrawLine(Z - 1, L - 2, Z - 1, R, g.P > 0 && g.N > 0 ? kRed : kBlack);
    }
}

} // namespace tandoril::output
