#include "lookups/lookupfield.h"

#include <QKeyEvent>
#include <QTimer>

namespace tandoril::lookups {

namespace {
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}
} // namespace

LookupLabel::LookupLabel(Target bound, QWidget* parent) : QLabel(parent), m_bound(bound) {
    refresh();
}

void LookupLabel::refresh() {
    setText(m_bound());
}

LookupField::LookupField(Target bound, int width, Validation validation, QWidget* parent)
    : QLineEdit(parent), m_bound(bound), m_width(width), m_validation(std::move(validation)) {
    setMaxLength(width);
    refresh();
}

void LookupField::refresh() {
    setText(rightTrimmed(m_bound()));
}

bool LookupField::leave() {
    if (m_validating)
        return true;
    m_validating = true;
    m_bound() = text().leftJustified(m_width, QLatin1Char(' '), true);
    const bool accepted = !m_validation || m_validation();
    m_validating = false;
    if (!accepted) {
        refresh();
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return accepted;
}

bool LookupField::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (leave()) {
                if (key->key() == Qt::Key_Backtab)
                    focusPreviousChild();
                else
                    focusNextChild();
            }
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

void LookupField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (m_validating || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return;
    // The focus went to another control by a click: validate there, and come back when refused.
    QTimer::singleShot(0, this, [this] { leave(); });
}

} // namespace tandoril::lookups
