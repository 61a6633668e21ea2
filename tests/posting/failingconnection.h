#pragma once

// A company connection that passes everything on to real books and refuses the n-th step (a statement, the
// begin or the commit) as a lost connection would, or kills the books' server there; that can let the books
// take the failing step and lose only its answer, and stay unreachable after it; and that records the
// statements it passed on.

#include "platform/sql/connection.h"

#include <functional>
#include <memory>

namespace tandoril::testing {

class FailingConnection final : public sql::Connection {
public:
    // `failAt` 0: nothing fails. `kind` stands in for the books' own kind when given.
    FailingConnection(std::shared_ptr<sql::Connection> books, int failAt,
                      std::optional<sql::Kind> kind = std::nullopt)
        : m_books(std::move(books)), m_failAt(failAt), m_kind(kind) {}

    // Refuses the first statement that begins with `prefix` instead of the n-th step.
    void failOn(QString prefix) { m_prefix = std::move(prefix); }
    // Runs at the failing step instead of refusing it (a killed server); the step then goes on to the books.
    void onFailure(std::function<void()> act) { m_act = std::move(act); }
    // Fails the first commit, whatever step it is.
    void failTheCommit() { m_failCommit = true; }
    // The failing step reaches the books, and only its answer is lost (a commit the server has done).
    void passBeforeFailing() { m_passFirst = true; }
    // Every step after the failing one fails too, as on a server that cannot be reached any more.
    void unreachableAfterFailing() { m_unreachable = true; }
    // Whether the step that failed was the commit.
    bool failedTheCommit() const { return m_failedCommit; }

    sql::Kind kind() const override { return m_kind.value_or(m_books->kind()); }
    int steps() const { return m_steps; }
    const QStringList& statements() const { return m_statements; }

    sql::Result execute(const QString& statement, const QVariantList& params) override {
        m_statements << statement;
        const bool matches = !m_prefix.isEmpty() && statement.startsWith(m_prefix);
        if (matches)
            m_prefix.clear();
        if (failsNow() || matches) {
            if (m_passFirst && m_steps == m_failAt)
                m_books->execute(statement, params);
            sql::Result refused;
            refused.error = lost();
            return refused;
        }
        return m_books->execute(statement, params);
    }
    bool begin(sql::Error* error) override {
        return step(error, [&](sql::Error* e) { return m_books->begin(e); });
    }
    bool commit(sql::Error* error) override {
        return step(
            error, [&](sql::Error* e) { return m_books->commit(e); }, true);
    }
    bool rollback(sql::Error* error) override {
        if (m_unreachable && m_failed) {
            if (error)
                *error = lost();
            return false;
        }
        return m_books->rollback(error);
    }

private:
    static sql::Error lost() {
        return {QStringLiteral("Lost connection to server during query"), QStringLiteral("prueba"),
                QStringLiteral("2013"), QStringLiteral("HY000")};
    }
    bool failsNow() {
        if (m_unreachable && m_failed) {
            ++m_steps;
            return true;
        }
        if (++m_steps != m_failAt)
            return false;
        if (m_act) {
            m_act();
            return false;
        }
        m_failed = true;
        return true;
    }
    bool step(sql::Error* error, const std::function<bool(sql::Error*)>& pass, bool isCommit = false) {
        bool fails = failsNow();
        if (!fails && isCommit && m_failCommit && !m_failed) {
            fails = m_failed = true;
            m_failAt = m_steps;
        }
        if (fails) {
            m_failedCommit = m_failedCommit || (isCommit && m_steps == m_failAt);
            if (m_passFirst && m_steps == m_failAt)
                pass(nullptr);
            if (error)
                *error = lost();
            return false;
        }
        return pass(error);
    }

    std::shared_ptr<sql::Connection> m_books;
    int m_failAt = 0;
    std::optional<sql::Kind> m_kind;
    std::function<void()> m_act;
    QString m_prefix;
    int m_steps = 0;
    bool m_failCommit = false;
    bool m_passFirst = false;
    bool m_unreachable = false;
    bool m_failed = false;
    bool m_failedCommit = false;
    QStringList m_statements;
};

} // namespace tandoril::testing
