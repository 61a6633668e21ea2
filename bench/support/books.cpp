#include "support/books.h"

#include "platform/sql/connection.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace tandoril::bench {

QString cachedFileBooks(const demo::Options& options, QString* error) {
    const QDir cache(QDir::temp().filePath(QStringLiteral("tandoril-bench")));
    const QString path = cache.filePath(
        QStringLiteral("books-%1-seed%2-%3.mdb").arg(options.lines).arg(options.seed).arg(options.year));
    if (QFile::exists(path))
        return path;
    // Made under a name of this process's own and renamed when whole, so that no half-written file is
    // taken for the books.
    const QString partial = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    if (!cache.mkpath(QStringLiteral(".")) || !QFile(partial).open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("the cache folder %1 could not be written").arg(cache.path());
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    {
        sql::OpenResult opened = sql::open({sql::Kind::File, {}, partial, {}, {}});
        sql::Error failure;
        if (!opened.connection || !demo::createDemoBooks(*opened.connection, options, &failure)) {
            *error = opened.connection ? failure.report() : opened.error.report();
            QFile::remove(partial);
            return {};
        }
    }
    if (!QFile::rename(partial, path) && !QFile::exists(path)) {
        *error = QStringLiteral("%1 could not be renamed").arg(partial);
        return {};
    }
    std::printf("file company of %lld demo lines made in %.1f s: %s\n", static_cast<long long>(options.lines),
                double(timer.elapsed()) / 1e3, qPrintable(path));
    return path;
}

std::unique_ptr<testing::PrivateServer> startPrivateServer(const QStringList& options) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        auto server = std::make_unique<testing::PrivateServer>(options);
        if (server->start())
            return server;
        std::fprintf(stderr, "the private MariaDB server did not start (attempt %d of 3)\n", attempt);
    }
    return nullptr;
}

bool makeMariaBooks(const testing::PrivateServer& server, const QString& database,
                    const demo::Options& options, QString* error) {
    QElapsedTimer timer;
    timer.start();
    auto admin = sql::open(server.options()).connection;
    if (!admin || !admin->execute(QStringLiteral("CREATE DATABASE ") + database, {}).ok) {
        *error = QStringLiteral("the database %1 could not be made").arg(database);
        return false;
    }
    auto books = sql::open(server.options(database)).connection;
    sql::Error failure;
    if (!books || !demo::createDemoBooks(*books, options, &failure)) {
        *error = failure.report();
        return false;
    }
    std::printf("MariaDB books of %lld demo lines made in %.1f s\n", static_cast<long long>(options.lines),
                double(timer.elapsed()) / 1e3);
    return true;
}

} // namespace tandoril::bench
