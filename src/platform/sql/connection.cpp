/*
 * Holds what the engines share: a stream() built on execute(), and the choice of engine by kind.
 */
#include "platform/sql/connection.h"

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"

namespace tandoril::sql {

Result Connection::stream(const QString& statement, const QVariantList& params, const ChunkSink& sink,
                          qsizetype /*chunkRows*/) {
    Result result = execute(statement, params);
    // An empty result never reaches the sink, and the sink's answer is not needed because this
    // chunk is also the last.
    if (result.ok && result.rows.rowCount() > 0)
        sink(result.rows);
    result.rows = RecordSet();
    return result;
}

bool keepsExactly(Kind kind, const text::Decimal& number) {
    return kind != Kind::File || detail::keptOnFile(number);
}

OpenResult open(const ConnectionOptions& options) {
    switch (options.kind) {
    case Kind::MySql:
        return detail::openMySql(options);
    case Kind::File:
        return detail::openSqlite(options);
    case Kind::SqlServer:
        return detail::openSqlServer(options);
    }
    // Reached only by a value outside the enumeration; the connection is then null.
    return {};
}

} // namespace tandoril::sql
