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
#include <limits>
#include <typeinfo>

namespace tandoril::output {
namespace {

using gui::TextAlign;

bool present(const QString& text) {
    return !text.trimmed().isEmpty();
}

// Comparisons of axis amounts with the extents, kept clear of binary fractions (3 * 0.1 against 0.3).
bool below(double a, double b) {
    return a < b - 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

std::vector<double> TGraph::valueAxisAmounts(const Layout& g) const {
    // Every multiple of the step from the bottom of the axis to its top; all zero: the zero row only.
    std::vector<double> amounts;
    if (!(g.u > 0)) {
        amounts.push_back(0);
        return amounts;
    }
    const long down = std::lround(g.N / g.u);
    const long up = std::lround(g.P / g.u);
    for (long i = -down; i <= up; ++i)
        amounts.push_back(static_cast<double>(i) * g.u);
    return amounts;
}

QPointF TGraph::linePoint(const Layout& g, int serie, int point) const {
    return {g.L + point * g.step, g.Z - (value(serie, point) * g.k + g.d)};
}

TGraph::Layout TGraph::layout(const QRectF& area) const {
    Layout g;
    g.area = area;
    g.pie = nType == Pie;
    g.sx = m_paint->sx;
    g.sy = m_paint->sy;
    const double sx = g.sx, sy = g.sy;

    g.threeD = nType == Points ? false : l3D;
    g.xVal = !g.pie && lxVal;
    g.yVal = !g.pie && lyVal;
    g.hasLabels = !aYVals.isEmpty();

    // The legend lists the series that have a name, as wide as the widest (at most two fifths of the
    // chart); without one there is no legend.
    double widestName = 0;
    for (int i = 0; i < aSeries.size(); ++i)
        if (present(aSeries[i].name)) {
            g.legendSeries.push_back(i);
            widestName = std::max(widestName, GetTextWidth(LegendFont, aSeries[i].name.trimmed()));
        }
    const bool legend = lLegends && !g.legendSeries.empty();
    g.W = std::min(std::max(80 * sx, 25 * sx + widestName), std::max(80 * sx, area.width() * 0.4));

    // Value scale: a round step and the multiples of it that hold every value, zero included; a fixed top
    // or bottom other than 0 takes part.
    g.maxValue = nMaxVal != 0 && std::isfinite(nMaxVal) ? nMaxVal : 0;
    g.minValue = nMinVal != 0 && std::isfinite(nMinVal) ? nMinVal : 0;
    for (const QList<double>& values : aData)
        for (const double v : values)
            if (std::isfinite(v)) {
                g.maxValue = std::max(g.maxValue, v);
                g.minValue = std::min(g.minValue, v);
            }
    // The labels' picture shows its places: a step finer than its last place would repeat labels.
    const qsizetype dot = cPicture.indexOf(QLatin1Char('.'));
    const auto places = dot < 0 ? 0 : cPicture.mid(dot + 1).count(QLatin1Char('9'));
    const auto scale = [&g, places, this](double highest, double lowest) {
        const ValueAxis axis =
            valueAxis(highest, lowest, nXRanges, g.xVal ? std::pow(10.0, -static_cast<double>(places)) : 0);
        g.u = axis.step;
        g.P = axis.top;
        g.N = -axis.bottom;
    };
    scale(g.maxValue, g.minValue);

    g.hT = present(cTitle) ? fontHeight(TitleFont) : 0;
    g.hS = present(cSubTit) ? fontHeight(SubtitleFont) : 0;
    g.hX = present(cTitX) ? fontHeight(ValueTitleFont) : 0;
    g.hY = present(cTitY) ? fontHeight(PointTitleFont) : 0;
    g.hL = g.hasLabels ? fontHeight(LegendFont) : 0;

    // The margins, in the device's pixels.
    const double topMargin = lTitle ? g.hS + g.hT + 30 * sy : 15 * sy;
    const double leftMargin = (lTitle ? g.hX + 15 * sx : 15 * sx) + nBarD * (g.threeD ? sy : sx);
    const double bottomMargin = lTitle ? g.hY + 15 * sy : 15 * sy;
    const double rightMargin = legend ? g.W + 5 * sx : 15 * sx;
    if (lFull) {
        g.T = area.top() + 5 * sy;
        g.L = area.left() + 2 * sx;
        g.B = area.bottom() - 5 * sy;
        g.R = area.right() - 2 * sx;
    } else {
        g.T = area.top() + 1 + topMargin;
        g.L = area.left() + 1 + leftMargin;
        g.B = area.bottom() - 2 - bottomMargin;
        g.R = area.right() - 2 - rightMargin;
    }
    if (lyVal)
        g.B -= g.hL;

    g.d = g.threeD ? nBarD * sy : 1;
    g.H = g.B - g.T - g.d;
    // Values shown over their bars and points: the axis goes on a step further where the highest (or the
    // lowest) value's label would not fit between it and the frame.
    if (lViewVal && g.H > 0) {
        const double room = fontHeight(ValueLabelFont) + 6 * sy;
        const double k = g.P + g.N > 0 ? g.H / (g.P + g.N) : 0;
        const bool high = g.maxValue > 0 && (g.P - g.maxValue) * k < room;
        const bool low = g.minValue < 0 && (g.N + g.minValue) * k < room;
        if (k > 0 && (high || low))
            scale(high ? g.P + g.u / 2 : g.maxValue, low ? -g.N - g.u / 2 : g.minValue);
    }
    g.V = 30 * sx;
    if (g.xVal)
        for (const double amount : valueAxisAmounts(g))
            g.V = std::max(g.V, GetTextWidth(ValueAxisFont, formatPicture(amount, cPicture)));
    if (lxVal)
        g.L += g.V;
    g.s = (g.R - g.L) / (nMax() + 1);
    g.step = g.s;
    g.points = static_cast<int>(aData.value(0).size());
    g.onePoint = nMax() == 1;

    g.k = g.P + g.N > 0 ? g.H / (g.P + g.N) : 1;
    g.Z = std::max(g.B - g.N * g.k, g.T + g.P * g.k + g.d);

    // Too many points for their labels: every n-th is labelled, and grid lines stand at least 30 pixels
    // apart, on labelled points.
    if (g.yVal && g.hasLabels)
        g.labelWidth = widestPointLabel();
    g.labelWidth = std::min(g.labelWidth, std::max(0.0, area.width() / 3));
    if (g.s > 0 && std::isfinite(g.s)) {
        const auto stride = [&g](double pixels) {
            return static_cast<int>(std::clamp(std::ceil(pixels / g.s - 1e-9), 1.0, 1e9));
        };
        g.labelStride = g.labelWidth > 0 ? stride(g.labelWidth + 6 * sx) : 1;
        g.gridStride = stride(30 * sx);
        if (lViewVal) {
            g.valueStride = stride(widestValueLabel() + 4 * sx);
            if (g.labelStride > 1)
                g.valueStride = (g.valueStride + g.labelStride - 1) / g.labelStride * g.labelStride;
        }
        if (g.labelWidth > 0)
            g.gridStride = (g.gridStride + g.labelStride - 1) / g.labelStride * g.labelStride;
    }
    return g;
}

QString TGraph::measuringDevice() const {
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(typeid(m_paint->canvas).name()))
        .arg(m_paint->printing)
        .arg(m_paint->dpiY);
}

double TGraph::widestPointLabel() const {
    WidestText& kept = m_widestPointLabel;
    const QFont font = deviceFont(PointLabelFont);
    const QString device = measuringDevice();
    const int points = nMax();
    if (kept.width < 0 || kept.labels.constData() != aYVals.constData() ||
        kept.labels.size() != aYVals.size() || kept.count != points || kept.font != font ||
        kept.device != device) {
        kept = {aYVals, {}, points, {}, font, device, 0};
        for (int j = 0; j < points; ++j)
            kept.width = std::max(kept.width, GetTextWidth(PointLabelFont, aYVals.value(j).trimmed()));
    }
    return kept.width;
}

double TGraph::widestValueLabel() const {
    WidestText& kept = m_widestValueLabel;
    const QFont font = deviceFont(ValueLabelFont);
    const QString device = measuringDevice();
    const int points = static_cast<int>(aData.value(0).size());
    if (kept.width < 0 || kept.data.constData() != aData.constData() || kept.data.size() != aData.size() ||
        kept.picture != cPicture || kept.font != font || kept.device != device ||
        kept.count != aSeries.size()) {
        kept = {{}, aData, aSeries.size(), cPicture, font, device, 0};
        for (int i = 0; i < aSeries.size(); ++i)
            for (int j = 1; j <= points; ++j)
                kept.width = std::max(
                    kept.width, GetTextWidth(ValueLabelFont, formatPicture(value(i, j), cPicture).trimmed()));
    }
    return kept.width;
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
    m_paint->bars.clear();
    m_paint->labels.clear();
    if (g.pie) {
        drawTitles(g);
        const double left = g.L - 15 * g.sx - (lxVal ? g.V : 0);
        const double right = lLegends && !g.legendSeries.empty() ? g.R + g.W - 15 * g.sx : g.R;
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
    if (lLegends && !g.legendSeries.empty())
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
    const double T = g.T, L = g.L, B = g.B, R = g.R, d = g.d, sx = g.sx, sy = g.sy;
    const double titleRow = T - (15 * sy + g.hS + g.hT);
    const double subtitleRow = T - (8 * sy + g.hS);
    // The main title centred on the chart as a whole when the plot's middle would push it out.
    const double room = g.area.width() - 4 * sx;
    const QString title = fitted(TitleFont, cTitle, room);
    if (g.pie) {
        const double column = L - 15 * sx - (lxVal ? g.V : 0);
        if (present(cTitle)) {
            double left = column;
            if (lcTitle) {
                // Centred in what the pie and its legend take.
                const double right = lLegends && !g.legendSeries.empty() ? R + g.W - 15 * sx : R;
                left += (right - column - GetTextWidth(TitleFont, title)) / 2;
            }
            Say(titleRow, left, title, TitleFont, nClrT, TextAlign::Left, aSTitle[0]);
        }
        if (present(cSubTit))
            Say(subtitleRow, column, cSubTit, SubtitleFont, nClrST, TextAlign::Left, aSTitle[1]);
        return;
    }
    if (present(cTitle)) {
        if (lcTitle)
            Say(titleRow, L + (R - L) / 2, title, TitleFont, nClrT, TextAlign::Center, aSTitle[0]);
        else
            Say(titleRow, L, title, TitleFont, nClrT, TextAlign::Left, aSTitle[0]);
    }
    if (present(cSubTit))
        Say(subtitleRow, L, cSubTit, SubtitleFont, nClrST, TextAlign::Left, aSTitle[1]);
    if (present(cTitX))
        Say(B - (B - T) / 2, L - (10 * sx + (g.xVal ? g.V : 0) + g.hX + d), cTitX, ValueTitleFont, nClrXT,
            TextAlign::Center, aSTitle[2]);
    if (present(cTitY))
        Say(B + (g.yVal ? g.hL : 0) + g.hY - 2 * sy, L + (R - L) / 2 - d, cTitY, PointTitleFont, nClrYT,
            TextAlign::Center, aSTitle[3]);
}

void TGraph::drawLegend(const Layout& g) {
    const double sx = g.sx, sy = g.sy, T = g.T, R = g.R;
    // As many entries as the plot's height holds.
    const auto fit = static_cast<std::size_t>(std::max(1.0, std::floor((g.B - T) / (15 * sy))));
    const std::size_t count = std::min(g.legendSeries.size(), fit);
    const double left = R + 8 * sx;
    const double right = R + g.W;
    if (lBordLeg) {
        const double top = T - 1;
        const double bottom = T - 1 + static_cast<double>(count) * 15 * sy + 1;
        m_paint->canvas.fillRect(edges(top, left, bottom, right), toQColor(nClrBLeg));
        DrawLine(top - 1, left - 1, top - 1, right, kDarkGrey);
        DrawLine(top - 1, left - 1, bottom, left - 1, kDarkGrey);
        DrawLine(bottom, left - 1, bottom, right + 1, kSilver);
        DrawLine(top - 1, right, bottom, right, kSilver);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TGraphSeries& serie = aSeries[g.legendSeries[i]];
        const double row = T + 2 * sy + static_cast<double>(i) * 15 * sy;
        DrawBar(R + 10 * sx, row + 9 * sy, 8 * sx, 7 * sy, 1, serie.color, l3D);
        Say(row, R + 20 * sx, fitted(LegendFont, serie.name.trimmed(), right - R - 23 * sx), LegendFont,
            nClrL, TextAlign::Left);
    }
}

void TGraph::drawValueAxis(const Layout& g) {
    const double L = g.L, R = g.R, Z = g.Z, d = g.d, sx = g.sx;
    if (g.threeD) {
        // The zero plane.
        const int depth = static_cast<int>(std::lround(d));
        for (int i = 1; i <= depth + 1; ++i)
            DrawLine(Z - i + 1, L - d + i, Z - i + 1, R - d + i, kSilver);
    }
    const double half = fontHeight(ValueAxisFont) / 2.0;
    for (const double amount : valueAxisAmounts(g)) {
        const double row = Z - d - amount * g.k; // on the back wall
        if (g.xVal)
            Say(row + d - half, L - d - 10 * sx, formatPicture(amount, cPicture), ValueAxisFont, nClrX,
                TextAlign::Right);
        // The top and the bottom of the axis are the frame's edges.
        if (lxGrid && below(amount, g.P) && below(-amount, g.N)) {
            DrawLine(row + d, L - d, row, L, nClrGrid, lDotted);
            DrawLine(row, L, row, R, nClrGrid, lDotted);
        }
    }
    if (!g.xVal)
        Say(Z - 5 * g.sy, L - d - 3 * sx, QStringLiteral("0"), ValueLabelFont, nClrV, TextAlign::Right);
}

void TGraph::drawPointAxis(const Layout& g) {
    const int count = nMax();
    if (lyGrid)
        for (int j = 1; j <= count; j += g.gridStride) {
            const double c = g.L + j * g.s;
            DrawLine(g.B - g.d, c, g.T, c, nClrGrid, lDotted);
            DrawLine(g.B, c - g.d, g.B - g.d, c, nClrGrid, lDotted);
        }
    if (!g.yVal || !g.hasLabels)
        return;
    // A label moved in at the chart's edge must not run into the next one: that one is left out.
    const QRectF& bounds = m_paint->bounds;
    double lastRight = -std::numeric_limits<double>::infinity();
    for (int j = 1; j <= count; j += g.labelStride) {
        const QString text = fitted(PointLabelFont, aYVals.value(j - 1).trimmed(), g.labelWidth + 1);
        const double column = g.L + j * g.s - g.d;
        const double width = GetTextWidth(PointLabelFont, text);
        double left = column - width / 2;
        if (bounds.isValid())
            left =
                std::clamp(left, bounds.left() + 1, std::max(bounds.left() + 1, bounds.right() - 1 - width));
        if (text.isEmpty() || left < lastRight + 4 * g.sx)
            continue;
        Say(g.B + 5 * g.sy, column, text, PointLabelFont, nClrY, TextAlign::Center);
        lastRight = left + width;
    }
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
    // Bars much narrower than the 3-D depth would be hidden under their neighbours' side and top faces (a
    // dark band where the points are many): they are drawn flat, and at least a pixel wide.
    const bool faces = barWidth >= d / 3;
    const double drawnWidth = std::max(barWidth, g.sx);
    const auto barColumn = [&](int point, int serie) {
        if (g.onePoint)
            return L + sep - d + barWidth / 2 + serie * (barWidth + sep);
        return L + sep - d + groupWidth / 2 + 1 + (point - 1) * s + serie * (barWidth + 1);
    };
    for (int i = 0; i < series; ++i) {
        if (serieType(i) != Bars)
            continue;
        for (int j = 1; j <= g.points; ++j) {
            const double x = barColumn(j, i);
            const double h = value(i, j) * k + d;
            const bool threeD = serie3D(i) && faces;
            DrawBar(x, Z, h, drawnWidth, d, aSeries[i].color, threeD);
            // What the bar covers, its 3-D faces included.
            const double depth = threeD ? d : 0;
            const double end = Z + d - h;
            m_paint->bars.emplace_back(
                edges(std::min(Z, end) - depth, x + 1, std::max(Z, end), x + drawnWidth + 1 + depth),
                aSeries[i].color);
        }
    }

    // Lines, on the back plane.
    const auto pointAt = [&](int serie, int point) { return linePoint(g, serie, point); };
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
    const double L = g.L, Z = g.Z, d = g.d, k = g.k, sep = nBarSep, sy = g.sy;
    const double height = fontHeight(ValueLabelFont);
    const double top = g.T + 1, bottom = g.B - 1;
    // Above a positive bar's top (its 3-D face included), below a negative one's bottom; inside the bar
    // when the plot has no room there and the bar is wide enough for it.
    const auto barLabel = [&](double column, double v, bool threeD, double width) {
        const QString text = formatPicture(v, cPicture).trimmed();
        const double end = Z - v * k; // the front face's far end
        const double depth = threeD ? d : 0;
        const double textWidth = GetTextWidth(ValueLabelFont, text);
        const bool fitsInside = textWidth <= width;
        // Clear of the bars under the label's width: its neighbours where the bars are narrower than it.
        double highest = end - depth, lowest = end;
        for (const auto& [bar, fill] : m_paint->bars)
            if (bar.right() > column - textWidth / 2 && bar.left() < column + textWidth / 2) {
                if (v >= 0 && bar.bottom() <= Z + 1)
                    highest = std::min(highest, bar.top());
                else if (v < 0 && bar.top() >= Z - depth - 1)
                    lowest = std::max(lowest, bar.bottom());
            }
        if (v >= 0) {
            const double above = highest - height - 2 * sy;
            if (above >= top || fitsInside)
                sayValue(column, {above >= top ? above : end + 2 * sy}, text);
        } else {
            const double under = lowest + 2 * sy;
            if (under + height <= bottom || fitsInside)
                sayValue(column, {under + height <= bottom ? under : end - height - 2 * sy}, text);
        }
    };
    if (g.onePoint) {
        const double width = g.step / (series + 1) - sep;
        for (int i = 0; i < series; ++i)
            barLabel(L + sep - d + width / 2 + i * (width + sep) + 1 + width / 2, value(i, 1),
                     serieType(i) == Bars && serie3D(i), width);
        return;
    }
    const double groupWidth = g.step - sep;
    const double barWidth = groupWidth / series - 1;
    for (int i = 0; i < series; ++i)
        for (int j = 1; j <= g.points; j += g.valueStride) {
            const double v = value(i, j);
            if (serieType(i) == Bars) {
                const double barLeft =
                    L + sep - d + groupWidth / 2 + 1 + (j - 1) * g.step + i * (barWidth + 1);
                barLabel(barLeft + 1 + barWidth / 2, v, serie3D(i) && barWidth >= d / 3, barWidth);
            } else {
                // Above the point, or under it (a ribbon's lower edge) when the plot's top is too near; a
                // place the line itself crosses moves further away from the point.
                const bool ribbon = serie3D(i) && !lDegrade;
                const double point = Z - (v * k + d);
                const double above = point - height - 4 * sy;
                const double under = point + (ribbon ? d : 0) + 5 * sy;
                std::vector<double> rows;
                for (int n = 0; n < 4 && above - n * height / 2 >= top; ++n)
                    rows.push_back(above - n * height / 2);
                for (int n = 0; n < 4 && under + n * height / 2 + height <= bottom; ++n)
                    rows.push_back(under + n * height / 2);
                if (rows.empty())
                    rows = {above >= top ? above : under};
                const auto onTheLine = [&, i](const QRectF& place) {
                    const QPolygonF box(place.adjusted(1, 1, -1, -1));
                    // The pieces of the line under the place's columns, a ribbon's depth included.
                    const double step = g.step > 0 ? g.step : 1;
                    const int first = std::max(1, static_cast<int>((place.left() - L) / step) - 1);
                    const int last =
                        std::min(g.points - 1, static_cast<int>((place.right() + d - L) / step) + 1);
                    for (int q = first; q <= last; ++q) {
                        const QPointF a = linePoint(g, i, q), b = linePoint(g, i, q + 1);
                        const QPointF shift = ribbon ? QPointF(-d, d) : QPointF(0, 1);
                        const QPolygonF piece({a, b, b + shift, a + shift});
                        if (piece.boundingRect().intersects(box.boundingRect()) && piece.intersects(box))
                            return true;
                    }
                    return false;
                };
                sayValue(L + j * g.step, rows, formatPicture(v, cPicture).trimmed(), onTheLine,
                         aSeries[i].color);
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
