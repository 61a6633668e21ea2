/*
 * Takes row, append and table locks on the current work area, waiting for other programs where
 * asked, and offers small helpers for local tables. REC_LOCK, ADD_REC and F_LFOCK each wrap one
 * try of the work area in a function that answers LockTry, and leave the repeating to retryLock.
 * These three act on whichever area is current, so it must be selected first, and they show local
 * table errors as a message and answer false.
 */
#include "data/locks.h"

#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QThread>

namespace tandoril::data {
namespace {

using xbase::LockHolder;
using xbase::WorkArea;
using xbase::Workspace;

const QString kAttention = QStringLiteral("Atencion");

void halfSecond() {
    QThread::msleep(500);
}

// Only a lock held by another process is worth waiting for; any other refusal counts as hopeless.
LockTry outcome(bool granted, LockHolder holder) {
    if (granted)
        return LockTry::Granted;
    return holder == LockHolder::OtherProcess ? LockTry::Busy : LockTry::Hopeless;
}

} // namespace

// No seconds means a single attempt, 0 means no time limit, and a negative number also ends after
// the first attempt. With 1 second there are two rounds of half a second, so up to three attempts
// in all.
LockTry retryLock(std::optional<double> seconds, RetryOrder order, const std::function<LockTry()>& attempt,
                  const std::function<void()>& wait) {
    LockTry last = attempt();
    if (last == LockTry::Granted || !seconds)
        return last;
    double left = *seconds;
    const bool unlimited = left == 0;
    // The window is held while the program waits: the wait cursor says so.
    std::optional<gui::WaitCursor> waiting;
    while (unlimited || left > 0) {
        // The waiting blocks this thread, so a lock held inside this program might never be
        // released and an unlimited wait would not end. With a limit the tries go on, as the time
        // runs out anyway.
        if (unlimited && last == LockTry::Hopeless)
            return LockTry::Hopeless;
        if (!waiting)
            waiting.emplace();
        if (order == RetryOrder::TryThenWait) {
            last = attempt();
            if (last == LockTry::Granted)
                return last;
            wait();
        } else {
            wait();
            last = attempt();
            if (last == LockTry::Granted)
                return last;
        }
        left -= 0.5;
    }
    return last;
}

bool REC_LOCK(std::optional<double> seconds) {
    WorkArea* area = Workspace::instance().current();
    if (area == nullptr)
        return false;
    try {
        const auto attempt = [area] {
            // A statement of its own: the order in which call arguments are evaluated is not
            // fixed, and the holder must be read after the try.
            const bool granted = area->tryLockRow();
            return outcome(granted, area->lastLockHolder());
        };
        const LockTry result = retryLock(seconds, RetryOrder::TryThenWait, attempt, halfSecond);
        // At the end of the table there is no record to name, so the refusal stays without a
        // message.
        if (result == LockTry::Hopeless && !area->eof())
            gui::MsgAlert(QStringLiteral("El registro %1 de la tabla %2 está bloqueado en otra ventana de "
                                         "este programa; ciérrela o termine su cambio y vuelva a intentarlo.")
                              .arg(area->recNo())
                              .arg(area->path()),
                          kAttention);
        return result == LockTry::Granted;
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        return false;
    }
}

bool ADD_REC(std::optional<double> seconds) {
    WorkArea* area = Workspace::instance().current();
    if (area == nullptr)
        return false;
    LockTry result = LockTry::Busy;
    try {
        const auto attempt = [area] {
            const bool appended = area->tryAppend() && !area->netErr();
            return outcome(appended, area->lastLockHolder());
        };
        result = retryLock(seconds, RetryOrder::TryThenWait, attempt, halfSecond);
        if (result == LockTry::Hopeless)
            gui::MsgAlert(
                QStringLiteral("No se puede agregar un registro a la tabla %1: otra ventana de este "
                               "programa la tiene bloqueada.")
                    .arg(area->path()),
                kAttention);
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        result = LockTry::Busy;
    }
    if (result == LockTry::Granted)
        return true;
    area->goTo(area->recCount() + 1); // the blank row past the end: writes to it change nothing
    return false;
}

bool F_LFOCK(std::optional<double> seconds) {
    WorkArea* area = Workspace::instance().current();
    if (area == nullptr)
        return false;
    try {
        const auto attempt = [area] {
            const bool granted = area->tryLockTable();
            return outcome(granted, area->lastLockHolder());
        };
        const LockTry result = retryLock(seconds, RetryOrder::WaitThenTry, attempt, halfSecond);
        if (result == LockTry::Hopeless)
            gui::MsgAlert(QStringLiteral("La tabla %1 está bloqueada en otra ventana de este programa.")
                              .arg(area->path()),
                          kAttention);
        return result == LockTry::Granted;
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        return false;
    }
}

void CERRAR(const QString& alias) {
    try {
        Workspace::instance().close(alias);
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
    }
}

// True means the key is free to use. An alias that is not open also counts as free, while a table
// error counts as not free.
bool F_BUSCACTA(const QString& alias, int order, const QString& key) {
    Workspace& workspace = Workspace::instance();
    const xbase::SavedArea saved(workspace);
    WorkArea* area = workspace.select(alias);
    if (area == nullptr)
        return true;
    try {
        area->setOrder(order);
        if (!area->seek(xbase::FieldValue(key)))
            return true;
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        return false;
    }
    gui::MsgAlert(QStringLiteral("Cuenta Repetida"), kAttention);
    return false;
}

// There are three kinds of answer: the field's value, a single blank when the key is not found,
// and false for an unknown mirror or a failed access. A caller has to tell them apart.
xbase::FieldValue F_BUSCAD(const QString& mirror, const QString& ignored, const QString& key,
                           const QString& field) {
    Q_UNUSED(ignored);
    static const QStringList kMirrors = {QStringLiteral("zep_plan"), QStringLiteral("zep_pre"),
                                         QStringLiteral("zep_cc"), QStringLiteral("zep_fe"),
                                         QStringLiteral("zep_to")};
    QString name;
    for (const QString& candidate : kMirrors) {
        // A matching beginning is enough, in any letter case: zep_plan3 opens zep_plan. None of
        // the listed names begins with another, so their order does not matter.
        if (mirror.startsWith(candidate, Qt::CaseInsensitive)) {
            name = candidate;
            break;
        }
    }
    if (name.isEmpty())
        return false;

    Workspace& workspace = Workspace::instance();
    const xbase::SavedArea saved(workspace);
    const QString path = QDir(appState().RUTA).filePath(name);
    bool opened = false;
    try {
        WorkArea& area = workspace.use(path, QStringLiteral("tmpd"), xbase::OpenOptions::withIndexes({path}));
        // Marks that tmpd belongs to this call; if use itself fails, the handler must not close a
        // tmpd opened elsewhere.
        opened = true;
        area.setOrder(1);
        xbase::FieldValue result = QStringLiteral(" ");
        if (area.seek(xbase::FieldValue(key)))
            result = area.value(field);
        workspace.close(u"tmpd");
        return result;
    } catch (const xbase::Error& error) {
        if (opened)
            CERRAR(QStringLiteral("tmpd"));
        gui::MsgStop(error.message());
        return false;
    }
}

void NOFILTRO(const QString& ignored) {
    Q_UNUSED(ignored);
    // The table vou stays current afterwards, unlike in F_BUSCACTA, which brings the earlier one
    // back.
    if (WorkArea* area = Workspace::instance().select(u"vou")) {
        area->setOrder(1);
        area->clearFilter();
    }
}

void OPTIMA() {}

} // namespace tandoril::data
