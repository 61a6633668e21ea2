/*
 * Blocks a dialog by giving it one BusyLock child, whose presence is the whole blocked state. The
 * first BLOQUEA creates it, later ones only raise its depth, and the DESBLOQUEA that brings the
 * depth to 0 restores the controls and deletes it. BusyGuard pairs the two calls over a scope.
 */
#include "platform/gui/busyguard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QList>

namespace tandoril::gui {
namespace {

// BusyLock has no Q_OBJECT of its own, so this name is what tells it from the dialog's other
// children.
const char* const kLockName = "tandoril_busy_lock";

// Lives as a child of the blocked dialog and filters its close requests.
class BusyLock final : public QObject {
public:
    explicit BusyLock(QWidget* dialog) : QObject(dialog) {
        setObjectName(QLatin1String(kLockName));
        dialog->installEventFilter(this);
        for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Controls already disabled on their own account are not noted, so release() leaves
            // them disabled.
            if (control->isWindow() || control->testAttribute(Qt::WA_ForceDisabled))
                continue;
            control->setEnabled(false);
            m_disabled << control;
        }
    }

    void release() {
        for (const QPointer<QWidget>& control : std::as_const(m_disabled)) {
            if (control)
                control->setEnabled(true);
        }
        m_disabled.clear();
    }

    int depth = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            // QDialog answers Escape by rejecting, without a close event, so the key is stopped
            // separately.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // QPointer, since a control may be deleted while the dialog is blocked.
    QList<QPointer<QWidget>> m_disabled;
};

BusyLock* lockOf(const QWidget* dialog) {
    return dialog ? dialog->findChild<BusyLock*>(QLatin1String(kLockName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

void BLOQUEA(QWidget* dialog) {
    if (dialog == nullptr)
        return;
    if (BusyLock* lock = lockOf(dialog))
        ++lock->depth;
    else
        new BusyLock(dialog);
}

void DESBLOQUEA(QWidget* dialog) {
    BusyLock* lock = lockOf(dialog);
    if (lock == nullptr || --lock->depth > 0)
        return;
    lock->release();
    delete lock;
}

bool isBlocked(const QWidget* dialog) {
    return lockOf(dialog) != nullptr;
}

BusyGuard::BusyGuard(QWidget* dialog) : m_dialog(dialog) {
    BLOQUEA(dialog);
}
BusyGuard::~BusyGuard() {
    DESBLOQUEA(m_dialog);
}

} // namespace tandoril::gui
