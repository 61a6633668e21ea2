/*
 * Lets buttons be worked and seen from the keyboard, and brings the focus back to a control after
 * what it opened has closed. keyboardButton and framedOnFocus both go through watch, which hangs
 * one event filter on the button; the filter turns key events into click() and focus events into
 * moves of a frame. With FocusBack the click runs inside a FocusReturn, whose destructor hands the
 * focus back once the clicked handlers have returned.
 */
#include "platform/gui/keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <optional>

namespace tandoril::gui {

namespace {

constexpr char kBackUnchecked[] = "goesBackUnchecked";

// The keypad flag is masked out because Qt sets it on the keypad's Enter. Ctrl+Enter or
// Shift+Space fail the test and go on to the button untouched.
bool isPressKey(const QKeyEvent& key) {
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// Watches one button: its keys (unless it keeps its own, as an option button does) and its focus frame.
class KeyboardButton final : public QObject {
public:
    KeyboardButton(QAbstractButton& button, std::optional<AfterPress> after)
        : QObject(&button), m_button(button), m_after(after) {
        setObjectName(QStringLiteral("keyboardButton"));
        button.installEventFilter(this);
    }
    // The frame is a child of the button's parent, so it would outlive the button if it were not
    // deleted here. The QPointer is null when the parent has deleted it first.
    ~KeyboardButton() override { delete m_frame.data(); }
    KeyboardButton(const KeyboardButton&) = delete;
    KeyboardButton& operator=(const KeyboardButton&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_button)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // True swallows the event, so the button's own key handling does not press it a second
            // time.
            return m_after && key(static_cast<QKeyEvent&>(*event));
        case QEvent::FocusIn:
            showFrame(true);
            break;
        case QEvent::FocusOut:
            showFrame(false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Space presses on its release, as the button's own handling does; Enter and Return at once.
    bool key(const QKeyEvent& key) {
        if (!isPressKey(key))
            return false;
        const bool space = key.key() == Qt::Key_Space;
        // Swallowed without effect: a held Enter clicks once, and a held Space stays down until
        // its real release.
        if (key.isAutoRepeat() || !m_button.isEnabled())
            return true;
        if (key.type() == QEvent::KeyPress) {
            if (space)
                m_button.setDown(true);
            else
                press();
        } else if (space && m_button.isDown()) {
            m_button.setDown(false);
            press();
        }
        return true;
    }

    // click() returns only when its handlers have, a dialog run with exec() included, so the
    // guard's destructor comes after the dialog has closed.
    void press() {
        std::optional<FocusReturn> back;
        if (m_after == AfterPress::FocusBack)
            back.emplace(&m_button);
        m_button.click();
    }

    void showFrame(bool shown) {
        if (!shown) {
            // Without a widget the frame hides; it is kept for the next time the focus comes.
            if (m_frame)
                m_frame->setWidget(nullptr);
            return;
        }
        if (!m_frame) {
            m_frame = new QFocusFrame(m_button.parentWidget());
            m_frame->setObjectName(QStringLiteral("focusFrame"));
        }
        m_frame->setWidget(&m_button);
        m_frame->raise();
    }

    QAbstractButton& m_button;
    std::optional<AfterPress> m_after; // none: the button's own keys
    QPointer<QFocusFrame> m_frame;
};

void watch(QAbstractButton& button, std::optional<AfterPress> after) {
    // One filter for each button: a second one would press it twice. The first call decides what
    // happens after a press, so a later keyboardButton with the default does not change it.
    if (button.findChild<KeyboardButton*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    // A policy that already includes Tab stays as it is.
    if ((button.focusPolicy() & Qt::TabFocus) == 0)
        button.setFocusPolicy(Qt::TabFocus);
    // The button owns the filter as its parent.
    new KeyboardButton(button, after);
}

} // namespace

void keyboardButton(QAbstractButton& button, AfterPress after) {
    watch(button, after);
}

void framedOnFocus(QAbstractButton& button) {
    watch(button, std::nullopt);
}

// Each call puts the second control right after the first, so the pairs must run from front to
// back: a, b, c gives (a, b), then (b, c). A list of none or one changes nothing.
void chainTabOrder(const QList<QWidget*>& controls) {
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void goesBackUnchecked(QWidget& field) {
    field.setProperty(kBackUnchecked, true);
}

bool goesBackUncheckedFrom(const QWidget& field) {
    return field.property(kBackUnchecked).toBool();
}

FocusReturn::FocusReturn(QWidget* control) : m_control(control) {}

FocusReturn::~FocusReturn() {
    giveBack();
}

void FocusReturn::giveBack() const {
    if (!m_control || !m_control->isVisible() || !m_control->isEnabled())
        return;
    if (QApplication::activePopupWidget() != nullptr)
        return; // the popup gives the focus back itself when it closes
    QWidget* window = m_control->window();
    // A modal window that is the control's own does not stop the return, as when a message closes
    // over a dialog.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window)
        return; // a dialog is still up
    // A closed dialog may leave no window of the program active (or itself, hidden, as the active one).
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isVisible())
        window->activateWindow();
    // Comes after the activation: in an inactive window setFocus takes effect only once that
    // window becomes active.
    m_control->setFocus(Qt::OtherFocusReason);
}

} // namespace tandoril::gui
