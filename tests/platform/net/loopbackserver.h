#pragma once

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace tandoril::testing {

// A certificate for 127.0.0.1 and localhost, made once per test run with openssl in a temporary folder.
// Trusted by the program only through the trusted-certificate setting.
class TestCertificate {
public:
    static const TestCertificate& instance() {
        static const TestCertificate certificate;
        return certificate;
    }
    bool ok() const { return m_ok; }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QSslCertificate certificate() const { return QSslCertificate::fromPath(certificatePath()).value(0); }
    QSslKey key() const {
        QFile file(m_dir.filePath(QStringLiteral("key.pem")));
        file.open(QIODevice::ReadOnly);
        return QSslKey(file.readAll(), QSsl::Ec);
    }

private:
    TestCertificate() {
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
             QStringLiteral("-out"), certificatePath(), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        m_ok = openssl.waitForFinished(20000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0 && !certificate().isNull() && !key().isNull();
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

// What the server answers to one request.
struct HttpAnswer {
    int status = 200;
    QByteArray body;
    bool withLength = true; // a Content-Length header; without it the body ends with the connection
    bool silent = false;    // read the request and never answer
    int delayMs = 0;        // answer after this long
    QByteArray location;    // a Location header (with a 3xx status: a redirect)
};

inline HttpAnswer answerOf(const QByteArray& body) {
    HttpAnswer answer;
    answer.body = body;
    return answer;
}

// An HTTP/1.1 server on 127.0.0.1 (plain or TLS with the test certificate) that answers every GET through a
// handler and records the request targets. It runs on the test's thread: the client's waiting loop serves
// it.
class LoopbackServer final : public QObject {
public:
    enum class Scheme { Http, Https };
    using Handler = std::function<HttpAnswer(const QUrl& target)>;

    LoopbackServer(Scheme scheme, Handler handler) : m_handler(std::move(handler)) {
        if (scheme == Scheme::Https) {
            auto* server = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(TestCertificate::instance().certificate());
            configuration.setPrivateKey(TestCertificate::instance().key());
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(configuration);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::acceptAll);
        m_server->listen(QHostAddress::LocalHost);
    }

    bool listening() const { return m_server->isListening(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort()); }
    // Each request's path and query as received ("/path?key=%2F...").
    QList<QUrl> requests;

    // A host on which nothing listens: connections are refused at once.
    static QString refusingHost() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }

private:
    void acceptAll() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QUrl target =
                    QUrl::fromEncoded("http://127.0.0.1" + requestLine.value(1), QUrl::StrictMode);
                requests << target;
                const HttpAnswer answer = m_handler(target);
                if (answer.silent)
                    return;
                const QPointer<QTcpSocket> guarded(socket);
                const auto send = [guarded, answer] {
                    if (guarded)
                        respond(*guarded, answer);
                };
                if (answer.delayMs > 0)
                    QTimer::singleShot(answer.delayMs, socket, send);
                else
                    send();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    static void respond(QTcpSocket& socket, const HttpAnswer& answer) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n" +
                          "Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        if (answer.withLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        socket.write(head + "\r\n");
        socket.write(answer.body);
        socket.disconnectFromHost();
    }

    QTcpServer* m_server = nullptr;
    Handler m_handler;
};

// The decoded value of a query key of a recorded request.
inline QString queryValue(const QUrl& target, const QString& key) {
    return QUrlQuery(target).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace tandoril::testing
