#pragma once

// Driving windows from the keyboard alone: keys go to the widget that has the focus, as a person's do, and
// the focus is named by what the person sees.

#include <QAbstractButton>
#include <QApplication>
#include <QFocusFrame>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tandoril::testing {

// The widget that has the focus, by name: a button by its caption (its object name when it has none), a
// grid's table by the grid's object name, anything else by its object name; "(none)" when nothing has it.
inline QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return QStringLiteral("(none)");
    if (const auto* button = qobject_cast<QAbstractButton*>(focus))
        return button->text().isEmpty() ? button->objectName() : button->text();
    if (focus->objectName().isEmpty() && focus->parentWidget() != nullptr &&
        focus->parentWidget()->focusProxy() == focus)
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

// Presses a key on the widget that has the focus (or the open popup menu).
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    if (target == nullptr) {
        ADD_FAILURE() << "no widget has the focus for the key";
        return;
    }
    QTest::keyClick(target, key, modifiers);
}

// Where the focus goes on each of `times` presses of the key.
inline QStringList focusPath(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QStringList names;
    for (int i = 0; i < times; ++i) {
        pressKey(key, modifiers);
        names << focusName();
    }
    return names;
}

// Whether the widget that has the focus stands inside a shown focus frame.
inline bool focusFramed() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->parentWidget() == nullptr)
        return false;
    for (const QFocusFrame* frame : focus->parentWidget()->findChildren<QFocusFrame*>())
        if (frame->isVisible() && frame->widget() == focus && frame->geometry().contains(focus->geometry()))
            return true;
    return false;
}

} // namespace tandoril::testing
