#pragma once

// The connection kinds behind sql::open().

#include "platform/sql/connection.h"

namespace tandoril::sql::detail {

OpenResult openMySql(const ConnectionOptions& options);
OpenResult openSqlite(const ConnectionOptions& options);
OpenResult openSqlServer(const ConnectionOptions& options);

} // namespace tandoril::sql::detail
