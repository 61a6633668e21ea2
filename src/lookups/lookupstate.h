#pragma once

#include "appstate/appstate.h"

#include <QString>

namespace tandoril::lookups {

// A text field of the application state that a lookup reads or writes.
using Target = QString& (*)();

template <QString AppState::*Member> QString& app() {
    return appState().*Member;
}

} // namespace tandoril::lookups
