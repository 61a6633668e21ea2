#include "platform/sql/connection.h"

#include "platform/sql/connections_p.h"

namespace tandoril::sql {

OpenResult open(const ConnectionOptions& options) {
    switch (options.kind) {
    case Kind::MySql:
        return detail::openMySql(options);
    case Kind::File:
        return detail::openSqlite(options);
    case Kind::SqlServer:
        return detail::openSqlServer(options);
    }
    return {};
}

} // namespace tandoril::sql
