// A second copy must see the lock of the first, and a copy that dies must leave the lock free.
#include "platform/shell/singleinstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString probePath() {
    return QStringLiteral(SINGLEINSTANCE_PROBE);
}

QString runProbeOnce(const QString& lockFile) {
    QProcess probe;
    probe.start(probePath(), {lockFile});
    probe.waitForStarted();
    probe.closeWriteChannel();
    probe.waitForFinished(10000);
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

TEST(SingleInstance, SecondProcessIsRefusedUntilTheFirstDies) {
    QTemporaryDir dir;
    const QString lockFile = dir.filePath(QStringLiteral("tandoril.lock"));

    QProcess first;
    first.start(probePath(), {lockFile});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromLatin1(first.readLine()).trimmed(), QStringLiteral("acquired"));

    EXPECT_EQ(runProbeOnce(lockFile), QStringLiteral("busy"));
    {
        const tandoril::shell::SingleInstanceLock inProcess(lockFile);
        EXPECT_FALSE(inProcess.acquired());
    }

    first.kill(); // no clean-up runs: the kernel must release the lock
    first.waitForFinished(10000);
    EXPECT_EQ(runProbeOnce(lockFile), QStringLiteral("acquired"));
}

} // namespace
