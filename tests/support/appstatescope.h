#pragma once

// The application state of a test, put back when the test ends.

#include "appstate/appstate.h"

namespace tandoril::testing {

// Saves the application state when made and puts it back when it goes, so that what a test sets (folders,
// working month, rates, report hand-over fields) does not reach the next test. Fresh starts the test from
// the state of a program that has just started (defaults only).
//
// The company is not part of what comes back: the scope keeps no connection and no record set, and when it
// goes every connection slot (OCON, OCOMANDO, OCONEXION and their previous-period twins) and every record-set
// slot is empty. A company the test opened is thereby released, and a company open before the scope, or
// closed inside it, is not kept alive by the saved copy nor reopened behind the test's back. A suite that
// opens its company once makes it current again in each test (useCompany in support/bookcompany.h).
class AppStateScope {
public:
    enum Start { Kept, Fresh };

    explicit AppStateScope(Start start = Kept) : m_saved(appState()) {
        withoutCompany(m_saved);
        if (start == Fresh)
            appState() = AppState();
    }
    ~AppStateScope() { appState() = std::move(m_saved); }
    AppStateScope(const AppStateScope&) = delete;
    AppStateScope& operator=(const AppStateScope&) = delete;

    // Empties the connection and record-set slots of `state`.
    static void withoutCompany(AppState& state) {
        state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
        state.OCON2 = state.OCOMANDO2 = state.OCONEXION2 = nullptr;
        state.ODBF = state.ODBF2 = state.ODBF3 = state.ODBF4 = sql::RecordSet();
    }

private:
    AppState m_saved;
};

} // namespace tandoril::testing
