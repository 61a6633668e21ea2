/*
 * Fills benchmark books through demo::createDemoBooks, either in a file kept between runs or in a
 * database on a running MariaDB server. The file is built under a temporary name and moves to its
 * final one only when whole, and later calls with the same options return it at once. For MariaDB
 * the caller first needs a server from startPrivateServer; makeMariaBooks then creates the
 * database, loads it and returns only after waitUntilQuiet. Nothing is remembered in memory
 * between calls, so the cached file itself is the record that the work was done.
 */
#include "support/books.h"

#include "platform/sql/connection.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace tandoril::bench {

QString cachedFileBooks(const demo::Options& options, QString* error) {
    const QDir cache(QDir::temp().filePath(QStringLiteral("tandoril-bench")));
    // Only these three values tell cached files apart: 100000 lines, seed 7 and year 2024 give
    // books-100000-seed7-2024.mdb. Books already there are returned unread, even if
    // createDemoBooks has since changed what it writes.
    const QString path = cache.filePath(
        QStringLiteral("books-%1-seed%2-%3.mdb").arg(options.lines).arg(options.seed).arg(options.year));
    if (QFile::exists(path))
        return path;
    // Made under a name of this process's own and renamed when whole, so that no half-written file is
    // taken for the books.
    const QString partial = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // The open creates an empty file and closes it again at once, which proves the folder writable
    // before any database work starts.
    if (!cache.mkpath(QStringLiteral(".")) || !QFile(partial).open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("the cache folder %1 could not be written").arg(cache.path());
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    {
        // The inner block ends the life of the open result before the file is renamed.
        sql::OpenResult opened = sql::open({sql::Kind::File, {}, partial, {}, {}});
        sql::Error failure;
        if (!opened.connection || !demo::createDemoBooks(*opened.connection, options, &failure)) {
            *error = opened.connection ? failure.report() : opened.error.report();
            QFile::remove(partial);
            return {};
        }
    }
    // QFile::rename does not overwrite, so it fails when another process finished the same books
    // first; the file found at the path then serves just as well.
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
        // Each attempt gets a new object, and a failed one is destroyed before the next is built.
        auto server = std::make_unique<testing::PrivateServer>(options);
        if (server->start())
            return server;
        std::fprintf(stderr, "the private MariaDB server did not start (attempt %d of 3)\n", attempt);
    }
    return nullptr;
}

namespace {

// A number the server reports, or -1.
long long serverFigure(sql::Connection& admin, const QString& query) {
    // Takes the first column of the first row. A failed query and an empty result both give -1,
    // which callers can tell from a real 0.
    const sql::Result result = admin.execute(query, {});
    return result.ok && !result.rows.Eof() ? result.rows.value(0, 0).toDecimal().toLongLong() : -1;
}

// Waits, two minutes at most, until the server has written back the pages the load left dirty and purged
// the load's undo history: otherwise that background work meets the first figures of the run and makes
// them slower by chance.
void waitUntilQuiet(sql::Connection& admin) {
    QElapsedTimer timer;
    timer.start();
    // Written back at the disk's pace rather than at the server's gentle background rate, then set back.
    const long long dirtyShare =
        serverFigure(admin, QStringLiteral("SELECT @@GLOBAL.innodb_max_dirty_pages_pct"));
    const long long capacity = serverFigure(admin, QStringLiteral("SELECT @@GLOBAL.innodb_io_capacity"));
    const long long capacityMax =
        serverFigure(admin, QStringLiteral("SELECT @@GLOBAL.innodb_io_capacity_max"));
    // The maximum goes up before the capacity, since the server does not let innodb_io_capacity
    // exceed innodb_io_capacity_max.
    admin.execute(QStringLiteral("SET GLOBAL innodb_io_capacity_max=100000"), {});
    admin.execute(QStringLiteral("SET GLOBAL innodb_io_capacity=50000"), {});
    admin.execute(QStringLiteral("SET GLOBAL innodb_max_dirty_pages_pct=0"), {});
    long long dirty = 0, history = 0;
    while (timer.elapsed() < 120000) {
        dirty =
            serverFigure(admin, QStringLiteral("SELECT variable_value FROM information_schema.global_status "
                                               "WHERE variable_name='INNODB_BUFFER_POOL_PAGES_DIRTY'"));
        history = serverFigure(admin, QStringLiteral("SELECT count FROM information_schema.innodb_metrics "
                                                     "WHERE name='trx_rseg_history_len'"));
        // Both figures must be down in the same round. A figure that cannot be read is -1 and
        // counts as down, so it does not hold up the benchmark for the whole two minutes.
        if (dirty <= 0 && history <= 0)
            break;
        QThread::msleep(500);
    }
    // Zero is a valid share and is set back too, while -1 means the old value was never read and
    // the setting is left alone. The capacity below is lowered before its maximum, the reverse of
    // the order above.
    if (dirtyShare >= 0)
        admin.execute(QStringLiteral("SET GLOBAL innodb_max_dirty_pages_pct=%1").arg(dirtyShare), {});
    if (capacity > 0)
        admin.execute(QStringLiteral("SET GLOBAL innodb_io_capacity=%1").arg(capacity), {});
    if (capacityMax > 0)
        admin.execute(QStringLiteral("SET GLOBAL innodb_io_capacity_max=%1").arg(capacityMax), {});
    std::printf("MariaDB quiet after %.1f s (%lld dirty pages, undo history %lld)\n",
                double(timer.elapsed()) / 1e3, dirty, history);
}

} // namespace

bool makeMariaBooks(const testing::PrivateServer& server, const QString& database,
                    const demo::Options& options, QString* error) {
    QElapsedTimer timer;
    timer.start();
    // This connection names no database, since the one wanted does not exist yet. CREATE DATABASE
    // fails on a name already taken, so each call on one server needs a new name.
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
    // Printed before the wait, so the time covers creating and loading only.
    std::printf("MariaDB books of %lld demo lines made in %.1f s\n", static_cast<long long>(options.lines),
                double(timer.elapsed()) / 1e3);
    waitUntilQuiet(*admin);
    return true;
}

} // namespace tandoril::bench
