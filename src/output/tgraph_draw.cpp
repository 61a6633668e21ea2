// The chart's drawing primitives: bars with their 3-D faces and outlines, point symbols, solid and dotted
// lines, polygons, rings and (gradient) rectangles, all through the paint's canvas.
#include "output/tgraph.h"

#include "output/tgraph_colors.h"
#include "output/tgraph_p.h"

#include <algorithm>
#include <cmath>

namespace tandoril::output {
namespace {

// Dotted lines longer than this are drawn solid rather than as an endless run of dashes.
constexpr double kLongestDottedLine = 100000;

} // namespace

// x is the left column and z the base row. The height h includes the depth e, so the front face
// ends at z + e - h: with z 200, h 50 and e 10 it covers rows 160 to 200.
void TGraph::DrawBar(double x, double z, double h, double w, double e, int color, bool threeD) {
    // The lid uses c1 and the side c2, which is shaded from c1 and so loses 15 of lightness twice.
    const int c1 = ClrShadow(color, 15);
    const int c2 = ClrShadow(c1, 15);
    // The front face, upwards for a positive value and downwards for a negative one.
    const double end = z + e - h;
    // When h is below e the end row lies under z, so min and max keep the top above the bottom.
    FillRect(std::min(z, end), x + 1, std::max(z, end), x + w + 1, color);
    if (threeD) {
        DrawPoly({QPointF(x + w + 1, z - 1), QPointF(x + w + 1, z + e - h), QPointF(x + w + e, z - h + 1),
                  QPointF(x + w + e, z - e)},
                 c2);
        // A bar with h below e keeps its lid at the base: h -30 and e 10 give a top of 10, which
        // puts the lid's front edge on row z.
        const double top = std::max(h, e);
        DrawPoly({QPointF(x + 1, z - top + e), QPointF(x + w + 1, z - top + e),
                  QPointF(x + w + e, z - top + 1), QPointF(x + e, z - top + 1)},
                 c1);
    }
    // Gradient mode drops the outline here, and DrawPoly skips the side and lid, which leaves only
    // the front rectangle.
    if (lBorders && !lDegrade)
        DrawBox(x, z, h, w, e, threeD);
}

// Takes the same geometry as DrawBar, but DrawLine wants the row before the column. The first four
// lines frame the front face and the rest add the receding edges.
void TGraph::DrawBox(double x, double z, double h, double w, double e, bool threeD) {
    DrawLine(z, x, z - h + e, x, kBlack);
    DrawLine(z, x + w, z - h + e, x + w, kBlack);
    DrawLine(z - h + e, x, z - h + e, x + w, kBlack);
    DrawLine(z, x, z, x + w, kBlack);
    if (!threeD)
        return;
    DrawLine(z - h + e, x + w, z - h, x + w + e, kBlack);
    DrawLine(z, x + w, z - e, x + w + e, kBlack);
    // For a positive h the left receding edge starts at the bar's end row; otherwise it starts at
    // the base row z, where DrawBar puts the lid.
    if (h > 0) {
        DrawLine(z - e, x + w + e, z - h, x + w + e, kBlack);
        DrawLine(z - h, x + e, z - h, x + w + e, kBlack);
        DrawLine(z - h + e, x, z - h, x + e, kBlack);
    } else {
        DrawLine(z - e, x + w + e, z - h + 1, x + w + e, kBlack);
        DrawLine(z, x, z - e, x + e, kBlack);
    }
}

void TGraph::DrawPoint(double x, double z, double h, int color, double sy, double sx, int serie) {
    const int type = serieType(serie);
    // Either the whole chart's type or the series' own type is enough, and the point symbols win
    // when both tests hold.
    const bool pointType = nType == Points || type == Points;
    const bool lineType = nType == Lines || type == Lines;
    const double r = z - h; // the symbol's centre row
    if (!m_paint->printing) {
        if (pointType) {
            if (nPoint == 1) {
                // The rings share their top left corner and are filled white, so the largest has
                // to come first or it would cover the others. They take the pen left by an earlier
                // DrawLine, not the color argument.
                Circle(r - 2, x - 2, 6);
                Circle(r - 2, x - 2, 5);
                Circle(r - 2, x - 2, 4);
            } else if (nPoint == 2) {
                DrawLine(r, x - 5, r, x + 6, color);
                DrawLine(r - 5, x, r + 6, x, color);
                m_paint->canvas.fillRect(edges(r - 2, x - 2, r + 3, x + 3), toQColor(color));
            } else if (nPoint == 3) {
                // The cross goes first for two reasons: its lines select the pen colour the
                // circles then use, and the white circles have to cover its centre.
                DrawLine(r, x - 4, r, x + 5, color);
                DrawLine(r - 4, x, r + 5, x, color);
                Circle(r - 3, x - 3, 8);
                Circle(r - 2, x - 2, 6);
                Circle(r - 1, x - 1, 4);
            }
        } else if (lineType && !aYVals.isEmpty()) {
            Circle(r - 2, x - 2, 6);
        }
        return;
    }
    // On a printer the same shapes, scaled.
    const double ringRow = r + 5 - 2 * sy;
    // sx and sy matter only from here on. Circle takes a single size, so the diameters follow sy
    // on both axes (12, 10 and 8 for an sy of 4) while sx only shifts the column.
    const double ringColumn = x + 5 - 2 * sx;
    if (pointType) {
        if (nPoint == 1) {
            Circle(ringRow, ringColumn, 6 * sy / 2);
            Circle(ringRow, ringColumn, 5 * sy / 2);
            Circle(ringRow, ringColumn, 4 * sy / 2);
        } else if (nPoint == 2 || nPoint == 3) {
            DrawLine(r, x - 4 * sx, r, x + 4 * sx, color);
            DrawLine(r - 4 * sy, x, r + 4 * sy, x, color);
            if (nPoint == 2) {
                m_paint->canvas.fillRect(edges(r - 2 * sy, x - 2 * sx, r + 2 * sy, x + 2 * sx),
                                         toQColor(color));
            } else {
                Circle(r + 4 - 2 * sy, x + 4 - 2 * sx, 8 * sy / 2);
                Circle(ringRow, ringColumn, 6 * sy / 2);
                Circle(ringRow, ringColumn, 4 * sy / 2);
            }
        }
    } else if (lineType && !aYVals.isEmpty()) {
        Circle(ringRow, ringColumn, 6 * sy / 2);
    }
}

void TGraph::DrawLine(double row1, double col1, double row2, double col2, int color, bool dotted) {
    // The pen is selected before the finite check, so even a line that is not drawn sets the
    // colour of the next Circle.
    CreatePen(color);
    gui::Canvas& canvas = m_paint->canvas;
    const QColor pen = toQColor(color);
    const bool finite =
        std::isfinite(row1) && std::isfinite(col1) && std::isfinite(row2) && std::isfinite(col2);
    if (!finite)
        return;
    const bool tooLong =
        std::abs(row2 - row1) > kLongestDottedLine || std::abs(col2 - col1) > kLongestDottedLine;
    if (!dotted || tooLong) {
        canvas.line(QPointF(col1, row1), QPointF(col2, row2), pen);
        return;
    }
    if (col1 == col2) {
        // Dashes of 2 pixels every 3, from the first row towards the second.
        const double direction = row2 >= row1 ? 1 : -1;
        // Multiplying by direction lets one test serve both ways, and the last dash is cut at
        // row2: from row 10 to row 3 the dashes are 10 to 8, 7 to 5 and 4 to 3.
        for (double row = row1; (row2 - row) * direction > 0; row += 3 * direction) {
            double end = row + 2 * direction;
            if ((end - row2) * direction > 0)
                end = row2;
            canvas.line(QPointF(col1, row), QPointF(col1, end), pen);
        }
        return;
    }
    // Dotted lines that are not vertical have to be given from left to right; the reverse order
    // draws nothing.
    if (col2 < col1)
        return;
    // The divisor cannot be zero, since equal columns returned above. Dashes are measured in
    // columns, so on a steep line they come out longer than 2 pixels.
    const auto rowAt = [&](double column) { return row1 + (row2 - row1) * (column - col1) / (col2 - col1); };
    for (double column = col1; column < col2; column += 3) {
        const double end = std::min(column + 2, col2);
        canvas.line(QPointF(column, rowAt(column)), QPointF(end, rowAt(end)), pen);
    }
}

void TGraph::DrawPoly(const QPolygonF& points, int color) {
    if (!lDegrade)
        m_paint->canvas.fillPolygon(points, toQColor(color));
}

void TGraph::Circle(double row, double column, double size) {
    // The pen last selected (black before any line) and the device's brush, white.
    const int pen = m_paint->pen.value_or(kBlack);
    m_paint->canvas.ellipse(QRectF(column, row, size, size), toQColor(pen), toQColor(kWhite));
}

void TGraph::FillRect(double top, double left, double bottom, double right, int color) {
    gui::Canvas& canvas = m_paint->canvas;
    if (!lDegrade) {
        canvas.fillRect(edges(top, left, bottom, right), toQColor(color));
        return;
    }
    // In gradient mode two mirrored halves meet at the light colour in the middle. The 175 moves
    // each component about 69% of the way to white, so 100 becomes 206.
    const double middle = left + (right - left) / 2;
    const QColor light = toQColor(lightenColor(color, 175));
    canvas.fillGradient(edges(top, left, bottom, middle), toQColor(color), light);
    canvas.fillGradient(edges(top, middle, bottom, right), light, toQColor(color));
}

} // namespace tandoril::output
