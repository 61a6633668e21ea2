#pragma once

// A company connection that passes everything on to real books and refuses the n-th step (a statement, the
// begin or the commit) as a lost connection would, or kills the books' server there; and that records the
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

    sql::Kind kind() const override { return m_kind.value_or(m_books->kind()); }
    int steps() const { return m_steps; }
    const QStringList& statements() const { return m_statements; }

    sql::Result execute(const QString& statement, const QVariantList& params) override {
        m_statements << statement;
        const bool matches = !m_prefix.isEmpty() && statement.startsWith(m_prefix);
        if (matches)
            m_prefix.clear();
        if (failsNow() || matches) {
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
        return step(error, [&](sql::Error* e) { return m_books->commit(e); });
    }
    bool rollback(sql::Error* error) override { return m_books->rollback(error); }

private:
    static sql::Error lost() {
        return {QStringLiteral("Lost connection to server during query"), QStringLiteral("prueba"),
                QStringLiteral("2013"), QStringLiteral("HY000")};
    }
    bool failsNow() {
        if (++m_steps != m_failAt)
            return false;
        if (m_act) {
            m_act();
            return false;
        }
        return true;
    }
    bool step(sql::Error* error, const std::function<bool(sql::Error*)>& pass) {
        if (failsNow()) {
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
    QStringList m_statements;
};

} // namespace tandoril::testing
