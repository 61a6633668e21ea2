// The news check against a loopback https server: the news page opens once a day and leaves its flag in
// the base folder; no news, a failed request or one slower than the settings' time-out open nothing.

#include "services/msgweb.h"

#include "platform/net/loopbackserver.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "support/application.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using tandoril::testing::HttpAnswer;
using tandoril::testing::LoopbackServer;

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, so a failed comparison
// shows which it was.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Each test gets its own server, temporary folder and recorder, so flags and counts start from
// nothing. The opener refers to the recorder and is declared after it, so it is destroyed first.
class NewsCheck : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(tandoril::testing::TestCertificate::instance().ok());
        // A fixed day makes the flag's name predictable, F20241231.msg, and lets a test move on to
        // the next day.
        shell::setClock(QDateTime(QDate(2024, 12, 31), QTime(9, 30)));
        // The handler reads the member when a request arrives, so a test can change the answer
        // while the server runs.
        server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https, [this](const QUrl&) {
            return tandoril::testing::answerOf(answer);
        });
        ASSERT_TRUE(server->listening());
    }
    // The clock is shared by the process; the null date keeps the fixed day from reaching later
    // tests.
    void TearDown() override { shell::setClock(QDateTime()); }

    services::WebSettings settingsFor(const QString& host, int timeoutSeconds = 15) const {
        services::WebSettings settings;
        settings.servicesHost = host;
        settings.baseFolder = base.path();
        settings.request.timeoutSeconds = timeoutSeconds;
        // The https server shows the test's own certificate, which the request has to be told to
        // accept.
        settings.request.trustedCertificate =
            tandoril::testing::TestCertificate::instance().certificatePath();
        return settings;
    }
    QString flag(const char* name) const { return QDir(base.path()).filePath(QString::fromLatin1(name)); }

    // The default body brings news; a test that wants none replaces it.
    QByteArray answer = "{\"mensaje\":\"Nueva version\"}";
    std::unique_ptr<LoopbackServer> server;
    QTemporaryDir base;
    shell::RecordingOpener browser;
    shell::ScopedOpener opener{browser};
};

} // namespace

TEST_F(NewsCheck, ShowsTheNewsPageOnceADay) {
    EXPECT_TRUE(services::MSGWEB(settingsFor(server->host())));
    // Stops the test here on a mismatch, since the next line indexes the list.
    ASSERT_EQ(server->requests.size(), 1);
    EXPECT_EQ(server->requests[0].path(), QStringLiteral("/api/programa/versionz.php"));
    EXPECT_EQ(browser.requests,
              (QList<shell::RecordingOpener::Request>{
                  {"url", QStringLiteral("https://%1/api/programa/noticia.html").arg(server->host()), {}}}));
    EXPECT_EQ(contentOf(flag("F20241231.msg")), QByteArray("12345\r\n"));

    // The same day: the flag is there, nothing is asked or shown.
    EXPECT_FALSE(services::MSGWEB(settingsFor(server->host())));
    // The counts run from the start of the test, so an unchanged 1 means that the second call
    // neither asked nor opened anything.
    EXPECT_EQ(server->requests.size(), 1);
    EXPECT_EQ(browser.requests.size(), 1);

    // The next day without news: asked, nothing shown, no flag.
    shell::setClock(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    answer = "{\"version\":\"22.12.22.12\"}";
    EXPECT_FALSE(services::MSGWEB(settingsFor(server->host())));
    EXPECT_EQ(server->requests.size(), 2);
    EXPECT_EQ(browser.requests.size(), 1);
    // Without a flag, a later call on the same day is not held back.
    EXPECT_FALSE(QFile::exists(flag("F20250101.msg")));
}

TEST_F(NewsCheck, AFailedRequestShowsNothing) {
    const struct {
        const char* name;
        QString host;
        int timeout;
    } cases[] = {
        {"no host", QString(), 15},
        {"connection refused", LoopbackServer::refusingHost(), 15},
        // The answer comes after the settings' time-out: the request gives up before it.
        {"slower than the time-out", QString(), 1},
    };
    // The answer would count as news if it were waited for: 2500 ms against a time-out of 1
    // second. Only the time-out can keep the page closed.
    LoopbackServer slow(LoopbackServer::Scheme::Https, [](const QUrl&) {
        HttpAnswer late = tandoril::testing::answerOf("mensaje");
        late.delayMs = 2500;
        return late;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table has no host for the slow case, so its time-out of 1 picks the slow server
        // here.
        const QString host = c.timeout == 1 ? slow.host() : c.host;
        EXPECT_FALSE(services::MSGWEB(settingsFor(host, c.timeout)));
        EXPECT_TRUE(browser.requests.isEmpty());
        EXPECT_FALSE(QFile::exists(flag("F20241231.msg")));
    }
    // Shows that the slow case did reach its server and was not refused earlier, and that the
    // request was sent once, without a retry.
    EXPECT_EQ(slow.requests.size(), 1);
}

TEST_F(NewsCheck, FlagFileIsWrittenAfresh) {
    // The old text has 26 bytes and the new one 7, so writing over it without truncating, or
    // appending, would leave old text behind and fail the comparison.
    QFile old(flag("F20241231.msg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer");
    // Closing flushes the buffered text to disk before the call writes the same file.
    old.close();
    EXPECT_TRUE(services::WEB_TXT(settingsFor(server->host())));
    EXPECT_EQ(contentOf(flag("F20241231.msg")), QByteArray("12345\r\n"));
}

// Needs no fixture, as neither server nor clock takes part. The settings give the host and the
// ruc; the two dates in the address come from neither.
TEST(SalesWebService, FormsItsAddressWithoutSending) {
    services::WebSettings settings;
    settings.einvoiceHost = QStringLiteral("fe.example.pe");
    settings.salesTaxpayer = QStringLiteral("20100070970");
    EXPECT_EQ(services::U_LEEWS(settings).toString(),
              QStringLiteral("https://fe.example.pe/webservices/webservices.php?op=ventas&ruc=20100070970"
                             "&fechai=2021-01-01&fechaf=2021-01-31"));
    // The taxpayer is still set, so the empty host alone is enough to give an empty address.
    settings.einvoiceHost.clear();
    EXPECT_TRUE(services::U_LEEWS(settings).isEmpty());
}
