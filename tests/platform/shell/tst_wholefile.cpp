// The files handed to the user appear whole or not at all: a full disk, a disk that fills up halfway, a
// folder in the way or a missing folder are refused with the file's name and the reason in Spanish, an
// earlier file of the name stays as it was and nothing else is left.
#include "platform/shell/wholefile.h"
#include "support/printers.h"
#include "support/smalldisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using tandoril::testing::SmallDisk;

namespace {

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeEarlier(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("exportación anterior");
}

} // namespace

TEST(WholeFile, ReplacesTheEarlierFileKeepingItsMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reporte.csv"));
    writeEarlier(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(shell::writeWholeFile(path, "uno;dos;\r\n"), std::nullopt);
    EXPECT_EQ(read(path), QByteArray("uno;dos;\r\n"));
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"reporte.csv"});
}

TEST(WholeFile, RefusedWritesLeaveTheEarlierFile) {
    const struct {
        const char* name;
        int leftKilobytes; // room left on the small disk; -1: not filled
        int writeKilobytes;
        const char* reason;
    } cases[] = {
        {"full disk", 0, 1, "no queda espacio en el disco"},
        {"disk full halfway", 8, 48, "no queda espacio en el disco"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.error.toStdString();
        const QString path = disk.filePath(QStringLiteral("reporte.csv"));
        writeEarlier(path);
        ASSERT_TRUE(disk.fill(c.leftKilobytes));
        const auto failed = shell::writeWholeFile(path, QByteArray(c.writeKilobytes * 1024, 'x'));
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(
            *failed,
            QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(path, QString::fromUtf8(c.reason)));
        EXPECT_EQ(read(path), QByteArray("exportación anterior"));
        EXPECT_EQ(disk.entries(), (QStringList{"relleno", "reporte.csv"}));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("reporte.csv/ocupado")));
    const struct {
        QString path;
        const char* reason;
    } refused[] = {
        {dir.filePath(QStringLiteral("reporte.csv")), "hay una carpeta con ese nombre"},
        {dir.filePath(QStringLiteral("no/existe/reporte.csv")), "la carpeta no existe"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        shell::WholeFile file(r.path);
        file.write("uno;");
        EXPECT_EQ(file.commit(), QStringLiteral("No se pudo escribir el archivo %1: %2.")
                                     .arg(r.path, QString::fromUtf8(r.reason)));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"reporte.csv"});
}

// A writer that wrote the file by name (the spreadsheet library) and found it failed hands in its reason;
// a file dropped without commit leaves nothing.
TEST(WholeFile, FailedOrDroppedLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reporte.xlsx"));
    {
        shell::WholeFile file(path);
        ASSERT_FALSE(file.temporaryPath().isEmpty());
        QFile byName(file.temporaryPath());
        ASSERT_TRUE(byName.open(QIODevice::WriteOnly));
        byName.write("PK");
        byName.close();
        file.fail(QStringLiteral("el libro no quedó completo"));
        EXPECT_EQ(file.commit(),
                  QStringLiteral("No se pudo escribir el archivo %1: el libro no quedó completo.").arg(path));
    }
    {
        shell::WholeFile dropped(path);
        dropped.write("PK");
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
