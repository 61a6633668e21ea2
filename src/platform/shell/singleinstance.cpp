/*
 * Holds an exclusive flock on a file for as long as the object lives; the descriptor is kept only
 * when both the open and the lock succeed.
 */
#include "platform/shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tandoril::shell {

QString SingleInstanceLock::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tandoril.exe.lock"));
}

SingleInstanceLock::SingleInstanceLock(const QString& path) {
    // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep
    // the lock held after this process ends.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace tandoril::shell
