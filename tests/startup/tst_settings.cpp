// The installation settings: defaults without a file, values from tandoril.conf, and the folder forms the
// company list writes ("~", relative to the installation folder, absolute).
#include "startup/settings.h"
#include "startup/websettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tandoril::InstallSettings;

TEST(InstallSettings, DefaultsWithoutFileAndValuesFromFile) {
    QTemporaryDir dir;
    const InstallSettings defaults = InstallSettings::load(dir.path());
    EXPECT_TRUE(defaults.servicesHost.isEmpty());
    EXPECT_EQ(defaults.requestTimeoutSeconds, 15);
    EXPECT_EQ(defaults.baseFolderPath(dir.path()), QDir::homePath() + QStringLiteral("/veramix"));

    QFile conf(dir.filePath(QStringLiteral("tandoril.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[folders]\nbase=veramix\n[services]\nhost=127.0.0.1:8080\ntimeout=3\n"
               // A real hash holds commas: between quotes it stays one text (README).
               "[security]\nadmin_password_hash=\"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\"\n");
    conf.close();
    const InstallSettings s = InstallSettings::load(dir.path());
    EXPECT_EQ(s.servicesHost, QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(s.requestTimeoutSeconds, 3);
    EXPECT_EQ(s.adminPasswordHash, QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
    EXPECT_EQ(s.baseFolderPath(dir.path()), dir.path() + QStringLiteral("/veramix"));
}

// The web helpers ask with the settings' time-out and certificate and flag their news in the base folder.
TEST(InstallSettings, WebSettingsFollowTheFile) {
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("tandoril.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(
        "[folders]\nbase=veramix\n[services]\nhost=127.0.0.1:8080\ntimeout=4\ntrusted_certificate=ca.pem\n"
        "einvoice_host=fe.example.pe\nsales_taxpayer=20100070970\n");
    conf.close();
    const tandoril::services::WebSettings web =
        tandoril::webSettings(InstallSettings::load(dir.path()), dir.path());
    EXPECT_EQ(web.servicesHost, QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(web.einvoiceHost, QStringLiteral("fe.example.pe"));
    EXPECT_EQ(web.salesTaxpayer, QStringLiteral("20100070970"));
    EXPECT_EQ(web.baseFolder, dir.path() + QStringLiteral("/veramix"));
    EXPECT_EQ(web.request.timeoutSeconds, 4);
    EXPECT_EQ(web.request.trustedCertificate, QStringLiteral("ca.pem"));
}

// A request time-out that a timer cannot hold (it once turned negative and waited for ever), none at all or
// no number is brought into range, with a message naming the file and the value written.
TEST(InstallSettings, TimeOutOutOfRangeIsClampedWithAMessage) {
    const struct {
        const char* written;
        int kept;
        bool told;
    } cases[] = {
        {"30", 30, false}, {"3600", 3600, false}, {"2147484", 3600, true}, {"99999999999", 3600, true},
        {"0", 1, true},    {"-5", 1, true},       {"quince", 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        QTemporaryDir dir;
        QFile conf(dir.filePath(QStringLiteral("tandoril.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QByteArray("[services]\ntimeout=") + c.written + "\n");
        conf.close();
        const InstallSettings s = InstallSettings::load(dir.path());
        EXPECT_EQ(s.requestTimeoutSeconds, c.kept);
        ASSERT_EQ(s.problems.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(s.problems[0].contains(QStringLiteral("tandoril.conf")));
            EXPECT_TRUE(s.problems[0].contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.written))));
        }
    }
}

// The database time-out is a setting of its own, minutes by default, whatever the request time-out says.
TEST(InstallSettings, DatabaseTimeOutIsItsOwnSetting) {
    QTemporaryDir dir;
    EXPECT_EQ(InstallSettings::load(dir.path()).databaseTimeoutSeconds, 600);
    const struct {
        const char* file;
        int kept;
        bool told;
    } cases[] = {
        {"[services]\ntimeout=4\n", 600, false},   {"[database]\ntimeout=1800\n", 1800, false},
        {"[database]\ntimeout=0\n", 1, true},      {"[database]\ntimeout=100000\n", 86400, true},
        {"[database]\ntimeout=diez\n", 600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile conf(dir.filePath(QStringLiteral("tandoril.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(c.file);
        conf.close();
        const InstallSettings s = InstallSettings::load(dir.path());
        EXPECT_EQ(s.databaseTimeoutSeconds, c.kept);
        ASSERT_EQ(s.problems.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(s.problems[0].contains(QStringLiteral("[database]"))) << qPrintable(s.problems[0]);
        }
    }
}

TEST(InstallSettings, FolderFormsRoundTrip) {
    const QString install = QStringLiteral("/opt/tandoril");
    const QString home = QDir::homePath();
    struct Case {
        QString absolute;
        QString written;
    };
    const Case cases[] = {
        {install + QStringLiteral("/veramix"), QStringLiteral("veramix")},
        {home + QStringLiteral("/veramix"), QStringLiteral("~/veramix")},
        {QStringLiteral("/srv/datos"), QStringLiteral("/srv/datos")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        EXPECT_EQ(tandoril::abbreviateFolder(c.absolute, install), c.written);
        EXPECT_EQ(tandoril::expandFolder(c.written, install), c.absolute);
    }
}
