/*
 * Draws laid-out pages with one painter for screen, printer and PDF. Page positions are in
 * millimetres; paintDocument works out the device's pixels per millimetre, shrinks the page if the
 * device's page is smaller, and hands each page to paintPage, which makes a fresh PagePainter to
 * turn millimetres into pixels. The PagePainter remembers the last font and pen it set, so nothing
 * else may change them on the painter while it draws a page. A PDF file goes the same way into a
 * memory buffer, which is written to disk only after the last page succeeded.
 */
#include "platform/report/renderer.h"

#include "platform/report/fonts.h"
#include "platform/shell/wholefile.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace tandoril::report {
namespace {

QPageSize pageSizeOf(PaperSize paper) {
    switch (paper) {
    case PaperSize::Letter:
        return QPageSize(QPageSize::Letter);
    case PaperSize::Legal:
        return QPageSize(QPageSize::Legal);
    case PaperSize::A3:
        return QPageSize(QPageSize::A3);
    case PaperSize::A4:
        break;
    }
    // Reached for A4 and for a value outside the enum, so the device is given a real paper size
    // either way.
    return QPageSize(QPageSize::A4);
}

int alignmentFlags(const Element& element) {
    // Texts come cut to their boxes; only an amount wider than its box passes them, and it prints whole.
    int flags = Qt::TextSingleLine | Qt::TextDontClip;
    switch (element.align) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (element.valign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Middle:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags;
}

class PagePainter {
public:
    PagePainter(QPainter& painter, const Document& document, double pixelsPerMm, QPointF origin)
        : m_painter(painter), m_scale(pixelsPerMm), m_origin(origin) {
        // Points on this device: the painter turns points into pixels with the device's resolution.
        const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 96;
        // Keeps text in proportion to the page. At 96 dpi and 1:1, pixelsPerMm is about 3.78 and
        // the factor is 1, so a 9 point font stays 9; at twice the zoom it is 2 and the font
        // becomes 18. On a 600 dpi PDF, 23.62 pixels per millimetre again give 1. A device that
        // reports no resolution counts as 96 dpi.
        const double pointScale = pixelsPerMm * 25.4 / (dpi > 0 ? dpi : 96);
        for (const FontFace& face : document.fonts)
            m_fonts.push_back(fontFor(face, face.points * pointScale));
    }

    QRectF toDevice(const QRectF& rect) const {
        return {m_origin.x() + rect.x() * m_scale, m_origin.y() + rect.y() * m_scale, rect.width() * m_scale,
                rect.height() * m_scale};
    }
    QPointF toDevice(QPointF point) const {
        return {m_origin.x() + point.x() * m_scale, m_origin.y() + point.y() * m_scale};
    }

    void paint(const Element& element) {
        switch (element.kind) {
        case Element::Kind::Line:
            setPen(element.lineColor, element.lineWidth);
            m_painter.drawLine(toDevice(element.line.p1()), toDevice(element.line.p2()));
            break;
        case Element::Kind::Box:
            paintFrame(element);
            break;
        case Element::Kind::Text:
            paintFrame(element);
            paintText(element);
            break;
        }
    }

    void shade(const QRectF& rect) { m_painter.fillRect(toDevice(rect), QColor(255, 230, 0, 140)); }

private:
    void setPen(const QColor& color, double widthMm) {
        // No line gets thinner than one pixel: 0.2 mm is 0.76 pixels at 96 dpi and is raised to 1,
        // while at 600 dpi it is 4.7 and stays.
        const double width = std::max(widthMm * m_scale, 1.0);
        // Skips a pen already set. The start width of -1 matches no request, so the first call
        // does set the pen.
        if (m_penColor == color && m_penWidth == width)
            return;
        m_penColor = color;
        m_penWidth = width;
        QPen pen(color);
        pen.setWidthF(width);
        // A flat cap ends the line exactly at its end points; a square one would reach half the
        // line's width beyond them.
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
    }

    void paintFrame(const Element& element) {
        const QRectF box = toDevice(element.rect);
        // The fill goes first so that the border lines, centred on the box's edges, are not half
        // covered by it.
        if (element.fill)
            m_painter.fillRect(box, *element.fill);
        if (!element.borders.any())
            return;
        setPen(element.lineColor, element.lineWidth);
        if (element.borders.top)
            m_painter.drawLine(box.topLeft(), box.topRight());
        if (element.borders.bottom)
            m_painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (element.borders.left)
            m_painter.drawLine(box.topLeft(), box.bottomLeft());
        if (element.borders.right)
            m_painter.drawLine(box.topRight(), box.bottomRight());
    }

    void paintText(const Element& element) {
        if (element.text.isEmpty())
            return;
        // The font is an index into the document's fonts, in the order the constructor loaded
        // them. It is not checked here, so the layout must supply a valid one. The start value -1
        // makes the first text set its font.
        if (element.font != m_font) {
            m_font = element.font;
            m_painter.setFont(m_fonts[static_cast<std::size_t>(element.font)]);
        }
        // Text takes its colour from the pen, so it shares the remembered pen with the lines; the
        // next line sets its own again.
        setPen(element.color, 0);
        const double padding = element.padding * m_scale;
        m_painter.drawText(toDevice(element.rect).adjusted(padding, 0, -padding, 0), alignmentFlags(element),
                           element.text);
    }

    QPainter& m_painter;
    double m_scale;
    QPointF m_origin;
    std::vector<QFont> m_fonts;
    int m_font = -1;
    QColor m_penColor;
    double m_penWidth = -1;
};

} // namespace

void paintPage(QPainter& painter, const Document& document, int page, double pixelsPerMm, QPointF origin,
               const std::vector<QRectF>& highlights) {
    if (page < 0 || page >= document.pageCount())
        return;
    // Paired with the restore below: the caller gets its own pen, font and render hints back, and
    // the next page's PagePainter rightly starts with nothing remembered.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PagePainter pagePainter(painter, document, pixelsPerMm, origin);
    // Shading lies under the elements, so text stays readable on it, but an element with an opaque
    // fill hides it.
    for (const QRectF& rect : highlights)
        pagePainter.shade(rect);
    for (const Element& element : document.pages[static_cast<std::size_t>(page)].elements)
        pagePainter.paint(element);
    painter.restore();
}

void setUpDevice(QPagedPaintDevice& device, const Document& document) {
    device.setPageSize(pageSizeOf(document.paper));
    device.setPageOrientation(document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool paintDocument(const Document& document, QPagedPaintDevice& device, int first, int last) {
    first = std::max(first, 0);
    // With 5 pages, -1 gives last = 4 and so does 9. A document without pages gives -1, so the
    // loop paints nothing.
    last = last < 0 ? document.pageCount() - 1 : std::min(last, document.pageCount() - 1);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // A page that the device's page does not hold (a landscape report on the portrait paper chosen in the
    // print dialog, a smaller paper) is scaled down to fit it whole, centred across; never cut.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    const double deviceWidth = device.width() / pixelsPerMm;
    const double deviceHeight = device.height() / (device.logicalDpiY() / 25.4);
    // Half a millimetre is the device's rounding to whole pixels, not a smaller page.
    double scale = 1;
    if (document.width > deviceWidth + 0.5 || document.height > deviceHeight + 0.5)
        scale = std::min(deviceWidth / document.width, deviceHeight / document.height);
    // Only a shrunk page is centred. Legal (215.9 x 355.6) on Letter (215.9 x 279.4) gets scale
    // 0.786, is 169.6 mm wide and starts 23.1 mm from the left; it stays at the top.
    const double left = scale < 1 ? (deviceWidth - document.width * scale) / 2 : 0;
    const QPointF origin(left * pixelsPerMm, 0);
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first page, so a new one is asked for only between pages;
        // asking before the first would leave a blank sheet.
        if (page > first && !device.newPage())
            return false;
        paintPage(painter, document, page, pixelsPerMm * scale, origin);
    }
    return painter.end();
}

bool writePdf(const Document& document, const QString& path, QString* error) {
    // The pages are made in memory first; the file then appears whole or not at all.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is read below.
        QPdfWriter writer(&pdf);
        writer.setCreator(QStringLiteral("tandoril"));
        writer.setTitle(document.title);
        // Must come before painting, since paintDocument takes its pixels per millimetre from the
        // device's resolution.
        writer.setResolution(600);
        setUpDevice(writer, document);
        if (!paintDocument(document, writer)) {
            if (error != nullptr)
                *error = QStringLiteral("No se pudo escribir el archivo %1.").arg(path);
            return false;
        }
    }
    const std::optional<QString> failed = shell::writeWholeFile(path, pdf.data());
    if (failed && error != nullptr)
        *error = *failed;
    return !failed;
}

} // namespace tandoril::report
