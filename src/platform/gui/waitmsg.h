#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tandoril::gui {

// The wait cursor over the whole application while long work runs; the previous cursor comes back when
// the guard ends. Guards nest. Message boxes opened meanwhile show the arrow.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active;
};

// The modal box of a wait message. Without a title: no title bar, 45 pixels high and
// (length of the message + 4) x 7.9 pixels wide, in the usual colours and font. With a title: 592 x 90,
// black "Courier New" bold 25 pixels high and 10 wide on RGB(192,220,192). The message is drawn without
// leading and trailing blanks at 15 from the left and 11 from the top.
class WaitBox final : public QDialog {
    Q_OBJECT
public:
    WaitBox(const QString& message, const QString& title, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString& message); // repaints at once

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    bool m_titled;
};

// Shows the box, runs the action with the box as soon as it has started, closes the box and lets pending
// window events run. An exception of the action closes the box and is passed on. Needs a QApplication.
void runWaitMessage(const QString& message, const QString& title,
                    const std::function<void(WaitBox&)>& action);

// MSGRUN_ZEP with an action: returns the action's result.
template <typename Action>
std::invoke_result_t<Action&, WaitBox&> MSGRUN_ZEP(const QString& message, const QString& title,
                                                   Action action) {
    using Result = std::invoke_result_t<Action&, WaitBox&>;
    if constexpr (std::is_void_v<Result>) {
        runWaitMessage(message, title, [&action](WaitBox& box) { action(box); });
    } else {
        std::optional<Result> result;
        runWaitMessage(message, title, [&action, &result](WaitBox& box) { result.emplace(action(box)); });
        return std::move(*result);
    }
}

// MSGRUN_ZEP with its default action: waits one second.
void MSGRUN_ZEP(const QString& message = QStringLiteral("Please, wait..."), const QString& title = {});

// The box for the given number of seconds.
void MSGWAIT_ZEP(const QString& message, const QString& title = {}, double seconds = 4);

// Blocks the thread for the given number of seconds; no window events are processed meanwhile.
void WAITSECONDS_ZEP(double seconds = 1);

// Processes window events, waiting for each next one, until the condition holds (tested first).
void STOPUNTIL_ZEP(const std::function<bool()>& condition);

} // namespace tandoril::gui
