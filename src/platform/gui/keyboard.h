#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace tandoril::gui {

// What a button pressed from the keyboard leaves the focus on once its action has run.
enum class AfterPress {
    FocusBack, // the button again, once what the action opened (a dialog, a preview, a message) has closed
    AsTheActionLeaves, // wherever the action put it
};

// A button that the keyboard works: it is in its window's Tab order (a click leaves the focus where it
// was), a frame in the window's text colour (object name "focusFrame") stands round it while it has the
// focus, and Space, Enter and Return press it.
void keyboardButton(QAbstractButton& button, AfterPress after = AfterPress::FocusBack);

// An option or check button of a filter panel or dialog: the same frame stands round it while it has the
// focus; its keys stay its own (the arrows move between options, Space checks).
void framedOnFocus(QAbstractButton& button);

// Tab goes from each control to the next one, in the order given.
void chainTabOrder(const QList<QWidget*>& controls);

// A field that checks what it holds when it is left (a code, date or amount field): Shift+Tab from it goes
// back without the check, the way a click on the window's bar leaves it. Moving on from it (Tab, Enter, a
// click on another field) still checks it, and so does the use of its value.
void goesBackUnchecked(QWidget& field);
bool goesBackUncheckedFrom(const QWidget& field);

// Gives the focus back, when it ends, to the control that opened a dialog, a preview or a message: the
// control's window becomes the active one again when no other window of the program has taken its place.
// Nothing happens when the control has gone, is hidden or disabled, or while a popup menu is open.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* control);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    void giveBack() const;

private:
    QPointer<QWidget> m_control;
};

} // namespace tandoril::gui
