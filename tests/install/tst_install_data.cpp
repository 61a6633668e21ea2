// The build's installation-data step (the install_data target's script) on a folder the user has worked
// in: a year added to the due-date file, a template saved by the designer and a deleted template. A
// rebuild gives back what is missing, brings the untouched files up to a new shipped version, and keeps
// every file the user changed, also when the shipped version changes under it.

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& data, bool append = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

class InstallData : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped folder as the repository holds it.
        const QString shipped = qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install");
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-R"), shipped, source});
        ASSERT_TRUE(copy.waitForFinished(30000) && copy.exitCode() == 0);
    }

    // The build's step, as the install_data target runs it.
    void build() {
        QProcess step;
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(QStringLiteral(CMAKE_PROGRAM),
                   {QStringLiteral("-DSOURCE=") + source, QStringLiteral("-DDESTINATION=") + installed,
                    QStringLiteral("-DMANIFEST=") + dir.filePath(QStringLiteral("install_data.sha256")),
                    QStringLiteral("-P"), QStringLiteral(INSTALL_DATA_SCRIPT)});
        ASSERT_TRUE(step.waitForFinished(60000));
        ASSERT_EQ(step.exitCode(), 0) << step.readAll().toStdString();
    }

    QString inSource(const char* file) const { return source + u'/' + QLatin1String(file); }
    QString inInstallation(const char* file) const { return installed + u'/' + QLatin1String(file); }

    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("shipped"));
    QString installed = dir.filePath(QStringLiteral("install"));
};

} // namespace

TEST_F(InstallData, ARebuildKeepsWhatTheUserChangedAndAddsWhatIsMissing) {
    build();
    for (const char* file : {"vencimientos.txt", "numpal.mem", "reportes/kvtcom.fr3", "reportes/kvtbco.fr3"})
        EXPECT_EQ(contents(inInstallation(file)), contents(inSource(file))) << file;

    // The user adds a year, the designer saves a template, a template is deleted, the program writes its
    // number-word memory.
    const QByteArray year = "2031;01;23 Feb;15 Feb;16 Feb;17 Feb;20 Feb;21 Feb;22 Feb\n";
    write(inInstallation("vencimientos.txt"), year, true);
    const QByteArray userDueDates = contents(inInstallation("vencimientos.txt"));
    write(inInstallation("reportes/kvtcom.fr3"), "<designed/>");
    write(inInstallation("numpal.mem"), "remembered");
    ASSERT_TRUE(QFile::remove(inInstallation("reportes/kvtrom.fr3")));
    // A new version ships: of the due dates the user changed, and of a template nobody touched.
    write(inSource("vencimientos.txt"), "# new shipped version\n", true);
    write(inSource("reportes/kvtbco.fr3"), "<!-- new shipped version -->", true);

    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        build();
        EXPECT_EQ(contents(inInstallation("vencimientos.txt")), userDueDates);
        EXPECT_EQ(contents(inInstallation("reportes/kvtcom.fr3")), QByteArray("<designed/>"));
        EXPECT_EQ(contents(inInstallation("numpal.mem")), QByteArray("remembered"));
        EXPECT_EQ(contents(inInstallation("reportes/kvtrom.fr3")), contents(inSource("reportes/kvtrom.fr3")));
        EXPECT_EQ(contents(inInstallation("reportes/kvtbco.fr3")), contents(inSource("reportes/kvtbco.fr3")));
    }

    // Once the user's file is gone, the shipped version comes back, and follows the next one again.
    ASSERT_TRUE(QFile::remove(inInstallation("vencimientos.txt")));
    build();
    write(inSource("vencimientos.txt"), "# and the next\n", true);
    build();
    EXPECT_EQ(contents(inInstallation("vencimientos.txt")), contents(inSource("vencimientos.txt")));
}

// An installation folder made by an older build, which copied everything: a file that is not the shipped
// one has been changed there, and stays.
TEST_F(InstallData, AFolderOfAnOlderBuildKeepsItsChangedFiles) {
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/reportes")));
    ASSERT_TRUE(QFile::copy(inSource("reportes/kvtcom.fr3"), inInstallation("reportes/kvtcom.fr3")));
    write(inInstallation("vencimientos.txt"), "2031;01;23 Feb;15 Feb;16 Feb;17 Feb;20 Feb;21 Feb;22 Feb\n");
    build();
    EXPECT_EQ(contents(inInstallation("vencimientos.txt")),
              QByteArray("2031;01;23 Feb;15 Feb;16 Feb;17 Feb;20 Feb;21 Feb;22 Feb\n"));
    EXPECT_EQ(contents(inInstallation("reportes/kvtcom.fr3")), contents(inSource("reportes/kvtcom.fr3")));
    EXPECT_EQ(contents(inInstallation("numpal.mem")), contents(inSource("numpal.mem")));

    // Untouched since, it follows a new shipped template.
    write(inSource("reportes/kvtcom.fr3"), "<!-- new -->", true);
    build();
    EXPECT_EQ(contents(inInstallation("reportes/kvtcom.fr3")), contents(inSource("reportes/kvtcom.fr3")));
}
