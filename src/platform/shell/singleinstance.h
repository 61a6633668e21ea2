#pragma once

#include <QString>

namespace tandoril::shell {

// A per-user lock that only one running copy holds. The kernel releases it when the process ends, however
// it ends, so a crashed copy never blocks the next start.
class SingleInstanceLock {
public:
    // The default lock file: in the user's private runtime folder.
    static QString defaultPath();

    explicit SingleInstanceLock(const QString& path = defaultPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another process holds the lock (or the lock file cannot be opened).
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace tandoril::shell
