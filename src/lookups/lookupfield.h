#pragma once

#include "lookups/lookupstate.h"

#include <QLabel>
#include <QLineEdit>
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
// (Enter, Tab, or the focus moving elsewhere). The typed text, blank-padded to the field's width, is written
// to the bound field before the validation runs; a refused value keeps the focus and the field then shows
// the bound field, which a pick from the list has set to the picked code. Esc leaves without validation.
class LookupField final : public QLineEdit {
public:
    using Validation = std::function<bool()>;

    LookupField(Target bound, int width, Validation validation, QWidget* parent = nullptr);

    // Redraws the field from its bound value.
    void refresh();
    // Leaves the field as Enter does: true when the value is accepted.
    bool leave();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Target m_bound;
    int m_width;
    Validation m_validation;
    bool m_validating = false;
};

} // namespace tandoril::lookups
