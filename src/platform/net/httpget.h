#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace tandoril::net {

// Enough for every answer the services give (a month of rates is a few kilobytes, a rate page some hundred);
// a larger body is refused before it can fill the memory.
inline constexpr qint64 kDefaultBodyLimit = 4 * 1024 * 1024;

// The longest time-out a request takes; a longer one is cut to it.
inline constexpr int kMaxTimeoutSeconds = 3600;

struct RequestOptions {
    int timeoutSeconds = 15;    // for the whole request, from sending to the last byte of the answer (1 to
                                // kMaxTimeoutSeconds)
    QString trustedCertificate; // a PEM file of further CA certificates trusted for https; empty: none
    qint64 bodyLimit = kDefaultBodyLimit;
};

enum class Outcome {
    Answered, // a complete answer, whatever its HTTP status: an error page of the host is an answer too
    TooLarge, // the host answered with a body over the limit; the body is dropped
    NotSent,  // no address to send to: an empty or malformed host, no application object
    Failed,   // no answer: unknown host, connection refused or broken, certificate refused
    TimedOut, // no complete answer within the time-out
};

struct Reply {
    Outcome outcome = Outcome::NotSent;
    int httpStatus = 0; // when answered
    QByteArray body;    // when answered
    QString error;      // why there is no answer

    // Whether the host answered at all (a body over the limit is an answer too long to keep).
    bool reached() const { return outcome == Outcome::Answered || outcome == Outcome::TooLarge; }
    bool succeeded() const { return outcome == Outcome::Answered && httpStatus >= 200 && httpStatus < 300; }
    QString text() const { return QString::fromUtf8(body); }
};

using QueryItems = QList<std::pair<QString, QString>>;

// "scheme://host/path?key=value&...", each key and value percent-encoded in full (a "/" or a blank of a
// value travels as %2F or %20). The host is written as the settings give it: a name or an address,
// optionally followed by ":port". An empty host, or one holding anything else (a path, a user, blanks),
// gives an empty URL: a request to it cannot be sent.
QUrl serviceUrl(const QString& scheme, const QString& host, const QString& path,
                const QueryItems& query = {});

// One GET that blocks its caller until the answer is complete, the time-out passes or the body passes the
// limit. Meanwhile the application's events keep running (windows repaint) but the user's input to every
// window (mouse, keys, shortcuts, closing) is dropped and the wait cursor shows. Only http and https URLs
// with a host are sent; a redirect is followed only to the same host and never from https to http, any
// other is a failure that names the host it led to.
Reply get(const QUrl& url, const RequestOptions& options = {});

} // namespace tandoril::net
