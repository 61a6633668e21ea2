// The README's steps for a MariaDB company, run as the README gives them (the line that calls
// scripts/mariadb-company is taken from README.md) against a private server, in an installation folder
// as scripts/run prepares it: the database and its user are made, the demo books written, and the company
// list's default row then opens those books the way the program opens its default company, the password
// kept protected in the list. The administrator is reached as MARIADB_ADMIN tells, or, run as root, as
// `mariadb` without sudo, on a machine that has no sudo (a fresh Debian container). The demo tool refuses
// to add a company to the list without its password.

#include "platform/sql/connection.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/protection.h"
#include "startup/seleemp.h"
#include "startup/settings.h"
#include "support/application.h"
#include "support/printers.h"
#include "support/privateserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace tandoril;

namespace {

// The README's lines that run the set-up script, without their comments.
QStringList readmeCalls() {
    QFile readme(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList calls;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(u'\n'))
        if (line.startsWith(QLatin1String("scripts/mariadb-company ")))
            calls << line.section(u'#', 0, 0).trimmed();
    return calls;
}

// An installation folder as scripts/run prepares it, before the company list is made.
bool prepareInstallation(const QString& installation) {
    QFile conf(installation + QStringLiteral("/tandoril.conf"));
    return QDir().mkpath(installation) && conf.open(QIODevice::WriteOnly) &&
           conf.write("[folders]\nbase=veramix\n") > 0;
}

// How the set-up script reaches the server's administrator.
enum class Administrator {
    Given,           // MARIADB_ADMIN names the command
    RootWithoutSudo, // run as root with MARIADB_ADMIN unset, on a PATH without sudo
};

// A folder for PATH that holds the commands the scripts run and no sudo: a stand-in `mariadb` that reaches
// the private server as its administrator, and the system's own of the rest.
bool makeCommandsWithoutSudo(const QString& folder, const QString& socket) {
    const QString mariadb = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (mariadb.isEmpty() || !QDir().mkpath(folder))
        return false;
    QFile standIn(folder + QStringLiteral("/mariadb"));
    if (!standIn.open(QIODevice::WriteOnly) ||
        standIn.write(QStringLiteral("#!/bin/sh\nexec %1 --no-defaults --socket=%2 --user=root \"$@\"\n")
                          .arg(mariadb, socket)
                          .toUtf8()) <= 0 ||
        !standIn.setPermissions(standIn.permissions() | QFileDevice::ExeOwner))
        return false;
    for (const char* command : {"bash", "env", "dirname", "id"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(command));
        if (found.isEmpty() || !QFile::link(found, folder + u'/' + QLatin1String(command)))
            return false;
    }
    return QStandardPaths::findExecutable(QStringLiteral("sudo"), {folder}).isEmpty();
}

class ReadmeMariaDb : public ::testing::TestWithParam<Administrator> {};

} // namespace

