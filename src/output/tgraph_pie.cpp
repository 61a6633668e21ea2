// The pie chart: slices of one series' points (value mode 1) or of every series at one point (mode 2),
// flat or with a 3-D base and front sides, its legend and its labels.
#include "output/tgraph.h"

#include "output/tgraph_colors.h"
#include "output/tgraph_math.h"
#include "output/tgraph_p.h"

#include <QFileInfo>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tandoril::output {
namespace {

using gui::TextAlign;

// The front of a 3-D pie: the lower half of the ellipse, 90 to 270 degrees.
constexpr double kFrontStart = 90;
constexpr double kFrontEnd = 270;

} // namespace

void TGraph::DrawPie(double top, double left, double bottom, double right, double sx, double sy) {
    gui::Canvas& canvas = m_paint->canvas;
    const bool hasLabels = !aYVals.isEmpty();
    const int mode = hasLabels ? nValues : 2;
    // The slices are the points of series nPieX, or every series' value at point nPieX.
    const bool pointsMode = mode == 1 && nMax() > 1;
    QList<double> values;
    if (pointsMode) {
        const int count = static_cast<int>(aData.value(nPieX - 1).size());
        for (int j = 1; j <= count; ++j)
            values << value(nPieX - 1, j);
    } else {
        for (int i = 0; i < aSeries.size(); ++i)
            values << value(i, nPieX);
    }
    const std::vector<PieSlice> slices = pieSlices(values, nPieSt);
    const auto sliceColor = [&](int position) {
        return pointsMode ? kPiePalette[static_cast<std::size_t>(position - 1) % kPiePalette.size()]
                          : aSeries.value(position - 1).color;
    };

    if (lLegends)
        drawPieLegend(top, right, pointsMode, sx, sy);

    const double frameTop = top - nBarD;
    if (right - left <= 0 || bottom - frameTop <= 0)
        return;
    const QRectF frame = edges(frameTop, left, bottom, right);
    if (cBitmap.isEmpty() || !QFileInfo::exists(cBitmap))
        canvas.fillRect(frame, toQColor(nClrBack));
    DrawLine(frameTop, left, frameTop, right, kDarkGrey);
    DrawLine(frameTop, left, bottom, left, kDarkGrey);
    DrawLine(bottom, left, bottom, right, kSilver);
    DrawLine(frameTop, right, bottom, right, kSilver);

    const double fw = frame.width();
    const double fh = frame.height();
    QRectF pie;
    if (l3D) {
        // A flat ellipse raised over its shadow: the base is the same ellipse 20 rows lower.
        const double e = std::min(fh, fw / 3);
        const double height = e - 30;
        const double width = fw - 60;
        if (height > 0 && width > 0) {
            const double middle = frame.center().y();
            pie = QRectF(left + 30, middle - height / 2 - 10 * sy, width, height);
            const QRectF base = pie.translated(0, 20 * sy);
            const int shade = ClrShadow(32896, 3);
            canvas.ellipse(base, toQColor(kBlack), toQColor(shade));
            canvas.fillRect(edges(pie.center().y(), base.left(), base.center().y(), base.right()),
                            toQColor(shade));
        }
    } else {
        const double diameter = std::min(fw - 15 - 15 * sx, fh - 15 - 15 * sy);
        if (diameter > 0)
            pie = QRectF(frame.center().x() - diameter / 2, frame.center().y() - diameter / 2, diameter,
                         diameter);
    }

    if (!pie.isEmpty()) {
        if (slices.empty()) {
            canvas.ellipse(pie, toQColor(kBlack), toQColor(kWhite));
        } else {
            for (const PieSlice& slice : slices) {
                const double end = slice.start + slice.size;
                const int color = sliceColor(slice.position);
                if (slice.size > 1)
                    canvas.pie(pie, slice.start, slice.size, toQColor(color),
                               toQColor(lBorders ? kBlack : color));
                if (l3D && slices.size() > 1 && slice.size != 0 && end > 100 && slice.start < 260)
                    drawPieSide(pie, slice.start, end, sy, color);
                if (slice.size > 3 && lViewVal)
                    drawPieLabels(pie, slice.start + slice.size / 2, slice.size, slice.position, slice.value,
                                  sx, sy);
            }
        }
    }

    if (!cTitY.trimmed().isEmpty())
        Say(bottom - 25 * sy, right - 25 * sx, cTitY, ValueLabelFont, nClrYT, TextAlign::Right, aSTitle[3]);
}

