#pragma once

#include "lookups/lookupstate.h"
#include "platform/gui/filterfield.h"

#include <QLabel>
#include <functional>

namespace tandoril::lookups {

// The label beside a code field: shows its bound text field of the shared state when asked to redraw.
class LookupLabel final : public QLabel {
public:
    explicit LookupLabel(Target bound, QWidget* parent = nullptr);
    void refresh();

private:
    Target m_bound;
};

// A code field bound to a text field of the shared state and validated by a lookup when the user leaves it
// (Enter, Tab, or the focus moving elsewhere): the code field of the filter panels and entry dialogs
// (gui::CodeEdit) with the typed text, blank-padded to the field's width, written to the bound field
// before the validation runs. The field then shows the bound field, which a pick from the list has set to
// the picked code; a refused value keeps the focus. Esc leaves without validation.
class LookupField final : public gui::CodeEdit {
public:
    using Validation = std::function<bool()>;

    LookupField(Target bound, int width, Validation validation, QWidget* parent = nullptr);

    // Redraws the field from its bound value.
    void refresh();

private:
    Target m_bound;
};

} // namespace tandoril::lookups
