// The README's steps for a MariaDB company, run as the README gives them (the line that calls
// scripts/mariadb-company is taken from README.md) against a private server, in an installation folder
// as scripts/run prepares it: the database and its user are made, the demo books written, and the company
// list's default row then opens those books the way the program opens its default company, the password
// kept protected in the list.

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
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace

TEST(ReadmeMariaDb, TheStepsMakeADefaultCompanyThatOpens) {
    tandoril::testing::coreApp();
    const QStringList calls = readmeCalls();
    ASSERT_EQ(calls.size(), 1) << "README.md gives one line that calls scripts/mariadb-company";
    const QString database = calls[0].section(u' ', 1, 1);

    tandoril::testing::PrivateServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const QString installation = dir.filePath(QStringLiteral("install"));
    ASSERT_TRUE(QDir().mkpath(installation));
    {
        QFile conf(installation + QStringLiteral("/tandoril.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[folders]\nbase=veramix\n");
    }

    QProcess steps;
    steps.setProcessChannelMode(QProcess::MergedChannels);
    steps.setWorkingDirectory(qEnvironmentVariable("TANDORIL_SOURCE_DIR"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TANDORIL_BUILD"), qEnvironmentVariable("TANDORIL_BINARY_DIR"));
    environment.insert(QStringLiteral("TANDORIL_INSTALL"), installation);
    environment.insert(QStringLiteral("MARIADB_ADMIN"),
                       QStringLiteral("mariadb --no-defaults --socket=%1 --user=root").arg(server.socket()));
    environment.insert(QStringLiteral("MARIADB_SERVER"), server.socket());
    steps.setProcessEnvironment(environment);
    steps.start(QStringLiteral("bash"), {QStringLiteral("-c"), calls[0]});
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
