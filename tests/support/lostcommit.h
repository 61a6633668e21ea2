#pragma once

// MariaDB books whose connection is lost at a commit, for the tests of what follows it: the books' session
// is ended by the server itself (KILL, from a connection of its own) right after it has done the commit, or
// before the commit reaches it (and the server then undoes the transaction). The commit answers a lost
// connection, and the books' own connection meets the real loss at its next statement and connects again.

#include "platform/sql/connection.h"
#include "support/mariadbfixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace tandoril::testing {

class CommitLosingConnection final : public sql::Connection {
public:
    enum class Loss {
        AfterTheCommit,  // the server has done the commit; only its answer is lost
        BeforeTheCommit, // the session is gone before the commit, so nothing of the transaction is kept
    };

    // `books`: a connection to the fixture's server.
    explicit CommitLosingConnection(std::shared_ptr<sql::Connection> books) : m_books(std::move(books)) {}

    // The next commit (or the one after `passing` more commits have gone through) loses the connection as
    // `loss` says; the `unreachable` steps after it (begins, statements and commits; a rollback still
    // reaches the books) answer a lost connection too, as from a server that cannot be reached for a while.
    void loseConnectionAfterNextCommit(Loss loss = Loss::AfterTheCommit, int unreachable = 0,
                                       int passing = 0) {
        m_loss = loss;
        m_armed = true;
        m_unreachableAfter = unreachable;
        m_passing = passing;
    }

    sql::Kind kind() const override { return m_books->kind(); }

    sql::Result execute(const QString& statement, const QVariantList& params) override {
        if (unreachable())
            return lostResult();
        return m_books->execute(statement, params);
    }
    sql::Result stream(const QString& statement, const QVariantList& params, const sql::ChunkSink& sink,
                       qsizetype chunkRows) override {
        if (unreachable())
            return lostResult();
        return m_books->stream(statement, params, sink, chunkRows);
    }
    bool begin(sql::Error* error) override {
        if (unreachable())
            return lost(error);
        return m_books->begin(error);
    }
    bool commit(sql::Error* error) override {
        if (unreachable())
            return lost(error);
        if (!m_armed)
            return m_books->commit(error);
        if (m_passing > 0) {
            --m_passing;
            return m_books->commit(error);
        }
        m_armed = false;
        const sql::Result session = m_books->execute(QStringLiteral("SELECT CONNECTION_ID()"));
        if (!session.ok || session.rows.rowCount() != 1) {
            ADD_FAILURE() << "the books' session is not known: " << qPrintable(session.error.report());
            return m_books->commit(error);
        }
        const QString id = session.rows.value(0, 0).toString().trimmed();
        if (m_loss == Loss::AfterTheCommit && !m_books->commit(error))
            return false;
        const std::shared_ptr<sql::Connection> server = sql::open(fixtureOptions()).connection;
        const sql::Result killed =
            server ? server->execute(QStringLiteral("KILL CONNECTION ") + id) : sql::Result();
        if (!killed.ok)
            ADD_FAILURE() << "the books' session was not ended: " << qPrintable(killed.error.report());
        m_unreachable = m_unreachableAfter;
        return lost(error);
    }
    bool rollback(sql::Error* error) override { return m_books->rollback(error); }

private:
    static sql::Error lostConnection() {
        return {QStringLiteral("Lost connection to server during query"), QStringLiteral("MariaDB"),
                QStringLiteral("2013"), QStringLiteral("HY000")};
    }
    static bool lost(sql::Error* error) {
        if (error)
            *error = lostConnection();
        return false;
    }
    static sql::Result lostResult() {
        sql::Result result;
        result.error = lostConnection();
        return result;
    }
    bool unreachable() {
        if (m_unreachable == 0)
            return false;
        --m_unreachable;
        return true;
    }

    std::shared_ptr<sql::Connection> m_books;
    Loss m_loss = Loss::AfterTheCommit;
    bool m_armed = false;
    int m_unreachableAfter = 0;
    int m_passing = 0;
    int m_unreachable = 0;
};

} // namespace tandoril::testing
