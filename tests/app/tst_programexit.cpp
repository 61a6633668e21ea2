// The program's whole run, from start through the log-in typed as a person types it to "Salir", on a file
// company and on a MariaDB company: the process ends with status 0. The company's connection lives in the
// application state, which outlives the application object; the run must let go of it before the
// database drivers are gone.
#include "demo/demobooks.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/settings.h"
#include "support/bookcompany.h"
#include "support/mariadbfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace tandoril;

// A small set of demo books.
bool writeDemo(sql::Connection& books) {
    demo::Options options;
    options.lines = 200;
    sql::Error error;
    const bool written = demo::createDemoBooks(books, options, &error);
    if (!written)
        ADD_FAILURE() << error.report().toStdString();
    return written;
}

// An installation folder as scripts/run prepares it: the settings with the base folder inside it.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installation.isValid());
        QFile conf(installation.filePath("tandoril.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[folders]\nbase=veramix\n");
        conf.close();
        ASSERT_TRUE(QDir(installation.path()).mkdir("veramix"));
    }

    // Runs the program to its end; its exit status, with what it wrote on failure.
    void runToTheEnd() {
        QProcess program;
        program.setWorkingDirectory(installation.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(PROGRAM_DRIVER), {lock.filePath("tandoril.lock"), "DEMO"});
        ASSERT_TRUE(program.waitForStarted());
        // Generous: the whole start-up on a loaded machine. This bounds a hang; it is no measurement.
        ASSERT_TRUE(program.waitForFinished(300000)) << program.readAll().toStdString();
        const QByteArray output = program.readAll();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    }

    QTemporaryDir installation;
    QTemporaryDir lock;
};

TEST_F(ProgramRun, FileCompanyEndsWithStatusZero) {
    // The default row of the company list names "ZEREZODU.mdb" in the base folder.
    QTemporaryDir unused;
    QString failure;
    QDir base(installation.filePath("veramix"));
    const auto books = tandoril::testing::freshFileBooks(unused, "ZEREZODU.mdb", writeDemo, &failure);
    ASSERT_TRUE(books) << failure.toStdString();
    ASSERT_TRUE(QFile::copy(unused.filePath("ZEREZODU.mdb"), base.filePath("ZEREZODU.mdb")));
    runToTheEnd();
}

TEST_F(ProgramRun, MariaDbCompanyEndsWithStatusZero) {
    const QString socket = tandoril::testing::fixtureSocket();
    ASSERT_FALSE(socket.isEmpty()) << "the fixture's server is not running";
    QString failure;
    ASSERT_TRUE(tandoril::testing::freshMariaBooks("tandoril_programexit", writeDemo, &failure))
        << failure.toStdString();

    // The list's `servidor` holds 50 characters: a short link to the fixture's socket.
    QTemporaryDir links;
    const QString link = links.filePath("s");
    ASSERT_TRUE(QFile::link(socket, link));
    ASSERT_LE(link.size(), 50);
    InstallSettings settings;
    settings.baseFolder = QStringLiteral("veramix");
    ASSERT_TRUE(prepareCompanyList(installation.path(), settings).ok);
    {
        xbase::WorkArea* list = xbase::Workspace::instance().find("emp");
        ASSERT_TRUE(list);
        list->goTop();
        ASSERT_FALSE(list->eof());
        ASSERT_TRUE(list->tryLockRow());
        list->setText("des", "MYSQL DEMO");
        list->setText("servidor", link);
        list->setText("datos", "tandoril_programexit");
        list->setText("usuario", "root");
        list->unlockRow();
    }
    xbase::Workspace::instance().closeAll();
    runToTheEnd();
}

} // namespace
