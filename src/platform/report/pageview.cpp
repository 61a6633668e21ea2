/*
 * Draws one page of a document on a child canvas inside a scroll area. Changes of document, zoom
 * or fit go through updateCanvas, which resizes the canvas from pixelsPerMm and emits zoomChanged;
 * changes of page or highlights need only a repaint. The canvas holds no page state of its own: it
 * reads document, page, scale and highlights from the view each time it paints. Lengths stay in
 * millimetres until drawing or scrolling, and the margin is added after scaling, so it does not
 * grow with the zoom.
 */
#include "platform/report/pageview.h"

#include "platform/report/renderer.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace tandoril::report {
namespace {
constexpr int kMargin = 12; // grey around the paper, in pixels
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
} // namespace

class PageView::Canvas : public QWidget {
public:
    explicit Canvas(PageView& view) : QWidget(&view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const Document* document = m_view.document();
        if (document == nullptr || document->pageCount() == 0)
            return;
        const double scale = m_view.pixelsPerMm();
        const QRectF paper(kMargin, kMargin, document->width * scale, document->height * scale);
        painter.fillRect(paper.translated(3, 3), QColor(80, 80, 80));
        painter.fillRect(paper, Qt::white);
        paintPage(painter, *document, m_view.page(), scale, paper.topLeft(), m_view.m_highlights);
    }

private:
    PageView& m_view;
};

PageView::PageView(QWidget* parent) : QScrollArea(parent), m_canvas(new Canvas(*this)) {
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter);
    setBackgroundRole(QPalette::Dark);
}

void PageView::setDocument(std::shared_ptr<const Document> document) {
    m_document = std::move(document);
    m_highlights.clear();
    const int last = m_document ? std::max(m_document->pageCount() - 1, 0) : 0;
    // The page stays where it was if the new document has it: index 7 becomes 4 when only 5 pages
    // are left.
    m_page = std::clamp(m_page, 0, last);
    updateCanvas();
    emit pageChanged(m_page);
}

void PageView::setPage(int page) {
    const int last = m_document ? std::max(m_document->pageCount() - 1, 0) : 0;
    page = std::clamp(page, 0, last);
    if (page == m_page)
        return;
    m_page = page;
    // Highlights are rectangles on the page being left and would shade unrelated places on the new
    // one.
    m_highlights.clear();
    m_canvas->update();
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

double PageView::zoom() const {
    if (m_fit == Fit::None || !m_document)
        return m_zoom;
    const double screenPerMm = logicalDpiX() / 25.4;
    // This size does not depend on whether scroll bars are showing, so their coming and going
    // cannot change the fit. The canvas is 2 * 12 + 3 = 27 pixels larger than the paper and 28 are
    // taken off here, so a fitted page does not overflow.
    const QSize viewport = maximumViewportSize();
    const double width = viewport.width() - 2 * kMargin - 4;
    const double height = viewport.height() - 2 * kMargin - 4;
    const double scrollBar = verticalScrollBar()->sizeHint().width();
    const double fitted = m_fit == Fit::Width ? (width - scrollBar) / (m_document->width * screenPerMm)
                                              : std::min(width / (m_document->width * screenPerMm),
                                                         height / (m_document->height * screenPerMm));
    return std::clamp(fitted, kMinZoom, kMaxZoom);
}

void PageView::setZoom(double zoom) {
    // Cleared before updateCanvas, because zoom() ignores m_zoom while a document is being fitted.
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateCanvas();
}

void PageView::setFit(Fit fit) {
    m_fit = fit;
    updateCanvas();
}

double PageView::pixelsPerMm() const {
    return zoom() * logicalDpiX() / 25.4;
}

void PageView::updateCanvas() {
    const double scale = pixelsPerMm();
    const double width = m_document ? m_document->width : 210;
    const double height = m_document ? m_document->height : 297;
    m_canvas->resize(static_cast<int>(width * scale) + 2 * kMargin + 3,
                     static_cast<int>(height * scale) + 2 * kMargin + 3);
    m_canvas->update();
    emit zoomChanged(zoom());
}

void PageView::setHighlights(std::vector<QRectF> highlights) {
    m_highlights = std::move(highlights);
    m_canvas->update();
}

void PageView::scrollToMm(double y) {
    const int pixel = kMargin + static_cast<int>(y * pixelsPerMm());
    // Passing the current horizontal position avoids a sideways jump; the vertical margin keeps
    // part of the page visible around the target.
    ensureVisible(horizontalScrollBar()->value(), pixel, 0, viewport()->height() / 3);
}

void PageView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (m_fit != Fit::None)
        updateCanvas();
}

} // namespace tandoril::report
