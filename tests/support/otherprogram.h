#pragma once

// A second program holding a lock on a local table for a while (tests/data/lockholder.cpp), for the tests
// of what a window does while it waits for the lock. Needs LOCKHOLDER, the path of that program.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tandoril::testing {

class OtherProgramLock {
public:
    // what: {"row", "<n>", "<milliseconds>"} or {"table", "<milliseconds>"}.
    OtherProgramLock(const QString& table, const QStringList& what) {
        m_process.start(QStringLiteral(LOCKHOLDER), QStringList{table} + what);
        m_process.waitForStarted();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~OtherProgramLock() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;
    // "ok" once the lock is held.
    const QString& answer() const { return m_answer; }

private:
    QProcess m_process;
    QString m_answer;
};

} // namespace tandoril::testing
