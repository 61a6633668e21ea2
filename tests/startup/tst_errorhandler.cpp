// An error that nothing traps leaves its report in "error.log" of the current folder.
#include "startup/errorhandler.h"

#include "platform/shell/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Fixes the clock and moves to a temporary folder, so that the report's time and place are known,
// then reads it back as UTF-8. The clock and the folder are restored before the first ASSERT,
// which could otherwise return early and leave both changed.
TEST(ErrorLog, ReportIsWrittenInTheCurrentFolder) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    tandoril::shell::setClock(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
    EXPECT_TRUE(tandoril::writeErrorLog(QStringLiteral("No se encontró la tabla ñandú")));
    tandoril::shell::setClock({});
    QDir::setCurrent(previous);

    QFile log(dir.filePath("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("16/12/2026 09:30:00"));
    EXPECT_TRUE(text.contains("22.12.22.12"));
    EXPECT_TRUE(text.contains("No se encontró la tabla ñandú"));
}
