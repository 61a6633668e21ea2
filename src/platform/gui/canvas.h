#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace tandoril::gui {

enum class TextAlign { Left, Right, Center };

// The drawing surface of the charts, so that one drawing code serves the screen, the printer and tests.
// Points are (x = column, y = row) in device pixels, fractions allowed. The rules are those of the Windows
// drawing the charts were made for, and the devices keep them:
// - a line leaves out its end pixel (a line from a point to itself draws nothing);
// - a filled rectangle, polygon or path covers its left column and top row and leaves out its right column
//   and bottom row;
// - an ellipse or pie fits the box (left, top)-(right, bottom) with the right and bottom edges left out;
// - pie angles are degrees clockwise from 12 o'clock, a positive span running clockwise;
// - a text's point is the top of its line, aligned left, right or centred on the point's column; an angle
//   turns the text counter-clockwise around that point, so that 90 degrees reads upwards.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void line(QPointF from, QPointF to, const QColor& color) = 0;
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    // A horizontal gradient from the left colour at the left edge to the right colour at the right edge.
    virtual void fillGradient(const QRectF& rect, const QColor& left, const QColor& right) = 0;
    virtual void fillPolygon(const QPolygonF& points, const QColor& color) = 0;
    virtual void fillPath(const QPainterPath& path, const QColor& color) = 0;
    // An invalid brush colour leaves the inside unfilled.
    virtual void ellipse(const QRectF& box, const QColor& pen, const QColor& brush) = 0;
    virtual void pie(const QRectF& box, double startDegrees, double spanDegrees, const QColor& fill,
                     const QColor& outline) = 0;
    virtual void text(QPointF at, const QString& text, const QFont& font, const QColor& color,
                      TextAlign align, double angleDegrees = 0) = 0;
    virtual void image(const QRectF& target, const QImage& image) = 0;
    virtual double textWidth(const QString& text, const QFont& font) const = 0;
};

// Draws on a QPainter (a widget, an image, a printer page): coordinates are rounded to whole pixels and drawn
// without antialiasing.
class PainterCanvas final : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void line(QPointF from, QPointF to, const QColor& color) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void fillGradient(const QRectF& rect, const QColor& left, const QColor& right) override;
    void fillPolygon(const QPolygonF& points, const QColor& color) override;
    void fillPath(const QPainterPath& path, const QColor& color) override;
    void ellipse(const QRectF& box, const QColor& pen, const QColor& brush) override;
    void pie(const QRectF& box, double startDegrees, double spanDegrees, const QColor& fill,
             const QColor& outline) override;
    void text(QPointF at, const QString& text, const QFont& font, const QColor& color, TextAlign align,
              double angleDegrees = 0) override;
    void image(const QRectF& target, const QImage& image) override;
    double textWidth(const QString& text, const QFont& font) const override;

private:
    QPainter& m_painter;
};

// One drawing call as the recording canvas keeps it.
struct CanvasOp {
    enum class Kind { Line, Rect, Gradient, Polygon, Path, Ellipse, Pie, Text, Image };
    Kind kind = Kind::Line;
    QPointF from, to;  // Line; Text: from is the text's point
    QRectF rect;       // Rect, Gradient, Ellipse, Pie, Image
    QPolygonF polygon; // Polygon
    QPainterPath path; // Path
    QColor color;      // pen, fill, text colour; Gradient: left colour
    QColor color2;     // Gradient: right colour; Pie: outline; Ellipse: brush
    double start = 0;  // Pie
    double span = 0;   // Pie
    double angle = 0;  // Text
    QString text;
    QFont font;
    TextAlign align = TextAlign::Left;
};

// Keeps every call instead of drawing, for tests of the geometry. Text widths are fixed so that layouts do
// not depend on the fonts installed: every character is half the font's pixel height wide.
class RecordingCanvas final : public Canvas {
public:
    std::vector<CanvasOp> ops;

    std::vector<CanvasOp> ofKind(CanvasOp::Kind kind) const;
    static double fontPixelHeight(const QFont& font);

    void line(QPointF from, QPointF to, const QColor& color) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void fillGradient(const QRectF& rect, const QColor& left, const QColor& right) override;
    void fillPolygon(const QPolygonF& points, const QColor& color) override;
    void fillPath(const QPainterPath& path, const QColor& color) override;
    void ellipse(const QRectF& box, const QColor& pen, const QColor& brush) override;
    void pie(const QRectF& box, double startDegrees, double spanDegrees, const QColor& fill,
             const QColor& outline) override;
    void text(QPointF at, const QString& text, const QFont& font, const QColor& color, TextAlign align,
              double angleDegrees = 0) override;
    void image(const QRectF& target, const QImage& image) override;
    double textWidth(const QString& text, const QFont& font) const override;

private:
    CanvasOp& record(CanvasOp::Kind kind); // a new operation at the end of ops
};

} // namespace tandoril::gui
