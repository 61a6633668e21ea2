#pragma once

// The one application object of a test run, and driving the modal windows a test opens.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tandoril::testing {

// Owns the application object of the run (tests run offscreen). It ends with the test run, before the
// process's static objects do: Qt's own statics must outlive it.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { app().reset(); }

    static std::unique_ptr<QCoreApplication>& app() {
        static std::unique_ptr<QCoreApplication> instance;
        return instance;
    }
    static char** arguments() {
        static char name[] = "tandoril_test";
        static char* argv[] = {name, nullptr};
        return argv;
    }
    static int& argumentCount() {
        static int argc = 1;
        return argc;
    }
};

inline ::testing::Environment* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The application of a test that needs an event loop but no windows. A widget application made before
// serves as well.
inline QCoreApplication& coreApp() {
    if (QCoreApplication* running = QCoreApplication::instance())
        return *running;
    std::unique_ptr<QCoreApplication>& app = ApplicationEnvironment::app();
    app = std::make_unique<QCoreApplication>(ApplicationEnvironment::argumentCount(),
                                             ApplicationEnvironment::arguments());
    return *app;
}

// The widget application of a test. A test run uses one kind of application: asking for widgets after
// coreApp() made a plain one is a fault of the test and stops the run.
inline QApplication& guiApp() {
    if (QCoreApplication* running = QCoreApplication::instance()) {
        auto* widgets = qobject_cast<QApplication*>(running);
        if (widgets == nullptr) {
            ADD_FAILURE() << "guiApp() after coreApp(): this run already has an application without widgets";
            std::abort();
        }
        return *widgets;
    }
    std::unique_ptr<QCoreApplication>& app = ApplicationEnvironment::app();
    app = std::make_unique<QApplication>(ApplicationEnvironment::argumentCount(),
                                         ApplicationEnvironment::arguments());
    return static_cast<QApplication&>(*app);
}

// Runs `act` on the next modal window as soon as it is open (polled, so it also finds windows opened
// from inside a nested loop).
inline void whenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(&guiApp());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace tandoril::testing
