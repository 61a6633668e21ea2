#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tandoril::testing {

// The one application object of a widget test (tests run offscreen). It ends with the test run, before
// the process's static objects do: Qt's own statics must outlive it.
class GuiEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { app().reset(); }

    static std::unique_ptr<QApplication>& app() {
        static std::unique_ptr<QApplication> instance;
        return instance;
    }
};

inline ::testing::Environment* const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

inline QApplication& guiApp() {
    static int argc = 1;
    static char name[] = "tst_gui";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication>& app = GuiEnvironment::app();
    if (!app)
        app = std::make_unique<QApplication>(argc, argv);
    return *app;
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
