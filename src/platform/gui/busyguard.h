#pragma once

#include <QPointer>
#include <QWidget>

namespace tandoril::gui {

// The busy guard of a dialog: while it is on, every control of the dialog is disabled and the dialog refuses
// to close (its close box and Escape do nothing), so that a long operation cannot be typed into or left.
// Guards nest: the dialog comes back when the last one is released. Releasing enables again exactly the
// controls that the guard disabled.
void BLOQUEA(QWidget* dialog);
void DESBLOQUEA(QWidget* dialog);
bool isBlocked(const QWidget* dialog);

// BLOQUEA for the lifetime of the object: the dialog is always released, whatever happens in between.
// A null dialog is allowed and does nothing.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* dialog);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<QWidget> m_dialog;
};

} // namespace tandoril::gui