TEST_P(ReadmeMariaDb, TheStepsMakeADefaultCompanyThatOpens) {
    tandoril::testing::coreApp();
    if (GetParam() == Administrator::RootWithoutSudo && ::geteuid() != 0)
        GTEST_SKIP() << "run as another user, the script reaches the administrator through sudo";
    const QStringList calls = readmeCalls();
    ASSERT_EQ(calls.size(), 1) << "README.md gives one line that calls scripts/mariadb-company";
    const QString database = calls[0].section(u' ', 1, 1);

    tandoril::testing::PrivateServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const QString installation = dir.filePath(QStringLiteral("install"));
    ASSERT_TRUE(prepareInstallation(installation));

    QProcess steps;
    steps.setProcessChannelMode(QProcess::MergedChannels);
    steps.setWorkingDirectory(qEnvironmentVariable("TANDORIL_SOURCE_DIR"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TANDORIL_BUILD"), qEnvironmentVariable("TANDORIL_BINARY_DIR"));
    environment.insert(QStringLiteral("TANDORIL_INSTALL"), installation);
    environment.insert(QStringLiteral("MARIADB_SERVER"), server.socket());
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (GetParam() == Administrator::Given) {
        environment.insert(
            QStringLiteral("MARIADB_ADMIN"),
            QStringLiteral("mariadb --no-defaults --socket=%1 --user=root").arg(server.socket()));
    } else {
        const QString commands = dir.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(makeCommandsWithoutSudo(commands, server.socket()));
        environment.remove(QStringLiteral("MARIADB_ADMIN"));
        environment.insert(QStringLiteral("PATH"), commands);
    }
    steps.setProcessEnvironment(environment);
    steps.start(bash, {QStringLiteral("-c"), calls[0]});
    // The password as typed, with the characters that an SQL text must escape.
    const QString password = QStringLiteral("o'Brien\\x;y");
    steps.write((password + u'\n').toUtf8());
    steps.closeWriteChannel();
    ASSERT_TRUE(steps.waitForFinished(300000));
    const std::string output = steps.readAll().toStdString();
    ASSERT_EQ(steps.exitStatus(), QProcess::NormalExit) << output;
    ASSERT_EQ(steps.exitCode(), 0) << output;

    // The list as the program's start reads it: the new row is the default one, its password protected.
    const InstallSettings settings = InstallSettings::load(installation);
    const CompanyListResult list = prepareCompanyList(installation, settings);
    ASSERT_TRUE(list.ok) << qPrintable(list.message);
    xbase::WorkArea* emp = xbase::Workspace::instance().find(QLatin1String(companylist::kAlias));
    ASSERT_NE(emp, nullptr);
    std::optional<CompanyRow> chosen;
    QStringList defaults;
    for (emp->goTop(); !emp->eof(); emp->skip())
        if (emp->text("primera") == QLatin1String("*")) {
            defaults << emp->text("des").trimmed();
            chosen = CompanyRow{emp->text("primera"), emp->text("des"),     emp->text("servidor"),
                                emp->text("datos"),   emp->text("usuario"), emp->text("clave"),
                                emp->text("rutap2")};
        }
    xbase::Workspace::instance().closeAll();
    ASSERT_EQ(defaults, QStringList{QStringLiteral("MYSQL ") + database.toUpper()});
    EXPECT_EQ(chosen->servidor.trimmed(), server.socket());
    EXPECT_EQ(chosen->datos.trimmed(), database);
    EXPECT_EQ(chosen->usuario.trimmed(), QStringLiteral("tandoril"));
    EXPECT_FALSE(chosen->clave.contains(QStringLiteral("Brien")));

    // Opened as the program opens its default company: the books' parameter row is there.
    const QString base = settings.baseFolderPath(installation);
    CompanyPlan plan = planCompany(*chosen, base);
    ASSERT_TRUE(plan.error.isEmpty()) << qPrintable(plan.error);
    EXPECT_TRUE(plan.W_MYSQL);
    const std::optional<QString> clave =
        ClaveProtector::forBaseFolder(base).unprotect(plan.connection.password.trimmed());
    ASSERT_EQ(clave, password);
    plan.connection.password = *clave;
    sql::OpenResult opened = sql::open(plan.connection);
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    const sql::Result parameters = opened.connection->execute(companyParametersQuery(), {});
    ASSERT_TRUE(parameters.ok) << qPrintable(parameters.error.report());
    EXPECT_FALSE(parameters.rows.Eof());
}

INSTANTIATE_TEST_SUITE_P(Administrator, ReadmeMariaDb,
                         ::testing::Values(Administrator::Given, Administrator::RootWithoutSudo),
                         [](const ::testing::TestParamInfo<Administrator>& info) {
                             return info.param == Administrator::Given ? "MARIADB_ADMIN" : "RootWithoutSudo";
                         });

// Without a password (TANDORIL_DB_PASSWORD unset or empty, or --password empty) the demo tool adds nothing:
// it says why and ends with an error, the company list as it was.
TEST(DemoTool, RefusesToAddACompanyWithoutItsPassword) {
    tandoril::testing::coreApp();
    QTemporaryDir dir;
    const QString installation = dir.filePath(QStringLiteral("install"));
    ASSERT_TRUE(prepareInstallation(installation));
    {
        const CompanyListResult list = prepareCompanyList(installation, InstallSettings::load(installation));
        xbase::Workspace::instance().closeAll();
        ASSERT_TRUE(list.ok) << qPrintable(list.message);
    }
    const auto listBytes = [&installation] {
        QFile file(QDir(installation).filePath(QLatin1String(companylist::kFileName)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = listBytes();
    ASSERT_FALSE(before.isEmpty());

    const QStringList add{QStringLiteral("--add-to-list"), installation,
                          QStringLiteral("--mysql"),       QStringLiteral("localhost"),
                          QStringLiteral("--database"),    QStringLiteral("conta"),
                          QStringLiteral("--user"),        QStringLiteral("tandoril")};
    const struct {
        const char* name;
        std::optional<QString> variable; // TANDORIL_DB_PASSWORD, unset when none
        QStringList extra;
    } cases[] = {
        {"unset", std::nullopt, {}},
        {"empty", QString(), {}},
        {"empty --password", QStringLiteral("clave"), {QStringLiteral("--password"), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TANDORIL_DB_PASSWORD"));
        if (c.variable)
            environment.insert(QStringLiteral("TANDORIL_DB_PASSWORD"), *c.variable);
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/tandoril-demo"),
                   add + c.extra);
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(tool.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()),
                  QStringLiteral("tandoril-demo: --add-to-list necesita la clave del usuario (--password o "
                                 "TANDORIL_DB_PASSWORD): no puede quedar en blanco\n"));
        EXPECT_EQ(listBytes(), before);
    }
}