void TGraph::drawPieLegend(double top, double& right, bool pointsMode, double sx, double sy) {
    struct Entry {
        QString text;
        int color;
    };
    QList<Entry> entries;
    if (pointsMode) {
        for (int j = 0; j < nMax(); ++j)
            entries << Entry{aYVals.value(j), kPiePalette[static_cast<std::size_t>(j) % kPiePalette.size()]};
    } else {
        for (const TGraphSeries& serie : std::as_const(aSeries))
            entries << Entry{serie.name, serie.color};
    }
    if (entries.isEmpty())
        return;
    double width = 0;
    for (const Entry& entry : std::as_const(entries))
        width = std::max(width, 30 + GetTextWidth(LegendFont, entry.text));
    const double height = static_cast<double>(entries.size()) * 15 * sy - nBarD + 1;
    right -= width;

    if (lBordLeg) {
        const double boxTop = top - nBarD;
        const double boxLeft = right + 8 * sx;
        const double boxBottom = top + height;
        const double boxRight = m_paint->printing ? right + 2 * width + 10 : right + width + 1;
        m_paint->canvas.fillRect(edges(boxTop, boxLeft, boxBottom, boxRight), toQColor(nClrBLeg));
        DrawLine(boxTop - 1, boxLeft - 1, boxTop - 1, boxRight, kDarkGrey);
        DrawLine(boxTop - 1, boxLeft - 1, boxBottom, boxLeft - 1, kDarkGrey);
        DrawLine(boxBottom, boxLeft - 1, boxBottom, boxRight + 1, kSilver);
        DrawLine(boxTop - 1, boxRight, boxBottom, boxRight, kSilver);
    }
    const double textColumn = right + (pointsMode ? 25 : 20) * sx;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const double row = top - nBarD + 2 + static_cast<double>(i) * 15 * sy;
        DrawBar(textColumn - 10 * sx, row + 9 * sy, 8 * sx, 7 * sy, 1, entries[i].color, l3D);
        Say(row, textColumn, entries[i].text, LegendFont, nClrL, TextAlign::Left);
    }
}

void TGraph::drawPieSide(const QRectF& pie, double start, double end, double sy, int color) {
    // The slice's part of the front band between the pie's rim and the base's rim, as one filled path.
    const int shade = ClrShadow(color, 48);
    const double drop = 20 * sy;
    const double from = std::max(start, kFrontStart);
    const double to = std::min(end, kFrontEnd);
    if (to > from) {
        QPainterPath side(CountPoint(pie, from));
        side.arcTo(pie, 90 - from, -(to - from));
        side.lineTo(CountPoint(pie, to) + QPointF(0, drop));
        side.arcTo(pie.translated(0, drop), 90 - to, to - from);
        side.closeSubpath();
        m_paint->canvas.fillPath(side, toQColor(shade));
    }
    if (end < kFrontEnd) {
        const QPointF edge = CountPoint(pie, end);
        DrawLine(edge.y(), edge.x(), edge.y() + drop, edge.x(), lBorders ? kBlack : shade);
    }
}

void TGraph::drawPieLabels(const QRectF& pie, double middle, double size, int position, double sliceValue,
                           double sx, double sy) {
    const QString percent = formatPicture(size * 100 / 360, QStringLiteral("999")) + QLatin1Char('%');
    const double tw = screenTextWidth(percent) * sx;
    const double th = fontHeight(ValueAxisFont) * sy;
    const QPointF anchor = CountPoint(pie, middle);
    const PieLabelOffsets o = pieLabelOffsets(middle, l3D);
    const int color = sliceValue < 0 ? kMaroon : nClrX;
    const double extra = m_paint->printing ? 30 * sy : 1;
    const double row = anchor.y();
    const double column = anchor.x();
    Say(row - th / 2 + o.dyP + extra, column - tw / 2 + o.dxP, percent, ValueLabelFont, color,
        TextAlign::Left);
    if (!aYVals.isEmpty())
        Say(row + th / 2 + o.dyV - 10, column - tw / 2 - o.dxV, aYVals.value(position - 1), ValueLabelFont,
            color, TextAlign::Left);
    Say(row + th / 2 + o.dyV, column - tw / 2 - o.dxV, formatPicture(sliceValue, cPicture), ValueLabelFont,
        color, TextAlign::Left);
}

} // namespace tandoril::output
