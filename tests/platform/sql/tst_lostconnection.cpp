// A MariaDB server that stops in the middle of a query: the statement fails with the client library's words,
// later statements fail too (each tries to connect again), a new connection is refused, and nothing crashes;
// once the server is back, the same connection serves again. The test starts a private server of its own,
// so the fixture's server keeps serving the other tests.

#include "platform/sql/connection.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace tandoril::sql;

using tandoril::testing::PrivateServer;

TEST(LostConnection, ServerStoppedDuringAQueryGivesErrorsNotACrash) {
    PrivateServer server;
    ASSERT_TRUE(server.start());
    OpenResult opened = open(server.options());
    ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
    Connection& connection = *opened.connection;
    ASSERT_TRUE(connection.execute(QStringLiteral("SELECT 1"), {}).ok);

    const pid_t pid = static_cast<pid_t>(server.pid());
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    Result during = connection.execute(QStringLiteral("SELECT SLEEP(20)"), {});
    killer.join();
    EXPECT_FALSE(during.ok);
    EXPECT_FALSE(during.error.description.isEmpty());
    EXPECT_EQ(during.error.nativeCode, QStringLiteral("2013")) << qPrintable(during.error.report());

    Result after = connection.execute(QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo=?"),
                                      {QStringLiteral("01")});
    EXPECT_FALSE(after.ok);
    EXPECT_TRUE(after.error.description.startsWith(
        QStringLiteral("No se pudo volver a conectar con la base de datos: ")))
        << qPrintable(after.error.report());
    Result direct = connection.execute(QStringLiteral("SELECT 1"), {});
    EXPECT_FALSE(direct.ok);
    EXPECT_FALSE(connection.begin());

    OpenResult again = open(server.options());
    EXPECT_FALSE(again.connection);
    EXPECT_FALSE(again.error.description.isEmpty());

    server.kill(); // reaps the killed process
    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(connection.execute(QStringLiteral("SELECT 1"), {}).ok);
    EXPECT_TRUE(connection.execute(QStringLiteral("SELECT ?"), {1}).ok);
}

// A server that stops while a long result is being read in chunks, on the written-out and on the bound path:
// the chunks read before it were handed over and the result is a failure with the client library's words.
TEST(LostConnection, ServerStoppedDuringAStreamFailsItAfterTheChunksRead) {
    for (const QVariantList& params : {QVariantList{}, QVariantList{0}}) {
        PrivateServer server;
        ASSERT_TRUE(server.start());
        OpenResult opened = open(server.options());
        ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
        const pid_t pid = static_cast<pid_t>(server.pid());
        // Far more rows than the socket buffers hold, so that the server is gone before the last one.
        const QString statement = QStringLiteral("SELECT seq, REPEAT('x', 100) as t FROM seq_1_to_5000000") +
                                  (params.isEmpty() ? QString() : QStringLiteral(" WHERE seq > ?"));
        int chunks = 0;
        Result streamed = opened.connection->stream(
            statement, params,
            [&](const RecordSet& chunk) {
                EXPECT_EQ(chunk.rowCount(), 1000);
                if (++chunks == 1)
                    ::kill(pid, SIGKILL);
                return true;
            },
            1000);
        EXPECT_FALSE(streamed.ok) << params.size();
        EXPECT_GE(chunks, 1);
        EXPECT_LT(chunks, 5000);
        EXPECT_EQ(streamed.error.nativeCode, QStringLiteral("2013")) << qPrintable(streamed.error.report());
    }
}

// Waits until the process is in the stopped state: kill() only asks for it, and a loaded machine may run
// the process a little longer first (long enough to answer a statement sent at once).
bool waitUntilStopped(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A server that is stopped (not dead: it keeps its socket open and never answers) ends each statement at the
// connection's time-out, on the read of the answer, on the write of a statement larger than the socket
// holds and on the bound path, with the client library's lost-connection message, and so does connecting
// again. Without the time-out the statement would wait until the server is resumed, which a guard does after
// a minute: it then succeeds.
TEST(LostConnection, StoppedServerEndsTheStatementAtTheTimeOut) {
    const struct {
        const char* what;
        QString statement;
        QVariantList params;
    } cases[] = {
        {"read", QStringLiteral("SELECT 1"), {}},
        {"write", QStringLiteral("SELECT LENGTH('%1')").arg(QString(8 * 1024 * 1024, u'x')), {}},
        {"bound", QStringLiteral("SELECT ?"), {1}},
    };
    PrivateServer server;
    ASSERT_TRUE(server.start());
    const pid_t pid = static_cast<pid_t>(server.pid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionOptions options = server.options();
        options.timeoutSeconds = 1;
        OpenResult opened = open(options);
        ASSERT_TRUE(opened.connection) << qPrintable(opened.error.report());
        ASSERT_TRUE(opened.connection->execute(QStringLiteral("SELECT 1"), {}).ok);

        ::kill(pid, SIGSTOP);
        EXPECT_TRUE(waitUntilStopped(pid));
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            ended.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
            ::kill(pid, SIGCONT);
        });
        const Result stopped = opened.connection->execute(c.statement, c.params);
        // Connecting again to the stopped server ends at the time-out too.
        const Result stillStopped = opened.connection->execute(QStringLiteral("SELECT 1"), {});
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        guard.join();
        EXPECT_FALSE(stopped.ok);
        // Lost during the query (2013), or gone while the statement was being sent (2006).
        EXPECT_TRUE(stopped.error.nativeCode == QStringLiteral("2013") ||
                    stopped.error.nativeCode == QStringLiteral("2006"))
            << qPrintable(stopped.error.report());
        EXPECT_FALSE(stopped.error.description.isEmpty());
        EXPECT_FALSE(stillStopped.ok);
        EXPECT_TRUE(stillStopped.error.description.startsWith(
            QStringLiteral("No se pudo volver a conectar con la base de datos: ")))
            << qPrintable(stillStopped.error.report());
        // Resumed, the same connection serves again (a loaded machine may give the server more than the
        // second of the time-out to answer the first attempts).
        bool served = false;
        for (int attempt = 0; attempt < 20 && !served; ++attempt)
            served = opened.connection->execute(QStringLiteral("SELECT 1"), {}).ok;
        EXPECT_TRUE(served);
    }
    // Resumed, the server serves new connections again.
    EXPECT_TRUE(open(server.options()).connection);
}
