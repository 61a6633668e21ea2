// The blocking GET against real loopback servers: answers of any status, the body limit, the time-out,
// refused connections and certificates, addresses that cannot be sent, and the input that is dropped while
// a request waits.
#include "platform/net/httpget.h"

#include "platform/net/loopbackserver.h"
#include "support/application.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace tandoril::net;
using tandoril::testing::answerOf;
using tandoril::testing::guiApp;
using tandoril::testing::HttpAnswer;
using tandoril::testing::LoopbackServer;
using tandoril::testing::TestCertificate;

// The limits are small so that failures come fast: one second to time out and 1 MiB of body. With
// no argument the trusted certificate stays empty.
RequestOptions quick(const QString& trusted = {}) {
    RequestOptions options;
    options.timeoutSeconds = 1;
    options.trustedCertificate = trusted;
    options.bodyLimit = 1024 * 1024;
    return options;
}

// Blanks around a host are dropped and a port is kept, but a host that carries a path, user,
// query, inner blank or non-numeric port gives no address at all.
TEST(ServiceUrl, HostsAndQueryEncoding) {
    const struct {
        QString host;
        QByteArray url; // empty: cannot be sent
    } cases[] = {
        {QStringLiteral("rates.example.com"), "https://rates.example.com/a/b.php"},
        {QStringLiteral(" 127.0.0.1:8443 "), "https://127.0.0.1:8443/a/b.php"},
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("host/other"), {}},
        {QStringLiteral("user@host"), {}},
        {QStringLiteral("host:port"), {}},
        {QStringLiteral("host?x=1"), {}},
        {QStringLiteral("two words"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const QUrl url = serviceUrl(QStringLiteral("https"), c.host, QStringLiteral("/a/b.php"));
        // An empty QUrl encodes to an empty array, so this one comparison covers the refused hosts
        // as well.
        EXPECT_EQ(url.toEncoded(), c.url);
    }
    // Values are escaped and keys keep the order given. Unescaped, "a&b=c" would reach the server
    // as two parameters, x=a and b=c; here it becomes a%26b%3Dc. The five leading blanks of dato2
    // survive as five %20.
    const QUrl query = serviceUrl(QStringLiteral("http"), QStringLiteral("h"), QStringLiteral("/p"),
                                  {{QStringLiteral("fecha"), QStringLiteral("03/2024")},
                                   {QStringLiteral("dato2"), QStringLiteral("     40213")},
                                   {QStringLiteral("x"), QStringLiteral("a&b=c")}});
    EXPECT_EQ(query.toEncoded(), "http://h/p?fecha=03%2F2024&dato2=%20%20%20%20%2040213&x=a%26b%3Dc");
}

TEST(HttpGet, AnswersLimitsAndFailures) {
    guiApp();
    // Twice the 1 MiB limit that quick() sets. It is declared before the server because the
    // handler refers to it.
    const QByteArray big(2 * 1024 * 1024, 'x');
    LoopbackServer server(LoopbackServer::Scheme::Http, [&](const QUrl& target) {
        const QString path = target.path();
        HttpAnswer answer = answerOf("hola");
        if (path == QLatin1String("/missing")) {
            answer.status = 404;
            answer.body = "<html>Not Found</html>";
        } else if (path == QLatin1String("/big")) {
            answer.body = big;
        } else if (path == QLatin1String("/big-unannounced")) {
            answer.body = big;
            // Without a Content-Length the client can't refuse the body from the header; it has to
            // notice the excess while the bytes arrive.
            answer.withLength = false;
        } else if (path == QLatin1String("/silent")) {
            answer.silent = true;
        }
        return answer;
    });
    ASSERT_TRUE(server.listening());
    const auto url = [&](const char* path) {
        return serviceUrl(QStringLiteral("http"), server.host(), QString::fromLatin1(path));
    };

    // A body over the limit yields neither status nor partial content, so callers can't take a
    // cut-off body for a whole one.
    const struct {
        const char* path;
        Outcome outcome;
        int status;
        QByteArray body;
    } cases[] = {
        {"/ok", Outcome::Answered, 200, "hola"},
        // An error page is the host's answer too; the callers decide what it means.
        {"/missing", Outcome::Answered, 404, "<html>Not Found</html>"},
        {"/big", Outcome::TooLarge, 0, {}},
        {"/big-unannounced", Outcome::TooLarge, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Reply reply = get(url(c.path), quick());
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.httpStatus, c.status);
        EXPECT_EQ(reply.body, c.body);
    }

    // The clock covers the silent request alone. The time-out is 1000 ms; the lower bound of 900
    // leaves room for timer inaccuracy, and the upper bound of 3000 catches a time-out that comes
    // far too late.
    QElapsedTimer clock;
    clock.start();
    const Reply silent = get(url("/silent"), quick());
    EXPECT_EQ(silent.outcome, Outcome::TimedOut);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 3000);

    const Reply refused = get(
        serviceUrl(QStringLiteral("http"), LoopbackServer::refusingHost(), QStringLiteral("/ok")), quick());
    EXPECT_EQ(refused.outcome, Outcome::Failed);
    EXPECT_FALSE(refused.reached());

    // The count is taken first so that the two unsendable addresses can be shown to add no
    // request. The file address is a well-formed URL, so it must be turned down for its scheme and
    // not for its syntax.
    const qsizetype served = server.requests.size();
    EXPECT_EQ(get(QUrl(), quick()).outcome, Outcome::NotSent);
    EXPECT_EQ(get(QUrl(QStringLiteral("file:///etc/passwd")), quick()).outcome, Outcome::NotSent);
    EXPECT_EQ(server.requests.size(), served);
}

