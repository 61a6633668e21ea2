// The busy guard of a dialog: controls disabled, closing refused, and everything back afterwards.

#include "platform/gui/busyguard.h"

#include "support/application.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tandoril::gui;

namespace {

struct LoginLike {
    QDialog dialog;
    // The dialog is declared before its controls because their initialisers take its address. As
    // their parent it also deletes them, so the struct needs no destructor.
    QLineEdit* user = new QLineEdit(&dialog);
    QLineEdit* password = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("&Ok"), &dialog);
};

} // namespace

TEST(BusyGuard, DialogCannotBeTypedIntoOrClosedWhileBusy) {
    tandoril::testing::guiApp();
    LoginLike login;
    login.password->setEnabled(false); // disabled by the dialog itself: stays so
    login.dialog.show();
    {
        BusyGuard guard(&login.dialog);
        EXPECT_TRUE(isBlocked(&login.dialog));
        EXPECT_FALSE(login.user->isEnabled());
        EXPECT_FALSE(login.ok->isEnabled());
        EXPECT_FALSE(login.dialog.close());
        // Escape reaches a QDialog as a key press that leads to reject(), a different way out from
        // close(), so it is tried separately.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&login.dialog, &escape);
        EXPECT_TRUE(login.dialog.isVisible());
        { BusyGuard nested(&login.dialog); }
        EXPECT_FALSE(login.user->isEnabled()); // the outer guard still holds
    }
    EXPECT_FALSE(isBlocked(&login.dialog));
    EXPECT_TRUE(login.user->isEnabled());
    EXPECT_TRUE(login.ok->isEnabled());
    // The guard must put back the state it found. Enabling every control on release would switch
    // on a field the dialog had disabled itself.
    EXPECT_FALSE(login.password->isEnabled());
    EXPECT_TRUE(login.dialog.close());
}

TEST(BusyGuard, ReleasesWhenTheGuardedWorkThrows) {
    tandoril::testing::guiApp();
    LoginLike login;
    try {
        // The throw unwinds the guard before the handler runs, so its destructor alone has to
        // restore the controls.
        BusyGuard guard(&login.dialog);
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(login.ok->isEnabled());
    // A null dialog is accepted: building and destroying this guard must not crash.
    BusyGuard none(nullptr);
}
