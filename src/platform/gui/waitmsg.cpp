/*
 * Shows a small modal box while a blocking action runs on the same thread. runWaitMessage drives
 * it: it queues the action, starts the box's own event loop, and the queued call paints, runs the
 * action and closes the box. The two wait functions pass a plain sleep as that action. WaitCursor
 * and STOPUNTIL_ZEP are independent helpers for work without a box.
 */
#include "platform/gui/waitmsg.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace tandoril::gui {
namespace {

constexpr int kUntitledHeight = 45;
constexpr double kUntitledCharWidth = 7.9;
constexpr QSize kTitledSize(592, 90);
constexpr int kTextLeft = 15;
constexpr int kTextTop = 11;

// "Courier New" bold, 25 pixels high and 10 wide on average; Liberation Mono has its metrics here.
QFont titledFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setPixelSize(25);
    font.setBold(true);
    // Stretch is a percentage of the natural width: a natural average of 15 pixels gives 1000 /
    // 15, rounded to 67, which brings it to about 10. A font that reports no width keeps its own.
    const qreal natural = QFontMetricsF(font).averageCharWidth();
    if (natural > 0)
        font.setStretch(qRound(100 * 10 / natural));
    return font;
}

} // namespace

// Without a GUI application the guard does nothing; m_active keeps that decision so that the
// destructor pops exactly what was pushed.
WaitCursor::WaitCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_active)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

WaitBox::WaitBox(const QString& message, const QString& title, QWidget* parent)
    : QDialog(parent, title.isEmpty() ? Qt::Dialog | Qt::FramelessWindowHint
                                      : Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_message(message), m_titled(!title.isEmpty()) {
    setObjectName(QStringLiteral("waitbox"));
    setModal(true);
    if (m_titled) {
        setWindowTitle(title);
        setFont(titledFont());
        setFixedSize(kTitledSize);
    } else {
        // The 15 characters of "Please, wait..." give 19 * 7.9 = 150.1, cut to 150 pixels.
        // setMessage does not compute this again.
        setFixedSize(static_cast<int>((message.size() + 4) * kUntitledCharWidth), kUntitledHeight);
    }
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void WaitBox::setMessage(const QString& message) {
    m_message = message;
    // An update() would only queue the painting, and the running action keeps the event loop from
    // delivering it.
    repaint();
}

void WaitBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_titled) {
        painter.fillRect(rect(), QColor(192, 220, 192));
        painter.setPen(Qt::black);
    } else {
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.setFont(font());
    painter.drawText(rect().adjusted(kTextLeft, kTextTop, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     m_message.trimmed());
}

void runWaitMessage(const QString& message, const QString& title,
                    const std::function<void(WaitBox&)>& action) {
    WaitBox box(message, title);
    std::exception_ptr failure;
    // The zero timer fires once exec() below runs its loop, by which time the box is shown.
    QTimer::singleShot(0, &box, [&box, &action, &failure] {
        box.repaint(); // the action blocks the thread: the box shows what it painted now
        try {
            action(box);
        } catch (...) {
            // The exception is kept here and thrown again after exec(), so it does not pass
            // through Qt's event loop and accept() still runs.
            failure = std::current_exception();
        }
        box.accept();
    });
    box.exec();
    QCoreApplication::processEvents();
    if (failure)
        std::rethrow_exception(failure);
}

void MSGRUN_ZEP(const QString& message, const QString& title) {
    runWaitMessage(message, title, [](WaitBox&) { WAITSECONDS_ZEP(1); });
}

void MSGWAIT_ZEP(const QString& message, const QString& title, double seconds) {
    runWaitMessage(message, title, [seconds](WaitBox&) { WAITSECONDS_ZEP(seconds); });
}

void WAITSECONDS_ZEP(double seconds) {
    // Zero, negative and NaN values fail this test and return at once.
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void STOPUNTIL_ZEP(const std::function<bool()>& condition) {
    // The condition is tested again after events have been handled, so whatever makes it true must
    // also wake the event loop.
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace tandoril::gui
