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

    // With value labels the pie leaves room around it for them.
    const QSizeF block = lViewVal ? pieLabelBlock(frame.width()) : QSizeF();
    const double insetX = block.isEmpty() ? 0 : block.width() + 4 * sx;
    const double insetY = block.isEmpty() ? 0 : block.height() / 2 + 4 * sy;
    const double fw = std::max(frame.width() * 0.45, frame.width() - 2 * insetX);
    const double fh = std::max(frame.height() * 0.45, frame.height() - 2 * insetY);
    QRectF pie;
    if (l3D) {
        // A flat ellipse raised over its shadow: the base is the same ellipse 20 rows lower.
        const double width = block.isEmpty() ? fw - 60 * sx : fw;
        const double height =
            block.isEmpty() ? std::min(fh, fw / 3) - 30 * sy : std::min(width * 0.6, fh - 20 * sy);
        if (height > 0 && width > 0) {
            const double middle = frame.center().y();
            pie = QRectF(frame.center().x() - width / 2, middle - height / 2 - 10 * sy, width, height);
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
                    drawPieLabels(pie, frame, slice.start + slice.size / 2, slice.size, slice.position,
                                  slice.value, sx, sy);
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
    // Only the points or series that have a name: a blank slice is no entry.
    QList<Entry> entries;
    if (pointsMode) {
        for (int j = 0; j < nMax(); ++j)
            if (!aYVals.value(j).trimmed().isEmpty())
                entries << Entry{aYVals.value(j).trimmed(),
                                 kPiePalette[static_cast<std::size_t>(j) % kPiePalette.size()]};
    } else {
        for (const TGraphSeries& serie : std::as_const(aSeries))
            if (!serie.name.trimmed().isEmpty())
                entries << Entry{serie.name.trimmed(), serie.color};
    }
    // As many entries as the chart's height holds.
    const double step = 15 * sy;
    const auto fit = static_cast<qsizetype>(
        std::max(1.0, std::floor((m_paint->bounds.bottom() - (top - nBarD) - 4 * sy) / step)));
    if (entries.size() > fit)
        entries.resize(fit);
    if (entries.isEmpty())
        return;
    double width = 0;
    for (const Entry& entry : std::as_const(entries))
        width = std::max(width, 30 * sx + GetTextWidth(LegendFont, entry.text));
    // At most two fifths of the chart; longer names are cut.
    width = std::min(width, std::max(60 * sx, m_paint->bounds.width() * 0.4));
    const double height = static_cast<double>(entries.size()) * step - nBarD + 1;
    right -= width;

    if (lBordLeg) {
        const double boxTop = top - nBarD;
        const double boxLeft = right + 8 * sx;
        const double boxBottom = top + height;
        const double boxRight = right + width + 1;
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
        Say(row, textColumn, fitted(LegendFont, entries[i].text, right + width - textColumn - 2 * sx),
            LegendFont, nClrL, TextAlign::Left);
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

QSizeF TGraph::pieLabelBlock(double frameWidth) const {
    // The widest text of any slice: its share, its point label and its value (the labels cut to a quarter
    // of the frame).
    const double cut = std::max(0.0, frameWidth / 4);
    double widest = GetTextWidth(ValueLabelFont, QStringLiteral("100%"));
    for (const QList<double>& values : aData)
        for (const double v : values)
            widest = std::max(
                widest, GetTextWidth(ValueLabelFont, formatPicture(std::isfinite(v) ? v : 0, cPicture)));
    bool labels = false;
    for (const QString& label : aYVals) {
        widest = std::max(widest, std::min(cut, GetTextWidth(ValueLabelFont, label.trimmed())));
        labels = labels || !label.trimmed().isEmpty();
    }
    const double line = fontHeight(ValueLabelFont) + 1;
    return {widest, line * (labels ? 3 : 2)};
}

void TGraph::drawPieLabels(const QRectF& pie, const QRectF& frame, double middle, double size, int position,
                           double sliceValue, double sx, double sy) {
    QStringList texts = {formatPicture(size * 100 / 360, QStringLiteral("999")).trimmed() + QLatin1Char('%')};
    const QString label = aYVals.value(position - 1).trimmed();
    if (!label.isEmpty())
        texts << fitted(ValueLabelFont, label, std::max(0.0, frame.width() / 4));
    texts << formatPicture(sliceValue, cPicture).trimmed();
    double width = 0;
    for (const QString& text : std::as_const(texts))
        width = std::max(width, GetTextWidth(ValueLabelFont, text));
    const double line = fontHeight(ValueLabelFont) + 1;
    const double height = line * static_cast<double>(texts.size());

    // Off the rim at the slice's middle, in the corner that faces away from the pie: right of it on the
    // right half, left of it on the left half, above it on the upper half, under it (and under the 3-D
    // side) on the lower half; moved inside the frame.
    const double sine = SIN(middle);
    const double cosine = COS(middle);
    const QPointF rim = CountPoint(pie, middle);
    const bool right = sine >= 0;
    double left = right ? rim.x() + 4 * sx : rim.x() - 4 * sx - width;
    double top = cosine >= 0 ? rim.y() - 2 * sy - height : rim.y() + (l3D ? 20 * sy : 0) + 2 * sy;
    left = std::clamp(left, frame.left() + 1, std::max(frame.left() + 1, frame.right() - 1 - width));
    top = std::clamp(top, frame.top() + 1, std::max(frame.top() + 1, frame.bottom() - 1 - height));
    QRectF block(left, top, width, height);
    // Not over the texts of another slice: moved away from the pie's middle past them (up on the upper
    // half, down on the lower one), else left out.
    const bool upper = cosine >= 0;
    for (int tries = 0; tries < 4; ++tries) {
        const auto other = std::find_if(m_paint->labels.begin(), m_paint->labels.end(),
                                        [&block](const QRectF& r) { return r.intersects(block); });
        if (other == m_paint->labels.end())
            break;
        if (upper)
            block.moveBottom(other->top() - 1);
        else
            block.moveTop(other->bottom() + 1);
    }
    if (block.top() < frame.top() + 1 || block.bottom() > frame.bottom() - 1)
        return;
    for (const QRectF& other : m_paint->labels)
        if (other.intersects(block))
            return;
    m_paint->labels.push_back(block);

    const int color = sliceValue < 0 ? kMaroon : nClrX;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const double row = block.top() + static_cast<double>(i) * line;
        if (right)
            Say(row, block.left(), texts[i], ValueLabelFont, color, TextAlign::Left);
        else
            Say(row, block.right(), texts[i], ValueLabelFont, color, TextAlign::Right);
    }
}

} // namespace tandoril::output
