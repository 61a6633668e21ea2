// Wait messages show their box while the action runs and hand back its result; timed waits block without
// processing events; the wait cursor always comes back.
#include "platform/gui/waitmsg.h"

#include "support/application.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace tandoril::gui;
using tandoril::testing::guiApp;

// Looks through the application's top-level windows, so a box that was hidden but not yet deleted
// doesn't count as visible.
bool anyWaitBoxVisible() {
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget* w) { return qobject_cast<WaitBox*>(w) != nullptr && w->isVisible(); });
}

TEST(WaitMessage, BoxShowsWhileTheActionRuns) {
    guiApp();
    const struct {
        const char* name;
        QString message;
        QString title;
        QSize size;
    } cases[] = {
        // (15 + 4) x 7.9 = 150.1 pixels, cut to 150.
        {"no title", QStringLiteral("Please, wait..."), QString(), {150, 45}},
        {"title", QStringLiteral("  Procesando  "), QStringLiteral("Espere"), {592, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The action copies what it sees of the box into these locals, and the checks run after
        // the call. The starting values fail the checks if the action never runs: a default QSize
        // is invalid and both flags are false.
        QSize size;
        bool shown = false;
        bool modal = false;
        QString title;
        const int result = MSGRUN_ZEP(c.message, c.title, [&](WaitBox& box) {
            size = box.size();
            shown = box.isVisible();
            modal = QApplication::activeModalWidget() == &box;
            title = box.windowTitle();
            return 42;
        });
        EXPECT_EQ(result, 42);
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(modal);
        EXPECT_EQ(title, c.title);
        EXPECT_FALSE(anyWaitBoxVisible());
    }
}

TEST(WaitMessage, ActionFailureClosesTheBoxAndPassesOn) {
    guiApp();
    // The lambda has to spell out its int return type, because a body that only throws would be
    // deduced as void.
    EXPECT_THROW(
        MSGRUN_ZEP(QStringLiteral("x"), QString(), [](WaitBox&) -> int { throw std::runtime_error("no"); }),
        std::runtime_error);
    EXPECT_FALSE(anyWaitBoxVisible());
    // A box left modal would block input to the other windows of this process, and so disturb
    // later tests.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WaitMessage, TimedBoxWaitsItsSeconds) {
    guiApp();
    QElapsedTimer clock;
    clock.start();
    MSGWAIT_ZEP(QStringLiteral("Guardando"), QStringLiteral("Espere"), 0.05);
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_FALSE(anyWaitBoxVisible());
}

TEST(Waits, SecondsBlockEvents) {
    guiApp();
    bool fired = false;
    // A zero timer is due at once but fires only when events are processed. If it is still unfired
    // after the 30 ms wait, the wait processed none.
    QTimer::singleShot(0, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    WAITSECONDS_ZEP(0.03);
    EXPECT_GE(clock.elapsed(), 30);
    EXPECT_FALSE(fired);
    // Shows that the timer really was pending, and runs it while the captured flag still exists.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST(Waits, StopUntilProcessesEventsUntilTheCondition) {
    guiApp();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    // The condition turns true on the third tick: 0, 1 and 2 keep the loop going, 3 ends it. An
    // exact 3 means no further tick was processed after that.
    STOPUNTIL_ZEP([&] { return ticks >= 3; });
    EXPECT_EQ(ticks, 3);
    timer.stop();

    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    STOPUNTIL_ZEP([] { return true; }); // already true: nothing is processed
    EXPECT_FALSE(fired);
    // Lets the pending timer fire here, since its lambda writes to a local that is gone once the
    // test returns.
    QCoreApplication::processEvents();
}

TEST(WaitCursorGuard, NestsAndRestores) {
    guiApp();
    // The later checks for a restored cursor mean something only if no override was set
    // beforehand.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const WaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys the inner guard before the handler is entered. Qt stacks override
        // cursors, so this must take off one entry and leave the outer guard's cursor in force.
        try {
            const WaitCursor inner;
            throw std::runtime_error("long work failed");
        } catch (const std::runtime_error&) {
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
