#pragma once

// Drives the colour dialog offscreen: the steps run in the dialog once it shows.

#include "support/application.h"

#include <QColorDialog>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace tandoril::testing {

// Presses a colour button and answers the chooser with `color`, or cancels it when `color` is invalid.
inline void pickColor(QDialog& dialog, const char* button, const QColor& color) {
    whenModal([color](QWidget* modal) {
        auto* chooser = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        if (color.isValid()) {
            chooser->setCurrentColor(color);
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
    dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

inline QColor swatchColor(QDialog& dialog, int number) {
    return dialog.findChild<QWidget*>(QString::number(4011 + number))->palette().color(QPalette::Window);
}

// Runs `steps` in the next modal dialog, then presses its button `finish` ("111" or "112").
inline void inColorDialog(std::function<void(QDialog&)> steps, const char* finish) {
    whenModal([steps = std::move(steps), finish](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), "color");
        steps(*dialog);
        dialog->findChild<QPushButton*>(QString::fromLatin1(finish))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace tandoril::testing