TEST(HttpGet, HttpsTrustsOnlyTheConfiguredCertificate) {
    guiApp();
    // Stops here if openssl could not make the certificate; otherwise the missing certificate
    // would show up as a puzzling connection failure below.
    ASSERT_TRUE(TestCertificate::instance().ok());
    LoopbackServer server(LoopbackServer::Scheme::Https, [](const QUrl&) { return answerOf("seguro"); });
    ASSERT_TRUE(server.listening());
    const QUrl url = serviceUrl(QStringLiteral("https"), server.host(), QStringLiteral("/v"));

    const Reply trusted = get(url, quick(TestCertificate::instance().certificatePath()));
    EXPECT_EQ(trusted.outcome, Outcome::Answered) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, "seguro");

    // Same server and address as before, only without the certificate. Coming second, it also
    // shows that the trust given to the first request doesn't carry over to the next.
    const Reply untrusted = get(url, quick());
    EXPECT_EQ(untrusted.outcome, Outcome::Failed);
}

// A redirect leads the request only on along the host it was sent to; one to any other host is refused before
// anything is sent there, and the failure names that host.
TEST(HttpGet, RedirectsAreFollowedOnlyOnTheSameHost) {
    guiApp();
    // The handler reads this by reference, so each case sets the redirect target without a new
    // server. It must outlive the server and is therefore declared first.
    QByteArray location;
    LoopbackServer server(LoopbackServer::Scheme::Http, [&](const QUrl& target) {
        // The end of the redirect. Other paths answer 302, so without this branch a followed
        // redirect would loop.
        if (target.path() == QLatin1String("/fin"))
            return answerOf("fin");
        HttpAnswer answer;
        answer.status = 302;
        answer.location = location;
        return answer;
    });
    ASSERT_TRUE(server.listening());
    const QByteArray port = server.host().section(u':', 1).toLatin1();
    const struct {
        QByteArray location;
        bool followed;
        const char* named; // the host the failure names
    } cases[] = {
        {"/fin", true, ""},
        {"http://127.0.0.1:" + port + "/fin", true, ""},
        {"http://localhost:" + port + "/fin", false, "localhost"},
        {"http://127.0.0.2:" + port + "/fin", false, "127.0.0.2"},
        {"https://otro.example/fin", false, "otro.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        location = c.location;
        // Drops the requests of earlier cases, so that the count below belongs to this case alone.
        server.requests.clear();
        const Reply reply =
            get(serviceUrl(QStringLiteral("http"), server.host(), QStringLiteral("/tasa")), quick());
        if (c.followed) {
            EXPECT_EQ(reply.outcome, Outcome::Answered);
            EXPECT_EQ(reply.body, "fin");
        } else {
            EXPECT_EQ(reply.outcome, Outcome::Failed);
            EXPECT_TRUE(reply.error.contains(QString::fromLatin1(c.named))) << reply.error.toStdString();
            // One recorded request means the redirect was not followed back to this server. The
            // assertion stops the test before an empty list could be indexed.
            ASSERT_EQ(server.requests.size(), 1);
            EXPECT_EQ(server.requests[0].path(), QStringLiteral("/tasa"));
        }
    }
}

// Clicks and typing while a request waits are dropped, not kept for later; windows take input again after.
TEST(HttpGet, InputIsDroppedWhileWaiting) {
    guiApp();
    LoopbackServer server(LoopbackServer::Scheme::Http, [](const QUrl&) {
        HttpAnswer answer = answerOf("listo");
        // Keeps the request waiting long enough for the input sent at 50 ms, and still answers
        // well within the one-second time-out.
        answer.delayMs = 300;
        return answer;
    });
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Salir"), &window);
    auto* edit = new QLineEdit(&window);
    edit->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    edit->setFocus();

    // Nothing runs this timer until get() processes events, so the click and the keys arrive in
    // the middle of the wait.
    QTimer::singleShot(50, &window, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("abc"));
    });
    const Reply reply = get(serviceUrl(QStringLiteral("http"), server.host(), QStringLiteral("/")), quick());
    EXPECT_EQ(reply.body, "listo");
    // If the input had been queued rather than dropped, it would be delivered here and the two
    // checks after it would fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());

    // The same input again, now accepted. This rules out that the zero clicks and empty text above
    // came from widgets that can't take input.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

} // namespace
