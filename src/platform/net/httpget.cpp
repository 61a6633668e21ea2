/*
 * Builds service URLs and fetches them with a GET that looks synchronous to its caller. get()
 * starts an asynchronous request and spins a local event loop until the reply finishes, while
 * InputBlocker discards user input. The signal handlers share a few local flags that record why a
 * request was aborted, and collect the body piece by piece under the limit. After the loop those
 * flags are read before Qt's own error, since an abort also shows up there as an error.
 */
#include "platform/net/httpget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace tandoril::net {
namespace {

// The reply's own buffer: Qt stops reading from the connection while it is full, so a large answer
// never sits in memory beyond the limit we keep.
constexpr qint64 kReadBuffer = 256 * 1024;

// Lists the events InputBlocker swallows. Timers, painting and network events reach the default
// branch and pass.
bool isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return event->spontaneous(); // the window manager's close box; the program's own closes pass
    default:
        return false;
    }
}

// While a request waits, the event loop runs for the network and for repainting only: the user's input
// to any window is dropped (not queued, so nothing typed meanwhile acts afterwards) and the wait cursor
// shows.
class InputBlocker final : public QObject {
public:
    InputBlocker() {
        // A filter on the application object sees the events of the main thread's objects before
        // they do, so one filter covers all windows. QObject's destructor removes it again.
        QCoreApplication::instance()->installEventFilter(this);
        // A console application has no cursor to override; the flag keeps the destructor's restore
        // paired with this call.
        m_cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (m_cursor)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~InputBlocker() override {
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        Q_UNUSED(watched);
        // Returning true ends the event here, before its receiver sees it.
        return isUserInput(event);
    }

private:
    bool m_cursor = false;
};

// Refuses characters that would let the host text spill into another part of the URL: "/" would
// start a path and "@" would end a user name. A colon passes, so "server:8080" is accepted.
bool validHostText(const QString& host) {
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/?#@\\%").contains(c))
            return false;
    }
    return true;
}

// The last gate before a request, used by serviceUrl, get and redirectAllowed. QUrl keeps schemes
// in lower case, so a plain comparison is enough.
bool sendable(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Starts from a copy of the default configuration, so the extra certificates add to the usual ones
// and affect this request alone.
QSslConfiguration sslConfiguration(const QString& trustedCertificate) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!trustedCertificate.isEmpty())
        configuration.addCaCertificates(QSslCertificate::fromPath(trustedCertificate, QSsl::Pem));
    return configuration;
}

