#pragma once

#include "data/csql.h"
#include "platform/sql/connection.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace tandoril::testing {

// The open company's stream handing each chunk on in parts of `size` rows, so that a computation that sums
// while reading shows it gives the same figures in any chunks.
inline sql::Stream inChunksOf(qsizetype size) {
    return [size](const sql::Statement& statement, const sql::ChunkSink& sink) {
        return data::companyStream()(statement, [&](const sql::RecordSet& chunk) {
            for (qsizetype first = chunk.cursor(); first < chunk.rowCount(); first += size) {
                sql::RecordSetBuilder part(chunk.columnNames());
                for (qsizetype row = first; row < std::min(first + size, chunk.rowCount()); ++row) {
                    for (int column = 0; column < chunk.columnCount(); ++column)
                        part.append(chunk.value(row, column));
                    part.endRow();
                }
                if (!sink(part.finish()))
                    return false;
            }
            return true;
        });
    };
}

// The company's books handing every streamed query's rows over `rows` at a time, as a long result arrives:
// `between` (when given) runs before each chunk after the first, and after `chunks` chunks the reading fails
// as a lost connection does.
class ChunkedBooks final : public sql::Connection {
public:
    ChunkedBooks(std::shared_ptr<sql::Connection> books, qsizetype rows, std::function<void()> between = {},
                 qsizetype chunks = std::numeric_limits<qsizetype>::max())
        : m_books(std::move(books)), m_rows(rows), m_between(std::move(between)), m_chunks(chunks) {}

    sql::Kind kind() const override { return m_books->kind(); }
    sql::Result execute(const QString& statement, const QVariantList& params) override {
        return m_books->execute(statement, params);
    }
    sql::Result stream(const QString& statement, const QVariantList& params, const sql::ChunkSink& sink,
                       qsizetype) override {
        sql::Result result = m_books->execute(statement, params);
        const sql::RecordSet all = std::move(result.rows);
        result.rows = sql::RecordSet();
        qsizetype handed = 0;
        for (qsizetype first = 0; result.ok && first < all.rowCount(); first += m_rows) {
            if (handed++ == m_chunks) {
                result.ok = false;
                result.error = {QStringLiteral("Se perdió la conexión."), QStringLiteral("prueba"), {}, {}};
                break;
            }
            sql::RecordSetBuilder chunk(all.columnNames());
            for (qsizetype row = first; row < std::min(first + m_rows, all.rowCount()); ++row) {
                for (int column = 0; column < all.columnCount(); ++column)
                    chunk.append(all.value(row, column));
                chunk.endRow();
            }
            if (first > 0 && m_between)
                m_between();
            if (!sink(chunk.finish()))
                break;
        }
        return result;
    }
    bool begin(sql::Error* error) override { return m_books->begin(error); }
    bool commit(sql::Error* error) override { return m_books->commit(error); }
    bool rollback(sql::Error* error) override { return m_books->rollback(error); }

private:
    std::shared_ptr<sql::Connection> m_books;
    qsizetype m_rows;
    std::function<void()> m_between;
    qsizetype m_chunks;
};

} // namespace tandoril::testing
