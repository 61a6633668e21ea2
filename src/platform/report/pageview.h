#pragma once

#include <QRectF>
#include <QScrollArea>
#include <memory>
#include <vector>

namespace tandoril::report {

struct Document;

// One page of a laid-out report on screen, zoomed, with the search hits shaded. The preview and the
// designer show their pages through it.
class PageView : public QScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    explicit PageView(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const Document> document);
    const Document* document() const { return m_document.get(); }

    int page() const { return m_page; }
    void setPage(int page); // clamped to the document's pages

    // A zoom of 1 shows the page at its real size.
    double zoom() const;
    void setZoom(double zoom); // also ends fitting
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    void setHighlights(std::vector<QRectF> highlights); // millimetres on the current page
    void scrollToMm(double y);                          // brings that height of the page into view

signals:
    void pageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;
    void updateCanvas();
    double pixelsPerMm() const;

    std::shared_ptr<const Document> m_document;
    Canvas* m_canvas;
    int m_page = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
    std::vector<QRectF> m_highlights;
};

} // namespace tandoril::report