// A redirect is followed only on the host asked, and never from https to http: an answer cannot send the
// request, and whatever it carries, to a host the settings do not name.
bool redirectAllowed(const QUrl& asked, const QUrl& target) {
    return target.isValid() && target.host().compare(asked.host(), Qt::CaseInsensitive) == 0 &&
           sendable(target) &&
           !(asked.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"));
}

// The time-out in milliseconds, at least a second and never past what a timer holds.
int timeoutMs(int seconds) {
    // The product is formed in 64 bits, so a huge setting cannot overflow before it is clamped: 0
    // gives 1000, 15 gives 15000 and 7200 gives 3600000.
    return static_cast<int>(std::clamp<qint64>(qint64(seconds) * 1000, 1000, kMaxTimeoutSeconds * 1000LL));
}

// Proxy errors lie between those two ranges and count as no answer too.
bool isNetworkLayerError(QNetworkReply::NetworkError error) {
    // Qt numbers the errors of the connection below 100 and those of an HTTP answer (content, protocol,
    // server) from 200 on; the latter still come with the host's answer.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

// Gives an empty QUrl for whatever cannot be built exactly as asked; get() then reports NotSent.
QUrl serviceUrl(const QString& scheme, const QString& host, const QString& path, const QueryItems& query) {
    const QString written = host.trimmed();
    if (!validHostText(written))
        return {};
    QUrl url;
    url.setScheme(scheme);
    // Strict mode corrects nothing: a malformed port leaves the URL invalid, and sendable below
    // turns it away.
    url.setAuthority(written, QUrl::StrictMode);
    url.setPath(path, QUrl::StrictMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Encoding before joining keeps a "&" or "=" inside a value from being read as a
            // separator. The pair "d" and "1/2 x" becomes d=1%2F2%20x.
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    // path() reads back decoded, so a path that strict parsing refused, or one that already holds
    // percent escapes, differs from the one given and yields an empty URL.
    if (!sendable(url) || url.path() != path)
        return {};
    return url;
}

Reply get(const QUrl& url, const RequestOptions& options) {
    Reply reply;
    // The early returns leave the outcome at its default, NotSent.
    if (!sendable(url)) {
        reply.error = QStringLiteral("No hay dirección a la que enviar la consulta.");
        return reply;
    }
    if (QCoreApplication::instance() == nullptr) {
        reply.error = QStringLiteral("El programa no tiene un bucle de eventos.");
        return reply;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // With this policy Qt stops at a redirect and waits for the redirectAllowed signal, which the
    // handler below emits or withholds.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(sslConfiguration(options.trustedCertificate));

    // Declared after the manager, so the reply is destroyed first and the manager does not delete
    // it a second time.
    std::unique_ptr<QNetworkReply> pending(manager.get(request));
    QNetworkReply* const r = pending.get();
    r->setReadBufferSize(kReadBuffer);

    const qint64 limit = std::max<qint64>(options.bodyLimit, 0);
    bool tooLarge = false;
    bool timedOut = false;
    QUrl refusedRedirect;
    QByteArray body;
    // The flag is set before abort(), because abort() can emit finished at once and the handlers
    // must already see the reason.
    const auto refuseLarge = [&] {
        tooLarge = true;
        r->abort();
    };
    // After an abort the reply is closed, so the flags stop further reads.
    const auto take = [&] {
        if (tooLarge || timedOut || !refusedRedirect.isEmpty())
            return;
        // Asks for one byte more than the limit allows, which is enough to prove an excess. With a
        // limit of 10 and 8 bytes held it reads at most 3, and an 11th byte refuses the body.
        body += r->read(limit + 1 - body.size());
        if (body.size() > limit)
            refuseLarge();
    };
    // An announced length over the limit ends the request before its body is read. Without that
    // header, take does the counting.
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (!tooLarge && length.isValid() && length.toLongLong() > limit)
            refuseLarge();
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, take);
    QObject::connect(r, &QNetworkReply::redirected, r, [&](const QUrl& target) {
        if (redirectAllowed(url, target)) {
            emit r->redirectAllowed();
        } else {
            refusedRedirect = target;
            r->abort();
        }
    });

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, r, [&] {
        timedOut = true;
        r->abort();
    });
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, and the loop would then have
    // nothing to end it.
    if (!r->isFinished()) {
        const InputBlocker blocker;
        deadline.start(timeoutMs(options.timeoutSeconds));
        loop.exec();
    }
    deadline.stop();
    // Fetches bytes that arrived with the end of the reply and were not read yet.
    take();

    // The flags come before r->error(), which after an abort says merely that the operation was
    // cancelled.
    if (tooLarge) {
        reply.outcome = Outcome::TooLarge;
        reply.error = QStringLiteral("La respuesta pasa de %1 bytes.").arg(limit);
        return reply;
    }
    if (timedOut) {
        reply.outcome = Outcome::TimedOut;
        // Names the clamped time, so a setting of 0 is reported as 1 second.
        reply.error =
            QStringLiteral("No hubo respuesta en %1 segundos.").arg(timeoutMs(options.timeoutSeconds) / 1000);
        return reply;
    }
    if (!refusedRedirect.isEmpty()) {
        reply.outcome = Outcome::Failed;
        reply.error = QStringLiteral("El servidor %1 envía la consulta a otro servidor (%2); no se la sigue.")
                          .arg(url.host(), refusedRedirect.host().isEmpty() ? refusedRedirect.toString()
                                                                            : refusedRedirect.host());
        return reply;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 404 has a status and an error from the HTTP range, so it counts as answered. A connection
    // that breaks halfway may have a status too, but its error is of the network layer and the
    // partial body is dropped.
    if (status <= 0 || isNetworkLayerError(r->error())) {
        reply.outcome = Outcome::Failed;
        reply.error = r->errorString();
        return reply;
    }
    reply.outcome = Outcome::Answered;
    reply.httpStatus = status;
    reply.body = std::move(body);
    return reply;
}

} // namespace tandoril::net
