/*
 * Works out where charts stand in a window and keeps a child widget at a rectangle that follows
 * its parent's size. keepPlaced gives the child a Placer, which filters the parent's events and
 * calls the rectangle function again on each resize.
 */
#include "platform/gui/placement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>

namespace tandoril::gui {

namespace {

int pixels(double value) {
    return static_cast<int>(std::floor(value + 1e-6));
}

// Watches the parent's resizes for one child; it lives as long as the child.
class Placer final : public QObject {
public:
    Placer(QWidget& child, std::function<QRect(const QSize&)> rect)
        : QObject(&child), m_child(&child), m_rect(std::move(rect)) {
        setObjectName(QStringLiteral("placer"));
        if (QWidget* parent = child.parentWidget())
            parent->installEventFilter(this);
        place();
    }

    void place() {
        QWidget* parent = m_child ? m_child->parentWidget() : nullptr;
        if (parent == nullptr)
            return;
        const QRect inside(QPoint(0, 0), parent->size());
        // In an area 1000 wide, chartRect's last case starts at 170 and is 850 wide, so it would
        // end at 1020; the intersection cuts it to 830.
        m_child->setGeometry(m_rect(parent->size()) & inside);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent is looked up at each event, so resizes of a parent the child has left are
        // ignored.
        if (event->type() == QEvent::Resize && m_child && watched == m_child->parentWidget())
            place();
        return false;
    }

private:
    QPointer<QWidget> m_child;
    std::function<QRect(const QSize&)> m_rect;
};

} // namespace

QRect chartRect(const QString& kind, const QSize& area) {
    const double W = area.width();
    const double H = area.height();
    if (kind.startsWith(QLatin1String("pie1")))
        return {pixels(W * 0.67), 0, pixels(W * 0.33), pixels(H * 0.45)};
    if (kind.startsWith(QLatin1String("pie2")))
        return {pixels(W * 0.67), pixels(H * 0.45), pixels(W * 0.33), pixels(H * 0.45)};
    if (kind.startsWith(QLatin1String("barra")))
        return {0, pixels(H * 0.45), pixels(W * 0.5), pixels(H * 0.45)};
    if (kind.startsWith(QLatin1String("tlargo")))
        return {0, pixels(H * 0.6), pixels(W), pixels(H * 0.4)};
    return {pixels(W * 0.17), pixels(H * 0.6), pixels(W * 0.85), pixels(H * 0.4)};
}

void keepPlaced(QWidget& child, std::function<QRect(const QSize&)> rect) {
    // The old Placer goes first, or both would set the geometry at every resize.
    delete child.findChild<Placer*>(QStringLiteral("placer"), Qt::FindDirectChildrenOnly);
    new Placer(child, std::move(rect));
}

} // namespace tandoril::gui
