/*
 * Turns the charts' drawing calls either into QPainter output or into a list of operations. The
 * painter side rounds points and boxes to whole pixels and then makes up for Qt's own rules on end
 * pixels, outlines, angles and text baselines, so that the rules of Canvas hold. It works inside
 * one saved painter state from construction to destruction, and each method sets the pen and brush
 * it needs. The recording side keeps the arguments as given, unrounded and unfiltered.
 */
#include "platform/gui/canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tandoril::gui {
namespace {

// Whole device pixels; far-away coordinates are held at a bound the devices can take.
int pixel(double value) {
    // Clamping lets a NaN through, and lround has no defined result for it. Infinities end at 0
    // too, not at the bound.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

QPoint pixel(QPointF point) {
    return {pixel(point.x()), pixel(point.y())};
}

// The box from its rounded corners, right and bottom edges left out; empty when it has no inside.
QRect pixelBox(const QRectF& box) {
    // Each corner is rounded on its own and the size is their difference, so boxes that share an
    // edge neither overlap nor leave a gap. A box from 0.4 with width 1.2 ends at 1.6, so it
    // covers pixels 0 to 2, width 2, where rounding the width alone would give 1. Normalizing
    // first lets a box with negative width or height be drawn as well.
    const QRectF normal = box.normalized();
    const QPoint topLeft = pixel(normal.topLeft());
    const QPoint bottomRight = pixel(normal.bottomRight());
    return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

// The shape of an ellipse or pie stroked by a one-pixel pen: Qt covers width + 1 pixels.
QRectF strokeBox(const QRect& box) {
    return QRectF(box.x(), box.y(), box.width() - 1, box.height() - 1);
}

QPen cosmeticPen(const QColor& color) {
    // A cosmetic pen stays one pixel wide whatever scale the painter has.
    QPen pen(color, 0);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// The state saved here is restored by the destructor, so the painter must outlive the canvas, and
// saves made on it in between must be balanced.
PainterCanvas::PainterCanvas(QPainter& painter) : m_painter(painter) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

PainterCanvas::~PainterCanvas() {
    m_painter.restore();
}

void PainterCanvas::line(QPointF from, QPointF to, const QColor& color) {
    const QPoint a = pixel(from);
    const QPoint b = pixel(to);
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    // The longer side gives the number of pixel steps, and the line ends after one step fewer.
    // From (0,0) to (10,4) there are 10 steps, and the last pixel is (9, 3.6), rounded to (9,4).
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0)
        return;
    // Qt draws both end pixels; the chart's lines stop one pixel short of their end.
    const QPoint last(a.x() + static_cast<int>(std::lround(double(dx) * (steps - 1) / steps)),
                      a.y() + static_cast<int>(std::lround(double(dy) * (steps - 1) / steps)));
    m_painter.setPen(cosmeticPen(color));
    // A line of one step comes down to its first pixel.
    if (last == a)
        m_painter.drawPoint(a);
    else
        m_painter.drawLine(a, last);
}

void PainterCanvas::fillRect(const QRectF& rect, const QColor& color) {
    const QRect box = pixelBox(rect);
    if (!box.isEmpty())
        m_painter.fillRect(box, color);
}

void PainterCanvas::fillGradient(const QRectF& rect, const QColor& left, const QColor& right) {
    const QRect box = pixelBox(rect);
    if (box.isEmpty())
        return;
    // The gradient ends at left + width, the edge of the box, as QRect::right() lies one pixel
    // before it.
    QLinearGradient gradient(box.left(), 0, box.left() + box.width(), 0);
    gradient.setColorAt(0, left);
    gradient.setColorAt(1, right);
    m_painter.fillRect(box, QBrush(gradient));
}

void PainterCanvas::fillPolygon(const QPolygonF& points, const QColor& color) {
    QPolygon polygon;
    polygon.reserve(points.size());
    for (const QPointF& point : points)
        polygon << pixel(point);
    // Without a pen no outline is added, which would also cover the right column and bottom row.
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawPolygon(polygon);
}

void PainterCanvas::fillPath(const QPainterPath& path, const QColor& color) {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    // The path goes to the painter with its coordinates unrounded, unlike a polygon's points.
    m_painter.drawPath(path);
}

void PainterCanvas::ellipse(const QRectF& box, const QColor& pen, const QColor& brush) {
    const QRect pixels = pixelBox(box);
    if (pixels.isEmpty())
        return;
    m_painter.setPen(cosmeticPen(pen));
    // The brush is set in both cases, since the painter still holds the one of the previous call.
    m_painter.setBrush(brush.isValid() ? QBrush(brush) : QBrush(Qt::NoBrush));
    m_painter.drawEllipse(strokeBox(pixels));
}

void PainterCanvas::pie(const QRectF& box, double startDegrees, double spanDegrees, const QColor& fill,
                        const QColor& outline) {
    const QRect pixels = pixelBox(box);
    if (pixels.isEmpty() || !std::isfinite(startDegrees) || !std::isfinite(spanDegrees))
        return;
    // Qt counts angles in sixteenths of a degree, counter-clockwise from 3 o'clock.
    const int start = static_cast<int>(std::lround((90.0 - startDegrees) * 16.0));
    // The signs turn because Qt runs the other way round. A quarter from 12 o'clock, start 0 and
    // span 90, becomes start 1440 and span -1440, which ends at 3 o'clock.
    const int span = static_cast<int>(std::lround(-spanDegrees * 16.0));
    m_painter.setPen(cosmeticPen(outline));
    m_painter.setBrush(fill);
    m_painter.drawPie(strokeBox(pixels), start, span);
}

void PainterCanvas::text(QPointF at, const QString& text, const QFont& font, const QColor& color,
                         TextAlign align, double angleDegrees) {
    if (text.isEmpty())
        return;
    // Measured for the painter's device, so that the alignment also fits a printer's resolution.
    const QFontMetricsF metrics(font, m_painter.device());
    const double width = metrics.horizontalAdvance(text);
    double offset = 0;
    if (align == TextAlign::Right)
        offset = -width;
    else if (align == TextAlign::Center)
        offset = -width / 2;
    m_painter.save();
    // The origin moves to the point before the turn, so the text rotates around that point and the
    // alignment offset runs along the turned line. QPainter rotates clockwise, hence the minus
    // sign.
    m_painter.translate(pixel(at));
    if (angleDegrees != 0)
        m_painter.rotate(-angleDegrees);
    m_painter.setFont(font);
    m_painter.setPen(color);
    // drawText takes the baseline; going down by the ascent puts the top of the line on the point.
    m_painter.drawText(QPointF(offset, metrics.ascent()), text);
    m_painter.restore();
}

void PainterCanvas::image(const QRectF& target, const QImage& image) {
    const QRect box = pixelBox(target);
    if (!box.isEmpty() && !image.isNull())
        m_painter.drawImage(box, image);
}

// Measures as text() does, so a layout made with it agrees with what is drawn.
double PainterCanvas::textWidth(const QString& text, const QFont& font) const {
    return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
}

std::vector<CanvasOp> RecordingCanvas::ofKind(CanvasOp::Kind kind) const {
    std::vector<CanvasOp> found;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(found),
                 [kind](const CanvasOp& op) { return op.kind == kind; });
    return found;
}

double RecordingCanvas::fontPixelHeight(const QFont& font) {
    // A font set in points has a pixel size of -1. Its points are then converted at 96 dots per
    // inch: 9 points give 12 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() * 96.0 / 72.0 : 12.0;
}

// The reference is good only until the next operation is recorded, as ops may move when it grows.
// Calls that PainterCanvas would skip, such as empty boxes or texts, are recorded too.
CanvasOp& RecordingCanvas::record(CanvasOp::Kind kind) {
    CanvasOp& op = ops.emplace_back();
    op.kind = kind;
    return op;
}

void RecordingCanvas::line(QPointF from, QPointF to, const QColor& color) {
    CanvasOp& op = record(CanvasOp::Kind::Line);
    op.from = from;
    op.to = to;
    op.color = color;
}

void RecordingCanvas::fillRect(const QRectF& rect, const QColor& color) {
    CanvasOp& op = record(CanvasOp::Kind::Rect);
    op.rect = rect;
    op.color = color;
}

void RecordingCanvas::fillGradient(const QRectF& rect, const QColor& left, const QColor& right) {
    CanvasOp& op = record(CanvasOp::Kind::Gradient);
    op.rect = rect;
    op.color = left;
    op.color2 = right;
}

void RecordingCanvas::fillPolygon(const QPolygonF& points, const QColor& color) {
    CanvasOp& op = record(CanvasOp::Kind::Polygon);
    op.polygon = points;
    op.color = color;
}

void RecordingCanvas::fillPath(const QPainterPath& path, const QColor& color) {
    CanvasOp& op = record(CanvasOp::Kind::Path);
    op.path = path;
    op.color = color;
}

void RecordingCanvas::ellipse(const QRectF& box, const QColor& pen, const QColor& brush) {
    CanvasOp& op = record(CanvasOp::Kind::Ellipse);
    op.rect = box;
    // The outline is in color here, while for a pie color holds the fill and color2 the outline.
    op.color = pen;
    op.color2 = brush;
}

void RecordingCanvas::pie(const QRectF& box, double startDegrees, double spanDegrees, const QColor& fill,
                          const QColor& outline) {
    CanvasOp& op = record(CanvasOp::Kind::Pie);
    op.rect = box;
    op.start = startDegrees;
    op.span = spanDegrees;
    op.color = fill;
    op.color2 = outline;
}

void RecordingCanvas::text(QPointF at, const QString& text, const QFont& font, const QColor& color,
                           TextAlign align, double angleDegrees) {
    CanvasOp& op = record(CanvasOp::Kind::Text);
    op.from = at;
    op.text = text;
    op.font = font;
    op.color = color;
    op.align = align;
    op.angle = angleDegrees;
}

// Only the target is kept, so a recording tells where an image went but not which one.
void RecordingCanvas::image(const QRectF& target, const QImage&) {
    CanvasOp& op = record(CanvasOp::Kind::Image);
    op.rect = target;
}

double RecordingCanvas::textWidth(const QString& text, const QFont& font) const {
    // Four characters at 16 pixels are 32 wide. The size counts UTF-16 units, so a character
    // outside the basic plane counts twice.
    return text.size() * fontPixelHeight(font) / 2.0;
}

} // namespace tandoril::gui
