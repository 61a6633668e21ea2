#pragma once

// Waiting for what a test expects to happen on the event loop (a deferred delete, a timer of the code under
// test, a reply from a loopback server) instead of sleeping for a guessed while.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace tandoril::testing {

// Long enough for a loaded machine; a wait that holds returns as soon as it does.
inline constexpr std::chrono::milliseconds kWaitTimeout{5000};

// Processes events, deferred deletes included, until `condition` holds; fails, naming `awaited`, when it
// still does not after `timeout`. Use as EXPECT_TRUE(waitFor("the window to close", [&] { ... })).
inline ::testing::AssertionResult waitFor(const std::string& awaited, const std::function<bool()>& condition,
                                          std::chrono::milliseconds timeout = kWaitTimeout) {
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (condition())
            return ::testing::AssertionSuccess();
        if (deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!condition())
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // nothing pending: do not spin
    }
    return ::testing::AssertionFailure()
           << "waited " << timeout.count() << " ms for " << awaited << ", in vain";
}

} // namespace tandoril::testing
