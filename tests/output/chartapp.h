#pragma once

#include <QApplication>

namespace tandoril::testing {

// The widget tests need one application for the whole run.
inline void ensureApplication() {
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "tst_output";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

} // namespace tandoril::testing
